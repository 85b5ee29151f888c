#pragma once
// What the framework knows of each kind of control, whatever draws it: its name, whether it takes
// the focus, the class of the object it starts with, and what the user's clicks and picks do to
// its state. One row per kind in control_kinds.cpp; each backend draws a kind with an adapter of
// its own (the Qt backend's are in framework/qt/controls/).
#include <memory>
#include <string>

#include "framework/window.h"

class CWnd;

namespace fw {

// The items the user picks from (rows, list or combo items).
struct KindItems {
    int (*count)(const Window& w);
    std::string (*text)(const Window& w, int index);
    // Picks one (in range), with what else that changes, before the new selection is reported.
    void (*pick)(Window& w, int index);
};

struct KindDescription {
    Kind kind = Kind::Static;
    const char* name = "?";   // in messages: "check box"
    bool focusable = false;   // takes the keyboard focus (a click, Tab)
    // The object a control of the kind starts with: the control class that suits it.
    std::unique_ptr<CWnd> (*makeObject)() = nullptr;
    // A click changes the state so before the control reports it; nullptr: the kind takes no
    // clicks (nothing changes, nothing is reported).
    void (*click)(Window& w) = nullptr;
    const KindItems* items = nullptr;  // nullptr: the kind has no items
    bool doubleClicks = false;         // an item can be double-clicked
};

// The kind's row; a kind without one is a plain window named "?".
const KindDescription& DescribeKind(Kind kind);

}  // namespace fw
