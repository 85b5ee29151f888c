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
// replaceAll, the whole text is selected first. Each character sends update then change.
void Type(Window& edit, std::string_view text, bool replaceAll);
// The toolkit's edit already holds new text (a paste, an input method): one update, one change.
void SetEditText(Window& edit, const std::string& text, int caret);
void Select(Window& control, int index);     // list view row, list box or combo item
void DoubleClick(Window& control, int index);
void Scroll(Window& slider, int pos);
void Close(Window& top);                      // the close box

}  // namespace fw::input
