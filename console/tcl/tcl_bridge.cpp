/*
 * Runs Tcl/Tk scripts and the tkcon console inside the program, with the libraries loaded at run
 * time. LoadTclTk must succeed first, because it fills the function table through which the rest
 * of the code calls Tcl and Tk. RunTclScript and StartTclConsole then create an interpreter, let
 * TclAppInit add Tk and the projector commands, source a file and, with Tk enabled, stay in
 * RunTkLoop until the main window is gone or the program ends. The script's interpreter is deleted
 * afterwards, the console's is kept. RawSendMessage leaves its reply in g_tclReplyMsg, where
 * ExpectedMessage looks for it.
 */
#include "console/tcl/tcl_bridge.h"

#include <glob.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tcl.h>

#include "console/kinetra_globals.h"
#include "framework/app.h"
#include "framework/window.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/log_levels.h"

namespace tclbridge {

// Tk's types are only passed through, so its header (and X11's) is not needed.
using TkWindowPtr = void*;

// Every function the bridge calls, resolved from the libraries; the headers give the types only.
struct Api {
    const char* (*getVar)(Tcl_Interp*, const char*, int);
    const char* (*setVar)(Tcl_Interp*, const char*, const char*, int);
    int (*init)(Tcl_Interp*);
    void (*staticPackage)(Tcl_Interp*, const char*, Tcl_PackageInitProc*, Tcl_PackageInitProc*);
    Tcl_Interp* (*createInterp)();
    void (*findExecutable)(const char*);
    int (*eval)(Tcl_Interp*, const char*);
    const char* (*getStringResult)(Tcl_Interp*);
    void (*deleteInterp)(Tcl_Interp*);
    Tcl_Command (*createCommand)(Tcl_Interp*, const char*, Tcl_CmdProc*, ClientData, Tcl_CmdDeleteProc*);
    const char* (*pkgRequire)(Tcl_Interp*, const char*, const char*, int);
    void (*setResult)(Tcl_Interp*, char*, Tcl_FreeProc*);
    // Beyond the classic set: list-safe evaluation and an event loop that shares the thread.
    int (*evalObjv)(Tcl_Interp*, int, Tcl_Obj* const*, int);
    Tcl_Obj* (*newStringObj)(const char*, int);
    // Tcl 8.6 has its plain reference counting as macros, so the exported Db functions are used;
    // they take the caller's file and line as well.
    void (*incrRefCount)(Tcl_Obj*, const char*, int);
    void (*decrRefCount)(Tcl_Obj*, const char*, int);
    int (*doOneEvent)(int);
    Tcl_TimerToken (*createTimerHandler)(int, Tcl_TimerProc*, ClientData);
    void (*deleteTimerHandler)(Tcl_TimerToken);

    TkWindowPtr (*tkMainWindow)(Tcl_Interp*);
    void (*tkMainLoop)();
    void (*tkMainEx)(int, char**, Tcl_AppInitProc*, Tcl_Interp*);
    // These two are called as initialisers and also handed to Tcl as they are, so they keep Tcl's
    // own function type.
    Tcl_PackageInitProc* tkInit;
    Tcl_PackageInitProc* tkSafeInit;
};

namespace {

// F is deduced from the slot, so the symbol is cast to whatever type the Api field declares.
// Nothing checks that type against the library: a wrong signature in Api compiles and fails only
// when called.
template <class F>
bool Resolve(const plat::DynLib& lib, const char* name, F& slot) {
    slot = reinterpret_cast<F>(lib.Symbol(name));
    return slot != nullptr;
}

}  // namespace

// The braces set every pointer to null until Load fills them.
Libraries::Libraries() : m_api(new Api{}) {}
Libraries::~Libraries() { delete m_api; }

bool Libraries::Load(const std::vector<std::string>& tclNames, const std::vector<std::string>& tkNames) {
    if (m_loaded) return true;
    Api& a = *m_api;
    // Tcl comes first because Tk is built on it; if no Tcl library opens, Tk is not tried.
    bool ok = m_tcl.OpenFirst(tclNames) && m_tk.OpenFirst(tkNames);
    if (ok) {
        const plat::DynLib& t = m_tcl;
        const plat::DynLib& k = m_tk;
        // The chain stops at the first missing symbol, and one missing symbol rejects both
        // libraries, so callers need not test single entries.
        ok = Resolve(t, "Tcl_GetVar", a.getVar) && Resolve(t, "Tcl_SetVar", a.setVar) &&
             Resolve(t, "Tcl_Init", a.init) && Resolve(t, "Tcl_StaticPackage", a.staticPackage) &&
             Resolve(t, "Tcl_CreateInterp", a.createInterp) &&
             Resolve(t, "Tcl_FindExecutable", a.findExecutable) && Resolve(t, "Tcl_Eval", a.eval) &&
             Resolve(t, "Tcl_GetStringResult", a.getStringResult) &&
             Resolve(t, "Tcl_DeleteInterp", a.deleteInterp) &&
             Resolve(t, "Tcl_CreateCommand", a.createCommand) &&
             Resolve(t, "Tcl_PkgRequire", a.pkgRequire) && Resolve(t, "Tcl_SetResult", a.setResult) &&
             Resolve(t, "Tcl_EvalObjv", a.evalObjv) && Resolve(t, "Tcl_NewStringObj", a.newStringObj) &&
             Resolve(t, "Tcl_DbIncrRefCount", a.incrRefCount) &&
             Resolve(t, "Tcl_DbDecrRefCount", a.decrRefCount) &&
             Resolve(t, "Tcl_DoOneEvent", a.doOneEvent) &&
             Resolve(t, "Tcl_CreateTimerHandler", a.createTimerHandler) &&
             Resolve(t, "Tcl_DeleteTimerHandler", a.deleteTimerHandler) &&
             Resolve(k, "Tk_MainWindow", a.tkMainWindow) && Resolve(k, "Tk_MainLoop", a.tkMainLoop) &&
             Resolve(k, "Tk_MainEx", a.tkMainEx) && Resolve(k, "Tk_Init", a.tkInit) &&
             Resolve(k, "Tk_SafeInit", a.tkSafeInit);
    }
    if (!ok) {
        // Undoes a partial load, so that a later call starts again from nothing.
        Release();
        return false;
    }
    m_loaded = true;
    return true;
}

// Closes in the reverse order of loading, Tk before the Tcl it depends on. The table is cleared
// too, since its pointers would lead into unloaded code.
void Libraries::Release() {
    m_tk.Close();
    m_tcl.Close();
    *m_api = Api{};
    m_loaded = false;
}

// Returned by reference, so the names can be replaced before loading; once the libraries are
// loaded a change has no effect.
std::vector<std::string>& TclNames() {
    static std::vector<std::string> names{"libtcl8.6.so", "libtcl8.6.so.0"};
    return names;
}
std::vector<std::string>& TkNames() {
    static std::vector<std::string> names{"libtk8.6.so", "libtk8.6.so.0"};
    return names;
}

namespace {

Libraries& Libs() {
    // Never destroyed: an interpreter's exit handlers may run after static destruction.
    static Libraries* libs = new Libraries;
    return *libs;
}
// Usable only after LoadTclTk has returned true; until then the entries are null.
const Api& A() { return Libs().Entries(); }

bool g_tkEnabled = true;
// The interpreter TclAppInit set up last. Deleting it sets this to null and does not bring back an
// earlier one.
Tcl_Interp* g_currentInterp = nullptr;

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
    va_list ap, ap2;
    va_start(ap, fmt);
    // The measuring pass uses up ap, so the writing pass needs its own copy.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is for the terminator, which lands on the one the string already has. A
    // formatting error gives a negative n and an empty string.
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
    va_end(ap2);
    return s;
}

// The interpreter copies the text.
void SetResult(Tcl_Interp* interp, const std::string& text) {
    A().setResult(interp, const_cast<char*>(text.c_str()), TCL_VOLATILE);
}

// Returns the code it was given, so that a command can set its text and leave in one statement.
int Fail(Tcl_Interp* interp, int code, const std::string& text) {
    SetResult(interp, text);
    return code;
}

// A script that sets StopOnError to false goes on after a failed command and reads its text.
int FailureCode(Tcl_Interp* interp) {
    // Only the word "false" counts, in upper or lower case. An unset variable gives null and, like
    // "0" or "no", still stops the script.
    const char* v = A().getVar(interp, "StopOnError", TCL_GLOBAL_ONLY);
    return v && strcasecmp(v, "false") == 0 ? TCL_OK : TCL_ERROR;
}

// Keeps the low eight bits and takes an optional 0x: "1F" gives 31, "1FF" gives 255, and text that
// is not hex gives 0.
uint8_t HexByte(const char* s) { return static_cast<uint8_t>(std::strtoul(s, nullptr, 16) & 0xFF); }

enum class MsgKind { Raw, RawSend, Expected };

// Reads the arguments into msg. false, with the error text as the result, when they do not
// make a message; code is then what the command returns.
bool ParseMessage(Tcl_Interp* interp, int argc, const char** argv, CProjMsg& msg, int& code) {
    code = FailureCode(interp);
    const char* name = argv[0];
    // Must precede any use of argv[1] to argv[5].
    if (argc - 1 < 5) {
        SetResult(interp, Printf("ERROR: This \"%s\" command needs at least 5 parameters", name));
        return false;
    }
    // The low byte comes first: "2C" "01" gives 1 * 256 + 44 = 300.
    const int length = HexByte(argv[5]) * 256 + HexByte(argv[4]);
    // The command name and five header words are not data, so argc 8 means two data bytes.
    const int dataCount = argc - 6;
    if (dataCount != length) {
        SetResult(interp, Printf("ERROR: This \"%s\" Failed - Msg Length (%d) does not match the number of "
                                 "data parameters (%d)",
                                 name, length, dataCount));
        return false;
    }
    // Has to stay ahead of the copy below, which writes length bytes into m_data.
    if (length > kProjMsgMaxData) {
        SetResult(interp, Printf("ERROR: This \"%s\" Failed - Msg Length (%d) is more than a message holds "
                                 "(%d)",
                                 name, length, kProjMsgMaxData));
        return false;
    }
    msg.m_type = HexByte(argv[1]);
    msg.m_cmd2 = HexByte(argv[2]);
    msg.m_cmd3 = HexByte(argv[3]);
    msg.SetLength(static_cast<uint16_t>(length));
    for (int i = 0; i < length; ++i) msg.m_data[i] = HexByte(argv[6 + i]);
    return true;
}

int MessageCommand(MsgKind kind, Tcl_Interp* interp, int argc, const char** argv) {
    auto msg = std::make_unique<CProjMsg>();
    int failure = TCL_ERROR;
    // ParseMessage sets failure from StopOnError in either case, and the later errors of this
    // command return the same code.
    if (!ParseMessage(interp, argc, argv, *msg, failure)) return failure;
    const char* name = argv[0];

    if (kind == MsgKind::Expected) {
        // This kind sends nothing. It compares against the last reply stored by RawSendMessage;
        // RawMessage does not store its reply.
        const CProjMsg& last = g_tclReplyMsg;
        if (last.m_type != msg->m_type || last.m_cmd2 != msg->m_cmd2 || last.m_cmd3 != msg->m_cmd3 ||
            last.Length() != msg->Length())
            return Fail(interp, failure,
                        Printf("ERROR: This \"%s\" Failed - The \"ReceivedMessage\" HEADER does not match "
                               "\"ExpectedMessage\" HEADER",
                               name));
        // The lengths were found equal above and the expected one fits a message, so one bound
        // serves both buffers.
        if (!std::equal(msg->m_data, msg->m_data + msg->Length(), last.m_data))
            return Fail(interp, failure,
                        Printf("ERROR: This \"%s\" Failed - The \"ReceivedMessage\" DATA does not match "
                               "\"ExpectedMessage\" DATA",
                               name));
        SetResult(interp, "");
        return TCL_OK;
    }

    // The reply arrives in the same msg object and replaces the request. Without a protocol object
    // the result is 0 and is reported as a communication error.
    const int result = g_pCmd2Protocol ? g_pCmd2Protocol->Transact(msg.get(), 30000) : 0;
    if (result != 1)
        return Fail(interp, failure, Printf("ERROR: This \"%s\" Failed - Communication error", name));
    // The reply as far as its own length reaches, never beyond the packet.
    const int frame = msg->FrameSize();
    if (kind == MsgKind::RawSend) {
        // Only the reply's own bytes are copied; what lies beyond them in g_tclReplyMsg is left
        // from before.
        std::memcpy(g_tclReplyMsg.Frame(), msg->Frame(), static_cast<size_t>(frame));
        SetResult(interp, "");
        return TCL_OK;
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "Received Message: ";
    text.reserve(text.size() + static_cast<size_t>(frame) * 3);
    const uint8_t* p = msg->Frame();
    for (int i = 0; i < frame; ++i) {
        // Three characters per byte, high digit first: 0x4F becomes "4F ". The last byte keeps its
        // blank too.
        const char b[3] = {kHex[p[i] >> 4], kHex[p[i] & 15], ' '};
        text.append(b, 3);
    }
    SetResult(interp, text);
    return TCL_OK;
}

int RawMessageCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
    return MessageCommand(MsgKind::Raw, interp, argc, argv);
}
int RawSendMessageCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
    return MessageCommand(MsgKind::RawSend, interp, argc, argv);
}
int ExpectedMessageCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
    return MessageCommand(MsgKind::Expected, interp, argc, argv);
}
int AddLogEntryCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
    std::string text;
    // Starts after the command name and joins the words with single blanks, so the message needs
    // no quoting in the script. Without arguments an empty text is logged.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    LinkLog(LOG_PROGRAM_INFO, text);
    return TCL_OK;
}
int ReconnectProjectorCmd(ClientData, Tcl_Interp* interp, int, const char**) {
    if (LinkReconnect(true, 120) == 1) return Fail(interp, TCL_OK, "Reconnect: OK");
    // An error whatever StopOnError says, unlike the message commands.
    return Fail(interp, TCL_ERROR, "Reconnect: FAILED");
}

// `source` and the path as two words: nothing in the name is substituted or run.
int SourceFile(Tcl_Interp* interp, const std::string& path) {
    const Api& a = A();
    Tcl_Obj* words[2] = {a.newStringObj("source", -1),
                         a.newStringObj(path.c_str(), static_cast<int>(path.size()))};
    // New objects start with a count of zero. Holding a reference keeps both words alive through
    // the evaluation, and giving it back afterwards frees them.
    for (Tcl_Obj* w : words) a.incrRefCount(w, __FILE__, __LINE__);
    // At global level, so variables the script sets at its top level are global ones.
    const int code = a.evalObjv(interp, 2, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words) a.decrRefCount(w, __FILE__, __LINE__);
    return code;
}

void ShowResult(Tcl_Interp* interp) { AfxMessageBox(A().getStringResult(interp), MB_OK); }

// Does nothing on purpose: the timer that calls it exists only to end a wait in Tcl_DoOneEvent.
void WakeUp(ClientData) {}

// Tk's loop and the program's own share the thread: Tcl events are handled as they come, the
// program's tasks at least every 10 ms, until the interpreter's main window is gone or the
// program is asked to end (its windows must not be destroyed under a loop that still runs).
void RunTkLoop(Tcl_Interp* interp) {
    const Api& a = A();
    // A script that has already destroyed its main window never enters the loop.
    while (a.tkMainWindow(interp) != nullptr && !fw::QuitRequested()) {
        // Tcl_DoOneEvent blocks until something happens; this timer limits the wait to about 10
        // ms.
        Tcl_TimerToken wake = a.createTimerHandler(10, WakeUp, nullptr);
        a.doOneEvent(TCL_ALL_EVENTS);
        // If another event ended the wait, the timer is still pending and would pile up with those
        // of later rounds. For one that has fired, the call has no effect.
        a.deleteTimerHandler(wake);
        // Handles whatever else is ready without waiting, before the program gets its turn.
        while (a.doOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
        }
        fw::PumpWaitingMessages();
    }
}

void DeleteInterp(Tcl_Interp* interp) {
    // Cleared before the deletion, so that CurrentInterp does not hand out a dead interpreter.
    if (g_currentInterp == interp) g_currentInterp = nullptr;
    A().deleteInterp(interp);
}

}  // namespace

// Takes effect at the next TclAppInit; Tk is not removed from an interpreter that already has it.
void SetTkEnabled(bool enabled) { g_tkEnabled = enabled; }
Tcl_Interp* CurrentInterp() { return g_currentInterp; }

std::string TkconScriptPath() {
    // The package's folder carries its version; /usr/bin/tkcon links to the script in it.
    std::string found;
    // Zeroed so that globfree can be called even when nothing matched.
    glob_t g{};
    // glob sorts its matches by name, and the last one is taken. The path is copied into found
    // before globfree releases it.
    if (glob("/usr/share/tcltk/tkcon*/tkcon.tcl", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[g.gl_pathc - 1];
    globfree(&g);
    return found.empty() ? std::string("/usr/bin/tkcon") : found;
}

}  // namespace tclbridge

using namespace tclbridge;

bool LoadTclTk() {
    // Makes repeated calls cheap, so every entry point can start with this one.
    if (Libs().Loaded()) return true;
    if (!Libs().Load(TclNames(), TkNames())) return false;
    // Tcl 8.6 sets up its encodings and library path here, before the first interpreter.
    A().findExecutable("wish");
    return true;
}

int TclAppInit(Tcl_Interp* interp) {
    const Api& a = A();
    // On an error the text stays in the interpreter, which still belongs to the caller: it shows
    // the text and then deletes the interpreter.
    if (a.init(interp) == TCL_ERROR) return TCL_ERROR;
    g_currentInterp = interp;
    if (g_tkEnabled) {
        // Registers Tk as a package already in the process, so that interpreters created by a
        // script can load it without a file; safe ones get tkSafeInit.
        a.staticPackage(interp, "Tk", a.tkInit, a.tkSafeInit);
        if (a.tkInit(interp) == TCL_ERROR) return TCL_ERROR;
    }
    a.findExecutable("wish");
    a.createCommand(interp, "RawMessage", RawMessageCmd, nullptr, nullptr);
    a.createCommand(interp, "RawSendMessage", RawSendMessageCmd, nullptr, nullptr);
    a.createCommand(interp, "ExpectedMessage", ExpectedMessageCmd, nullptr, nullptr);
    a.createCommand(interp, "AddLogEntry", AddLogEntryCmd, nullptr, nullptr);
    a.createCommand(interp, "ReconnectProjector", ReconnectProjectorCmd, nullptr, nullptr);
    // Lets a script find out that it runs inside this program, with the commands above at hand.
    a.setVar(interp, "RERUZE_LOADED", "1", TCL_GLOBAL_ONLY);
    return TCL_OK;
}

// Returns only when the script and, with Tk, its main window are finished. Missing libraries end
// it without a message, so a caller that wants one calls LoadTclTk first, as TclScriptButton does.
void RunTclScript(const std::string& file) {
    if (!LoadTclTk()) return;
    const Api& a = A();
    Tcl_Interp* interp = a.createInterp();
    a.pkgRequire(interp, "Tcl", "8.6", 0);
    if (TclAppInit(interp) == TCL_ERROR) {
        ShowResult(interp);
        DeleteInterp(interp);
        return;
    }
    if (SourceFile(interp, file) == TCL_ERROR) ShowResult(interp);
    // Also runs after a script error, so windows made before the error stay usable until the user
    // closes the main one.
    if (g_tkEnabled) RunTkLoop(interp);
    DeleteInterp(interp);
}

// False means only that the libraries could not be loaded. A failed start of the interpreter is
// shown here and still gives true.
bool StartTclConsole() {
    if (!LoadTclTk()) return false;
    const Api& a = A();
    Tcl_Interp* interp = a.createInterp();
    if (TclAppInit(interp) == TCL_ERROR) {
        ShowResult(interp);
        DeleteInterp(interp);
        return true;
    }
    // As wish runs it: the script is argv0, so tkcon starts its console; "-exec {}" makes it
    // evaluate in this interpreter, where the projector commands are, not in a slave of its own.
    const std::string script = TkconScriptPath();
    // The three variables must be set before the script is sourced, since it reads them as it
    // starts. argc counts the two list elements of argv, "-exec" and the empty one.
    a.setVar(interp, "argv0", script.c_str(), TCL_GLOBAL_ONLY);
    a.setVar(interp, "argv", "-exec {}", TCL_GLOBAL_ONLY);
    a.setVar(interp, "argc", "2", TCL_GLOBAL_ONLY);
    if (SourceFile(interp, script) == TCL_ERROR) ShowResult(interp);
    // The console's interpreter lives as long as the program.
    if (g_tkEnabled) RunTkLoop(interp);
    return true;
}

void TclConsoleButton() {
    // Loading here allows a message when it fails; the second call, in StartTclConsole, then
    // returns at once.
    if (!LoadTclTk()) {
        AfxMessageBox(kTclNotAvailable, MB_OK);
        return;
    }
    StartTclConsole();
}

void TclScriptButton(CWnd* parent) {
    // Checked before the file dialog, so that the user is not asked for a script that cannot be
    // run.
    if (!LoadTclTk()) {
        AfxMessageBox(kTclNotAvailable, MB_OK);
        return;
    }
    CFileDialog dlg(true, "tcl", std::string(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "Tcl/Tk Files (*.tcl)|*.tcl|All Files (*.*)|*.*||", parent);
    if (dlg.DoModal() != IDOK || dlg.GetPathName().empty()) return;
    // The whole path: the script does not depend on where the dialog left the current folder.
    RunTclScript(dlg.GetPathName());
}
