#pragma once
// What the install procedures share: the command library in use, the two log levels, the
// boxes they show and the pause between the cinema-board steps.
#include <string>

#include "framework/framework.h"
#include "installer/installer_link.h"
#include "link/cmd2_protocol.h"
#include "link/log_levels.h"

namespace install {

inline CCmd2Protocol& Lib() { return *g_pCmd2Protocol; }
inline void Info(const std::string& text) { WriteLogEntry(LOG_PROGRAM_INFO, text); }
inline void Error(const std::string& text) { WriteLogEntry(LOG_ERROR, text); }

// A box without owner titled "ERROR" with the stop icon.
inline void ErrorBox(const std::string& text) { fw::ShowMessageBox(nullptr, text, "ERROR", MB_OK | MB_ICONSTOP); }
// The same text logged at level 5 and shown in the "ERROR" box.
inline int Fail(const std::string& text) {
    Error(text);
    ErrorBox(text);
    return 0;
}
inline int Fail(const std::string& logText, const std::string& boxText) {
    Error(logText);
    ErrorBox(boxText);
    return 0;
}
// A box without owner titled with the program's name, OK only.
inline void ProgramBox(const std::string& text) { fw::ShowMessageBox(nullptr, text, fw::AppName(), MB_OK); }
// A question before a risky step: OK and Cancel, the warning icon, Cancel preselected.
inline bool AskOkCancel(const std::string& text) {
    return fw::ShowMessageBox(nullptr, text, fw::AppName(), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}
inline int UserAborted() {
    Info("User aborted operation.");
    return 0;
}

}  // namespace install
