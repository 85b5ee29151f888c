#pragma once
// Kinetra's main window on the real widgets, linked to nothing yet, beside a projector
// simulator on a loopback address of the test's own (the pages use the projector's own port
// numbers, 43680 to 43682). Every test's settings live in a fresh folder whose discovery
// broadcast stays on loopback. PrepareProjector adds what a test's projector holds.
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/kinetra_app.h"
#include "console/kinetra_sheet.h"
#include "console/select_projector_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/settings.h"
#include "simulator/projector_sim.h"
#include "tests/qt/layout_check.h"
#include "tests/qt/qt_test_support.h"

namespace qttest {

class KinetraQtTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        char tmpl[] = "/tmp/kinetra-qt-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("LUMORA_SETTINGS_DIR", dir_.c_str(), 1);
        plat::SettingsStore store(kDiscoverySettingsProgram);
        ASSERT_TRUE(store.SetString(kDiscoverySettingsKey, kDiscoveryBroadcastValue, "127.255.255.255"));
        ASSERT_EQ(LoadDiscoveryBroadcastAddress(), 0x7FFFFFFFu);

        for (int attempt = 0; attempt < 50 && sim_ == nullptr; ++attempt) {
            sim::Config config;
            address_ = 0x7F000000u |
                       ((static_cast<uint32_t>(getpid()) * 31u + static_cast<uint32_t>(attempt) * 7919u) % 0xFFFEu + 1u)
                           << 8 |
                       9u;
            config.bindAddress = address_;
            config.serial = false;
            config.ethernet[0x00] = {127, static_cast<uint8_t>(address_ >> 16), static_cast<uint8_t>(address_ >> 8), 9};
            config.ethernet[0x10] = config.ethernet[0x00];
            config.ethernet[0x10].push_back(0);
            config.ethernet[0x03] = config.ethernet[0x13] = {'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't'};
            config.versions[0x03] = 0x01020003u;  // the interface board's FPGA: every board answers
            auto projector = std::make_unique<sim::Projector>(config);
            if (projector->Start()) sim_ = std::move(projector);
        }
        ASSERT_NE(sim_, nullptr);
        PrepareProjector(*sim_);

        app_ = std::make_unique<CKinetraApp>();
        ASSERT_TRUE(app_->InitInstance());
        sheet_ = dynamic_cast<CKinetraPropertySheet*>(app_->m_pMainWnd);
        ASSERT_NE(sheet_, nullptr);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(*sheet_); }));
    }
    void TearDown() override {
        LinkClose();
        if (sheet_ != nullptr) {
            if (sheet_->GetSafeHwnd() != nullptr) sheet_->DestroyWindow();
            delete sheet_;
        }
        delete g_pCmd2Protocol;
        g_pCmd2Protocol = nullptr;
        app_.reset();
        sim_.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        QtTest::TearDown();
    }

    virtual void PrepareProjector(sim::Projector& projector) { (void)projector; }

    // Connects as a person does (the address, then the port's box), then clicks tab `index`
    // and waits until its page is built and shown.
    void ConnectAndOpenTab(int index, const QString& caption) {
        auto* ip = dynamic_cast<CIPAddressCtrl*>(sheet_->ConnectionPage().GetDlgItem(IDC_PROJECTOR_IP_ADDRESS));
        ASSERT_NE(ip, nullptr);
        ip->SetAddress(address_);
        Settle();
        auto* box = Widget<QCheckBox>(sheet_->ConnectionPage(), IDC_EXTERNAL_ETHERNET_PORT);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return g_link.linkType == LINK_TCP && box->isChecked(); }));
        ASSERT_NO_FATAL_FAILURE(ClickTab(index, caption));
    }
    // A click on tab `index`, whose caption is `caption`; waits until its page is built and shown.
    void ClickTab(int index, const QString& caption) {
        auto* tabs = Top(*sheet_)->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->tabText(index), caption);
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_TRUE(WaitFor([&] {
            CPropertyPage* page = sheet_->GetPage(index);
            return tabs->currentIndex() == index && page != nullptr && page->GetSafeHwnd() != nullptr;
        }));
    }

    // The modal dialog `templateId` once it shows: its layout checked, its screenshot taken
    // (`shot`, beside the test binary), then `close` clicked.
    void LookWhenShown(int templateId, const char* shot, int close, bool& seen) {
        When([templateId] { return DialogShown(templateId); }, [&seen, shot, close] {
            CWnd* dlg = fw::ForegroundWindow()->object;
            EXPECT_EQ(LayoutFaults(*dlg->GetSafeHwnd()), std::vector<std::string>{}) << shot;
            const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/" + shot;
            std::filesystem::remove(path);
            EXPECT_TRUE(Top(*dlg)->grab().save(QString::fromStdString(path))) << path;
            seen = true;
            QTest::mouseClick(Widget(*dlg, close), Qt::LeftButton);
        });
    }
    // Clicks the page's button, and looks at the dialog it opens (LookWhenShown).
    void LookAtDialog(CWnd& page, int button, int templateId, const char* shot, int close) {
        bool seen = false;
        LookWhenShown(templateId, shot, close, seen);
        QTest::mouseClick(Widget(page, button), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return seen && Top(*sheet_)->isEnabled(); })) << shot;
    }

    std::string dir_;
    uint32_t address_ = 0;
    std::unique_ptr<sim::Projector> sim_;
    std::unique_ptr<CKinetraApp> app_;
    CKinetraPropertySheet* sheet_ = nullptr;
};

}  // namespace qttest
