// The Flash page on the real widgets against the projector simulator over loopback TCP: the
// page laid out whole with every board group shown (as before the board is known) and with
// those of an FFIB, the two-line install captions, the MAC address typed in capitals, and
// screenshots of both for a look.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <string>
#include <vector>

#include "console/kinetra_sheet.h"
#include "files/flash.h"
#include "link/link.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;
using qttest::LayoutFaults;

constexpr int kFlashTab = 11;

class FlashQtTest : public qttest::KinetraQtTest {
protected:
    void SetUp() override {
        KinetraQtTest::SetUp();
        shots_ = std::filesystem::path(QT_TEST_OUTPUT_DIR) / "flash";
        std::filesystem::create_directories(shots_);
    }
    // Before the first activation the board is not known: the projector refuses to say.
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) { c.systemConfig[0x20] = {0, 0x04}; });
    }

    void OpenFlashTab() {
        ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kFlashTab, "Flash"));
        ASSERT_TRUE(WaitFor([&] { return Mac() == "02005E100001"; }));
        Settle();
    }
    CFlash& Page() { return sheet_->FlashPage(); }
    QString Mac() {
        auto* edit = Widget<QLineEdit>(Page(), IDC_FLASH_MAC_ADDRESS);
        return edit != nullptr ? edit->text() : QString();
    }
    bool Visible(int id) {
        QWidget* w = Widget(Page(), id);
        return w != nullptr && w->isVisible();
    }
    void Shot(const char* file) {
        const std::string path = (shots_ / file).string();
        std::filesystem::remove(path);
        EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString(path))) << path;
    }

    std::filesystem::path shots_;
};

TEST_F(FlashQtTest, PageIsLaidOutWholeWithEveryGroupAndWithAnFfibs) {
    ASSERT_NO_FATAL_FAILURE(OpenFlashTab());
    for (int group : {IDC_FLASH_EFIB_GROUP, IDC_FLASH_FFIB_GROUP, IDC_FLASH_MODULAR_GROUP})
        EXPECT_TRUE(Visible(group)) << group;
    auto* install = Widget<QPushButton>(Page(), IDC_FLASH_FFIB_INSTALL);
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->text(), "Select and\n Install File ");
    auto* oem = Widget<QRadioButton>(Page(), kFlashFfibRadios[8]);
    ASSERT_NE(oem, nullptr);
    EXPECT_EQ(oem->text(), "FFIB OEM Data");
    auto* group = Widget<QGroupBox>(Page(), IDC_FLASH_MODULAR_GROUP);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Modular Formatter Flash File Type");
    EXPECT_EQ(LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    Shot("flash_all_groups.png");

    // Typed in lower case, shown in capitals.
    auto* mac = Widget<QLineEdit>(Page(), IDC_FLASH_MAC_ADDRESS);
    ASSERT_NE(mac, nullptr);
    mac->setFocus();
    mac->selectAll();
    QTest::keyClicks(mac, "00a0b1c2d3e4");
    ASSERT_TRUE(WaitFor([&] { return Mac() == "00A0B1C2D3E4"; }));
    EXPECT_EQ(Page().GetSafeHwnd()->FindChild(IDC_FLASH_MAC_ADDRESS)->text, "00A0B1C2D3E4");

    // An FFIB: its group alone of the boards'.
    sim_->Update([](sim::Config& c) { c.systemConfig[0x20] = {3}; });
    ClickTab(0, "Connection");
    ClickTab(kFlashTab, "Flash");
    ASSERT_TRUE(WaitFor([&] { return !Visible(IDC_FLASH_EFIB_GROUP) && !Visible(IDC_FLASH_MODULAR_GROUP); }));
    EXPECT_TRUE(Visible(IDC_FLASH_FFIB_GROUP));
    EXPECT_TRUE(Visible(IDC_FLASH_FFIB_INSTALL));
    EXPECT_FALSE(Visible(IDC_FLASH_MODULAR_COLOR));
    EXPECT_EQ(LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    Settle();
    Shot("flash_ffib.png");
}

}  // namespace
