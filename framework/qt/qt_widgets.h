#pragma once
// The widgets that render a window, for tests that drive the real widgets. Includes Qt.
#include <QWidget>

#include "framework/window.h"

namespace fwqt {

// A control's widget, a page's area, or a top-level window's client area; nullptr when the
// window is not rendered.
QWidget* WidgetOf(const fw::Window* w);
// The top-level widget (the window itself) of a window or of a control in it.
QWidget* WindowOf(const fw::Window* w);

}  // namespace fwqt
