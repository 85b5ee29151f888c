/*
 * Defines the program's user interface as tables: window templates, menu bar, toolbar with its
 * pictures, accelerators, strings and the program icon. Each table is a function-local static,
 * built on first use and then returned by reference. Command ids tie the tables together, so one
 * command can appear as a menu item, a button, a key and a help string. RegisterQuillonResources
 * passes the tables to the framework and has to run before a window needs them. The main window's
 * resources all share the id IDR_MAINFRAME.
 */
#include "resources/quillon/quillon_resources.h"

#include <cstdint>
#include <vector>

#include "framework/dialog_template.h"
#include "framework/frame.h"
#include "framework/resources.h"

namespace quillon {

namespace {

using fw::ControlTemplate;
using fw::DialogTemplate;
using fw::Kind;

// Shared by the frame and the three dialogs; the frame adds the sizing border and the minimize and
// maximize boxes.
constexpr uint32_t kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The program icon: a terminal screen with a bracketed command on it.
fw::IconImage DrawIcon(int size) {
    // Coordinates are fractions of the icon's side, so one drawing serves each size. The 0.06
    // strokes come to about 1 pixel at size 16 and 2 at size 32.
    fw::IconImage image = fw::BlankIcon(size);
    auto fill = [&image](double x0, double y0, double x1, double y1, uint32_t rgb) {
        fw::FillIconRect(image, x0, y0, x1, y1, rgb);
    };
    // Order matters from here on: the case covers the screen's area, so the screen and the green
    // marks must be filled after it.
    fill(0.03, 0.09, 0.97, 0.85, 0x5A6472);  // case
    fill(0.09, 0.16, 0.91, 0.78, 0x10161E);  // screen
    fill(0.19, 0.30, 0.25, 0.62, 0x46D06E);  // "("
    fill(0.25, 0.25, 0.31, 0.31, 0x46D06E);
    fill(0.25, 0.62, 0.31, 0.68, 0x46D06E);
    fill(0.37, 0.44, 0.63, 0.50, 0x46D06E);  // the command
    // Mirrors the opening bracket about x = 0.5: 0.19 to 0.25 becomes 0.75 to 0.81.
    fill(0.75, 0.30, 0.81, 0.62, 0x46D06E);  // ")"
    fill(0.69, 0.25, 0.75, 0.31, 0x46D06E);
    fill(0.69, 0.62, 0.75, 0.68, 0x46D06E);
    fill(0.34, 0.85, 0.66, 0.94, 0x5A6472);  // stand
    return image;
}

// The frame: the connection bar's row on top, the view below it, the status pane at the bottom.
const std::vector<DialogTemplate>& Templates() {
    // Controls with id 0 are captions and the About icon, which names its picture by IDR_MAINFRAME
    // in the extra last field. The frame's rows leave no overlap: the bar ends above 18, the view
    // runs from 18 to 246 and the status pane from 248 to 260, the full height. In the factory
    // dialog each read-only field shares its y with the entry control for the same value, so move
    // them in pairs. The read-only fields have no WS_TABSTOP, so Tab passes over them.
    static const std::vector<DialogTemplate> templates = {
        {IDR_MAINFRAME, "Quillon", 420, 260, kPopup | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         {
             {1001, Kind::ComboBox, "", {2, 2, 230, 100}, WS_TABSTOP | WS_VSCROLL},
             {1002, Kind::IPAddress, "", {236, 2, 110, 13}, WS_TABSTOP},
             {1023, Kind::ComboBox, "", {350, 2, 66, 100}, WS_TABSTOP},
             {kViewId, Kind::Edit, "", {0, 18, 420, 228},
              WS_TABSTOP | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY},
             {kStatusPaneId, Kind::Static, "Ready", {0, 248, 420, 12}, SS_SUNKEN},
         }},
        {IDD_ABOUTBOX, "About Quillon", 235, 55, kPopup | DS_MODALFRAME,
         {
             {0, Kind::Static, "", {11, 17, 20, 20}, SS_ICON, IDR_MAINFRAME},
             {kAboutVersionId, Kind::Static, "", {40, 17, 119, 8}, 0},
             {IDOK, Kind::Button, "OK", {178, 7, 50, 14}, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
         }},
        {IDD_PASSWORD, "Password Dialog", 186, 60, kPopup | DS_MODALFRAME,
         {
             {0, Kind::Static, "Enter Password:", {7, 10, 60, 8}, 0},
             {kPasswordEditId, Kind::Edit, "", {70, 8, 109, 13}, WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL},
             {IDOK, Kind::Button, "OK", {36, 38, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, Kind::Button, "Cancel", {100, 38, 50, 14}, WS_TABSTOP},
         }},
        // Entry controls on the left, what the projector holds on the right.
        {IDD_FACTORY_INFO, "Factory Information", 300, 160, kPopup | DS_MODALFRAME,
         {
             {0, Kind::Static, "Manufactured Date", {7, 10, 70, 8}, 0},
             {kFactoryDateId, Kind::DatePicker, "", {80, 8, 90, 13}, WS_TABSTOP},
             {0, Kind::Static, "Manufactured Time", {7, 28, 70, 8}, 0},
             {kFactoryTimeId, Kind::TimePicker, "", {80, 26, 90, 13}, WS_TABSTOP},
             {kFactoryAutoDateId, Kind::CheckBox, "Auto Date", {80, 42, 90, 10}, WS_TABSTOP},
             {0, Kind::Static, "Serial Number", {7, 58, 70, 8}, 0},
             {kFactorySerialId, Kind::Edit, "", {80, 56, 90, 13}, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
             {0, Kind::Static, "Model Name", {7, 76, 70, 8}, 0},
             {kFactoryModelId, Kind::ComboBox, "", {80, 74, 90, 60}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
             {0, Kind::Static, "Model Sub Type", {7, 94, 70, 8}, 0},
             {kFactorySubtypeId, Kind::ComboBox, "", {80, 92, 90, 60}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
             {0, Kind::Static, "Model Sub Type ID", {7, 112, 70, 8}, 0},
             {kFactorySubtypeIdId, Kind::ComboBox, "", {80, 110, 90, 60}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
             {kFactoryWriteId, Kind::Button, "Write Projector", {20, 136, 70, 14}, WS_TABSTOP},
             {kFactoryReadId, Kind::Button, "Read Projector", {200, 136, 70, 14}, WS_TABSTOP},
             {kReadDateId, Kind::Edit, "", {180, 8, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadTimeId, Kind::Edit, "", {180, 26, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadSerialId, Kind::Edit, "", {180, 56, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadModelId, Kind::Edit, "", {180, 74, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadSubtypeId, Kind::Edit, "", {180, 92, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadSubtypeIdId, Kind::Edit, "", {180, 110, 110, 13}, WS_BORDER | ES_READONLY},
         }},
    };
    return templates;
}

using fw::MenuItemResource;

const std::vector<fw::MenuBarResource>& Menus() {
    // An entry with id 0 and no text is a separator. The part of a caption after the tab only
    // displays a shortcut; the key itself works through Accelerators(), so "Ctrl+Del" here must be
    // kept in step with the "Delete" entry there.
    static const std::vector<fw::MenuBarResource> menus = {
        {IDR_MAINFRAME,
         {
             {"&File",
              {{kCmdSaveLogAs, "Save log &As..."},
               {kCmdAlwaysLogFile, "Always &Log file"},
               {0, ""},
               {kCmdOpenScript, "&Open script file..."},
               {kCmdStartScript, "&Start Script"},
               {0, ""},
               {kCmdExit, "E&xit"}}},
             {"&Connection", {{kCmdConnect, "Co&nnect"}, {kCmdDisconnect, "&Disconnect"}, {kCmdSendCommand, "&Send Command"}}},
             {"&Edit", {{kCmdClear, "Clea&r\tCtrl+Del"}, {kCmdCopy, "&Copy\tCtrl+C"}}},
             {"&View",
              {{ID_VIEW_TOOLBAR, "&Toolbar"},
               {ID_VIEW_STATUS_BAR, "&Status Bar"},
               {kCmdSetFont, "Set Font..."},
               {kCmdCustomize, "Customize ..."}}},
             {"Tools", {{kCmdFactoryInfo, "Factory Info"}}},
             {"&Help", {{kCmdAbout, "&About Quillon..."}}},
         }},
    };
    return menus;
}

// The toolbar's pictures, drawn from shapes on a 16-pixel grid.
constexpr int kPicConnect = 201, kPicDisconnect = 202, kPicSendCommand = 203, kPicFactoryInfo = 204, kPicSave = 205,
              kPicCut = 206, kPicCopy = 207, kPicPaste = 208, kPicPrint = 209, kPicAbout = 210;

using Shape = fw::IconShape;
// These colours carry an opaque alpha byte in front of red, green and blue, unlike the plain RGB
// values that DrawIcon uses.
constexpr uint32_t kInk = 0xFF282828;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kPlugBlue = 0xFF3C78C8;

// Rectangles and ellipses take a corner and a size, whereas Line takes two end points. Designated
// initializers must follow the member order of Shape, and members left out keep their defaults.
Shape Fill(double x, double y, double cx, double cy, uint32_t colour) {
    return {.type = Shape::Type::Rect, .points = {x, y, cx, cy}, .fill = colour};
}
// Outlined shapes mostly start at half pixels so that the pen runs through pixel centres: a box at
// 1.5 with size 13 has its edges at 1.5 and 14.5. Plain fills use whole coordinates to cover whole
// pixels.
Shape Box(double x, double y, double cx, double cy, uint32_t fill) {
    return {.type = Shape::Type::Rect, .points = {x, y, cx, cy}, .fill = fill, .pen = kInk, .penWidth = 1.2};
}
// The default fill has a zero alpha byte, which suits the open finger holes of the scissors.
Shape Ring(double x, double y, double cx, double cy, uint32_t fill = 0) {
    return {.type = Shape::Type::Ellipse, .points = {x, y, cx, cy}, .fill = fill, .pen = kInk, .penWidth = 1.2};
}
Shape Line(double x0, double y0, double x1, double y1, uint32_t pen = kInk, double width = 1.2) {
    return {.type = Shape::Type::Line, .points = {x0, y0, x1, y1}, .pen = pen, .penWidth = width};
}

const std::vector<fw::IconResource>& ToolbarPictures() {
    // Shapes are listed back to front. The second sheet of the copy picture overlaps the first and
    // has to come later to hide its corner, and the same goes for the printer's body over its
    // paper. Each id used by a toolbar button needs an entry here.
    static const std::vector<fw::IconResource> pictures = {
        // Connect: a plug in its socket; Disconnect: the two apart, crossed out.
        {.id = kPicConnect,
         .shapes = {Fill(1, 5, 5, 6, kPlugBlue), Fill(10, 5, 5, 6, kPlugBlue), Line(6, 7, 10, 7), Line(6, 9, 10, 9)}},
        {.id = kPicDisconnect,
         .shapes = {Fill(1, 5, 2, 6, kPlugBlue), Fill(13, 5, 2, 6, kPlugBlue), Line(3, 7, 13, 7), Line(3, 9, 13, 9),
                    Line(6, 3, 10, 13, 0xFFC82828, 1.5)}},
        // Send Command: an arrow.
        {.id = kPicSendCommand,
         .shapes = {{.type = Shape::Type::Polygon,
                     .points = {2, 6, 9, 6, 9, 3, 14, 8, 9, 13, 9, 10, 2, 10},
                     .fill = 0xFF28963C,
                     .pen = kInk,
                     .penWidth = 1.2}}},
        // Factory Info: a key.
        {.id = kPicFactoryInfo,
         .shapes = {Ring(1.5, 4.5, 6, 6, 0xFFDCAA28), Line(7.5, 7.5, 14.5, 7.5), Line(12.5, 7.5, 12.5, 10.5),
                    Line(14.5, 7.5, 14.5, 10.5)}},
        // Save: a disk.
        {.id = kPicSave, .shapes = {Box(1.5, 1.5, 13, 13, 0xFF465AA0), Fill(4, 2, 8, 5, kWhite), Fill(4, 10, 8, 4, 0xFFC8C8C8)}},
        // Cut: scissors.
        {.id = kPicCut, .shapes = {Line(4, 2, 11, 10), Line(12, 2, 5, 10), Ring(2, 10, 4, 4), Ring(10, 10, 4, 4)}},
        // Copy: two sheets.
        {.id = kPicCopy, .shapes = {Box(1.5, 1.5, 8, 10, kWhite), Box(6.5, 4.5, 8, 10, kWhite)}},
        // Paste: a clipboard with a sheet.
        {.id = kPicPaste, .shapes = {Box(2.5, 2.5, 10, 12, 0xFFAA783C), Box(6.5, 6.5, 8, 8, kWhite), Fill(5, 1, 5, 3, kInk)}},
        // Print: a printer.
        {.id = kPicPrint,
         .shapes = {Box(4.5, 1.5, 7, 5, kWhite), Box(1.5, 6.5, 13, 6, 0xFF969696), Box(4.5, 10.5, 7, 4, kWhite)}},
        // About: a question mark.
        {.id = kPicAbout,
         .shapes = {{.type = Shape::Type::Text, .points = {0, 0, 16, 16}, .pen = 0xFF2850B4, .text = "?", .textPixels = 14}}},
    };
    return pictures;
}

const std::vector<fw::ToolbarResource>& Toolbars() {
    // A value-initialized button, with neither command nor picture, stands for a gap between
    // groups.
    constexpr fw::ToolbarButton kSeparator{};
    // Each button pairs a command with a picture id from ToolbarPictures(). Save, Cut, Paste and
    // Print appear here but not in the menu bar, so removing such a button leaves the command with
    // its accelerator at most.
    static const std::vector<fw::ToolbarResource> toolbars = {
        {IDR_MAINFRAME,
         {{kCmdConnect, kPicConnect},
          {kCmdDisconnect, kPicDisconnect},
          {kCmdSendCommand, kPicSendCommand},
          {kCmdFactoryInfo, kPicFactoryInfo},
          kSeparator,
          {kCmdSave, kPicSave},
          kSeparator,
          {kCmdCut, kPicCut},
          {kCmdCopy, kPicCopy},
          {kCmdPaste, kPicPaste},
          kSeparator,
          {kCmdPrint, kPicPrint},
          kSeparator,
          {kCmdAbout, kPicAbout}}},
    };
    return toolbars;
}

const std::vector<fw::AccelTableResource>& Accelerators() {
    using fw::kAccelAlt;
    using fw::kAccelCtrl;
    using fw::kAccelShift;
    // Modifiers are part of the match, so F6 alone goes to the next pane and Shift+F6 to the
    // previous one. Copy and Undo each have two keys: the Ctrl+letter form and the older
    // Ctrl+Insert and Alt+Backspace.
    static const std::vector<fw::AccelTableResource> tables = {
        {IDR_MAINFRAME,
         {
             {"C", kAccelCtrl, kCmdCopy},
             {"Insert", kAccelCtrl, kCmdCopy},
             {"Insert", kAccelShift, kCmdPaste},
             {"Z", kAccelCtrl, kCmdUndo},
             {"Backspace", kAccelAlt, kCmdUndo},
             {"S", kAccelCtrl, kCmdSave},
             {"P", kAccelCtrl, kCmdPrint},
             {"Delete", kAccelCtrl, kCmdClear},
             {"F6", 0, kCmdNextPane},
             {"F6", kAccelShift, kCmdPrevPane},
         }},
    };
    return tables;
}

const std::vector<fw::StringResource>& Strings() {
    // Strings for commands are keyed by the command's own id. Following the MFC convention, the
    // text before the newline is the status-bar prompt and the text after it the tooltip, so
    // "Connect to projector" is the prompt and "Connect" the tip. The IDR_MAINFRAME string is
    // split at newlines into seven document fields by position; the empty ones must keep their
    // newlines, or "Quillon.Document" would move out of sixth place.
    static const std::vector<fw::StringResource> strings = {
        {IDR_MAINFRAME, "Quillon\n\nTabbet\n\n\nQuillon.Document\nTabbet Document"},
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
        {kCmdClear, "Clear log data on the screen"},
        {kCmdSetFont, "Change font"},
        {kCmdConnect, "Connect to projector\nConnect"},
        {kCmdDisconnect, "Disconnect projector\nDisconnect"},
        {kCmdFactoryInfo, "Factory Information\nFactory Information"},
        {kCmdSendCommand, "Send command to projector\nSend Command"},
        {kCmdAlwaysLogFile, "Always save log data to file"},
        {kCmdCustomize, "Customize window's setting"},
        {kCmdOpenScript, "Open script file for debugging\nOpen"},
        {kCmdStartScript, "Start running script"},
    };
    return strings;
}

const std::vector<fw::IconResource>& Icons() {
    // The three sizes are drawn separately rather than scaled from one bitmap, which keeps the
    // edges sharp.
    static const std::vector<fw::IconResource> icons = {
        {IDR_MAINFRAME, {DrawIcon(16), DrawIcon(32), DrawIcon(48)}},
    };
    return icons;
}

}  // namespace

// Works before registration too, since the first call draws the icons; later calls return the same
// list.
const std::vector<fw::IconResource>& QuillonIcons() { return Icons(); }

void RegisterQuillonResources() {
    fw::RegisterIcons(Icons());
    // The toolbar pictures are registered as icons like the program icon, so their ids, 201 to
    // 210, must stay clear of its 128.
    fw::RegisterIcons(ToolbarPictures());
    fw::RegisterDialogTemplates(Templates());
    fw::RegisterMenuBars(Menus());
    fw::RegisterToolbars(Toolbars());
    fw::RegisterAccelTables(Accelerators());
    fw::RegisterStringTable(Strings());
}

}  // namespace quillon
