// Transfers from the projector of the File-Sys page.
#include "files/file_sys.h"

void CFileSys::OnGetFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::GetRootFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::GetSpecialFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnReadFromPcf() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnReadFromActive() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnReadFullActive() { AfxMessageBox("This command is not built yet."); }
