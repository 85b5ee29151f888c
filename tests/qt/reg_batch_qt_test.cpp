// The Reg/Batch page on the real widgets against the projector simulator over loopback TCP:
// laid out whole after a peek, and a screenshot for a look.
#include <QLineEdit>

#include <string>
#include <vector>

#include "console/reg_batch.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

constexpr int kRegBatchTab = 10;

class RegBatchQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        // The test types 0x123 and expects this value back. 0x123 * 4 = 0x48C, so the page takes a
        // word number and the simulator keys the register by its byte address.
        projector.Update([](sim::Config& c) { c.fpgaRegisters[0x03][0x48C] = 0xCAFE1234u; });
    }
};

TEST_F(RegBatchQtTest, PageIsLaidOutWhole) {
    // A fatal failure inside a helper leaves only the helper, so this macro is what ends the test
    // when connecting fails.
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kRegBatchTab, "Reg/Batch"));
    CPropertyPage& page = *sheet_->GetPage(kRegBatchTab);
    auto* reg = Widget<QLineEdit>(page, IDC_RB_IF_REGISTER);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->text().toStdString(), "0x???");
    QTest::mouseClick(reg, Qt::LeftButton);
    // The click puts the cursor wherever it landed, so it is moved behind the "0x" before the
    // digits are typed.
    reg->setCursorPosition(2);
    QTest::keyClicks(reg, "123");
    QTest::mouseClick(Widget(page, IDC_RB_IF_PEEK), Qt::LeftButton);
    auto* value = Widget<QLineEdit>(page, IDC_RB_IF_VALUE);
    // The reply arrives over TCP, so the field is polled. On a timeout the register text, the
    // value and the count of received messages help tell a mistyped register from an unanswered
    // peek.
    ASSERT_TRUE(WaitFor([&] { return value->text() == "0xCAFE1234"; }))
        << reg->text().toStdString() << " " << value->text().toStdString() << " " << sim_->Received().size();
    Settle();
    EXPECT_EQ(qttest::LayoutFaults(*page.GetSafeHwnd()), std::vector<std::string>{});
    EXPECT_TRUE(Top(*sheet_)->grab().save(QT_TEST_OUTPUT_DIR "/reg_batch.png"));
}

}  // namespace
