// The masked hexadecimal edit on a real line edit: keys typed into the widget reach the
// control's key and update handlers, the widget shows what the control kept, and leaving it
// rewrites the value. And a sorted file list that a busy listing repaints as it grows.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <string>
#include <vector>

#include "linkui/masked_hex_edit.h"
#include "tests/qt/qt_test_support.h"

namespace {

constexpr int IDD_QT_HEX = 9253, IDD_QT_LIST = 9254;
constexpr int IDC_QT_HEX = 701, IDC_QT_LIST = 702;

const std::vector<fw::DialogTemplate>& Templates() {
    static const std::vector<fw::DialogTemplate> t = {
        {IDD_QT_HEX, "Hex", 160, 50, WS_CAPTION | WS_SYSMENU,
         {{IDC_QT_HEX, fw::Kind::Edit, "", {7, 7, 80, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
          {IDOK, fw::Kind::Button, "OK", {100, 7, 50, 14}, WS_TABSTOP}}},
        {IDD_QT_LIST, "Files", 200, 120, WS_CAPTION | WS_SYSMENU,
         {{IDC_QT_LIST, fw::Kind::ListView, "", {7, 7, 186, 106},
           LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP}}},
    };
    return t;
}

class CQtHexDlg : public CDialog {
public:
    CQtHexDlg() : CDialog(IDD_QT_HEX) { fw::RegisterDialogTemplates(Templates()); }
    CMaskedHexEdit hex;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_QT_HEX, hex); }
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        hex.SetMask("0x????", 0);
        hex.SetValue(0x1A, 4);
        return true;
    }
    void OnOK() override {}  // stays open
};

class MaskedHexEditQtTest : public qttest::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        ASSERT_TRUE(dlg.Create(IDD_QT_HEX));
        dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(dlg); }));
        edit = Widget<QLineEdit>(dlg, IDC_QT_HEX);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override {
        dlg.DestroyWindow();
        QtTest::TearDown();
    }
    // The widget and the window state agree on the text and the caret.
    void ExpectShown(const char* text, int caret) {
        EXPECT_EQ(edit->text().toStdString(), text);
        EXPECT_EQ(dlg.hex.GetWindowText(), text);
        EXPECT_EQ(edit->cursorPosition(), caret);
        int s = 0, e = 0;
        dlg.hex.GetSel(s, e);
        EXPECT_EQ(s, caret);
        EXPECT_EQ(e, caret);
    }

    CQtHexDlg dlg;
    QLineEdit* edit = nullptr;
};

TEST_F(MaskedHexEditQtTest, KeysOnTheWidgetFollowTheMask) {
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_EQ(CWnd::GetFocus(), &dlg.hex);
    edit->setCursorPosition(2);
    QTest::keyClick(edit, 'F');
    ExpectShown("0xF01A", 3);
    QTest::keyClick(edit, Qt::Key_G);  // refused, the caret moves on
    ExpectShown("0xF01A", 4);
    QTest::keyClick(edit, Qt::Key_Delete);  // the 1 goes
    ExpectShown("0xF0A", 4);
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Backspace);  // the x stays
    ExpectShown("0xF0A", 1);

    QTest::mouseClick(Widget(dlg, IDOK), Qt::LeftButton);  // leaving pads the value
    EXPECT_EQ(edit->text().toStdString(), "0x0F0A");
    EXPECT_EQ(dlg.hex.GetValue(), 0xF0Au);

    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, "ab");
    ExpectShown("0xab", 4);
    QTest::mouseClick(Widget(dlg, IDOK), Qt::LeftButton);
    EXPECT_EQ(edit->text().toStdString(), "0x00AB");
}

// The program inserts rows without returning to the loop; UpdateWindow paints them at once.
TEST_F(MaskedHexEditQtTest, SortedListRepaintsAtOnceWhileTheProgramIsBusy) {
    CDialog files(IDD_QT_LIST);
    ASSERT_TRUE(files.Create(IDD_QT_LIST));
    files.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(files); }));
    auto* list = static_cast<CListCtrl*>(files.GetDlgItem(IDC_QT_LIST));
    list->InsertColumn(0, "File Name", LVCFMT_LEFT, 100);
    Settle();
    auto* view = Widget<QTableView>(files, IDC_QT_LIST);
    qttest::PaintCounter painted(view->viewport());
    for (int i = 9; i >= 0; --i) list->InsertItem(list->GetItemCount(), "file" + std::to_string(i));
    list->UpdateWindow();
    EXPECT_GT(painted.paints, 0);
    ASSERT_EQ(view->model()->rowCount(), 10);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "file0");
    EXPECT_EQ(view->model()->index(9, 0).data().toString(), "file9");
    files.DestroyWindow();
}

}  // namespace
