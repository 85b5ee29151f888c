// One row per kind of control.
#include "framework/control_kinds.h"

#include <algorithm>
#include <iterator>

#include "framework/controls.h"

namespace fw {

namespace {

// Each instance has the plain function type that KindDescription::makeObject points to. The new
// object is handed over as a CWnd, and the caller owns it.
template <class T>
std::unique_ptr<CWnd> Make() {
    return std::make_unique<T>();
}

void PressButton(Window& button) { (void)button; }  // a push button keeps no state

// Any state other than unchecked goes to unchecked, so a box in a third state is cleared by the
// click rather than checked.
void ToggleCheck(Window& box) {
    box.check = box.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
    Notify(box, Change::Check);
}

// The radio buttons of a group run from a WS_GROUP control to the next one: the others go off.
void SelectRadio(Window& radio) {
    // A radio button without a parent has no group to search and is simply checked below.
    Window* dlg = radio.parent;
    if (dlg != nullptr) {
        auto& kids = dlg->children;
        auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& p) { return p.get() == &radio; });
        std::size_t idx = static_cast<std::size_t>(it - kids.begin());
        // The group is the range [first, last). The walk back stops on the nearest control with
        // WS_GROUP, or at child 0. With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C
        // gives first 0 and last 3, so D is left alone.
        std::size_t first = idx;
        while (first > 0 && (kids[first]->style & WS_GROUP) == 0) --first;
        // The search starts after the clicked button, since its own WS_GROUP opens the group and
        // must not end it.
        std::size_t last = idx + 1;
        while (last < kids.size() && (kids[last]->style & WS_GROUP) == 0) ++last;
        for (std::size_t i = first; i < last; ++i) {
            Window* other = kids[i].get();
            if (other != &radio && other->kind == Kind::RadioButton && other->check != BST_UNCHECKED) {
                other->check = BST_UNCHECKED;
                Notify(*other, Change::Check);
            }
        }
    }
    // The others have been switched off by now, so a listener hearing of this change finds no
    // second checked button in the group. Clicking a button that is already checked reports
    // nothing for it.
    if (radio.check != BST_CHECKED) {
        radio.check = BST_CHECKED;
        Notify(radio, Change::Check);
    }
}

int RowCount(const Window& list) { return static_cast<int>(list.rows.size()); }

// A row's text is its first cell, empty if it has no cells. The row must be in range, as nothing
// is checked here.
std::string RowText(const Window& list, int row) {
    const auto& cells = list.rows[static_cast<std::size_t>(row)].cells;
    return cells.empty() ? std::string() : cells[0];
}

// Clearing every row first makes the pick the sole selection, even in a list that allows several.
void PickRow(Window& list, int row) {
    for (auto& r : list.rows) r.selected = false;
    list.rows[static_cast<std::size_t>(row)].selected = true;
}

int ItemCount(const Window& list) { return static_cast<int>(list.items.size()); }
std::string ItemText(const Window& list, int item) { return list.items[static_cast<std::size_t>(item)]; }
void PickItem(Window& list, int item) { list.curSel = item; }

// Only the text change is reported here, because it is the side effect of the pick; the selection
// itself is left to the caller to report.
void PickComboItem(Window& combo, int item) {
    combo.curSel = item;
    combo.text = combo.items[static_cast<std::size_t>(item)];  // a drop-down list shows its pick
    Notify(combo, Change::Text);
}

constexpr KindItems kRows{RowCount, RowText, PickRow};
constexpr KindItems kListItems{ItemCount, ItemText, PickItem};
constexpr KindItems kComboItems{ItemCount, ItemText, PickComboItem};

// DescribeKind uses the kind's numeric value as an index, so a new kind's row must stand at its
// place in the enum. Fields left out keep the defaults of KindDescription: no focus, no click, no
// items.
constexpr KindDescription kKinds[] = {
    {.kind = Kind::Dialog, .name = "dialog", .makeObject = Make<CWnd>},
    {.kind = Kind::Button, .name = "button", .focusable = true, .makeObject = Make<CButton>, .click = PressButton},
    {.kind = Kind::CheckBox, .name = "check box", .focusable = true, .makeObject = Make<CButton>, .click = ToggleCheck},
    {.kind = Kind::RadioButton, .name = "radio button", .focusable = true, .makeObject = Make<CButton>,
     .click = SelectRadio},
    {.kind = Kind::GroupBox, .name = "group box", .makeObject = Make<CButton>},
    {.kind = Kind::Static, .name = "static", .makeObject = Make<CStatic>},
    {.kind = Kind::Edit, .name = "edit", .focusable = true, .makeObject = Make<CEdit>},
    {.kind = Kind::ListView, .name = "list view", .focusable = true, .makeObject = Make<CListCtrl>, .items = &kRows,
     .doubleClicks = true},
    {.kind = Kind::ListBox, .name = "list box", .focusable = true, .makeObject = Make<CListBox>, .items = &kListItems,
     .doubleClicks = true},
    {.kind = Kind::ComboBox, .name = "combo box", .focusable = true, .makeObject = Make<CComboBox>, .items = &kComboItems},
    {.kind = Kind::Progress, .name = "progress bar", .makeObject = Make<CProgressCtrl>},
    {.kind = Kind::Slider, .name = "slider", .focusable = true, .makeObject = Make<CSliderCtrl>},
    {.kind = Kind::IPAddress, .name = "IP-address control", .focusable = true, .makeObject = Make<CIPAddressCtrl>},
    {.kind = Kind::DatePicker, .name = "date picker", .focusable = true, .makeObject = Make<CDateTimeCtrl>},
    {.kind = Kind::TimePicker, .name = "time picker", .focusable = true, .makeObject = Make<CDateTimeCtrl>},
    {.kind = Kind::WebBrowser, .name = "web browser", .focusable = true, .makeObject = Make<CWebBrowser2>},
    {.kind = Kind::ScrollBar, .name = "scroll bar", .makeObject = Make<CScrollBar>},
};

// Compares each row with its position at compile time. A kind numbered past the last row is not
// caught here; it gets kUnknown at run time.
constexpr bool InKindOrder() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (kKinds[i].kind != static_cast<Kind>(i)) return false;
    return true;
}
static_assert(InKindOrder(), "one row per kind, in the order of fw::Kind");

constexpr KindDescription kUnknown{.makeObject = Make<CWnd>};

}  // namespace

// The conversion to an unsigned index turns a negative value into a huge one, so one comparison
// covers both ends. The reference is to a constant that lives as long as the program.
const KindDescription& DescribeKind(Kind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(kKinds) ? kKinds[index] : kUnknown;
}

const char* KindName(Kind kind) { return DescribeKind(kind).name; }

}  // namespace fw
