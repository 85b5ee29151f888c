#pragma once
// The logic of the factory-information dialog: reading the projector's factory record and
// writing a new one behind the projector's challenge. The dialog window implements
// IFactoryForm over its controls and forwards its buttons and timer here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "terminal/check_value.h"

class CCommandMessage;

namespace quillon {

struct FactoryFields {
    std::string model, serial, subtype, subtypeId;
};

struct FactoryDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const FactoryDateTime&) const = default;
};

// A real calendar date (years 1601 to 9999, as the date picker takes them) and time of day.
bool IsValidDateTime(const FactoryDateTime& t);
FactoryDateTime LocalNow();

// What a record reply puts into the read-back edits and the entry controls.
struct FactoryReadBack {
    std::string date, time;                    // "07/04/2008", "13:45:30"
    std::string model, serial, subtype, subtypeId;
    bool operator==(const FactoryReadBack&) const = default;
};

// The controls of the dialog.
class IFactoryForm {
public:
    virtual ~IFactoryForm() = default;
    virtual FactoryFields GetFields() const = 0;           // model box, serial edit, subtype boxes
    virtual FactoryDateTime GetPickers() const = 0;        // the date picker's date, the time picker's time
    virtual void SetPickers(const FactoryDateTime& t) = 0;
    virtual bool AutoDate() const = 0;
    virtual void ShowReadBack(const FactoryReadBack& r) = 0;  // read-backs and entry controls
    virtual void CloseAsOk() = 0;                          // stop the clock timer, close as with OK
};

constexpr int kFactoryClockTimerId = 1001;
constexpr int kFactoryClockPeriodMs = 1000;
constexpr std::size_t kMaxSerialLength = 12;

// List contents when the dialog opens, in the order the sorted boxes show them.
const std::vector<std::string>& FactoryModelNames();    // "Halden", "Merrit", "Sorrel", "Tamber"
const std::vector<std::string>& FactorySubtypeItems();  // " "
const std::vector<std::string>& FactorySubtypeIdItems();  // "0"

constexpr char kReadRecordCommand[] = "(FCT? 0)";
constexpr char kChallengeCommand[] = "(FCT? 7 32)";

class FactoryInformation {
public:
    using Sender = std::function<void(const std::string&)>;  // SendCommand of the frame

    FactoryInformation(Sender send, CheckValueParams check);

    void Attach(IFactoryForm* form);  // the dialog's controls; nullptr once it has closed
    IFactoryForm* Form() const { return form_; }

    void OnReadProjector();
    // Takes the fields; sends the challenge request, or says in a message box why not.
    void OnWriteProjector();
    void OnClockTick();  // timer 1001: both pickers follow the clock

    // Replies routed by the frame while the dialog is open.
    void ShowFactoryRecord(const CCommandMessage& reply);
    // Answered only while a write the user asked for waits, and only once for it.
    void AnswerChallenge(const CCommandMessage& reply);
    void CloseForDisconnect();

    bool WritePending() const { return writePending_; }

    // Missing numbers read as 0 and missing strings as empty texts; *when gets the record's date
    // and time.
    static FactoryReadBack DecodeRecord(const CCommandMessage& reply, FactoryDateTime* when);
    static std::string BuildWriteCommand(uint16_t checkValue, const FactoryDateTime& when, const FactoryFields& f);
    static std::string RequireAllText(const FactoryFields& f);
    // The text refusing a field that would break the command's framing; empty when all are fine.
    static std::string InvalidCharactersText(const FactoryFields& f);

private:
    Sender send_;
    CheckValueParams check_;
    IFactoryForm* form_ = nullptr;
    FactoryFields fields_;
    bool writePending_ = false;
};

}  // namespace quillon
