// ACTIVE, PCF and macro commands of the File-Sys page. They come later; until then each button
// says so.
#include "files/file_sys.h"

namespace {
void NotBuilt(const char* command) {
    AfxMessageBox(std::string("The ") + command + " command is not built yet.");
}
}  // namespace

void CFileSys::OnSelectActive() { NotBuilt("Select Active"); }
void CFileSys::OnSaveFromActive() { NotBuilt("Save From Active"); }
void CFileSys::OnCopyToPcf() { NotBuilt("Copy To PCF"); }
void CFileSys::OnSaveFromPcf() { NotBuilt("Save From PCF"); }
void CFileSys::OnExecuteMacro() { NotBuilt("Execute Macro"); }
void CFileSys::OnSelectedActiveFiles() { NotBuilt("Selected Active Files"); }
void CFileSys::ShowTgaFile() { NotBuilt("test pattern"); }
