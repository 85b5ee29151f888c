#pragma once
#include <memory>
// CCmd2Protocol: the command library. One method per projector command; each builds a CProjMsg,
// hands it to the link through one of five callbacks, checks the reply in a fixed order, logs one
// success or failure line and returns a small result code.
//
// The methods come in families, each in its own cmd2_<family>.h/.cpp (link/cmd2_family.h says
// how a family is written); the library derives from all of them, so that every command is a
// member of the one object. A new family adds its #include and its base here.
#include <cstdint>
#include <functional>

#include "link/cmd2_display.h"
#include "link/cmd2_family.h"
#include "link/cmd2_files.h"
#include "link/cmd2_flash.h"
#include "link/cmd2_filesys.h"
#include "link/cmd2_installer.h"
#include "link/cmd2_login.h"
#include "link/cmd2_maintenance.h"
#include "link/cmd2_pattern.h"
#include "link/cmd2_ports.h"
#include "link/cmd2_security.h"
#include "link/cmd2_status.h"
#include "link/cmd2_timeline.h"

class CCmd2Protocol : public Cmd2StatusCommands,
                      public Cmd2PortCommands,
                      public Cmd2LoginCommands,
                      public Cmd2MaintenanceCommands,
                      public Cmd2FileCommands,
                      public Cmd2FileSysCommands,
                      public Cmd2InstallerCommands,
                      public Cmd2SecurityCommands,
                      public Cmd2FlashCommands,
                      public Cmd2DisplayCommands,
                      public Cmd2PatternCommands,
                      public Cmd2TimelineCommands {
public:
    using PfnTransact = std::function<int(CProjMsg* msg, int timeoutMs)>;
    using PfnSend = std::function<int(CProjMsg* msg, int flushInput)>;
    using PfnReceive = std::function<int(CProjMsg* msg, int timeoutMs, int pollMs, int reportTimeout)>;
    using PfnLog = std::function<void(int level, CString text)>;
    using PfnIsSerial = std::function<bool()>;

    CCmd2Protocol(PfnTransact transact, PfnSend send, PfnReceive receive, PfnLog log,
                  PfnIsSerial isSerial, Cmd2TextStyle textStyle = Cmd2TextStyle::Console);
    virtual ~CCmd2Protocol();

    // For callers that build their own messages: the callbacks' results, unchanged.
    int Transact(CProjMsg* msg, int timeoutMs);
    int Send(CProjMsg* msg, int flushInput);
    int Receive(CProjMsg* msg, int timeoutMs, int pollMs, int reportTimeout);
    void Log(int level, const CString& text);
    bool IsSerialLink();

    // The 16-bit fraction of CMD2_SCALAR_CALIBRATION.
    static uint16_t FloatToFraction16(float value);
    static float Fraction16ToFloat(uint16_t raw);

    // ---- Shared helpers of the command methods (also for pages that build their own) ----

    // Fills type (2 or 4 by the op's kind), Cmd2, Cmd3 and the data. false, with the packet
    // untouched, when the data do not fit the packet.
    static bool Build(CProjMsg& msg, const Cmd2Op& op, int cmd3, const void* data = nullptr,
                      size_t length = 0);

    // Query send: builds and writes the request with the caller's flushInput. 1, or the send
    // text and the op's sendFailed result. Data that do not fit are refused (0, nothing sent).
    int SendQuery(const Cmd2Op& op, int cmd3, int flushInput, const void* data = nullptr,
                  size_t length = 0);
    // Writes a packet already built (a type-2 chunk whose reply is read later, for instance).
    int SendBuilt(const Cmd2Op& op, CProjMsg& msg, int flushInput);

    // Query reply: receives into reply (op's time-out, poll 0, time-out reported by the link),
    // then CheckReply. expectCmd3 is the selector or item sent (ignored unless Cmd3Rule::Equal).
    int ReadReply(const Cmd2Op& op, CProjMsg& reply, int expectCmd3 = 0);
    // A query reply whose first n data bytes are its outputs (zero where the reply is shorter),
    // stored in out only when the checks pass.
    int ReadData(const Cmd2Op& op, int expectCmd3, uint8_t* out, int n);
    // The receive step alone: 1, or the no-reply text and the op's noReply result.
    int ReceiveReply(const Cmd2Op& op, CProjMsg& reply);

    // Set, execute, one-shot read and set core: transacts msg (reply in msg) with the op's
    // time-out and checks the reply. expectCmd3 < 0: the Cmd3 sent for a query, 0 for a set.
    int Exchange(const Cmd2Op& op, CProjMsg& msg, int expectCmd3 = -1);
    // Exchange's checks of a result in hand, for callers that move the messages themselves:
    // -1 not sent, any other but 1 no reply, else CheckReply of reply.
    int CheckExchange(const Cmd2Op& op, int result, const CProjMsg& reply, int expectCmd3);
    // Build and Exchange in one; the reply is left in msg for outputs.
    int Execute(const Cmd2Op& op, int cmd3, CProjMsg& msg, const void* data = nullptr,
                size_t length = 0);
    int Execute(const Cmd2Op& op, int cmd3, const void* data = nullptr, size_t length = 0);

    // Query pair: send with flushInput 1, then the reader; 0 (reader not called) when the send
    // did not give 1.
    template <class Send, class Read>
    static int QueryPair(Send&& send, Read&& read) {
        return send(1) == kCmd2Ok ? read() : kCmd2Failed;
    }

    // Steps 2 to 7 of the reply checks (NACK mapping, type, Cmd2, Cmd3, length, data ranges),
    // then the success line. 1, or the failure's result after its text.
    int CheckReply(const Cmd2Op& op, const CProjMsg& reply, int expectCmd3);

    int Invalid(const Cmd2Op& op);                  // invalid-reply text; the op's invalid result
    int StatusFailure(const Cmd2Op& op, int status);  // status text; the op's status result
    void LogSuccess(const Cmd2Op& op);              // the op's success line, if it has one
    void LogError(const CString& text);             // level 5, "ERROR: " dropped for the installer
    int Refuse(const char* text = nullptr);         // argument refused: the text if any; 0

    Cmd2TextStyle TextStyle() const { return m_textStyle; }

    PfnTransact m_pfnTransact;
    PfnSend m_pfnSend;
    PfnReceive m_pfnReceive;
    PfnLog m_pfnLog;
    PfnIsSerial m_pfnIsSerial;

private:
    Cmd2TextStyle m_textStyle;
};

// The one command library of the program.
extern CCmd2Protocol* g_pCmd2Protocol;

// The library on this program's link functions (LinkTransact, LinkSend, LinkReceive, LinkLog,
// LinkIsSerial).
std::unique_ptr<CCmd2Protocol> MakeLinkLibrary(Cmd2TextStyle style = Cmd2TextStyle::Console);
