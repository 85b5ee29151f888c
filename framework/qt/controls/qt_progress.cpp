// Progress bars.
#include <QProgressBar>

#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

class Progress final : public RangeAdapter<QProgressBar> {
public:
    // A progress bar takes no input from the user, so no signal is connected and the node is not
    // needed.
    QWidget* Build(QtBackend::Impl&, Node&, QWidget* parent) const override {
        auto* p = new QProgressBar(parent);
        // Otherwise Qt may draw the percentage as text.
        p->setTextVisible(false);
        return p;
    }
};

}  // namespace

const ControlAdapter& ProgressAdapter() { static const Progress adapter; return adapter; }

}  // namespace fwqt
