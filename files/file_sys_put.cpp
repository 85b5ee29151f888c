// Transfers to the projector of the File-Sys page.
#include "files/file_sys.h"

void CFileSys::OnPutFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::PutRootFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::PutSpecialFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnWriteActiveDirect() { AfxMessageBox("This command is not built yet."); }
void CFileSys::LoadPutRootFilePath() {}
void CFileSys::SavePutRootFilePath() {}
