/*
 * Carries the exchange of a factory record between a form and a command sender. A read is one
 * request whose reply is decoded and shown. A write takes two steps: the form's fields are checked
 * and kept while a challenge is requested, then the two numbers in the reply give the check value
 * that goes into the write command. The pending flag ties these steps together, so a challenge
 * reply without a waiting write is ignored. The form pointer is set only while a dialog is
 * attached, and the methods that need it return early or skip that step when it is null.
 */
#include "terminal/factory_info.h"

#include <cstdio>
#include <ctime>

#include "framework/app.h"
#include "terminal/command_message.h"

namespace quillon {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::string Printf(const char* format, int a, int b, int c) {
    // The formats used here print three ints of at most 11 characters each plus separators, which
    // fits; longer output would be cut off, not overrun.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

}  // namespace

bool IsValidDateTime(const FactoryDateTime& t) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDays below.
    if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    // February gains a day in leap years: 29 February is accepted for 2000 and 2008 but refused
    // for 1900.
    const int days = kDays[t.month - 1] + (t.month == 2 && IsLeap(t.year) ? 1 : 0);
    return t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

FactoryDateTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0. It may also report second 60 for a leap second,
    // which IsValidDateTime would refuse, hence the cap at 59.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

const std::vector<std::string>& FactoryModelNames() {
    static const std::vector<std::string> names = {"Halden", "Merrit", "Sorrel", "Tamber"};
    return names;
}
const std::vector<std::string>& FactorySubtypeItems() {
    static const std::vector<std::string> items = {" "};
    return items;
}
const std::vector<std::string>& FactorySubtypeIdItems() {
    static const std::vector<std::string> items = {"0"};
    return items;
}

FactoryInformation::FactoryInformation(Sender send, CheckValueParams check)
    : send_(std::move(send)), check_(std::move(check)) {}

void FactoryInformation::Attach(IFactoryForm* form) {
    form_ = form;
    // Without a form the write can't be finished, so a challenge reply that comes late must not
    // find it still waiting.
    if (form == nullptr) writePending_ = false;
}

void FactoryInformation::OnReadProjector() { send_(kReadRecordCommand); }

void FactoryInformation::OnClockTick() {
    if (form_) form_->SetPickers(LocalNow());
}

std::string FactoryInformation::RequireAllText(const FactoryFields& f) {
    return "Require all data fields to be filled:\n" + ("\nModel : " + f.model) + ("\nSerial Number : " + f.serial) +
           ("\nSubtype : " + f.subtype) + ("\nSubtypeId : " + f.subtypeId);
}

std::string FactoryInformation::InvalidCharactersText(const FactoryFields& f) {
    // BuildWriteCommand puts these three texts between double quotes without escaping them. The
    // first field that fails decides the message.
    const struct {
        const std::string* text;
        const char* name;
    } fields[] = {{&f.model, "Model Name"}, {&f.serial, "Serial Number"}, {&f.subtype, "Model Sub Type"}};
    for (const auto& field : fields)
        if (field.text->find_first_of("\"()\\") != std::string::npos)
            return std::string("The ") + field.name +
                   " must not contain a double quote, a parenthesis or a backslash:\n" + *field.text;
    return std::string();
}

void FactoryInformation::OnWriteProjector() {
    if (form_ == nullptr) return;
    fields_ = form_->GetFields();
    // Only empty texts are refused; the single space offered as a subtype counts as filled.
    if (fields_.model.empty() || fields_.serial.empty() || fields_.subtype.empty() || fields_.subtypeId.empty()) {
        AfxMessageBox(RequireAllText(fields_));
        return;
    }
    const std::string invalid = InvalidCharactersText(fields_);
    if (!invalid.empty()) {
        AfxMessageBox(invalid);
        return;
    }
    // Set before sending, so that a reply handled during send_ already finds the write waiting.
    writePending_ = true;
    send_(kChallengeCommand);
}

FactoryReadBack FactoryInformation::DecodeRecord(const CCommandMessage& reply, FactoryDateTime* when) {
    // Positions count from 1 here but from 0 in Param: position 2, the year, is Param(1).
    auto number = [&](int p) { return static_cast<int>(reply.Param(p - 1).value); };
    auto text = [&](int p) {
        const auto& s = reply.Param(p - 1).string;
        return s ? *s : std::string();
    };
    FactoryReadBack r;
    // The record holds year, month, day, while the text shows month, day, year.
    r.date = Printf("%02d/%02d/%d", number(3), number(4), number(2));
    r.time = Printf("%02d:%02d:%02d", number(5), number(6), number(7));
    r.model = text(8);
    r.serial = text(9);
    r.subtype = text(10);
    r.subtypeId = std::to_string(number(11));
    if (when) *when = {number(2), number(3), number(4), number(5), number(6), number(7)};
    return r;
}

void FactoryInformation::ShowFactoryRecord(const CCommandMessage& reply) {
    if (form_ == nullptr) return;
    FactoryDateTime when;
    form_->ShowReadBack(DecodeRecord(reply, &when));
    // The read-back shows whatever the record holds, but the pickers take only a real date. A
    // reply with missing numbers gives month 0 and leaves them alone, as does the automatic date.
    if (!form_->AutoDate() && IsValidDateTime(when)) form_->SetPickers(when);
}

// With check value 1234, 4 July 2008 13:45:30, model Halden, serial A1, a space as subtype and id
// 0, this gives (FCT 1234 0 2008 07 04 13 45 30 "Halden" "A1" " " 0).
std::string FactoryInformation::BuildWriteCommand(uint16_t checkValue, const FactoryDateTime& t, const FactoryFields& f) {
    char head[96];
    std::snprintf(head, sizeof head, "(FCT %d 0 %d %02d %02d %02d %02d %02d ", checkValue, t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return head + ("\"" + f.model + "\" ") + ("\"" + f.serial + "\" ") + ("\"" + f.subtype + "\" ") + f.subtypeId +
           ")";
}

void FactoryInformation::AnswerChallenge(const CCommandMessage& reply) {
    if (form_ == nullptr || !writePending_) return;
    // Cleared before sending, so one request leads to at most one write command.
    writePending_ = false;
    const uint16_t a = reply.Param(1).value;
    const uint16_t b = reply.Param(2).value;
    const uint16_t check = ComputeCheckValue(check_, a, b);
    // The texts are those checked when the write was requested, but the date and time are read
    // from the pickers now.
    send_(BuildWriteCommand(check, form_->GetPickers(), fields_));
}

void FactoryInformation::CloseForDisconnect() {
    // The form pointer stays set here; it goes when the dialog's owner calls Attach(nullptr).
    writePending_ = false;
    if (form_) form_->CloseAsOk();
}

}  // namespace quillon
