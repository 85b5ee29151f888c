// Date and time pickers. Each shows and takes wall-clock fields: an editor is given only its own
// part, and in UTC, so that no zone or daylight-saving change can move what it shows.
#include <QDateEdit>
#include <QTimeEdit>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;

class Picker : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }
    void ApplyContents(QtBackend::Impl& d, Node& n) const override { d.Apply(n, Change::DateTime); }
};

class DatePicker final : public Picker {
public:
    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        (void)d;
        auto* date = new QDateEdit(parent);
        date->setTimeSpec(Qt::UTC);
        date->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));  // the years a picker takes
        date->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        QObject::connect(date, &QDateEdit::dateChanged, &n, [&n](QDate v) {
            if (n.syncing || n.w == nullptr || !v.isValid()) return;
            fw::DateTime t = n.w->dateTime;  // the time of day stays
            t.year = v.year();
            t.month = v.month();
            t.day = v.day();
            fw::input::SetDateTime(*n.w, t);
        });
        return date;
    }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        (void)d;
        if (what != Change::DateTime) return;
        const fw::DateTime& t = n.w->dateTime;
        auto* e = static_cast<QDateEdit*>(n.widget);
        const QDate v(t.year, t.month, t.day);
        if (e->date() != v) e->setDate(v);
    }
};

class TimePicker final : public Picker {
public:
    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        (void)d;
        auto* time = new QTimeEdit(parent);
        time->setTimeSpec(Qt::UTC);
        time->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
        QObject::connect(time, &QTimeEdit::timeChanged, &n, [&n](QTime v) {
            if (n.syncing || n.w == nullptr || !v.isValid()) return;
            fw::DateTime t = n.w->dateTime;  // the date stays
            t.hour = v.hour();
            t.minute = v.minute();
            t.second = v.second();
            fw::input::SetDateTime(*n.w, t);
        });
        return time;
    }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        (void)d;
        if (what != Change::DateTime) return;
        const fw::DateTime& t = n.w->dateTime;
        auto* e = static_cast<QTimeEdit*>(n.widget);
        const QTime v(t.hour, t.minute, t.second);
        if (e->time() != v) e->setTime(v);
    }
};

}  // namespace

const ControlAdapter& DatePickerAdapter() { static const DatePicker adapter; return adapter; }
const ControlAdapter& TimePickerAdapter() { static const TimePicker adapter; return adapter; }

}  // namespace fwqt
