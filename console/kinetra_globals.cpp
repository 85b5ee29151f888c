// The console's static objects, in their order of construction (see kinetra_globals.h). The
// link layer's g_link is defined with the link layer; all of them exist before main runs.
#include "console/kinetra_globals.h"

const char g_csrBeginMarker[] = "-----BEGIN CERTIFICATE REQUEST-----";
const char g_csrEndMarker[] = "-----END CERTIFICATE REQUEST-----";

CKinetraApp theApp;

std::string g_rememberedUserId;
std::string g_rememberedPassword;

CProjMsg g_tclReplyMsg;

#ifdef LUMORA_HAVE_TCL
#include "console/reg_batch.h"
#include "console/tcl/tcl_bridge.h"

// The Reg/Batch page's Tcl/Tk buttons reach the bridge.
const bool g_regBatchTcl = (SetRegBatchTclActions({&TclConsoleButton, &TclScriptButton}), true);
#endif
