#pragma once
// The layout check of the pages and dialogs on the real widgets.
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "framework/qt/qt_widgets.h"
#include "framework/window.h"

namespace qttest {

// A control as a fault names it: its text, or its id.
inline std::string NameOf(const fw::Window& c) {
    return c.text.empty() ? "control " + std::to_string(c.id) : "\"" + c.text + "\"";
}

// What a person would see wrong in a dialog's controls as drawn: a control outside the
// dialog, two controls on top of each other, a caption wider than its control (or a button's
// lines more than it shows), a group box whose frame cuts through a control or whose title
// runs into one. A group box may hold another.
inline std::vector<std::string> LayoutFaults(const fw::Window& dlg) {
    std::vector<std::string> faults;
    const QWidget* area = fwqt::WidgetOf(&dlg);
    if (area == nullptr) return {"not rendered"};
    struct Drawn {
        const fw::Window* w;
        QWidget* widget;
        QRect r;
    };
    std::vector<Drawn> drawn;
    for (const auto& child : dlg.children) {
        QWidget* widget = fwqt::WidgetOf(child.get());
        if (child->IsDialog() || widget == nullptr || widget->isHidden()) continue;
        drawn.push_back({child.get(), widget, widget->geometry()});
    }
    for (const Drawn& d : drawn) {
        const std::string name = NameOf(*d.w);
        if (!area->rect().contains(d.r)) faults.push_back(name + " leaves the dialog");
        const QFontMetrics fm = d.widget->fontMetrics();
        const QString text = QString::fromStdString(d.w->text).remove('&');
        // The width a caption needs beside the control's own parts (frame, box, indicator).
        int needs = 0;
        if (qobject_cast<QPushButton*>(d.widget) != nullptr) {
            // A caption of several lines: the widest must fit, and all of them must show.
            const QStringList lines = QString(text).remove('\r').split('\n');
            for (const QString& line : lines) needs = std::max(needs, fm.horizontalAdvance(line) + 8);
            if (lines.size() > 1 && lines.size() * fm.lineSpacing() + 4 > d.r.height())
                faults.push_back(name + " shows fewer than its " + std::to_string(lines.size()) + " lines");
        } else if (qobject_cast<QCheckBox*>(d.widget) != nullptr || qobject_cast<QRadioButton*>(d.widget) != nullptr) {
            needs = d.widget->sizeHint().width();
        } else if (auto* l = qobject_cast<QLabel*>(d.widget); l != nullptr && !text.isEmpty()) {
            // A label wraps: it may take more lines if they all show.
            if (l->heightForWidth(d.r.width()) > d.r.height()) needs = fm.horizontalAdvance(text);
            if (fm.height() > d.r.height()) faults.push_back(name + " is cut at the bottom");
        } else if (auto* g = qobject_cast<QGroupBox*>(d.widget)) {
            needs = fm.horizontalAdvance(g->title()) + 16;
        }
        if (needs > d.r.width())
            faults.push_back(name + " is cut (" + std::to_string(needs) + " px wanted, " +
                             std::to_string(d.r.width()) + " px given)");
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const Drawn& a = drawn[i];
            const Drawn& b = drawn[j];
            const bool groupA = qobject_cast<QGroupBox*>(a.widget) != nullptr;
            const bool groupB = qobject_cast<QGroupBox*>(b.widget) != nullptr;
            if (!a.r.intersects(b.r)) continue;
            // A group box within another: inside its frame and below its title.
            auto within = [](const Drawn& inner, const Drawn& outer) {
                return outer.r.adjusted(1, outer.widget->fontMetrics().height(), -1, -1).contains(inner.r);
            };
            if (groupA && groupB && (within(a, b) || within(b, a))) continue;
            if (groupA == groupB) {
                faults.push_back(NameOf(*a.w) + " overlaps " + NameOf(*b.w));
                continue;
            }
            // A control over a group box lies inside its frame and below its title.
            const Drawn& group = groupA ? a : b;
            const Drawn& inner = groupA ? b : a;
            const QRect inside = group.r.adjusted(1, group.widget->fontMetrics().height(), -1, -1);
            if (!inside.contains(inner.r)) faults.push_back(NameOf(*inner.w) + " crosses the frame of " + NameOf(*group.w));
        }
    }
    return faults;
}

}  // namespace qttest
