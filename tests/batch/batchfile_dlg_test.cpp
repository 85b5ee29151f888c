// The Batchfile dialog on the headless backend: the user picks a file, runs, pauses, resumes and
// stops it while the run goes to the simulator; the boxes it shows and what it remembers.
#include <stdlib.h>

#include <filesystem>

#include "console/batch/batchfile_dlg.h"
#include "framework/headless/test_driver.h"
#include "linkui/link_ui_host.h"
#include "platform/settings.h"
#include "resources/kinetra/batchfile_resources.h"
#include "resources/shared/link_ui_resources.h"
#include "tests/batch/batch_fixture.h"

namespace batchtest {
namespace {

using fw::Buttons;
using fw::Icon;

class BatchfileDlgTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        setenv("LUMORA_SETTINGS_DIR", Path("settings").c_str(), 1);
        RegisterBatchfileResources();
        g_pCmd2Protocol = lib_.get();
    }
    void TearDown() override {
        drv_.Verify();
        g_pCmd2Protocol = nullptr;
        unsetenv("LUMORA_SETTINGS_DIR");
        BatchTest::TearDown();
    }

    // Opens the dialog as the page does, with path; user plays in it and must close it.
    int Open(std::string& path, const std::function<void(CWnd&)>& user, CWnd* parent = nullptr) {
        drv_.OnNextLoop([this, user] {
            CWnd* dlg = drv_.ActiveWindow();
            ASSERT_NE(dlg, nullptr);
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_BATCHFILE);
            user(*dlg);
        });
        return OpenBatchfileDialog(parent, path);
    }
    static fw::Window& Ctl(CWnd& dlg, int id) { return *dlg.GetSafeHwnd()->FindChild(id); }
    static std::string Status(CWnd& dlg) { return Ctl(dlg, IDC_BATCH_STATUS).text; }
    // Which controls the user can use: select, stop on error, show log, close; the path editable.
    static std::string Usable(CWnd& dlg) {
        std::string s;
        for (int id : {IDC_BATCH_SELECT, IDC_BATCH_STOP_ON_ERROR, IDC_BATCH_SHOW_LOG, IDCANCEL, IDC_BATCH_RUN,
                       IDC_BATCH_PAUSE, IDC_BATCH_STOP})
            s += Ctl(dlg, id).Enabled() ? '1' : '0';
        return s + (Ctl(dlg, IDC_BATCH_PATH).ReadOnly() ? " read-only" : " editable");
    }
    void ErrorBox(const std::string& text) {
        drv_.ExpectMessageBox({.text = text, .title = "ERROR", .icon = Icon::Stop, .buttons = Buttons::Ok});
    }
    int Pokes() const {
        int n = 0;
        for (const Bytes& r : Requests()) n += r.size() > 1 && r[1] == 0x86;
        return n;
    }

    fw::TestDriver drv_;
};

TEST_F(BatchfileDlgTest, RunPauseResumeAndStop) {
    std::vector<std::string> lines(6, "INTF_FPGA_POKE 10 1");
    std::string path = Batch("six.bf", lines);
    std::vector<std::string> seen;
    const int result = Open(path, [&](CWnd& dlg) {
        EXPECT_EQ(Status(dlg), "Idle");
        EXPECT_EQ(Usable(dlg), "1111111 editable");
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_STOP_ON_ERROR).check, BST_CHECKED);
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_PATH).text, path);
        int pump = 0;
        // The user's clicks, each at the next pump of the run: after a line, or while paused.
        host_.onPump = [&] {
            switch (++pump) {
            case 1:
                seen.push_back(Status(dlg) + " " + Usable(dlg));
                drv_.Click(IDC_BATCH_PAUSE);
                break;
            case 2: drv_.Click(IDC_BATCH_RUN); break;  // resumes
            case 3: drv_.Click(IDC_BATCH_PAUSE); break;
            case 4: drv_.Click(IDC_BATCH_PAUSE); break;  // resumes too
            case 5:
                drv_.PressKey(VK_ESCAPE);  // ignored while running
                drv_.CloseWindow();
                drv_.Click(IDC_BATCH_STOP);
                break;
            default: break;
            }
            seen.push_back(Status(dlg));
        };
        drv_.ExpectMessageBox({.text = "Batchfile terminated", .icon = Icon::None, .buttons = Buttons::Ok});
        drv_.Click(IDC_BATCH_RUN);
        host_.onPump = nullptr;
        EXPECT_EQ(Status(dlg), "Idle");
        EXPECT_EQ(Usable(dlg), "1111111 editable");
        drv_.Click(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(seen, (std::vector<std::string>{"Running... 0000111 read-only", "Paused...", "Running...", "Paused...",
                                              "Running...", "Stopping..."}));
    // Lines 2 to 4 ran; the stop came after line 4.
    EXPECT_EQ(Pokes(), 3);
    EXPECT_EQ(Lines().back(), "****** BATCH-FILE STOPPED BY USER: " + path + " ******");
}

TEST_F(BatchfileDlgTest, StopWhilePausedEndsAfterTheLine) {
    std::string path = Batch("two.bf", {"INTF_FPGA_POKE 10 1", "INTF_FPGA_POKE 10 2"});
    Open(path, [&](CWnd&) {
        int pump = 0;
        host_.onPump = [&] {
            if (++pump == 1) drv_.Click(IDC_BATCH_PAUSE);
            if (pump == 3) drv_.Click(IDC_BATCH_STOP);
        };
        drv_.ExpectMessageBox({.text = "Batchfile terminated"});
        drv_.Click(IDC_BATCH_RUN);
        host_.onPump = nullptr;
        drv_.PressKey(VK_ESCAPE);  // idle again: Escape closes
    });
    EXPECT_EQ(Pokes(), 1);
}

TEST_F(BatchfileDlgTest, RunResults) {
    const std::string good = Batch("good.bf", {"INTF_FPGA_POKE 10 1"});
    const std::string failing = Batch("failing.bf", {"INTF_FPGA_POKE 10", "INTF_FPGA_POKE 10 1"});
    const std::string invalid = Write("invalid.bf", "; not a batch file\n");
    std::string path;
    Open(path, [&](CWnd& dlg) {
        ErrorBox("Select a batchfile first !!");
        drv_.Click(IDC_BATCH_RUN);
        EXPECT_EQ(Status(dlg), "Idle");

        // Typed, then RUN at once: leaving the edit takes the text.
        drv_.Type(IDC_BATCH_PATH, invalid);
        ErrorBox("ERROR while processing batch file !!\r\n" + invalid);
        drv_.Click(IDC_BATCH_RUN);
        EXPECT_EQ(Status(dlg), "Idle");
        EXPECT_EQ(Usable(dlg), "1111111 editable");

        drv_.Type(IDC_BATCH_PATH, good);
        drv_.Click(IDC_BATCH_RUN);  // no box
        EXPECT_EQ(Pokes(), 1);

        // A failing line ends the run only with the box ticked.
        drv_.Type(IDC_BATCH_PATH, failing);
        ErrorBox("ERROR while processing batch file !!\r\n" + failing);
        drv_.Click(IDC_BATCH_RUN);
        EXPECT_EQ(Pokes(), 1);
        drv_.Click(IDC_BATCH_STOP_ON_ERROR);
        drv_.Click(IDC_BATCH_RUN);
        EXPECT_EQ(Pokes(), 2);
        EXPECT_EQ(Lines().back(), "****** END BATCH-FILE: " + failing + " ******");
        drv_.Click(IDCANCEL);
    });
    // The page takes the path back.
    EXPECT_EQ(path, failing);
}

TEST_F(BatchfileDlgTest, TheChosenFileIsRememberedAndWinsOverThePagesPath) {
    const std::string chosen = Batch("chosen.bf", {"DELAY 0"});
    std::string path = Path("from-the-page.bf");
    // Nothing remembered yet: the page's path stays; the chooser starts in ".".
    Open(path, [&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_PATH).text, Path("from-the-page.bf"));
        drv_.ExpectFileDialog({.title = "Select Batch File...",
                               .initialDir = ".",
                               .flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST},
                              std::nullopt);
        drv_.Click(IDC_BATCH_SELECT);
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_PATH).text, Path("from-the-page.bf"));
        drv_.ExpectFileDialog({.initialDir = "."}, chosen);
        drv_.Click(IDC_BATCH_SELECT);
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_PATH).text, chosen);
        drv_.Click(IDCANCEL);
    });
    EXPECT_EQ(path, chosen);
    plat::SettingsStore store(kBatchfileSettingsProgram);
    std::string folder, file;
    ASSERT_TRUE(store.GetString(kBatchfileSettingsKey, "Path", &folder));
    ASSERT_TRUE(store.GetString(kBatchfileSettingsKey, "File", &file));
    EXPECT_EQ(folder, dir_ + "/");
    EXPECT_EQ(file, "chosen.bf");

    // Opened again with another path: the remembered file wins, and the chooser starts there.
    path = Path("other.bf");
    Open(path, [&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_PATH).text, chosen);
        drv_.ExpectFileDialog({.initialDir = dir_ + "/"}, std::nullopt);
        drv_.Click(IDC_BATCH_SELECT);
        drv_.Click(IDCANCEL);
    });
    EXPECT_EQ(path, chosen);

    // A value longer than its buffer does not read.
    store.SetString(kBatchfileSettingsKey, "Path", std::string(1024, 'a'));
    path = Path("kept.bf");
    Open(path, [&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_BATCH_PATH).text, Path("kept.bf"));
        drv_.Click(IDCANCEL);
    });
}

TEST_F(BatchfileDlgTest, TheRunsIndicatorsLeaveTheMainWindowAsTheDialogLeftIt) {
    // The program's host, its indicators over a main window that the modal dialog disables.
    RegisterLinkUiResources();
    CDialog main;
    ASSERT_TRUE(main.Create(IDD_BATCHFILE, nullptr));
    CLinkUiHost host(&main);
    LinkSetHost(&host);
    std::string path = Batch("delays.bf", {"DELAY 1001", "DELAY 0"});
    std::vector<std::string> seen;
    auto look = [&](CWnd& dlg) {
        const fw::Window* top = fw::ForegroundWindow();
        seen.push_back(std::string(main.IsWindowEnabled() ? "main enabled" : "main disabled") +
                       (top == main.GetSafeHwnd() ? ", main in front" : "") +
                       (dlg.IsWindowEnabled() ? ", dialog enabled" : ", dialog disabled"));
    };
    Open(path, [&](CWnd& dlg) {
        // Runs at the first pump after DELAY 1001, whose indicator has come and gone.
        main.PostTask([&] { look(dlg); });
        drv_.Click(IDC_BATCH_RUN);
        look(dlg);
        drv_.Click(IDCANCEL);
    }, &main);
    LinkSetHost(&host_);
    EXPECT_EQ(seen, (std::vector<std::string>{"main disabled, dialog enabled", "main disabled, dialog enabled"}));
    EXPECT_TRUE(main.IsWindowEnabled());
    main.DestroyWindow();
}

}  // namespace
}  // namespace batchtest