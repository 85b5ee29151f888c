// Stand-alone scroll bars, across or upright (SBS_VERT). The bar reports what the user did and
// moves only where the program puts it: after each action the thumb goes back to the window's
// position, which the handler has set by then.
#include <QPointer>
#include <QScrollBar>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

int CodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}

class ScrollBar final : public RangeAdapter<QScrollBar> {
public:
    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        auto* s = new QScrollBar((n.w->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        s->setSingleStep(1);
        s->setPageStep(50);
        QObject::connect(s, &QAbstractSlider::actionTriggered, &n, [&n, s](int action) {
            const int code = CodeOf(action);
            if (n.syncing || n.w == nullptr || code < 0) return;
            Send(n, s, code, s->sliderPosition());
        });
        QObject::connect(s, &QAbstractSlider::sliderReleased, &n, [&n, s] {
            if (n.syncing || n.w == nullptr) return;
            if (Send(n, s, SB_THUMBPOSITION, s->sliderPosition())) Send(n, s, SB_ENDSCROLL, 0);
        });
        return s;
    }

private:
    // One action to the window; the thumb then shows the window's position. False when the
    // bar went away meanwhile.
    static bool Send(Node& n, QScrollBar* s, int code, int pos) {
        QPointer<Node> node(&n);
        QPointer<QScrollBar> bar(s);
        fw::input::ScrollBarAction(*n.w, code, pos);
        if (node.isNull() || bar.isNull() || n.w == nullptr) return false;
        ++n.syncing;
        s->setSliderPosition(n.w->pos);
        s->setValue(n.w->pos);
        --n.syncing;
        return true;
    }
};

}  // namespace

const ControlAdapter& ScrollBarAdapter() { static const ScrollBar adapter; return adapter; }

}  // namespace fwqt
