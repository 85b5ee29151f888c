#pragma once
// Internal to the Qt backend: one adapter per kind of control. An adapter builds the kind's
// widget and connects its signals to the user's input (fw::input), brings the widget in step
// with each change of the window state, and reads back what the widget holds that the window
// does not follow. What every control shares (visibility, enabling, the focus policy of
// WS_TABSTOP, accessible names) is the backend's (qt_render.cpp). A new kind is a file in this
// folder with its adapter, and a row in the table (qt_control_table.cpp).
#include <QObject>
#include <QRect>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "framework/qt/qt_internal.h"

class QKeyEvent;

namespace fwqt {

class ControlAdapter {
public:
    virtual ~ControlAdapter() = default;

    // The control's widget, a child of `parent` (its dialog's area), with its signals connected.
    // A signal's handler has the node as its context, and does nothing while n.syncing (the
    // backend's own change) or once n.w is gone.
    virtual QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const = 0;
    // Once every control of its dialog has its widget (again when a control is added later).
    virtual void Finish(QtBackend::Impl&, Node&) const {}
    // Where the widget goes for its template's rectangle, in pixels.
    virtual QRect Place(const QWidget&, const QRect& r) const { return r; }
    // A new widget takes what the control holds beyond its style and text (d.Apply of each).
    virtual void ApplyContents(QtBackend::Impl&, Node&) const {}
    // One change of the window state, while n.syncing. Visible and Enabled are the backend's.
    virtual void Apply(QtBackend::Impl& d, Node& n, fw::Change what) const = 0;
    // The text lost `dropped` from its front and now ends in `added` (CEdit::AppendText). The
    // default applies the whole text and the selection again.
    virtual void Appended(QtBackend::Impl& d, Node& n, const std::string& dropped, const std::string& added) const;
    // What the widget was left to take when the loop comes round goes in now: before a repaint
    // (next: none) and before a change of the window state is applied.
    virtual void Flush(QtBackend::Impl&, Node&, std::optional<fw::Change> next) const { (void)next; }
    // What the window does not follow as the user changes it, read back before a command acts
    // on it.
    virtual void ReadBack(Node&) const {}

    // A control without a text of its own takes its accessible name from the static before it.
    virtual bool NamedByLabel() const { return false; }
    virtual void SetAccessibleName(Node& n, const QString& name) const;
    // The widget that WS_TABSTOP gives the tab focus (nullptr: none).
    virtual QWidget* FocusWidget(Node& n) const { return n.widget; }
};

// The kind's adapter; a kind without one is drawn as an empty widget.
const ControlAdapter& AdapterOf(fw::Kind kind);

// The web browser's adapter, set by EnableWebBrowser (framework/qt/qt_web.h); until then the
// kind is drawn as an empty widget.
void SetWebBrowserAdapter(const ControlAdapter* adapter);

// The adapters (controls/qt_*.cpp).
const ControlAdapter& PushButtonAdapter();
const ControlAdapter& CheckBoxAdapter();
const ControlAdapter& RadioButtonAdapter();
const ControlAdapter& GroupBoxAdapter();
const ControlAdapter& StaticAdapter();
const ControlAdapter& EditAdapter();
const ControlAdapter& ListViewAdapter();
const ControlAdapter& ListBoxAdapter();
const ControlAdapter& ComboBoxAdapter();
const ControlAdapter& ProgressAdapter();
const ControlAdapter& SliderAdapter();
const ControlAdapter& IPAddressAdapter();
const ControlAdapter& DatePickerAdapter();
const ControlAdapter& TimePickerAdapter();
const ControlAdapter& ScrollBarAdapter();

// Progress bars and sliders: a position in a range, both the window's.
template <class RangeWidget>
class RangeAdapter : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }
    void ApplyContents(QtBackend::Impl& d, Node& n) const override {
        d.Apply(n, fw::Change::Range);
        d.Apply(n, fw::Change::Pos);
    }
    void Apply(QtBackend::Impl&, Node& n, fw::Change what) const override {
        const fw::Window& w = *n.w;
        auto* widget = static_cast<RangeWidget*>(n.widget);
        if (what == fw::Change::Range) widget->setRange(std::min(w.lower, w.upper), std::max(w.lower, w.upper));
        if (what == fw::Change::Pos) widget->setValue(w.pos);
    }
};

// A key handler put in front of a widget's own; true: the key was taken.
class KeyHook : public QObject {
public:
    KeyHook(QObject* parent, std::function<bool(QKeyEvent&)> hook) : QObject(parent), hook_(std::move(hook)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QKeyEvent&)> hook_;
};

}  // namespace fwqt
