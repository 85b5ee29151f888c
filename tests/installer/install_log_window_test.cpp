// The installer's log window: its template and entry column, and one row per line of a text.
#include <gtest/gtest.h>

#include <memory>

#include "framework/headless/gtest_fixture.h"
#include "installer/install_log_window.h"
#include "installer/installer_link.h"
#include "resources/tavrine/install_log_resources.h"

namespace {

// Holds one log window per test, reached either directly through AddEntry or through the global
// link's logSink, as the installer writes to it.
class InstallLogWindowTest : public fw::DriverTest {
protected:
    // The template must be registered before the window is constructed, because the constructor
    // already creates the window from it.
    void SetUp() override {
        RegisterInstallLogResources();
        fw::SetAppName("Tavrine");
        log = std::make_unique<CInstallLogWindow>();
    }
    // The global sink is cleared first, or it would point to a destroyed window. The window in
    // turn goes before the base class takes down the driver it lives in.
    void TearDown() override {
        g_installerLink.logSink = nullptr;
        log.reset();
        fw::DriverTest::TearDown();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (int i = 0; i < log->GetRowCount(); ++i) out.push_back(log->GetRowEntry(i));
        return out;
    }
    std::unique_ptr<CInstallLogWindow> log;
};

TEST_F(InstallLogWindowTest, IsTheLogTemplateOfItsOwnWithAWiderEntryColumn) {
    EXPECT_FALSE(log->IsWindowVisible());
    fw::Window* list = log->GetDlgItem(IDC_LOG_LIST)->GetSafeHwnd();
    ASSERT_EQ(list->columns.size(), 2u);
    EXPECT_EQ(list->columns[0].width, 150);
    EXPECT_EQ(list->columns[1].heading, "Log Entry");
    EXPECT_EQ(list->columns[1].width, 1200);
    EXPECT_EQ(log->GetWindowText(), "Log");
    EXPECT_EQ(log->GetSafeHwnd()->templateId, IDD_INSTALL_LOG);
}

// WriteLogEntry puts a prefix before the whole text, "ERROR: " for 5 and "INFO:  " for 4, and the
// window then splits it at the line ends. The empty line in the first text gives no row, and the
// tab inside "second\tline" is kept.
TEST_F(InstallLogWindowTest, ATextOfSeveralLinesIsARowPerNonEmptyLineWithThePrefixOnTheFirst) {
    g_installerLink.logSink = log.get();
    WriteLogEntry(5, "Verify failed !!\r\n\r\nsecond\tline\n");
    WriteLogEntry(4, "\r\n");  // the prefix is a line of its own: one row
    log->AddEntry("\r\n\n");    // nothing but line ends: no row
    log->AddEntry("Release 8.1 (50)   Test\r\n---\r\nARM Boot App   8.01 (50)\r\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ERROR: Verify failed !!", "second\tline", "INFO:  ",
                                                   "Release 8.1 (50)   Test", "---", "ARM Boot App   8.01 (50)"}));
    for (int i = 0; i < log->GetRowCount(); ++i) EXPECT_EQ(log->GetRowTime(i).size(), 23u) << i;
}

}  // namespace
