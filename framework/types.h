#pragma once
// Identifiers, flags and kinds shared by windows, dialogs, message boxes and file dialogs.
// The names are the ones the program code is written against.
#include <cstdint>

// Dialog results and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message-box type: buttons | icon | default button.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
constexpr unsigned MB_ICONHAND = MB_ICONSTOP;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;  // show without activating

// RunModalLoop flags.
constexpr unsigned MLF_NOIDLEMSG = 0x1;

// Window styles (upper half, every kind).
constexpr uint32_t WS_POPUP = 1u << 31;        // a top-level window (no container)
constexpr uint32_t WS_CHILD = 1u << 30;        // dialog template: a child dialog (property page)
constexpr uint32_t WS_VISIBLE = 1u << 29;
constexpr uint32_t WS_DISABLED = 1u << 28;
constexpr uint32_t WS_HIDDEN = 1u << 27;       // control template only: starts hidden
constexpr uint32_t WS_GROUP = 1u << 26;        // first control of a radio group
constexpr uint32_t WS_TABSTOP = 1u << 25;
constexpr uint32_t WS_BORDER = 1u << 24;
constexpr uint32_t WS_VSCROLL = 1u << 23;
constexpr uint32_t WS_HSCROLL = 1u << 22;
constexpr uint32_t WS_CAPTION = 1u << 21;
constexpr uint32_t WS_SYSMENU = 1u << 20;
constexpr uint32_t WS_MINIMIZEBOX = 1u << 19;
constexpr uint32_t WS_MAXIMIZEBOX = 1u << 18;
constexpr uint32_t WS_THICKFRAME = 1u << 17;
constexpr uint32_t DS_MODALFRAME = 1u << 16;

// Kind-specific styles (lower half; their meaning depends on the control's kind).
constexpr uint32_t BS_DEFPUSHBUTTON = 1u << 0;
constexpr uint32_t BS_PUSHLIKE = 1u << 1;       // a check box drawn as a push button
constexpr uint32_t ES_MULTILINE = 1u << 0;
constexpr uint32_t ES_READONLY = 1u << 1;
constexpr uint32_t ES_AUTOHSCROLL = 1u << 2;
constexpr uint32_t ES_AUTOVSCROLL = 1u << 3;
constexpr uint32_t ES_PASSWORD = 1u << 4;
constexpr uint32_t ES_CENTER = 1u << 5;
constexpr uint32_t ES_RIGHT = 1u << 6;
constexpr uint32_t ES_WANTRETURN = 1u << 7;
constexpr uint32_t ES_UPPERCASE = 1u << 8;     // letters the user types or pastes become capitals
constexpr uint32_t SS_CENTER = 1u << 0;
constexpr uint32_t SS_RIGHT = 1u << 1;
constexpr uint32_t SS_SUNKEN = 1u << 2;
constexpr uint32_t SS_ICON = 1u << 3;          // shows the icon resource named by the template's icon id
constexpr uint32_t LVS_REPORT = 1u << 0;
constexpr uint32_t LVS_SINGLESEL = 1u << 1;
constexpr uint32_t LVS_SHOWSELALWAYS = 1u << 2;
constexpr uint32_t LVS_NOSORTHEADER = 1u << 3;
constexpr uint32_t LVS_SORTASCENDING = 1u << 4;  // rows kept in order of their first column
constexpr uint32_t CBS_DROPDOWNLIST = 1u << 0;
constexpr uint32_t PBS_SMOOTH = 1u << 0;
constexpr uint32_t TBS_VERT = 1u << 0;
constexpr uint32_t SBS_VERT = 1u << 0;

// What the user did to a scroll bar (EV_SCROLL of a scroll bar: Event::item). Across, "up" is
// left and "down" right. The bar does not move by itself: its handler sets the position.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;  // the thumb let go at Event::pos
constexpr int SB_THUMBTRACK = 5;     // the thumb dragged to Event::pos
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// List-view extended styles, items and columns.
constexpr uint32_t LVS_EX_FULLROWSELECT = 1u << 0;
constexpr uint32_t LVS_EX_GRIDLINES = 1u << 1;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr unsigned LVNI_ALL = 0x0;
constexpr unsigned LVNI_SELECTED = 0x2;
constexpr unsigned LVIS_SELECTED = 0x2;

// System commands (the window's system menu and its close box). The low four bits of a
// command are free for the system's own use: compare (id & 0xFFF0).
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;

// Menu item flags.
constexpr unsigned MF_STRING = 0x0;
constexpr unsigned MF_GRAYED = 0x1;
constexpr unsigned MF_SEPARATOR = 0x800;

// Keys, as PreTranslateMessage (MSG::message, MSG::wParam) and key-down handlers see them.
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_DELETE = 0x2E;
// Digits on the main keyboard are '0' to '9'; on the numeric keypad VK_NUMPAD0 + digit.
constexpr unsigned VK_NUMPAD0 = 0x60;
constexpr unsigned VK_F1 = 0x70;  // F1 to F12: VK_F1 + 0 .. 11
constexpr unsigned VK_F5 = 0x74;
constexpr unsigned VK_F6 = 0x75;
constexpr unsigned VK_F8 = 0x77;

// Check states.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// List and combo box results.
constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

// File-dialog flags.
constexpr uint32_t OFN_OVERWRITEPROMPT = 1u << 0;
constexpr uint32_t OFN_HIDEREADONLY = 1u << 1;
constexpr uint32_t OFN_NOCHANGEDIR = 1u << 2;
constexpr uint32_t OFN_PATHMUSTEXIST = 1u << 3;
constexpr uint32_t OFN_FILEMUSTEXIST = 1u << 4;
constexpr uint32_t OFN_NOTESTFILECREATE = 1u << 5;  // the dialog makes no file to test the name

namespace fw {

enum class Kind {
    Dialog,       // a dialog built from a template (top-level, or a child page)
    Button,       // push button
    CheckBox,     // automatic check box
    RadioButton,  // automatic radio button
    GroupBox,
    Static,
    Edit,
    ListView,     // report view with columns
    ListBox,
    ComboBox,     // drop-down list
    Progress,
    Slider,
    IPAddress,    // four fields of 0-255, each may be blank
    DatePicker,   // a calendar date
    TimePicker,   // a time of day
    WebBrowser,   // a web view: its text is the address it shows
    ScrollBar,    // a stand-alone scroll bar, across or upright (SBS_VERT)
};

const char* KindName(Kind kind);

// What a control reports to the message map of the dialog that holds it.
enum EventCode {
    EV_CLICKED,         // button, check box, radio button
    EV_DOUBLE_CLICKED,  // list view row, list box item
    EV_SET_FOCUS,
    EV_KILL_FOCUS,
    EV_EDIT_UPDATE,     // text changed, before it is drawn
    EV_EDIT_CHANGE,     // text changed
    EV_SEL_CHANGE,      // list view, list box, combo box: the user picked an item
    EV_SCROLL,          // slider moved; scroll bar: the user's action (Event::item, Event::pos)
    EV_SYSCOMMAND,      // top-level windows: a system-menu command (message-map id 0: any command)
    EV_DATETIME_CHANGE, // date or time picker: the user changed the value
    EV_TIMER,           // a window timer elapsed (message-map id 0: any timer; Event::id the timer)
    EV_KEY_DOWN,        // a key pressed in the control itself (its own map, id 0; Event::id the VK_* code)
};

const char* EventName(EventCode code);

// The value of a date or time picker. A date picker shows the date part, a time picker the
// time part; both keep the whole value.
struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

struct Rect {
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

}  // namespace fw
