// File and directory management of the File-Sys page.
#include "files/file_sys.h"

void CFileSys::OnDelete() { AfxMessageBox("This command is not built yet."); }
void CFileSys::DeleteRootFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::DeleteSpecialFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnCopy() { AfxMessageBox("This command is not built yet."); }
void CFileSys::CopyRootFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::CopySpecialFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnRenameFileDir() { AfxMessageBox("This command is not built yet."); }
void CFileSys::RenameRootObject() { AfxMessageBox("This command is not built yet."); }
void CFileSys::RenameSpecialFile() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnChangeAttributes() { AfxMessageBox("This command is not built yet."); }
void CFileSys::ChangeRootAttributes() { AfxMessageBox("This command is not built yet."); }
void CFileSys::ChangeSpecialAttributes() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnCreateDirectory() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnDeleteDirectory() { AfxMessageBox("This command is not built yet."); }
void CFileSys::OnFormatDrive() { AfxMessageBox("This command is not built yet."); }
