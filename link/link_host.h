#pragma once
// What the link layer needs of the windows above it, kept narrow so that the link layer does
// not depend on any window: the log window as a sink of rows, the Connection page's switches,
// and the program's progress indicator and message boxes. Each program implements them.
#include <memory>
#include <string>

// The five log switches of the Connection page.
enum LogSwitch {
    LOG_SWITCH_RAW_SENT = 0,       // "Raw Data for Sent Messages" (off at start)
    LOG_SWITCH_RAW_RECEIVED,       // "Raw Data for Received Messages" (off at start)
    LOG_SWITCH_DESCRIPTIONS,       // "Message Descriptions" (on at start)
    LOG_SWITCH_PROGRAM_INFO,       // "Program Info" (on at start)
    LOG_SWITCH_ERRORS,             // "Error Messages" (on at start)
    LOG_SWITCH_COUNT
};

// The message-log window as the link layer sees it.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void AddEntry(const std::string& text) = 0;  // one row; the window adds the time
    virtual void ShowLog() = 0;
    virtual void ClearLog() = 0;
};

// The Connection page as the link layer sees it. Read live on every line and every open.
class ILinkControls {
public:
    virtual ~ILinkControls() = default;
    virtual bool LogSwitchOn(LogSwitch which) const = 0;
    virtual bool StayInBootApp() const = 0;
    virtual void RefreshLinkControls() = 0;
};

// The switches as they stand before any page exists (and for tools without pages).
class CDefaultLinkControls : public ILinkControls {
public:
    CDefaultLinkControls() { Reset(); }
    void Reset() {
        on_[LOG_SWITCH_RAW_SENT] = false;
        on_[LOG_SWITCH_RAW_RECEIVED] = false;
        on_[LOG_SWITCH_DESCRIPTIONS] = true;
        on_[LOG_SWITCH_PROGRAM_INFO] = true;
        on_[LOG_SWITCH_ERRORS] = true;
        stayInBoot_ = false;
    }
    bool LogSwitchOn(LogSwitch which) const override { return which >= 0 && which < LOG_SWITCH_COUNT && on_[which]; }
    bool StayInBootApp() const override { return stayInBoot_; }
    void RefreshLinkControls() override { ++refreshCount_; }

    void SetLogSwitch(LogSwitch which, bool on) { if (which >= 0 && which < LOG_SWITCH_COUNT) on_[which] = on; }
    void SetStayInBootApp(bool on) { stayInBoot_ = on; }
    int RefreshCount() const { return refreshCount_; }

private:
    bool on_[LOG_SWITCH_COUNT];
    bool stayInBoot_ = false;
    int refreshCount_ = 0;
};

// A progress indicator as a long operation drives it.
class ILinkProgress {
public:
    virtual ~ILinkProgress() = default;
    virtual void SetRange(int max) = 0;  // 0..max, 32-bit
    virtual void SetPos(int pos) = 0;
    virtual void SetText(const std::string& text) = 0;
    // Lets the program's windows run while the operation waits.
    virtual void PumpMessages() = 0;
    // For a wait the user may abandon: shows Cancel; a press is only recorded.
    virtual void ShowCancelButton() = 0;
    virtual bool CancelPressed() const = 0;
};

// The program's windows as the link layer sees them.
class ILinkHost {
public:
    virtual ~ILinkHost() = default;
    // An indicator over the main window, which stays disabled while the indicator lives.
    virtual std::unique_ptr<ILinkProgress> ShowProgress() = 0;
    // The application box: the program's name as title, OK, no icon.
    virtual void MessageBox(const std::string& text) = 0;
    // A box without owner: the given title, OK and the stop icon.
    virtual void ErrorBox(const std::string& text, const std::string& title) = 0;
    // A question before an action that cannot be undone: Yes and No, the question icon, No
    // preselected. true only for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The program is ending: a wait without a deadline of its own gives up.
    virtual bool QuitRequested() = 0;
};

class ILinkClock;

// The program's host and clock, shared by every link layer and the command library (nullptr
// restores the defaults: a host that shows nothing, the real clock).
void LinkSetHost(ILinkHost* host);
void LinkSetClock(ILinkClock* clock);
ILinkHost& LinkHost();
ILinkClock& LinkClock();
