#pragma once
// The user's input, as a backend reports it: each function changes the window state the way
// the user's action does and sends the events a user's action sends. Callers make sure the
// control can be used (visible, enabled); these functions do not check it.
#include <string>
#include <string_view>

#include "framework/window.h"

namespace fw::input {

void Focus(Window& w);                       // click or tab into it (activates its window)
void Click(Window& control);                 // button, check box (toggles), radio button (selects)
// Types text at the caret as key strokes, one character (UTF-8 sequence) at a time; with
// replaceAll, the whole text is selected first. Each character is a key-down to the edit's
// object (letters as their capital's VK code, digits as themselves, other characters as 0),
// then, unless the key was dropped, the character replaces the selection: update, change.
void Type(Window& edit, std::string_view text, bool replaceAll);
// Delete (VK_DELETE) or Backspace (VK_BACK) in an edit: the key-down, then the selection, or
// else the character after (Delete) or before (Backspace) the caret, goes. Update and change
// follow when the text changed.
void EditKey(Window& edit, unsigned key);
// Ctrl+V in an edit: the key-down of V, then `text` replaces the selection with one update and
// one change; the caret ends after it.
void Paste(Window& edit, std::string_view text);
// The user puts the caret (start == end) or selects with the mouse: the edit takes the focus,
// the selection changes; an edit reports no event for that.
void SetEditSelection(Window& edit, int start, int end);
// The toolkit's edit already holds new text (a paste, an input method): one update, one change.
void SetEditText(Window& edit, const std::string& text, int caret);
void Select(Window& control, int index);     // list view row, list box or combo item
void DoubleClick(Window& control, int index);
// A slider moved to pos; or the user scrolled a multi-line edit so that line pos is at the top.
void Scroll(Window& slider, int pos);
// The user acted on a scroll bar: code is an SB_* value, thumbPos the thumb's position for
// SB_THUMBTRACK and SB_THUMBPOSITION. The bar itself does not move.
void ScrollBarAction(Window& bar, int code, int thumbPos);
void Close(Window& top);                      // the close box: SC_CLOSE as a system command
// An item of the window's system menu (its id as the system command).
void SystemCommand(Window& top, unsigned id);
// A click on tab `index` of a property sheet: the focus leaves the page first (its kill-focus
// runs), then the sheet activates the page, which its pages may refuse. Change::ActiveTab
// follows in every case.
void SelectTab(Window& sheet, int index);
// The user edited an IP-address control's fields (each 0-255, or -1 for blank; larger values
// are taken as 255): the fields change and the control reports an edit change.
void SetIPFields(Window& ip, const int fields[4]);
// A key pressed while `focus` has the focus (VK_RETURN, VK_ESCAPE): offered to
// PreTranslateMessage of its object and of every window that contains it. true when one of
// them took it; otherwise the backend's own handling of the key follows.
bool Key(Window& focus, unsigned key);
// The user set a date or time picker (an impossible value is ignored): a change notification
// when the value differs.
void SetDateTime(Window& picker, const DateTime& value);
// The user went to another address inside a web browser (a link, the back key): it shows
// `address` now. No event: the program asks for the address when it needs it.
void Navigated(Window& browser, const std::string& address);

}  // namespace fw::input
