// The Sys-Config page and the 3D control and GPIO set-up dialogs it opens, on the real widgets
// against the projector simulator over loopback TCP: each laid out whole with the longest
// texts its fields take, and a screenshot of each.
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/sys_config.h"
#include "simulator/commands_display.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;
using qttest::LayoutFaults;

constexpr int kSysConfigTab = 1;

class SysConfigQtTest : public qttest::KinetraQtTest {
protected:
    // A release with every control of the page and its dialogs, and the longest value of each.
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            c.versions[1] = 13u << 24 | 230;
            c.systemConfig[0x30].value = 1;
            c.modularFormatter = {0x15, 0x00};
            c.displaySettings[sim::kCmd2ActiveDataPortSelect] = 7;
            c.displaySettings[sim::kCmd2Port292DualSource] = 8;
            c.displaySettings[sim::kCmd2Port292ASource] = 1;
            c.displaySettings[sim::kCmd2DviDualTwinSourceTypeAndPacking] = 2;
            c.displaySettings[sim::kCmd2ImageOrientationSelect] = 1;
            c.displaySettings[sim::kCmd2PullDown32Enable] = 1;
            c.frequencyAutomatic = false;
            c.frequencySetting = 65535;
            c.frequencyMeasured = 65535;
            c.frameRateMultiplication = 0x62;
            c.control3d = {0x05 | 0x20, 0x80, 0x80, 0x70};
            c.darkTimeUs = 65523;
            c.lrReferenceDelayUs = -32768;
            c.lrReferencePhase = -32767;
        });
    }
    CSysConfig& Page() { return sheet_->SysConfigPage(); }

    // What a combo box shows must fit beside its arrow.
    static Texts CutCombos(CWnd& wnd) {
        Texts faults;
        for (const auto& child : wnd.GetSafeHwnd()->children) {
            auto* box = qobject_cast<QComboBox*>(fwqt::WidgetOf(child.get()));
            if (box == nullptr || box->isHidden() || box->currentText().isEmpty()) continue;
            if (box->fontMetrics().horizontalAdvance(box->currentText()) + 24 > box->width())
                faults.push_back(box->currentText().toStdString() + " is cut");
        }
        return faults;
    }
    void Shot(CWnd& wnd, const char* name) {
        const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/" + name;
        std::filesystem::remove(path);
        EXPECT_TRUE(Top(wnd)->grab().save(QString::fromStdString(path))) << path;
    }
    // Clicks the page's button; in the dialog it opens, once it has read the projector (shown
    // by `read`), checks the layout, takes the screenshot and closes it.
    void OpenAndLook(int button, int templateId, int readId, const char* shot) {
        bool seen = false;
        When(
            [templateId, readId] {
                if (!DialogShown(templateId)) return false;
                fw::Window* w = fw::ForegroundWindow();
                auto* box = qobject_cast<QComboBox*>(fwqt::WidgetOf(w->FindChild(readId)));
                return box != nullptr && !box->currentText().isEmpty();
            },
            [&] {
                CWnd* dlg = fw::ForegroundWindow()->object;
                Settle();
                EXPECT_EQ(LayoutFaults(*dlg->GetSafeHwnd()), Texts{}) << shot;
                EXPECT_EQ(CutCombos(*dlg), Texts{}) << shot;
                Shot(*dlg, shot);
                seen = true;
                QTest::mouseClick(Widget(*dlg, IDCANCEL), Qt::LeftButton);
            });
        QTest::mouseClick(Widget(Page(), button), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return seen && Top(*sheet_)->isEnabled(); })) << shot;
    }
};

TEST_F(SysConfigQtTest, PageAndItsDialogsAreLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kSysConfigTab, "Sys-Config"));
    auto* current = Widget<QLineEdit>(Page(), IDC_SC_CURRENT_FREQUENCY);
    ASSERT_TRUE(WaitFor([&] { return current != nullptr && current->text() == "655.35"; }));
    Settle();
    EXPECT_EQ(Widget<QComboBox>(Page(), IDC_SC_292DUAL)->currentText().toStdString(),
              "4:2:2 Unpacked, 10-bits, O/E Frames");
    EXPECT_EQ(Widget<QComboBox>(Page(), IDC_SC_HUB_PORT1)->currentText().toStdString(), "Red");
    EXPECT_TRUE(Widget(Page(), IDC_SC_ARM_SECURITY)->isVisible());
    EXPECT_TRUE(Widget(Page(), IDC_SC_SET_FORMATTER)->isEnabled());
    EXPECT_EQ(LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    EXPECT_EQ(CutCombos(Page()), Texts{});
    Shot(*sheet_, "sys_config.png");
    OpenAndLook(IDC_SC_3D_CONTROLS, IDD_3D_CONTROL, IDC_3D_INPUT_REFERENCE, "sys_config_3d_control.png");
    OpenAndLook(IDC_SC_GPIO, IDD_GPIO_SETUP, IDC_GPIO_GPI_LIST, "sys_config_gpio_setup.png");
}

}  // namespace
