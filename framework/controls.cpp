// The control classes over the window state.
#include "framework/controls.h"

#include <algorithm>

#include "framework/access.h"
#include "framework/backend.h"

using fw::Change;
using fw::Kind;
using fw::Window;

namespace {

// Maps an insert position to 0..size. A negative or too large index means "at the end", which is
// how AddString appends by passing -1.
int ClampIndex(int index, std::size_t size) {
    if (index < 0 || index > static_cast<int>(size)) return static_cast<int>(size);
    return index;
}

int InsertItemText(Window* w, int index, const std::string& text) {
    if (w == nullptr) return -1;
    index = ClampIndex(index, w->items.size());
    w->items.insert(w->items.begin() + index, text);
    // The selection follows its item: with item 2 selected, an insert at 1 makes it 3. No
    // selection (-1) is below every index and stays as it is.
    if (w->curSel >= index) ++w->curSel;
    fw::Notify(*w, Change::Items);
    return index;
}

// Returns the number of items left, or -1 if there is no window or no such item.
int DeleteItemText(Window* w, int index) {
    if (w == nullptr || index < 0 || index >= static_cast<int>(w->items.size())) return -1;
    w->items.erase(w->items.begin() + index);
    // Deleting the selected item leaves nothing selected, and a combo box also loses the text it
    // showed. A selection further down moves up by one to stay on its item.
    if (w->curSel == index) {
        w->curSel = -1;
        if (w->kind == Kind::ComboBox) w->text.clear();
    } else if (w->curSel > index) {
        --w->curSel;
    }
    fw::Notify(*w, Change::Items);
    return static_cast<int>(w->items.size());
}

// The selection has to go with the items, or curSel would point into an empty list. A combo box's
// text is cleared too, as it repeats the selected item.
void ResetItems(Window* w) {
    if (w == nullptr) return;
    w->items.clear();
    w->curSel = -1;
    if (w->kind == Kind::ComboBox) w->text.clear();
    fw::Notify(*w, Change::Items);
}

// An index of -1 clears the selection; anything else outside the list is refused and changes
// nothing.
int SetSelection(Window* w, int index) {
    if (w == nullptr) return -1;
    if (index < -1 || index >= static_cast<int>(w->items.size())) return -1;
    w->curSel = index;
    // A combo box shows its selected item as its text, so both are set before either change is
    // reported, the text first.
    if (w->kind == Kind::ComboBox) {
        w->text = index >= 0 ? w->items[index] : std::string();
        fw::Notify(*w, Change::Text);
    }
    fw::Notify(*w, Change::Selection);
    return index;  // -1 both for "cleared" and for failure, as callers expect
}

// The order of a sorted list view: letters compare without regard to case, a lower-case
// letter before its capital when the names differ only so, otherwise byte by byte.
int CompareItemText(const std::string& a, const std::string& b) {
    // Only A to Z are folded. Taking unsigned char keeps bytes from 0x80 up positive, so they sort
    // after the ASCII letters instead of before them.
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = fold(static_cast<unsigned char>(a[i])), cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one string is the start of the other, the shorter comes first: "ab" before "ABC".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached only when the strings are equal apart from case. The larger byte wins here, the
    // reverse of the usual order, because 'a' (97) must come before 'A' (65).
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[i]) ? -1 : 1;
    return 0;
}

// An index outside the list gives an empty string, so the result alone does not tell a missing
// item from an empty one.
std::string ItemText(const Window* w, int index) {
    if (w == nullptr || index < 0 || index >= static_cast<int>(w->items.size())) return std::string();
    return w->items[index];
}

}  // namespace

bool CStatic::AcceptsKind(Kind kind) const { return kind == Kind::Static; }

// --- CButton -------------------------------------------------------------------------------

bool CButton::AcceptsKind(Kind kind) const {
    // These are the kinds whose rows in the kind table create a CButton; the two lists have to
    // agree.
    return kind == Kind::Button || kind == Kind::CheckBox || kind == Kind::RadioButton || kind == Kind::GroupBox;
}

int CButton::GetCheck() const { return m_ws != nullptr ? m_ws->check : BST_UNCHECKED; }

// Changes this button only. Unlike a user's click, which goes through SelectRadio, it does not
// switch off the other radio buttons of the group. Setting the state it already has reports
// nothing.
void CButton::SetCheck(int check) {
    if (m_ws == nullptr || m_ws->check == check) return;
    m_ws->check = check;
    fw::Notify(*m_ws, Change::Check);
}

// --- CEdit ---------------------------------------------------------------------------------

bool CEdit::AcceptsKind(Kind kind) const { return kind == Kind::Edit; }

// The state lives in the ES_READONLY style bit, so the change is reported as one of style, and
// only if the bit really changes.
void CEdit::SetReadOnly(bool readOnly) {
    if (m_ws == nullptr || m_ws->ReadOnly() == readOnly) return;
    if (readOnly)
        m_ws->style |= ES_READONLY;
    else
        m_ws->style &= ~ES_READONLY;
    fw::Notify(*m_ws, Change::Style);
}

bool CEdit::IsReadOnly() const { return m_ws != nullptr && m_ws->ReadOnly(); }

void CEdit::GetSel(int& start, int& end) const {
    start = m_ws != nullptr ? m_ws->selStart : 0;
    end = m_ws != nullptr ? m_ws->selEnd : 0;
}

// Positions are byte offsets into the text. SetSel(0, -1) selects everything, SetSel(-1, -1) puts
// the caret at the end of the text, and a reversed pair is swapped, so selStart never exceeds
// selEnd afterwards.
void CEdit::SetSel(int start, int end) {
    if (m_ws == nullptr) return;
    const int size = static_cast<int>(m_ws->text.size());
    // The end is settled first, because a negative start takes its value.
    if (end < 0 || end > size) end = size;
    if (start < 0) start = end;  // no selection, caret at end
    if (start > size) start = size;
    if (start > end) std::swap(start, end);
    m_ws->selStart = start;
    m_ws->selEnd = end;
    fw::Notify(*m_ws, Change::Selection);
}

// Replaces the selected bytes, or inserts at the caret if nothing is selected, and leaves the
// caret after the new text. With "abcdef" and 2..4 selected, "X" gives "abXef" and the caret at 3.
void CEdit::ReplaceSel(const std::string& text) {
    if (m_ws == nullptr) return;
    Window* w = m_ws;
    const int size = static_cast<int>(w->text.size());
    // The stored selection may be reversed or lie past the end of a text that has become shorter,
    // so it is ordered and clamped before it is used as a range.
    const int s = std::clamp(std::min(w->selStart, w->selEnd), 0, size);
    const int e = std::clamp(std::max(w->selStart, w->selEnd), 0, size);
    w->text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), text);
    w->selStart = w->selEnd = s + static_cast<int>(text.size());
    // The backend hears of the new text before the program's handlers run; of the two events,
    // update goes before change.
    fw::Notify(*w, Change::Text);
    fw::SendEvent(*w, fw::EV_EDIT_UPDATE);
    fw::SendEvent(*w, fw::EV_EDIT_CHANGE);
}

// Removes dropBytes from the front and adds text at the end, so a log can be kept to a limited
// size in one step. "abcdef" with 2 dropped and "gh" added becomes "cdefgh", the caret at 6. No
// edit events are sent, unlike ReplaceSel.
void CEdit::AppendText(const std::string& text, int dropBytes) {
    if (m_ws == nullptr) return;
    Window* w = m_ws;
    // The limit is the length before the append, so at most the old text goes and the added text
    // stays whole.
    const auto drop = static_cast<std::size_t>(std::clamp(dropBytes, 0, static_cast<int>(w->text.size())));
    // Copied before the erase, since the backend is told exactly what was lost.
    std::string dropped = w->text.substr(0, drop);
    w->text.erase(0, drop);
    w->text += text;
    w->selStart = w->selEnd = static_cast<int>(w->text.size());
    // This one call stands in for the usual text and selection notifications, which the default
    // EditAppended makes itself.
    fw::GetBackend().EditAppended(*w, dropped, text);
}

int CEdit::GetLineCount() const { return m_ws != nullptr ? fw::EditLineCount(*m_ws) : 1; }

void CEdit::LineScroll(int lines) {
    if (m_ws == nullptr) return;
    const int line = std::clamp(m_ws->firstVisibleLine + lines, 0, fw::EditLineCount(*m_ws) - 1);
    if (line == m_ws->firstVisibleLine) return;
    m_ws->firstVisibleLine = line;
    fw::Notify(*m_ws, Change::Scroll);
}

// --- CListCtrl -----------------------------------------------------------------------------

bool CListCtrl::AcceptsKind(Kind kind) const { return kind == Kind::ListView; }

uint32_t CListCtrl::GetExtendedStyle() const { return m_ws != nullptr ? m_ws->exStyle : 0; }

void CListCtrl::SetExtendedStyle(uint32_t exStyle) {
    if (m_ws == nullptr) return;
    m_ws->exStyle = exStyle;
    fw::Notify(*m_ws, Change::Style);
}

int CListCtrl::InsertColumn(int col, const std::string& heading, int format, int width) {
    if (m_ws == nullptr) return -1;
    col = ClampIndex(col, m_ws->columns.size());
    m_ws->columns.insert(m_ws->columns.begin() + col, fw::ListColumn{heading, width < 0 ? 0 : width, format});
    // Cells right of the new column shift with their headings: for an insert at 1, {a, b, c}
    // becomes {a, "", b, c}. Rows too short to have a cell there need no change, as absent cells
    // read as empty.
    for (fw::ListRow& row : m_ws->rows)
        if (static_cast<int>(row.cells.size()) > col && col > 0) row.cells.insert(row.cells.begin() + col, std::string());
    fw::Notify(*m_ws, Change::Columns);
    return col;
}

bool CListCtrl::SetColumnWidth(int col, int width) {
    if (m_ws == nullptr || col < 0 || col >= static_cast<int>(m_ws->columns.size())) return false;
    m_ws->columns[col].width = width;
    fw::Notify(*m_ws, Change::Columns);
    return true;
}

int CListCtrl::GetColumnWidth(int col) const {
    if (m_ws == nullptr || col < 0 || col >= static_cast<int>(m_ws->columns.size())) return 0;
    return m_ws->columns[col].width;
}

int CListCtrl::GetColumnCount() const { return m_ws != nullptr ? static_cast<int>(m_ws->columns.size()) : 0; }

std::string CListCtrl::GetColumnHeading(int col) const {
    if (m_ws == nullptr || col < 0 || col >= static_cast<int>(m_ws->columns.size())) return std::string();
    return m_ws->columns[col].heading;
}

// Returns the index the row really got, which in a sorted list can differ from the one asked for.
// Callers need it to fill in the other columns with SetItemText.
int CListCtrl::InsertItem(int index, const std::string& text) {
    if (m_ws == nullptr) return -1;
    index = ClampIndex(index, m_ws->rows.size());
    if (m_ws->style & LVS_SORTASCENDING) {
        // The asked index does not count: the row goes after every row that sorts before it
        // or equal to it.
        const auto& rows = m_ws->rows;
        // The binary search relies on the rows already being in CompareItemText order. Inserting
        // "beta" into "alpha", "Beta", "gamma" gives index 1, because the lower-case spelling goes
        // before its capital.
        const auto at = std::upper_bound(rows.begin(), rows.end(), text, [](const std::string& t, const fw::ListRow& r) {
            return CompareItemText(t, r.cells.empty() ? std::string() : r.cells[0]) < 0;
        });
        index = static_cast<int>(at - rows.begin());
    }
    fw::ListRow row;
    row.cells.push_back(text);
    m_ws->rows.insert(m_ws->rows.begin() + index, std::move(row));
    fw::Notify(*m_ws, Change::Rows);
    return index;
}

bool CListCtrl::SetItemText(int item, int subItem, const std::string& text) {
    if (m_ws == nullptr || item < 0 || item >= static_cast<int>(m_ws->rows.size()) || subItem < 0) return false;
    // Column 0 can be written even in a list without columns, since it holds the item's own text;
    // other columns must exist.
    if (subItem > 0 && subItem >= static_cast<int>(m_ws->columns.size())) return false;
    auto& cells = m_ws->rows[item].cells;
    // Rows start with one cell and grow on demand; the cells skipped on the way are empty.
    if (static_cast<int>(cells.size()) <= subItem) cells.resize(static_cast<std::size_t>(subItem) + 1);
    cells[subItem] = text;
    fw::Notify(*m_ws, Change::Rows);
    return true;
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
    if (m_ws == nullptr || item < 0 || item >= static_cast<int>(m_ws->rows.size()) || subItem < 0) return std::string();
    const auto& cells = m_ws->rows[item].cells;
    return subItem < static_cast<int>(cells.size()) ? cells[subItem] : std::string();
}

int CListCtrl::GetItemCount() const { return m_ws != nullptr ? static_cast<int>(m_ws->rows.size()) : 0; }

bool CListCtrl::DeleteItem(int item) {
    if (m_ws == nullptr || item < 0 || item >= static_cast<int>(m_ws->rows.size())) return false;
    m_ws->rows.erase(m_ws->rows.begin() + item);
    // The row to keep in view is forgotten once its index lies past the end, so it never points
    // outside the rows.
    if (m_ws->ensureVisibleRow >= static_cast<int>(m_ws->rows.size())) m_ws->ensureVisibleRow = -1;
    fw::Notify(*m_ws, Change::Rows);
    return true;
}

bool CListCtrl::DeleteAllItems() {
    if (m_ws == nullptr) return false;
    m_ws->rows.clear();
    m_ws->ensureVisibleRow = -1;
    fw::Notify(*m_ws, Change::Rows);
    return true;
}

bool CListCtrl::EnsureVisible(int item, bool partialOK) {
    (void)partialOK;
    if (m_ws == nullptr || item < 0 || item >= static_cast<int>(m_ws->rows.size())) return false;
    // Only the wish is recorded here; the scrolling is up to the backend when it gets the
    // notification.
    m_ws->ensureVisibleRow = item;
    fw::Notify(*m_ws, Change::Scroll);
    return true;
}

// The search starts after start, or at row 0 if start is negative, so a caller visits all selected
// rows by passing -1 and then each result until -1 comes back. Without LVNI_SELECTED every row
// matches.
int CListCtrl::GetNextItem(int start, unsigned flags) const {
    if (m_ws == nullptr) return -1;
    for (int i = start < 0 ? 0 : start + 1; i < static_cast<int>(m_ws->rows.size()); ++i)
        if ((flags & LVNI_SELECTED) == 0 || m_ws->rows[i].selected) return i;
    return -1;
}

// Selection is the only state handled, and the mask must name it. Item -1 means all rows.
bool CListCtrl::SetItemState(int item, unsigned state, unsigned mask) {
    if (m_ws == nullptr || (mask & LVIS_SELECTED) == 0) return false;
    const bool select = (state & LVIS_SELECTED) != 0;
    auto& rows = m_ws->rows;
    if (item == -1) {
        // A single-selection list refuses to select all rows, but clearing them all is allowed.
        if (select && (m_ws->style & LVS_SINGLESEL)) return false;
        for (auto& row : rows) row.selected = select;
    } else {
        if (item < 0 || item >= static_cast<int>(rows.size())) return false;
        // Selecting a row in a single-selection list first clears the others, so at most one stays
        // selected.
        if (select && (m_ws->style & LVS_SINGLESEL))
            for (auto& row : rows) row.selected = false;
        rows[item].selected = select;
    }
    fw::Notify(*m_ws, Change::Selection);
    return true;
}

// --- CListBox and CComboBox ----------------------------------------------------------------

bool CListBox::AcceptsKind(Kind kind) const { return kind == Kind::ListBox; }
int CListBox::AddString(const std::string& text) { return InsertItemText(m_ws, -1, text); }
int CListBox::InsertString(int index, const std::string& text) { return InsertItemText(m_ws, index, text); }
int CListBox::DeleteString(int index) { return DeleteItemText(m_ws, index); }
void CListBox::ResetContent() { ResetItems(m_ws); }
int CListBox::GetCount() const { return m_ws != nullptr ? static_cast<int>(m_ws->items.size()) : 0; }
int CListBox::GetCurSel() const { return m_ws != nullptr ? m_ws->curSel : LB_ERR; }
int CListBox::SetCurSel(int index) { return SetSelection(m_ws, index); }
std::string CListBox::GetText(int index) const { return ItemText(m_ws, index); }

bool CComboBox::AcceptsKind(Kind kind) const { return kind == Kind::ComboBox; }
int CComboBox::AddString(const std::string& text) { return InsertItemText(m_ws, -1, text); }
int CComboBox::InsertString(int index, const std::string& text) { return InsertItemText(m_ws, index, text); }
int CComboBox::DeleteString(int index) { return DeleteItemText(m_ws, index); }
void CComboBox::ResetContent() { ResetItems(m_ws); }
int CComboBox::GetCount() const { return m_ws != nullptr ? static_cast<int>(m_ws->items.size()) : 0; }
int CComboBox::GetCurSel() const { return m_ws != nullptr ? m_ws->curSel : CB_ERR; }
int CComboBox::SetCurSel(int index) { return SetSelection(m_ws, index); }
std::string CComboBox::GetLBText(int index) const { return ItemText(m_ws, index); }

// --- CProgressCtrl and CSliderCtrl ---------------------------------------------------------

bool CProgressCtrl::AcceptsKind(Kind kind) const { return kind == Kind::Progress; }

// The bounds are stored as given, even if lower is above upper. The position is then pulled into
// the new range and reported separately, only if it moved: at 80, a new range of 0 to 50 makes it
// 50.
void CProgressCtrl::SetRange32(int32_t lower, int32_t upper) {
    if (m_ws == nullptr) return;
    m_ws->lower = lower;
    m_ws->upper = upper;
    fw::Notify(*m_ws, Change::Range);
    // std::clamp needs its low bound first, hence the min and max around bounds that may be
    // reversed.
    const int32_t clamped = std::clamp(m_ws->pos, std::min(lower, upper), std::max(lower, upper));
    if (clamped != m_ws->pos) {
        m_ws->pos = clamped;
        fw::Notify(*m_ws, Change::Pos);
    }
}

void CProgressCtrl::GetRange(int32_t& lower, int32_t& upper) const {
    lower = m_ws != nullptr ? m_ws->lower : 0;
    upper = m_ws != nullptr ? m_ws->upper : 0;
}

// Returns the position before the call, and the new one is clamped to the range.
int32_t CProgressCtrl::SetPos(int32_t pos) {
    if (m_ws == nullptr) return 0;
    const int32_t old = m_ws->pos;
    m_ws->pos = std::clamp(pos, std::min(m_ws->lower, m_ws->upper), std::max(m_ws->lower, m_ws->upper));
    fw::Notify(*m_ws, Change::Pos);
    return old;
}

int32_t CProgressCtrl::GetPos() const { return m_ws != nullptr ? m_ws->pos : 0; }

bool CSliderCtrl::AcceptsKind(Kind kind) const { return kind == Kind::Slider; }

// Unlike the progress bar, the bounds are stored in order, so SetPos can clamp with them directly.
// A position moved by the new range is covered by the range notification.
void CSliderCtrl::SetRange(int32_t minimum, int32_t maximum) {
    if (m_ws == nullptr) return;
    m_ws->lower = std::min(minimum, maximum);
    m_ws->upper = std::max(minimum, maximum);
    m_ws->pos = std::clamp(m_ws->pos, m_ws->lower, m_ws->upper);
    fw::Notify(*m_ws, Change::Range);
}

int32_t CSliderCtrl::GetRangeMin() const { return m_ws != nullptr ? m_ws->lower : 0; }
int32_t CSliderCtrl::GetRangeMax() const { return m_ws != nullptr ? m_ws->upper : 0; }

void CSliderCtrl::SetPos(int32_t pos) {
    if (m_ws == nullptr) return;
    m_ws->pos = std::clamp(pos, m_ws->lower, m_ws->upper);
    fw::Notify(*m_ws, Change::Pos);
}

int32_t CSliderCtrl::GetPos() const { return m_ws != nullptr ? m_ws->pos : 0; }

// --- CScrollBar ----------------------------------------------------------------------------

bool CScrollBar::AcceptsKind(Kind kind) const { return kind == Kind::ScrollBar; }

// The bounds are put in order and the position clamped before the single notification, so the
// backend reads a consistent state.
void CScrollBar::SetScrollRange(int32_t minimum, int32_t maximum) {
    if (m_ws == nullptr) return;
    m_ws->lower = std::min(minimum, maximum);
    m_ws->upper = std::max(minimum, maximum);
    m_ws->pos = std::clamp(m_ws->pos, m_ws->lower, m_ws->upper);
    fw::Notify(*m_ws, Change::Range);
}

void CScrollBar::GetScrollRange(int32_t& minimum, int32_t& maximum) const {
    minimum = m_ws != nullptr ? m_ws->lower : 0;
    maximum = m_ws != nullptr ? m_ws->upper : 0;
}

// Returns the old position, not the clamped new one.
int32_t CScrollBar::SetScrollPos(int32_t pos) {
    if (m_ws == nullptr) return 0;
    const int32_t old = m_ws->pos;
    m_ws->pos = std::clamp(pos, m_ws->lower, m_ws->upper);
    fw::Notify(*m_ws, Change::Pos);
    return old;
}

int32_t CScrollBar::GetScrollPos() const { return m_ws != nullptr ? m_ws->pos : 0; }

// --- CIPAddressCtrl ------------------------------------------------------------------------

bool CIPAddressCtrl::AcceptsKind(Kind kind) const { return kind == Kind::IPAddress; }

// The first field ends up in the highest byte. A blank field (negative) counts as 0 in the address
// but not in the result: 192, 168, blank, 1 gives 0xC0A80001 and returns 3. The count is how a
// caller tells a blank field from a zero.
int CIPAddressCtrl::GetAddress(uint32_t& address) const {
    address = 0;
    if (m_ws == nullptr) return 0;
    int filled = 0;
    for (int f : m_ws->ipFields) {
        address = (address << 8) | static_cast<uint32_t>(f >= 0 ? f : 0);
        if (f >= 0) ++filled;
    }
    return filled;
}

int CIPAddressCtrl::GetAddress(uint8_t& f0, uint8_t& f1, uint8_t& f2, uint8_t& f3) const {
    uint32_t address = 0;
    const int filled = GetAddress(address);
    f0 = static_cast<uint8_t>(address >> 24);
    f1 = static_cast<uint8_t>(address >> 16);
    f2 = static_cast<uint8_t>(address >> 8);
    f3 = static_cast<uint8_t>(address);
    return filled;
}

void CIPAddressCtrl::SetAddress(uint32_t address) {
    if (m_ws == nullptr) return;
    // Field 0 takes the top byte (shift 24) and field 3 the lowest (shift 0), so 0x0A000001
    // becomes 10, 0, 0, 1.
    for (int i = 0; i < 4; ++i) m_ws->ipFields[i] = static_cast<int>((address >> (24 - 8 * i)) & 0xFF);
    fw::Notify(*m_ws, Change::Fields);
}

void CIPAddressCtrl::SetAddress(uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3) {
    SetAddress((uint32_t{f0} << 24) | (uint32_t{f1} << 16) | (uint32_t{f2} << 8) | uint32_t{f3});
}

// Blank is stored as -1, which keeps it distinct from a field holding 0.
void CIPAddressCtrl::ClearAddress() {
    if (m_ws == nullptr) return;
    for (int& f : m_ws->ipFields) f = -1;
    fw::Notify(*m_ws, Change::Fields);
}

bool CIPAddressCtrl::IsBlank() const {
    if (m_ws == nullptr) return true;
    for (int f : m_ws->ipFields)
        if (f >= 0) return false;
    return true;
}

void DDX_IPAddress(CDataExchange* pDX, int id, uint32_t& value) {
    // Once an exchange has failed, later fields are left untouched.
    if (pDX->Failed()) return;
    Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    // The window may be bound to an object of another class. That is reported with the control's
    // id and kind, and it fails the whole exchange.
    auto* ctrl = dynamic_cast<CIPAddressCtrl*>(w->object);
    if (ctrl == nullptr) {
        fw::ReportFault("control " + std::to_string(id) + " (" + fw::KindName(w->kind) + ") is not an IP-address control");
        pDX->Fail();
        return;
    }
    // Saving copies from the control to the variable, with blank fields arriving as 0; otherwise
    // the variable fills the control.
    if (pDX->m_bSaveAndValidate)
        ctrl->GetAddress(value);
    else
        ctrl->SetAddress(value);
}

// --- CWebBrowser2 --------------------------------------------------------------------------

bool CWebBrowser2::AcceptsKind(Kind kind) const { return kind == Kind::WebBrowser; }

void CWebBrowser2::Navigate2(const std::string& address) {
    if (m_ws == nullptr) return;
    m_ws->text = address;
    // The count goes up even when the address is the same as before, so a repeated navigation can
    // be told apart from no navigation.
    ++m_ws->navigations;
    fw::Notify(*m_ws, Change::Navigate);
}

std::string CWebBrowser2::GetLocationURL() const { return m_ws != nullptr ? m_ws->text : std::string(); }

// --- CDateTimeCtrl -------------------------------------------------------------------------

bool CDateTimeCtrl::AcceptsKind(Kind kind) const { return kind == Kind::DatePicker || kind == Kind::TimePicker; }

bool IsValidDateTime(const fw::DateTime& t) {
    // The month is checked before it is used as an index into days below.
    if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int inMonth = days[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day <= inMonth && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60;
}

// An invalid date or time is refused and the control keeps its old value.
bool CDateTimeCtrl::SetTime(const fw::DateTime& t) {
    if (m_ws == nullptr || !IsValidDateTime(t)) return false;
    m_ws->dateTime = t;
    fw::Notify(*m_ws, Change::DateTime);
    return true;
}

fw::DateTime CDateTimeCtrl::GetTime() const { return m_ws != nullptr ? m_ws->dateTime : fw::DateTime{}; }

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, fw::DateTime& value) {
    fw::Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        value = w->dateTime;
    } else if (IsValidDateTime(value)) {
        w->dateTime = value;
        fw::Notify(*w, Change::DateTime);
    }
}

// ---- CToolTipCtrl ---------------------------------------------------------------------

bool CToolTipCtrl::AddTool(CWnd* control, int textId) {
    std::string text;
    LoadString(text, textId);
    return AddTool(control, text);
}

// A control without a window cannot be registered, so this has to be called after the window
// exists. The tip takes effect at once through Apply.
bool CToolTipCtrl::AddTool(CWnd* control, const std::string& text) {
    if (control == nullptr || control->GetSafeHwnd() == nullptr) return false;
    m_tools.push_back({control->GetSafeHwnd(), text});
    Apply();
    return true;
}

// Switching off keeps the registered texts; Apply only blanks them on the windows, so switching on
// again restores them.
void CToolTipCtrl::Activate(bool active) {
    m_active = active;
    Apply();
}

int CToolTipCtrl::SetMaxTipWidth(int pixels) {
    const int old = m_width;
    m_width = pixels;
    Apply();
    return old;
}

// Returns the registered text, even while the tips are switched off.
std::string CToolTipCtrl::GetToolText(const CWnd* control) const {
    for (const Tool& t : m_tools)
        if (control != nullptr && t.w == control->GetSafeHwnd()) return t.text;
    return std::string();
}

void CToolTipCtrl::Apply() {
    for (const Tool& t : m_tools) {
        // A registered control may have been destroyed since it was added, so this check must come
        // before its fields are touched.
        if (!fw::IsAlive(t.w)) continue;
        const std::string text = m_active ? t.text : std::string();
        // Apply goes over all tools after each change, so windows already up to date are skipped
        // to spare the backend needless notifications.
        if (t.w->toolTip == text && t.w->toolTipWidth == m_width) continue;
        t.w->toolTip = text;
        t.w->toolTipWidth = m_width;
        fw::Notify(*t.w, fw::Change::Style);
    }
}
