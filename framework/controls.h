#pragma once
// Control classes: typed handles onto a dialog's controls. A dialog gives each control a
// default object of the class that suits its kind, so GetDlgItem can be cast to it; a member
// of a derived class takes over through DDX_Control.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/wnd.h"

class CStatic : public CWnd {
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);  // does not count as a click
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

class CEdit : public CWnd {
public:
    void SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const;
    // Byte offsets into the UTF-8 text; end -1 means the end of the text.
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end);
    void ReplaceSel(const std::string& text);  // like typing it, one change notification
    // The program's own append: drops the first dropBytes bytes, adds text at the end and puts
    // the caret there, without a change notification, and without the whole text drawn again.
    void AppendText(const std::string& text, int dropBytes = 0);
    // The most characters the user can type (0: no limit); the program's own texts are not cut.
    void LimitText(int chars = 0) {
        if (m_ws == nullptr) return;
        m_ws->textLimit = chars > 0 ? chars : 0;
        fw::Notify(*m_ws, fw::Change::Style);
    }
    int GetLimitText() const { return m_ws != nullptr ? m_ws->textLimit : 0; }
    // Multi-line edits: lines of the text ("\r\n" ends a line; at least 1), the line shown at
    // the top, and scrolling by a number of lines (down when positive), never before the first
    // line nor beyond the last.
    int GetLineCount() const;
    int GetFirstVisibleLine() const { return m_ws != nullptr ? m_ws->firstVisibleLine : 0; }
    void LineScroll(int lines);
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

class CListCtrl : public CWnd {
public:
    uint32_t GetExtendedStyle() const;
    void SetExtendedStyle(uint32_t exStyle);
    int InsertColumn(int col, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    bool SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    int GetColumnCount() const;
    std::string GetColumnHeading(int col) const;

    // Returns the row index, -1 on failure. With LVS_SORTASCENDING the row goes where its text
    // sorts (letters without regard to case, after equal rows) whatever the index asked for.
    int InsertItem(int index, const std::string& text);
    bool SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    int GetItemCount() const;
    bool DeleteItem(int item);
    bool DeleteAllItems();
    bool EnsureVisible(int item, bool partialOK);
    // Next row after `start` (-1: from the top) matching LVNI_ALL or LVNI_SELECTED.
    int GetNextItem(int start, unsigned flags) const;
    bool SetItemState(int item, unsigned state, unsigned mask);  // LVIS_SELECTED
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

class CListBox : public CWnd {
public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears; LB_ERR for an index out of range
    std::string GetText(int index) const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

// A drop-down list: its text is the selected item's.
class CComboBox : public CWnd {
public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears; CB_ERR for an index out of range
    std::string GetLBText(int index) const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

class CProgressCtrl : public CWnd {
public:
    void SetRange32(int32_t lower, int32_t upper);
    void GetRange(int32_t& lower, int32_t& upper) const;
    int32_t SetPos(int32_t pos);  // clamped to the range; returns the old position
    int32_t GetPos() const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

class CSliderCtrl : public CWnd {
public:
    void SetRange(int32_t minimum, int32_t maximum);
    int32_t GetRangeMin() const;
    int32_t GetRangeMax() const;
    void SetPos(int32_t pos);  // clamped to the range
    int32_t GetPos() const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

// A stand-alone scroll bar: it reports what the user did (ON_SCROLL, Event::item the SB_* code,
// Event::pos the thumb's position for SB_THUMBTRACK and SB_THUMBPOSITION), and moves only when
// the program sets its position.
class CScrollBar : public CWnd {
public:
    void SetScrollRange(int32_t minimum, int32_t maximum);
    void GetScrollRange(int32_t& minimum, int32_t& maximum) const;
    int32_t SetScrollPos(int32_t pos);  // kept within the range; returns the old position
    int32_t GetScrollPos() const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

// The IP-address control: four fields of 0-255, each of which may be blank. Addresses are 32
// bits with the first field in the high byte.
class CIPAddressCtrl : public CWnd {
public:
    // How many fields are filled (0-4); blank fields read as 0.
    int GetAddress(uint32_t& address) const;
    int GetAddress(uint8_t& f0, uint8_t& f1, uint8_t& f2, uint8_t& f3) const;
    void SetAddress(uint32_t address);  // fills all four fields
    void SetAddress(uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3);
    void ClearAddress();                // blanks all four fields
    bool IsBlank() const;               // no field filled
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

// The tips a dialog shows over its controls. The tips live on the controls; the object only
// remembers which it gave, so that Activate can take them away and give them back.
class CToolTipCtrl {
public:
    bool Create(CWnd* owner) { m_owner = owner; return owner != nullptr && owner->GetSafeHwnd() != nullptr; }
    // The text of string resource textId, or the text itself; false when the control is gone.
    bool AddTool(CWnd* control, int textId);
    bool AddTool(CWnd* control, const std::string& text);
    void Activate(bool active);
    // Wider tips wrap; 0: the backend's width.
    int SetMaxTipWidth(int pixels);
    // Sees every message before the dialog (nothing to do here: the backend shows the tips).
    void RelayEvent(MSG* pMsg) { (void)pMsg; }
    std::string GetToolText(const CWnd* control) const;

private:
    void Apply();
    struct Tool {
        fw::Window* w;
        std::string text;
    };
    CWnd* m_owner = nullptr;
    std::vector<Tool> m_tools;
    bool m_active = false;
    int m_width = 0;
};

// IP-address controls: the address as 32 bits (saving reads blank fields as 0).
void DDX_IPAddress(CDataExchange* pDX, int id, uint32_t& value);

// Date and time pickers. Both hold a whole date and time; a date picker shows and edits the
// date, a time picker the time of day.
class CDateTimeCtrl : public CWnd {
public:
    bool SetTime(const fw::DateTime& t);  // false (nothing changes) for an impossible value
    fw::DateTime GetTime() const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

// A web browser. The window's text is the address it shows: the one the program opened, or
// the one the user went to since (the backend follows it).
class CWebBrowser2 : public CWnd {
public:
    void Navigate2(const std::string& address);
    std::string GetLocationURL() const;
protected:
    bool AcceptsKind(fw::Kind kind) const override;
};

// A real calendar date (years 1601 to 9999) and time of day.
bool IsValidDateTime(const fw::DateTime& t);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, fw::DateTime& value);
