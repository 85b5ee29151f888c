#pragma once
// Kinetra's main window with the File-Sys page, played through the headless driver, linked to
// a projector simulator of the test's own over TCP (External Ethernet Port) or the
// pseudo-terminal (COM1).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/file_sys.h"
#include "resources/shared/name_entry_resources.h"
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

using projcommtest::Sent;

// The page's commands one by one: the projector filled, the page on its view, and what each
// command sent, logged and left listed.
class FileSysCommandTest : public FileSysTest {
protected:
    sim::Projector& Open(const std::function<void(sim::ProjectorFs&)>& fill) {
        sim::Projector& projector = Start();
        if (fill) fill(*projector.Fs());
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        drv.SelectTab(Sheet(), kFileSysTab);
        Restart();
        return projector;
    }
    void Restart() {
        ClearLog();
        sim_->ClearReceived();
    }
    void View(int type) {
        SelectDirectoryType(type);
        Restart();
    }

    // The requests since the last Restart; the first is the command.
    std::vector<Sent> SentRequests() { return projcommtest::SentRequests(*sim_); }
    std::optional<Sent> Command() {
        const auto sent = SentRequests();
        if (sent.empty()) return std::nullopt;
        return sent.front();
    }
    // Whether a listing followed.
    bool Refreshed() { return CountRequests(0x31) == 1; }
    Texts Names() {
        Texts out;
        for (int i = 0; i < FileList().GetItemCount(); ++i) out.push_back(FileList().GetItemText(i, 0));
        return out;
    }

    // The name entry dialog as the user fills it: its prompt and preset are checked; nullopt
    // cancels.
    void AnswerName(const std::string& prompt, const std::string& preset, std::optional<std::string> answer) {
        drv.OnNextLoop([this, prompt, preset, answer] {
            EXPECT_EQ(drv.FindControl(IDC_NAME_ENTRY_PROMPT)->text, prompt);
            EXPECT_EQ(drv.FindControl(IDC_NAME_ENTRY_NAME)->text, preset);
            if (!answer) return drv.Click(IDCANCEL);
            drv.Type(IDC_NAME_ENTRY_NAME, *answer);
            drv.Click(IDOK);
        });
    }
};

}  // namespace filesystest
