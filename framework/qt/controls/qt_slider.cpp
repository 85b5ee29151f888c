// Sliders (track bars), across or upright (TBS_VERT).
#include <QSlider>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

class Slider final : public RangeAdapter<QSlider> {
public:
    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        auto* s = new QSlider((n.w->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        QObject::connect(s, &QSlider::valueChanged, &n, [&n](int value) {
            // A value the window already has is not reported: with pos at 30, a change to 30 stops
            // here, while 31 goes on to Scroll.
            if (n.syncing || n.w == nullptr || value == n.w->pos) return;
            fw::input::Scroll(*n.w, value);
        });
        return s;
    }
};

}  // namespace

// The adapter is built once, at the first call, and shared by the sliders.
const ControlAdapter& SliderAdapter() { static const Slider adapter; return adapter; }

}  // namespace fwqt
