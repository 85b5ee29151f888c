#pragma once
// Kinetra's main window with the File-Sys page, played through the headless driver, linked to
// a projector simulator of the test's own over TCP (External Ethernet Port) or the
// pseudo-terminal (COM1).
#include <string>
#include <vector>

#include "files/file_sys.h"
#include "tests/console/proj_comm_fixture.h"

namespace filesystest {

using projcommtest::Texts;

// The index of the File-Sys tab in the sheet.
constexpr int kFileSysTab = 3;

class FileSysTest : public projcommtest::ProjCommTest {
protected:
    // The simulator, the main window, the link (TCP unless serial), then the File-Sys tab, whose
    // activation makes the first listing. The log and the simulator's record start empty after
    // the link opened, so tests see only what the page did.
    sim::Projector& StartOnPage(bool serial = false, const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = Start(change);
        drv.Click(serial ? IDC_SERIAL_PORT : IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), kFileSysTab);
        return projector;
    }

    CFileSys& FileSys() { return g_pKinetraSheet->FileSysPage(); }
    fw::Window* FsControl(int id) { return FileSys().GetSafeHwnd()->FindChild(id); }
    std::string FsText(int id) { return FsControl(id)->text; }
    CListCtrl& FileList() { return *dynamic_cast<CListCtrl*>(FileSys().GetDlgItem(IDC_FS_FILE_LIST)); }

    // The list's rows, the five columns joined by '|'.
    Texts Rows() {
        Texts out;
        CListCtrl& list = FileList();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            std::string row;
            for (int c = 0; c < 5; ++c) row += (c ? "|" : "") + list.GetItemText(i, c);
            out.push_back(row);
        }
        return out;
    }
    // The row whose name is `name`, -1 when none.
    int RowOf(const std::string& name) {
        CListCtrl& list = FileList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == name) return i;
        return -1;
    }
    void SelectRow(const std::string& name) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name << " is not listed";
        drv.Select(FileSys(), IDC_FS_FILE_LIST, row);
    }
    void SelectDirectoryType(int type) { drv.Select(FileSys(), IDC_FS_DIRECTORY_TYPE, type); }
};

}  // namespace filesystest
