// The Connection page's administration dialogs on the real widgets against the projector
// simulator over loopback TCP: each laid out whole with what it read, and a screenshot of each.
#include <QPushButton>

#include <string>
#include <vector>

#include "console/kinetra_sheet.h"
#include "link/link.h"
#include "resources/kinetra/admin_resources.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;
using qttest::LayoutFaults;

class AdminQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            c.loginLevel = 2;
            c.defaultLevels[1] = 3;
            c.logs[0x10].push_back("2025-06-15 09:12:44 Douser open, show 3 started\r\n");
        });
    }
    // Clicks the Connection page's button; the dialog it opens is looked at and closed.
    void OpenAndLook(int button, int templateId, const char* shot, int close) {
        LookAtDialog(sheet_->ConnectionPage(), button, templateId, shot, close);
    }
};

TEST_F(AdminQtTest, EachAdministrationDialogIsLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(0, "Connection"));
    Settle();
    OpenAndLook(IDC_MODIFY_ETHERNET_CONFIG, IDD_PROJECTOR_ETHERNET_CONFIG, "admin_ethernet_config.png", IDCANCEL);
    OpenAndLook(IDC_DEFAULT_LOGIN_LEVELS, IDD_DEFAULT_LOGIN_LEVELS, "admin_default_login_levels.png", IDCANCEL);
    OpenAndLook(IDC_INSERT_SYSTEM_LOG, IDD_INSERT_SYSTEM_LOG, "admin_insert_system_log.png", IDCANCEL);
    OpenAndLook(IDC_DISPLAY_SYSTEM_LOG, IDD_DISPLAY_LOG, "admin_display_log.png", IDOK);
}

}  // namespace
