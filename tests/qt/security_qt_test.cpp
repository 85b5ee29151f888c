// The special status, certificates and link-encryption key dialogs on the real widgets against
// the projector simulator over loopback TCP: each laid out whole with what it read, and a
// screenshot of each.
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/kinetra_sheet.h"
#include "files/certificate_dlg.h"
#include "files/le_keys_dlg.h"
#include "link/link.h"
#include "resources/kinetra/security_resources.h"
#include "resources/kinetra/service_status_resources.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;
using qttest::LayoutFaults;

class SecurityQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            for (uint32_t id : {0x00000020u, 0x00000010u, 0xA0B1C2D3u}) c.keys[id] = std::vector<uint8_t>(36);
            c.portKeys[0][0] = 0x10;
            c.portKeys[0][1] = 0x20;
            c.portKeys[2][0] = 0xA0B1C2D3;
        });
    }
    // Opens the dialog with `open` and looks at it (LookWhenShown).
    void OpenAndLook(const std::function<void()>& open, int templateId, const char* shot, int close) {
        bool seen = false;
        LookWhenShown(templateId, shot, close, seen);
        QTimer::singleShot(0, open);
        ASSERT_TRUE(WaitFor([&] { return seen && Top(*sheet_)->isEnabled(); })) << shot;
    }
};

TEST_F(SecurityQtTest, SpecialStatusCertificatesAndKeysAreLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(2, "Sys-Status"));
    Settle();
    OpenAndLook([this] { sheet_->SysStatusPage().ShowSpecialStatus(0); }, IDD_SPECIAL_STATUS,
                "service_status_task.png", IDOK);
    OpenAndLook([this] { sheet_->SysStatusPage().ShowSpecialStatus(2); }, IDD_SPECIAL_STATUS,
                "service_status_ats.png", IDOK);
    OpenAndLook([this] { ShowCertificatesDialog(sheet_); }, IDD_CERTIFICATES, "certificates.png", IDCANCEL);
    OpenAndLook([this] { ShowLeKeysDialog(sheet_); }, IDD_LE_KEYS, "le_keys.png", IDCANCEL);
}

}  // namespace
