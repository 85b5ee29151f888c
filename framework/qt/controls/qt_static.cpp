// Statics: a label (whose mnemonic moves to the control after it) or an icon.
#include <QLabel>
#include <QStyle>
#include <algorithm>

#include "framework/control_kinds.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;
using fw::Window;

// An icon static shows its icon at the system's icon size, from its top-left corner.
void ShowIcon(QtBackend::Impl& d, Node& n) {
    auto* label = static_cast<QLabel*>(n.widget);
    const int size = label->style()->pixelMetric(QStyle::PM_LargeIconSize);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(d.IconOf(n.w->bigIcon).pixmap(size, size));
    label->resize(std::max(label->width(), size), std::max(label->height(), size));
}

class Static final : public ControlAdapter {
public:
    QWidget* Build(QtBackend::Impl&, Node&, QWidget* parent) const override {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    }

    void Finish(QtBackend::Impl& d, Node& n) const override {
        // A mnemonic of a label moves the focus to the control after it.
        auto* label = static_cast<QLabel*>(n.widget);
        const auto& kids = n.w->parent->children;
        auto it = std::find_if(kids.begin(), kids.end(), [&n](const auto& kid) { return kid.get() == n.w; });
        for (++it; it != kids.end(); ++it) {
            Window& next = **it;
            if (next.IsDialog() || !fw::DescribeKind(next.kind).focusable) continue;
            if (Node* target = d.NodeOf(&next)) label->setBuddy(target->widget);
            break;
        }
        d.Apply(n, Change::Text);
    }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        const Window& w = *n.w;
        auto* label = static_cast<QLabel*>(n.widget);
        switch (what) {
        case Change::Text:
            if (w.style & SS_ICON) {
                ShowIcon(d, n);
                break;
            }
            // Without a control to move to, the "&" would show: draw the text as Windows does.
            label->setText(label->buddy() != nullptr ? CrLfToLf(Q(w.text)) : StripMnemonics(CrLfToLf(Q(w.text))));
            if (Node* dialog = d.NodeOf(w.parent)) d.UpdateAccessibleNames(*dialog);
            break;
        case Change::Style: {
            Qt::Alignment align = Qt::AlignTop;
            align |= (w.style & SS_CENTER) ? Qt::AlignHCenter : (w.style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(align);
            label->setFrameStyle((w.style & SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
            break;
        }
        case Change::Icon:
            if (w.style & SS_ICON) ShowIcon(d, n);
            break;
        default: break;
        }
    }
};

}  // namespace

const ControlAdapter& StaticAdapter() { static const Static adapter; return adapter; }

}  // namespace fwqt
