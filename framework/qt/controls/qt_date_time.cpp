// Date and time pickers. Each shows and takes wall-clock fields: an editor is given only its own
// part, and in UTC, so that no zone or daylight-saving change can move what it shows.
#include <QDateEdit>
#include <QTimeEdit>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;

// The user set a date picker's date or a time picker's time (the one given); the other part of
// the value stays.
void UserSet(Node& n, QDate date, QTime time) {
    if (n.syncing || n.w == nullptr || (!date.isValid() && !time.isValid())) return;
    fw::DateTime t = n.w->dateTime;
    if (date.isValid()) {
        t.year = date.year();
        t.month = date.month();
        t.day = date.day();
    } else {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    fw::input::SetDateTime(*n.w, t);
}

// A date picker (date) or a time picker.
class Picker final : public ControlAdapter {
public:
    explicit Picker(bool date) : date_(date) {}

    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        QDateTimeEdit* e = date_ ? static_cast<QDateTimeEdit*>(new QDateEdit(parent)) : new QTimeEdit(parent);
        e->setTimeSpec(Qt::UTC);
        if (date_) e->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));  // the years a picker takes
        e->setDisplayFormat(date_ ? QStringLiteral("M/d/yyyy") : QStringLiteral("h:mm:ss AP"));
        if (date_)
            QObject::connect(e, &QDateTimeEdit::dateChanged, &n, [&n](QDate v) { UserSet(n, v, QTime()); });
        else
            QObject::connect(e, &QDateTimeEdit::timeChanged, &n, [&n](QTime v) { UserSet(n, QDate(), v); });
        return e;
    }

    void ApplyContents(QtBackend::Impl& d, Node& n) const override { d.Apply(n, Change::DateTime); }

    void Apply(QtBackend::Impl&, Node& n, Change what) const override {
        if (what != Change::DateTime) return;
        const fw::DateTime& t = n.w->dateTime;
        auto* e = static_cast<QDateTimeEdit*>(n.widget);
        if (const QDate v(t.year, t.month, t.day); date_ && e->date() != v) e->setDate(v);
        if (const QTime v(t.hour, t.minute, t.second); !date_ && e->time() != v) e->setTime(v);
    }

private:
    bool date_;
};

}  // namespace

const ControlAdapter& DatePickerAdapter() { static const Picker adapter(true); return adapter; }
const ControlAdapter& TimePickerAdapter() { static const Picker adapter(false); return adapter; }

}  // namespace fwqt
