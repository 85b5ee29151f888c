// The adapters by kind, and what they share.
#include <QKeyEvent>
#include <QWidget>
#include <utility>
#include <vector>

#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

// A kind this backend has no adapter for: an empty area of the control's size.
class Plain final : public ControlAdapter {
public:
    QWidget* Build(QtBackend::Impl&, Node&, QWidget* parent) const override { return new QWidget(parent); }
    void Apply(QtBackend::Impl&, Node&, fw::Change) const override {}
};

// Not owned here. It stays out of the table below and is looked at on each call, so it can be set
// after the table is built.
const ControlAdapter* g_webBrowser = nullptr;

}  // namespace

void SetWebBrowserAdapter(const ControlAdapter* adapter) { g_webBrowser = adapter; }

const ControlAdapter& AdapterOf(fw::Kind kind) {
    using fw::Kind;
    // Built once, on the first call. Each adapter is fetched through its function, so none depends
    // on the order in which files initialise their statics.
    static const std::vector<const ControlAdapter*> table = [] {
        const std::pair<Kind, const ControlAdapter*> rows[] = {
            {Kind::Button, &PushButtonAdapter()},
            {Kind::CheckBox, &CheckBoxAdapter()},
            {Kind::RadioButton, &RadioButtonAdapter()},
            {Kind::GroupBox, &GroupBoxAdapter()},
            {Kind::Static, &StaticAdapter()},
            {Kind::Edit, &EditAdapter()},
            {Kind::ListView, &ListViewAdapter()},
            {Kind::ListBox, &ListBoxAdapter()},
            {Kind::ComboBox, &ComboBoxAdapter()},
            {Kind::Progress, &ProgressAdapter()},
            {Kind::Slider, &SliderAdapter()},
            {Kind::IPAddress, &IPAddressAdapter()},
            {Kind::DatePicker, &DatePickerAdapter()},
            {Kind::TimePicker, &TimePickerAdapter()},
            {Kind::ScrollBar, &ScrollBarAdapter()},
        };
        std::vector<const ControlAdapter*> byKind;
        for (const auto& [kind, adapter] : rows) {
            const auto index = static_cast<std::size_t>(kind);
            // Rows may come in any order, and kinds without a row leave null slots: with 3 slots,
            // index 5 grows the vector to 6 and slots 3 and 4 stay null.
            if (byKind.size() <= index) byKind.resize(index + 1, nullptr);
            byKind[index] = adapter;
        }
        return byKind;
    }();
    static const Plain plain;
    if (kind == Kind::WebBrowser && g_webBrowser != nullptr) return *g_webBrowser;
    const auto index = static_cast<std::size_t>(kind);
    // A kind past the last row and a null slot both end up as the plain widget.
    const ControlAdapter* adapter = index < table.size() ? table[index] : nullptr;
    return adapter != nullptr ? *adapter : plain;
}

void ControlAdapter::Appended(QtBackend::Impl& d, Node& n, const std::string&, const std::string&) const {
    // The text goes first, since the selection's offsets refer to the new text.
    d.Apply(n, fw::Change::Text);
    d.Apply(n, fw::Change::Selection);
}

void ControlAdapter::SetAccessibleName(Node& n, const QString& name) const {
    if (n.widget->accessibleName() != name) n.widget->setAccessibleName(name);
}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, so the hook sees key presses only. Returning true keeps
    // the key from the widget; other events take the normal path.
    if (event->type() == QEvent::KeyPress && hook_(*static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace fwqt
