// The user's input: state changes and events as a user's action causes them.
#include "framework/input.h"

#include <algorithm>

#include "framework/access.h"
#include "framework/control_kinds.h"
#include "framework/controls.h"
#include "framework/sheet.h"

namespace fw::input {

namespace {

// Length of the UTF-8 sequence that starts with byte c (a stray byte counts as one).
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// The VK code of the key that types a character: letters as their capital, digits and space as
// themselves; 0 for every other character (none of them is a key of its own here).
unsigned KeyOf(std::string_view ch) {
    if (ch.size() != 1) return 0;
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
    return 0;
}

// What the edit takes of the user's text: an upper-case edit takes its letters as capitals.
std::string Taken(const Window& w, std::string_view text) {
    std::string out(text);
    if (w.style & ES_UPPERCASE)
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Replaces the edit's selection with `text` (the caret after it) and reports the change.
void ReplaceSelection(Window* w, std::string_view typed) {
    const std::string text = Taken(*w, typed);
    const int size = static_cast<int>(w->text.size());
    const int s = std::clamp(std::min(w->selStart, w->selEnd), 0, size);
    const int e = std::clamp(std::max(w->selStart, w->selEnd), 0, size);
    w->text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), text);
    w->selStart = w->selEnd = s + static_cast<int>(text.size());
    Notify(*w, Change::Text);
    SendEvent(*w, EV_EDIT_UPDATE);
    if (IsAlive(w)) SendEvent(*w, EV_EDIT_CHANGE);
}

}  // namespace

void Focus(Window& w) {
    if (CanTakeFocus(&w))
        SetFocusWindow(&w);
    else
        Activate(TopLevelOf(&w));
}

void Click(Window& control) {
    Window* w = &control;
    Focus(*w);
    // A kill-focus handler of the control that had the focus may have changed everything.
    if (!IsAlive(w) || !IsEffectivelyEnabled(w) || !IsEffectivelyVisible(w)) return;
    const KindDescription& kind = DescribeKind(w->kind);
    if (kind.click == nullptr) return;
    kind.click(*w);
    SendEvent(*w, EV_CLICKED);
}

void Type(Window& edit, std::string_view text, bool replaceAll) {
    Window* w = &edit;
    Focus(*w);
    if (!IsAlive(w)) return;
    if (replaceAll) {
        w->selStart = 0;
        w->selEnd = static_cast<int>(w->text.size());
        Notify(*w, Change::Selection);
        if (text.empty() && !w->text.empty()) {
            // Select all, then Delete.
            EditKey(*w, VK_DELETE);
            return;
        }
    }
    std::size_t i = 0;
    while (i < text.size() && IsAlive(w)) {
        const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        if (!SendKeyDown(*w, KeyOf(text.substr(i, n)))) {
            i += n;  // the control's key handler dropped it
            continue;
        }
        const int size = static_cast<int>(w->text.size());
        const int s = std::clamp(std::min(w->selStart, w->selEnd), 0, size);
        const int e = std::clamp(std::max(w->selStart, w->selEnd), 0, size);
        if (w->textLimit > 0) {
            // A full edit refuses the key (characters are counted, not bytes).
            int chars = 0;
            for (int b = 0; b < size; ++b)
                if ((b < s || b >= e) && (static_cast<unsigned char>(w->text[static_cast<std::size_t>(b)]) & 0xC0) != 0x80) ++chars;
            if (chars >= w->textLimit) break;
        }
        w->text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), Taken(*w, text.substr(i, n)));
        w->selStart = w->selEnd = s + static_cast<int>(n);
        i += n;
        Notify(*w, Change::Text);
        SendEvent(*w, EV_EDIT_UPDATE);
        if (IsAlive(w)) SendEvent(*w, EV_EDIT_CHANGE);
    }
}

void EditKey(Window& edit, unsigned key) {
    Window* w = &edit;
    Focus(*w);
    if (!IsAlive(w) || !SendKeyDown(*w, key)) return;
    const int size = static_cast<int>(w->text.size());
    int s = std::clamp(std::min(w->selStart, w->selEnd), 0, size);
    int e = std::clamp(std::max(w->selStart, w->selEnd), 0, size);
    if (s == e) {
        if (key == VK_DELETE && e < size) {
            e += static_cast<int>(std::min<std::size_t>(SequenceLength(static_cast<unsigned char>(w->text[e])),
                                                        static_cast<std::size_t>(size - e)));
        } else if (key == VK_BACK && s > 0) {
            do --s;
            while (s > 0 && (static_cast<unsigned char>(w->text[s]) & 0xC0) == 0x80);
        } else {
            return;  // nothing to delete: no change
        }
    }
    w->selStart = s;
    w->selEnd = e;
    ReplaceSelection(w, std::string_view());
}

void Paste(Window& edit, std::string_view text) {
    Window* w = &edit;
    Focus(*w);
    if (!IsAlive(w) || !SendKeyDown(*w, 'V')) return;
    ReplaceSelection(w, text);
}

void SetEditSelection(Window& edit, int start, int end) {
    Window* w = &edit;
    Focus(*w);
    if (!IsAlive(w)) return;
    const int size = static_cast<int>(w->text.size());
    w->selStart = std::clamp(std::min(start, end), 0, size);
    w->selEnd = std::clamp(std::max(start, end), 0, size);
    Notify(*w, Change::Selection);
}

void SetEditText(Window& edit, const std::string& text, int caret) {
    Window* w = &edit;
    w->text = Taken(*w, text);
    w->selStart = w->selEnd = std::clamp(caret, 0, static_cast<int>(text.size()));
    Notify(*w, Change::Text);
    SendEvent(*w, EV_EDIT_UPDATE);
    if (IsAlive(w)) SendEvent(*w, EV_EDIT_CHANGE);
}

void Select(Window& control, int index) {
    Window* w = &control;
    Focus(*w);
    if (!IsAlive(w)) return;
    const KindDescription& kind = DescribeKind(w->kind);
    if (kind.items == nullptr || index < 0 || index >= kind.items->count(*w)) return;
    kind.items->pick(*w, index);
    Notify(*w, Change::Selection);
    SendEvent(*w, EV_SEL_CHANGE, index);
}

void DoubleClick(Window& control, int index) {
    Window* w = &control;
    Select(*w, index);
    if (IsAlive(w)) SendEvent(*w, EV_DOUBLE_CLICKED, index);
}

void Scroll(Window& slider, int pos) {
    Window* w = &slider;
    if (w->kind == Kind::Edit) {
        // The scroll bar moves the text only: no focus, no event.
        const int line = std::clamp(pos, 0, EditLineCount(*w) - 1);
        if (line == w->firstVisibleLine) return;
        w->firstVisibleLine = line;
        Notify(*w, Change::Scroll);
        return;
    }
    Focus(*w);
    if (!IsAlive(w)) return;
    w->pos = std::clamp<int32_t>(pos, std::min(w->lower, w->upper), std::max(w->lower, w->upper));
    Notify(*w, Change::Pos);
    SendEvent(*w, EV_SCROLL, -1, w->pos);
}

void ScrollBarAction(Window& bar, int code, int thumbPos) { SendEvent(bar, EV_SCROLL, code, thumbPos); }

void Close(Window& top) { SendSysCommand(top, SC_CLOSE, 0); }

void SystemCommand(Window& top, unsigned id) { SendSysCommand(top, id, 0); }

void SelectTab(Window& sheet, int index) {
    Window* w = &sheet;
    auto* object = dynamic_cast<CPropertySheet*>(w->object);
    if (object == nullptr) return;
    // The tab takes the focus from the page's control before the page is left.
    if (FocusWindow() != w) SetFocusWindow(w);
    if (!IsAlive(w) || w->object != object) return;
    object->SetActivePage(index);
    if (IsAlive(w) && w->activeTab != index) Notify(*w, Change::ActiveTab);
}

void SetIPFields(Window& ip, const int fields[4]) {
    Window* w = &ip;
    Focus(*w);
    if (!IsAlive(w)) return;
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const int f = fields[i] < 0 ? -1 : std::min(fields[i], 255);
        changed = changed || w->ipFields[i] != f;
        w->ipFields[i] = f;
    }
    if (!changed) return;
    Notify(*w, Change::Fields);
    SendEvent(*w, EV_EDIT_CHANGE);
}

void SetDateTime(Window& picker, const DateTime& value) {
    Window* w = &picker;
    Focus(*w);
    if (!IsAlive(w) || !IsValidDateTime(value) || w->dateTime == value) return;
    w->dateTime = value;
    Notify(*w, Change::DateTime);
    SendEvent(*w, EV_DATETIME_CHANGE);
}

bool Key(Window& focus, unsigned key) {
    MSG msg;
    msg.hwnd = &focus;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    for (Window* w = &focus; w != nullptr; w = w->parent) {
        if (w->object != nullptr && w->object->PreTranslateMessage(&msg)) return true;
        // A handler may have destroyed the window, and the windows around it with it.
        if (!IsAlive(w)) return true;
    }
    return false;
}

void Navigated(Window& browser, const std::string& address) {
    if (!IsAlive(&browser) || browser.kind != Kind::WebBrowser) return;
    browser.text = address;
}

}  // namespace fw::input
