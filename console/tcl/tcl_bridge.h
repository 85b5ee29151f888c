#pragma once
// The Tcl/Tk bridge: Debian's Tcl 8.6 and Tk 8.6 libraries, loaded by name the first time the
// user asks for them, an interpreter with five commands that reach the projector link, the Tk
// console and script files run in an interpreter of their own.
#include <string>
#include <vector>

#include "platform/dynlib.h"

struct Tcl_Interp;
class CWnd;

// The box of both Tcl buttons when the libraries cannot be loaded.
inline constexpr char kTclNotAvailable[] =
    "Tcl/Tk not available.\r\n\r\nInstall Tcl/Tk 8.3 to use this function.";

// True when both libraries are loaded with every entry point; once they are, at once.
bool LoadTclTk();
// Prepares an interpreter and runs the installed tkcon script in it with Tk's event loop.
// false when the libraries are missing.
bool StartTclConsole();
// Runs a script file in a fresh interpreter, then Tk's event loop until its main window is gone.
void RunTclScript(const std::string& file);
// Tcl, then Tk, then the five commands and "RERUZE_LOADED"; TCL_OK or TCL_ERROR.
int TclAppInit(Tcl_Interp* interp);

// The Reg/Batch page's two Tcl buttons: the library check with its box, then the console, or
// the file dialog and the chosen script.
void TclConsoleButton();
void TclScriptButton(CWnd* parent);

namespace tclbridge {

struct Api;

// The two libraries and what was resolved from them. All or nothing: a failed Load leaves
// both closed.
class Libraries {
public:
    Libraries();
    ~Libraries();
    bool Load(const std::vector<std::string>& tclNames, const std::vector<std::string>& tkNames);
    void Release();
    bool Loaded() const { return m_loaded; }
    const plat::DynLib& TclLib() const { return m_tcl; }
    const plat::DynLib& TkLib() const { return m_tk; }
    const Api& Entries() const { return *m_api; }

private:
    plat::DynLib m_tcl, m_tk;
    Api* m_api;
    bool m_loaded = false;
};

// The names LoadTclTk tries, in order; a test may replace them before the first load.
std::vector<std::string>& TclNames();
std::vector<std::string>& TkNames();

// Without Tk (tests on a machine without a display): interpreters get no Tk and scripts end
// when their file has run.
void SetTkEnabled(bool enabled);

// The console script of Debian's tkcon package, from its installed folder only.
std::string TkconScriptPath();

// The interpreter prepared last (null once it is deleted).
Tcl_Interp* CurrentInterp();

}  // namespace tclbridge
