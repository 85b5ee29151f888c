// The Qt backend with the real widgets: templates rendered generically, state kept in step both
// ways, keyboard and screen-reader access, modality to the owner only, boxes, loops, sheets.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <cmath>
#include <filesystem>
#include <thread>

#include "tests/qt/qt_test_support.h"

namespace {

auto* const g_env = ::testing::AddGlobalTestEnvironment(new qttest::QtEnvironment);

constexpr int IDD_QT_TEST = 9100;
constexpr int IDC_PORT_LABEL = 9101, IDC_PORT = 9102, IDC_CONNECT = 9103, IDC_LOG_RAW = 9104;
constexpr int IDC_SERIAL = 9105, IDC_TCP = 9106, IDC_BAUD = 9108, IDC_IP = 9110, IDC_FILES = 9112;
constexpr int IDC_PROGRESS = 9113;
constexpr int IDD_QT_OTHER = 9200, IDC_OTHER_BUTTON = 9201;
constexpr int IDD_QT_PAGE1 = 9300, IDD_QT_PAGE2 = 9310, IDC_PAGE1_EDIT = 9301, IDC_PAGE2_EDIT = 9311;

using fw::Kind;

const std::vector<fw::DialogTemplate>& Templates() {
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_QT_TEST, "Qt Test", 260, 160, WS_CAPTION | WS_SYSMENU,
         {
             {IDC_PORT_LABEL, Kind::Static, "&Port:", {7, 8, 40, 10}, 0},
             {IDC_PORT, Kind::Edit, "", {50, 6, 60, 12}, WS_BORDER | WS_TABSTOP},
             {IDC_CONNECT, Kind::Button, "&Connect", {120, 5, 50, 14}, WS_TABSTOP},
             {IDC_LOG_RAW, Kind::CheckBox, "&Log raw data", {7, 26, 80, 10}, WS_TABSTOP},
             {IDC_SERIAL, Kind::RadioButton, "Serial", {7, 40, 50, 10}, WS_GROUP | WS_TABSTOP},
             {IDC_TCP, Kind::RadioButton, "TCP", {60, 40, 50, 10}, 0},
             {-1, Kind::Static, "Baud:", {7, 56, 40, 10}, WS_GROUP},
             {IDC_BAUD, Kind::ComboBox, "", {50, 54, 60, 60}, CBS_DROPDOWNLIST | WS_TABSTOP},
             {-1, Kind::Static, "IP &address:", {7, 74, 40, 10}, 0},
             {IDC_IP, Kind::IPAddress, "", {50, 72, 80, 12}, WS_TABSTOP},
             {-1, Kind::Static, "Files:", {7, 90, 40, 10}, 0},
             {IDC_FILES, Kind::ListView, "", {7, 100, 180, 50}, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP},
             {IDC_PROGRESS, Kind::Progress, "", {195, 100, 58, 10}, 0},
             {IDOK, Kind::Button, "OK", {203, 140, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
         }},
        {IDD_QT_OTHER, "Other", 100, 40, WS_CAPTION | WS_SYSMENU,
         {{IDC_OTHER_BUTTON, Kind::Button, "Press", {7, 7, 50, 14}, WS_TABSTOP}}},
        {IDD_QT_PAGE1, "First", 150, 60, WS_CHILD, {{IDC_PAGE1_EDIT, Kind::Edit, "", {7, 7, 60, 12}, WS_BORDER | WS_TABSTOP}}},
        {IDD_QT_PAGE2, "Second", 150, 80, WS_CHILD, {{IDC_PAGE2_EDIT, Kind::Edit, "", {7, 7, 60, 12}, WS_BORDER | WS_TABSTOP}}},
    };
    return templates;
}

class CQtTestDlg : public CDialog {
public:
    CQtTestDlg() : CDialog(IDD_QT_TEST) { fw::RegisterDialogTemplates(Templates()); }

    int connects = 0, logRawClicks = 0, portChanges = 0, baudChanges = 0, ipChanges = 0, rowSelections = 0;
    int lastRow = -1;
    std::function<void()> onConnect;
    int escapesSeen = 0;
    bool takeEscape = false;

    bool PreTranslateMessage(MSG* msg) override {
        if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return CDialog::PreTranslateMessage(msg);
        ++escapesSeen;
        return takeEscape;
    }

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* baud = static_cast<CComboBox*>(GetDlgItem(IDC_BAUD));
        for (const char* b : {"38400", "57600", "115200"}) baud->AddString(b);
        auto* files = static_cast<CListCtrl*>(GetDlgItem(IDC_FILES));
        files->InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        files->InsertColumn(1, "Size", LVCFMT_RIGHT, 60);
        return true;
    }
    void OnConnect() {
        ++connects;
        if (onConnect) onConnect();
    }
    void OnLogRaw() { ++logRawClicks; }
    void OnPortChange() { ++portChanges; }
    void OnBaudChange() { ++baudChanges; }
    void OnIpChange() { ++ipChanges; }
    void OnFilesSel(const fw::Event& ev) {
        ++rowSelections;
        lastRow = ev.item;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQtTestDlg, CDialog)
    ON_BN_CLICKED(IDC_CONNECT, &CQtTestDlg::OnConnect)
    ON_BN_CLICKED(IDC_LOG_RAW, &CQtTestDlg::OnLogRaw)
    ON_EN_CHANGE(IDC_PORT, &CQtTestDlg::OnPortChange)
    ON_CBN_SELCHANGE(IDC_BAUD, &CQtTestDlg::OnBaudChange)
    ON_EN_CHANGE(IDC_IP, &CQtTestDlg::OnIpChange)
    ON_LVN_ITEMCHANGED(IDC_FILES, &CQtTestDlg::OnFilesSel)
END_MESSAGE_MAP()

class CQtOtherDlg : public CDialog {
public:
    explicit CQtOtherDlg(CWnd* parent = nullptr) : CDialog(IDD_QT_OTHER, parent) {}
    int presses = 0;

protected:
    void OnPress() { ++presses; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQtOtherDlg, CDialog)
    ON_BN_CLICKED(IDC_OTHER_BUTTON, &CQtOtherDlg::OnPress)
END_MESSAGE_MAP()

class QtBackendTest : public qttest::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        ASSERT_TRUE(dlg.Create(IDD_QT_TEST));
        dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(dlg); }));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        QtTest::TearDown();
    }

    CQtTestDlg dlg;
};

// --- rendering -----------------------------------------------------------------------------

TEST_F(QtBackendTest, RendersEachKindAsItsStandardWidgetInDialogUnits) {
    EXPECT_NE(Widget<QLabel>(dlg, IDC_PORT_LABEL), nullptr);
    EXPECT_NE(Widget<QLineEdit>(dlg, IDC_PORT), nullptr);
    EXPECT_NE(Widget<QPushButton>(dlg, IDC_CONNECT), nullptr);
    EXPECT_NE(Widget<QCheckBox>(dlg, IDC_LOG_RAW), nullptr);
    EXPECT_NE(Widget<QRadioButton>(dlg, IDC_SERIAL), nullptr);
    EXPECT_NE(Widget<QComboBox>(dlg, IDC_BAUD), nullptr);
    EXPECT_NE(Widget<QTableView>(dlg, IDC_FILES), nullptr);
    EXPECT_NE(Widget<QProgressBar>(dlg, IDC_PROGRESS), nullptr);
    EXPECT_EQ(Widget(dlg, IDC_IP)->findChildren<QLineEdit*>().size(), 4);
    EXPECT_EQ(Top(dlg)->windowTitle(), "Qt Test");

    // The templates' face: 8 points. Dialog units from it as Windows takes them: x * average
    // letter width / 4 (rounded up, and a digit's width where that is more), y * height / 8.
    const QFont font = Widget(dlg, IDC_PORT)->font();
    EXPECT_EQ(QFontInfo(font).pointSize(), 8);
    EXPECT_EQ(font, Top(dlg)->font());
    const QFontMetrics fm(font);
    const int bx = std::max(static_cast<int>(std::ceil(
                                fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0)),
                            fm.horizontalAdvance("0123456789") / 10);
    const int by = fm.height();
    const QRect edit = Widget(dlg, IDC_PORT)->geometry();
    EXPECT_EQ(edit, QRect((50 * bx + 2) / 4, (6 * by + 4) / 8, (60 * bx + 2) / 4, (12 * by + 4) / 8));
    EXPECT_EQ(fwqt::WidgetOf(dlg.GetSafeHwnd())->size(), QSize((260 * bx + 2) / 4, (160 * by + 4) / 8));
    EXPECT_TRUE(Widget<QPushButton>(dlg, IDOK)->isDefault());
    // The label's "&" marks its mnemonic; the one of a label before nothing focusable is not drawn.
    EXPECT_EQ(Widget<QLabel>(dlg, IDC_PORT_LABEL)->buddy(), Widget(dlg, IDC_PORT));
}

// --- the user, through the real widgets -----------------------------------------------------

TEST_F(QtBackendTest, InputOnTheWidgetsReachesTheHandlers) {
    QTest::mouseClick(Widget(dlg, IDC_CONNECT), Qt::LeftButton);
    EXPECT_EQ(dlg.connects, 1);
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_CONNECT));

    QTest::mouseClick(Widget(dlg, IDC_LOG_RAW), Qt::LeftButton);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_LOG_RAW), BST_CHECKED);
    EXPECT_EQ(dlg.logRawClicks, 1);

    // Radio buttons keep to their group and a checked one stays checked when clicked again.
    QTest::mouseClick(Widget(dlg, IDC_TCP), Qt::LeftButton);
    QTest::mouseClick(Widget(dlg, IDC_SERIAL), Qt::LeftButton);
    QTest::mouseClick(Widget(dlg, IDC_SERIAL), Qt::LeftButton);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SERIAL), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_TCP), BST_UNCHECKED);
    EXPECT_FALSE(Widget<QRadioButton>(dlg, IDC_TCP)->isChecked());

    auto* port = Widget<QLineEdit>(dlg, IDC_PORT);
    QTest::mouseClick(port, Qt::LeftButton);
    QTest::keyClicks(port, "4368");  // one change per key
    QTest::sendKeyEvent(QTest::Click, port, Qt::Key_Eacute, QString::fromUtf8("\xc3\xa9"), Qt::NoModifier);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_PORT), "4368\xc3\xa9");
    EXPECT_EQ(dlg.portChanges, 5);
    int start = 0, end = 0;
    static_cast<CEdit*>(dlg.GetDlgItem(IDC_PORT))->GetSel(start, end);
    EXPECT_EQ(start, 6);  // a byte offset
    EXPECT_EQ(end, 6);

    auto* baud = Widget<QComboBox>(dlg, IDC_BAUD);
    QTest::mouseClick(baud, Qt::LeftButton);
    baud->view()->setCurrentIndex(baud->model()->index(2, 0));
    QTest::keyClick(baud->view(), Qt::Key_Return);
    EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(IDC_BAUD))->GetCurSel(), 2);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_BAUD), "115200");
    EXPECT_EQ(dlg.baudChanges, 1);

    // The IP control: fields move on after three digits; the control knows how many are filled.
    QWidget* ip = Widget(dlg, IDC_IP);
    QTest::mouseClick(ip->findChildren<QLineEdit*>()[2], Qt::LeftButton);  // the control takes the focus...
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_IP));
    EXPECT_EQ(QApplication::focusWidget(), ip->findChildren<QLineEdit*>()[2]);  // ...in the field clicked
    QTest::mouseClick(ip->findChildren<QLineEdit*>()[0], Qt::LeftButton);
    for (const char* part : {"192", "168", "1"}) QTest::keyClicks(QApplication::focusWidget(), part);
    uint32_t address = 0;
    auto* ipCtrl = static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_IP));
    EXPECT_EQ(ipCtrl->GetAddress(address), 3);
    EXPECT_EQ(address, 0xC0A80100u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    QTest::keyClicks(QApplication::focusWidget(), "300");
    EXPECT_EQ(ipCtrl->GetAddress(address), 4);
    EXPECT_EQ(address, 0xC0A801FFu);
    EXPECT_EQ(ip->findChildren<QLineEdit*>()[3]->text(), "255");
    EXPECT_GT(dlg.ipChanges, 0);

    auto* files = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_FILES));
    files->InsertItem(0, "A.CSC");
    files->InsertItem(1, "B.LUT");
    auto* view = Widget<QTableView>(dlg, IDC_FILES);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(files->GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(dlg.rowSelections, 1);
    EXPECT_EQ(dlg.lastRow, 1);
}

TEST_F(QtBackendTest, ProgramChangesReachTheWidgets) {
    dlg.SetDlgItemText(IDC_PORT, "5000");
    dlg.CheckDlgButton(IDC_LOG_RAW, BST_CHECKED);
    dlg.GetDlgItem(IDC_CONNECT)->EnableWindow(false);
    dlg.GetDlgItem(IDC_TCP)->ShowWindow(SW_HIDE);
    static_cast<CEdit*>(dlg.GetDlgItem(IDC_PORT))->SetReadOnly(true);
    EXPECT_EQ(Widget<QLineEdit>(dlg, IDC_PORT)->text(), "5000");
    EXPECT_TRUE(Widget<QLineEdit>(dlg, IDC_PORT)->isReadOnly());
    EXPECT_TRUE(Widget<QCheckBox>(dlg, IDC_LOG_RAW)->isChecked());
    EXPECT_FALSE(Widget(dlg, IDC_CONNECT)->isEnabled());
    EXPECT_FALSE(Widget(dlg, IDC_TCP)->isVisible());

    // Rows: inserts, cell texts, deletes and clears, in the widget's model as they happen.
    auto* files = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_FILES));
    QAbstractItemModel* model = Widget<QTableView>(dlg, IDC_FILES)->model();
    files->InsertItem(0, "B.LUT");
    files->InsertItem(0, "A.CSC");
    files->InsertItem(2, "C.MCGD");
    files->SetItemText(1, 1, "512");
    files->DeleteItem(0);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "B.LUT");
    EXPECT_EQ(model->index(0, 1).data().toString(), "512");
    EXPECT_EQ(model->index(1, 0).data().toString(), "C.MCGD");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Size");
    files->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Widget<QTableView>(dlg, IDC_FILES)->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(dlg.rowSelections, 0);  // a selection by the program is not the user's

    // A row scrolled into view is on screen at once, while the program keeps the loop busy.
    Settle();
    auto* view = Widget<QTableView>(dlg, IDC_FILES);
    qttest::PaintCounter painted(view->viewport());
    for (int i = 0; i < 60; ++i) files->InsertItem(files->GetItemCount(), "row " + std::to_string(i));
    files->EnsureVisible(files->GetItemCount() - 1, false);
    dlg.UpdateWindow();
    EXPECT_GT(painted.paints, 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(model->index(model->rowCount() - 1, 0))));
    EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString(), "row 59");
    files->DeleteAllItems();
    EXPECT_EQ(model->rowCount(), 0);

    // A 32-bit range: 150000 milliseconds of a long wait.
    auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_PROGRESS));
    progress->SetRange32(0, 150000);
    progress->SetPos(100000);
    EXPECT_EQ(Widget<QProgressBar>(dlg, IDC_PROGRESS)->maximum(), 150000);
    EXPECT_EQ(Widget<QProgressBar>(dlg, IDC_PROGRESS)->value(), 100000);

    static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_IP))->SetAddress(0x7F000001);
    QStringList fields;
    for (QLineEdit* f : Widget(dlg, IDC_IP)->findChildren<QLineEdit*>()) fields << f->text();
    EXPECT_EQ(fields.join('.'), "127.0.0.1");

    // A window hidden and shown by the program; its repaint is immediate.
    dlg.ShowWindow(SW_HIDE);
    EXPECT_FALSE(Top(dlg)->isVisible());
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(Top(dlg)->isVisible());
    dlg.SetWindowText("Renamed");
    EXPECT_EQ(Top(dlg)->windowTitle(), "Renamed");
}

// --- keyboard and screen readers ------------------------------------------------------------

TEST_F(QtBackendTest, ScreenReadersAndTheKeyboardReachEveryControl) {
    // A control without text of its own is named by the static before it; others by their text.
    EXPECT_EQ(Widget(dlg, IDC_PORT)->accessibleName(), "Port:");
    EXPECT_EQ(Widget(dlg, IDC_BAUD)->accessibleName(), "Baud:");
    EXPECT_EQ(Widget(dlg, IDC_IP)->findChildren<QLineEdit*>()[2]->accessibleName(), "IP address:");
    EXPECT_EQ(Widget(dlg, IDC_FILES)->accessibleName(), "Files:");
    EXPECT_EQ(Widget(dlg, IDC_CONNECT)->accessibleName(), "Connect");
    dlg.SetDlgItemText(IDC_PORT_LABEL, "&Port number:");
    EXPECT_EQ(Widget(dlg, IDC_PORT)->accessibleName(), "Port number:");

    // The window is a dialog named by its title; a radio button the reader selects is the
    // program's choice, its group following; the program's own changes are not the user's.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Top(dlg));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), "Qt Test");
    dlg.CheckDlgButton(IDC_SERIAL, BST_CHECKED);
    QAccessibleInterface* tcp = QAccessible::queryAccessibleInterface(Widget(dlg, IDC_TCP));
    ASSERT_NE(tcp, nullptr);
    tcp->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_TCP), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SERIAL), BST_UNCHECKED);
    EXPECT_FALSE(Widget<QRadioButton>(dlg, IDC_SERIAL)->isChecked());
    dlg.CheckDlgButton(IDC_LOG_RAW, BST_CHECKED);
    static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_IP))->SetAddress(0x7F000001);
    EXPECT_EQ(dlg.logRawClicks, 0);
    EXPECT_EQ(dlg.ipChanges, 0);
    dlg.CheckDlgButton(IDC_TCP, BST_UNCHECKED);
    dlg.CheckDlgButton(IDC_SERIAL, BST_CHECKED);

    // A list's rows and cells are there for a screen reader.
    auto* files = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_FILES));
    files->InsertItem(0, "A.CSC");
    files->SetItemText(0, 1, "54");
    Settle();  // the view lays out its rows
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Widget(dlg, IDC_FILES));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), 1);
    EXPECT_EQ(list->tableInterface()->columnCount(), 2);
    EXPECT_EQ(list->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), "54");
    EXPECT_EQ(list->tableInterface()->columnDescription(0), "Name");

    // Tab goes in template order to the tab stops; "&" mnemonics work.
    std::vector<QWidget*> expected = {Widget(dlg, IDC_PORT), Widget(dlg, IDC_CONNECT), Widget(dlg, IDC_LOG_RAW),
                                      Widget(dlg, IDC_SERIAL), Widget(dlg, IDC_BAUD),
                                      Widget(dlg, IDC_IP)->findChildren<QLineEdit*>()[0], Widget(dlg, IDC_FILES),
                                      Widget(dlg, IDOK)};
    Widget(dlg, IDC_PORT)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == expected[0]; }));
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "tab stop " << i;
    }
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDOK));

    QTest::keyClick(Top(dlg), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, IDC_PORT));
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_PORT));
    QTest::keyClick(Top(dlg), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return dlg.connects == 1; }));  // a button's mnemonic clicks it

    // Arrows move within a radio group and select, as the group's one tab stop leads into it.
    QTest::keyClick(Widget(dlg, IDC_SERIAL), Qt::Key_Right);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_TCP), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SERIAL), BST_UNCHECKED);
    EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, IDC_TCP));
    QTest::keyClick(Widget(dlg, IDC_TCP), Qt::Key_Down);  // wraps round within the group
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SERIAL), BST_CHECKED);

    // Keys go to PreTranslateMessage first; one it takes goes no further.
    dlg.takeEscape = true;
    fw::PostTask([&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(dlg.escapesSeen, 1);
        EXPECT_TRUE(dlg.IsWindowVisible());  // not cancelled
        dlg.EndModalLoop(9);
    });
    EXPECT_EQ(dlg.RunModalLoop(), 9);

    // Return is the default button; Esc is IDCANCEL for a window that runs its own loop.
    int okClicks = 0;
    fw::PostTask([&] {
        QTest::keyClick(Widget(dlg, IDC_PORT), Qt::Key_Return);
        okClicks = dlg.GetSafeHwnd() != nullptr && !dlg.IsWindowVisible() ? 1 : 0;
        if (fw::RunningLoops().size() == 1) dlg.EndModalLoop(-5);
    });
    EXPECT_EQ(dlg.RunModalLoop(), IDOK);  // CDialog::OnOK ended it
    EXPECT_EQ(okClicks, 1);
}

// --- modality, boxes and loops ---------------------------------------------------------------

TEST_F(QtBackendTest, MessageBoxDisablesOnlyItsOwner) {
    CQtOtherDlg other;
    ASSERT_TRUE(other.Create(IDD_QT_OTHER));
    other.ShowWindow(SW_SHOWNA);
    QTest::mouseClick(Widget(dlg, IDC_LOG_RAW), Qt::LeftButton);  // the focus is here before the box
    bool checked = false;
    fw::PostTask([&] {
        auto* box = Shown<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "ERROR");
        EXPECT_EQ(box->text(), "Line one\nline two");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        EXPECT_FALSE(Top(dlg)->isEnabled());
        EXPECT_TRUE(dlg.IsWindowEnabled());  // the program's view of its window is unchanged
        // The other window still works while the box is open.
        EXPECT_TRUE(Top(other)->isEnabled());
        QTest::mouseClick(Widget(other, IDC_OTHER_BUTTON), Qt::LeftButton);
        EXPECT_EQ(other.presses, 1);
        checked = true;
        box->activateWindow();  // as the window manager does for the click on the box
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == box; }));
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.MessageBox("Line one\r\nline two", "ERROR", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDYES);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Top(dlg)->isEnabled());
    // The owner is active again, with the focus where the box found it.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(dlg); }));
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, IDC_LOG_RAW));
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_LOG_RAW));

    // A box answered without leaving it: the focus stays on its control throughout.
    fw::PostTask([&] { QTest::keyClick(Shown<QMessageBox>(), Qt::Key_Return); });
    EXPECT_EQ(dlg.MessageBox("Again"), IDOK);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(dlg); }));
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, IDC_LOG_RAW));
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_LOG_RAW));
    other.DestroyWindow();
}

TEST_F(QtBackendTest, ModalDialogLeavesOtherWindowsUsable) {
    CQtOtherDlg other;
    ASSERT_TRUE(other.Create(IDD_QT_OTHER));
    other.ShowWindow(SW_SHOWNA);
    CQtOtherDlg modal(&dlg);
    dlg.onConnect = [&] {
        fw::PostTask([&] {
            ASSERT_TRUE(WaitFor([&] { return modal.GetSafeHwnd() != nullptr && Top(modal)->isVisible(); }));
            EXPECT_FALSE(Top(dlg)->isEnabled());
            EXPECT_TRUE(Top(other)->isEnabled());
            QTest::mouseClick(Widget(other, IDC_OTHER_BUTTON), Qt::LeftButton);
            QTest::keyClick(Top(modal), Qt::Key_Escape);  // IDCANCEL ends the modal loop
        });
        EXPECT_EQ(modal.DoModal(), IDCANCEL);
    };
    QTest::mouseClick(Widget(dlg, IDC_CONNECT), Qt::LeftButton);
    EXPECT_EQ(other.presses, 1);
    EXPECT_TRUE(Top(dlg)->isEnabled());
    other.DestroyWindow();
}

TEST_F(QtBackendTest, FileDialogShowsTheRequest) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumora_qt_filedialog";
    std::filesystem::create_directories(dir);
    fw::PostTask([&] {
        auto* fd = Shown<QFileDialog>();
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->windowTitle(), "Batch File...");
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        // The program's descriptions as they are, "*.*" meaning every file.
        EXPECT_EQ(fd->nameFilters(), QStringList({"Batch Files (*.bat) (*.bat)", "All Files (*.*) (*)"}));
        auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), "Batch Files (*.bat)");
        EXPECT_EQ(types->itemText(1), "All Files (*.*)");
        EXPECT_EQ(fd->selectedFiles().value(0).section('/', -1), "run.bat");
        EXPECT_FALSE(Top(dlg)->isEnabled());
        fd->selectFile(QString::fromStdString((dir / "out").string()));
        QMetaObject::invokeMethod(fd, "accept");
    });
    CFileDialog file(false, "bat", "run.bat", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                     "Batch Files (*.bat)|*.bat|All Files (*.*)|*.*||", &dlg);
    file.SetTitle("Batch File...");
    file.SetInitialDir(dir.string());
    ASSERT_EQ(file.DoModal(), IDOK);
    EXPECT_EQ(file.GetPathName(), (dir / "out.bat").string());
    std::filesystem::remove_all(dir);
}

TEST_F(QtBackendTest, LoopsRunOnQtAndTakeTasksFromAnyThread) {
    std::thread poster([&] { fw::PostTask([&] { dlg.EndModalLoop(7); }); });
    EXPECT_EQ(dlg.RunModalLoop(), 7);
    poster.join();

    // Nested loops end innermost first; a pump runs what waits.
    CQtOtherDlg inner;
    ASSERT_TRUE(inner.Create(IDD_QT_OTHER));
    fw::PostTask([&] {
        fw::PostTask([&] { dlg.EndModalLoop(5); });  // the outer one: returns after the inner
        fw::PostTask([&] { inner.EndModalLoop(3); });
        EXPECT_EQ(inner.RunModalLoop(), 3);
    });
    EXPECT_EQ(dlg.RunModalLoop(), 5);

    int ran = 0;
    fw::PostTask([&] { ++ran; });
    EXPECT_TRUE(fw::MessageWaiting());
    fw::PumpWaitingMessages();
    EXPECT_EQ(ran, 1);
    inner.DestroyWindow();
}

// --- property sheets and system menus ---------------------------------------------------------

class CQtPage : public CPropertyPage {
public:
    explicit CQtPage(int id) : CPropertyPage(id) {}
    bool refuseLeave = false;
    int activations = 0;
    bool OnSetActive() override {
        ++activations;
        return CPropertyPage::OnSetActive();
    }
    bool OnKillActive() override { return !refuseLeave && CPropertyPage::OnKillActive(); }
};

class CQtSheet : public CPropertySheet {
public:
    CQtSheet() : CPropertySheet("Sheet Test"), first(IDD_QT_PAGE1), second(IDD_QT_PAGE2) {
        fw::RegisterDialogTemplates(Templates());
        AddPage(&first);
        AddPage(&second);
    }
    bool OnInitDialog() override {
        CPropertySheet::OnInitDialog();
        GetSystemMenu(false)->AppendMenu(MF_SEPARATOR);
        GetSystemMenu(false)->AppendMenu(MF_STRING, 0x10, "&About Test...");
        return true;
    }
    void OnSysCommand(unsigned id, long param) {
        if ((id & 0xFFF0) == 0x10)
            ++abouts;
        else
            CWnd::OnSysCommand(id, param);
    }
    CQtPage first, second;
    int abouts = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQtSheet, CPropertySheet)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

TEST_F(QtBackendTest, SheetTabsFollowThePagesAndTheMenuSendsSystemCommands) {
    CQtSheet sheet;
    ASSERT_TRUE(sheet.Create());
    auto* tabs = Top(sheet)->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Second");
    // Every tab holds the largest page.
    EXPECT_EQ(tabs->widget(0)->size(), tabs->widget(1)->size());
    EXPECT_EQ(fwqt::WidgetOf(sheet.first.GetSafeHwnd())->parentWidget(), tabs->widget(0));

    tabs->setCurrentIndex(1);  // as a click on the tab does
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.second.activations, 1);
    EXPECT_TRUE(Widget(sheet.second, IDC_PAGE2_EDIT)->isVisible());
    EXPECT_EQ(fwqt::WidgetOf(sheet.second.GetSafeHwnd())->parentWidget(), tabs->widget(1));

    sheet.second.refuseLeave = true;  // the page keeps its tab
    tabs->setCurrentIndex(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);

    // The system-menu additions, with the separator before them, send their own command.
    auto* bar = Top(sheet)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* menu = bar->actions().value(0)->menu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, QStringList({"&Close", "-", "&About Test..."}));
    menu->actions().last()->trigger();
    ASSERT_TRUE(WaitFor([&] { return sheet.abouts == 1; }));
    menu->actions().first()->trigger();  // Close: the default handling destroys the window
    ASSERT_TRUE(WaitFor([&] { return sheet.GetSafeHwnd() == nullptr; }));
}

// --- appends to a multi-line edit -----------------------------------------------------------

constexpr int IDD_QT_LOG = 9400, IDC_LOG = 9401;

// What a multi-line edit shows of a whole text set at once.
QString WholeText(const std::string& text) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n"));
    return doc.toPlainText();
}

class LogEditTest : public qttest::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        static const std::vector<fw::DialogTemplate> templates = {
            {IDD_QT_LOG, "Log", 200, 100, WS_CAPTION | WS_SYSMENU,
             {{IDC_LOG, Kind::Edit, "", {0, 0, 200, 100}, WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY}}}};
        fw::RegisterDialogTemplates(templates);
        ASSERT_TRUE(dlg.Create(IDD_QT_LOG));
        dlg.ShowWindow(SW_SHOW);
        edit = static_cast<CEdit*>(dlg.GetDlgItem(IDC_LOG));
        widget = Widget<QPlainTextEdit>(dlg, IDC_LOG);
        ASSERT_TRUE(edit != nullptr && widget != nullptr);
    }
    void TearDown() override {
        dlg.DestroyWindow();
        QtTest::TearDown();
    }

    CDialog dlg;
    CEdit* edit = nullptr;
    QPlainTextEdit* widget = nullptr;
};

// Appended piecewise, the widget shows what the whole text would, with the caret at the end:
// also where a cut or an append splits a CR LF pair or a UTF-8 sequence, and where a drop
// reaches into text the widget has not taken yet.
TEST_F(LogEditTest, AppendsShowWhatTheWholeTextWould) {
    struct Step {
        std::string add;
        int drop;
    };
    const struct {
        const char* name;
        std::string initial;
        std::vector<Step> steps;
        std::string text;
    } cases[] = {
        {"lines in, the oldest out", "a\r\nb\r\n", {{"c\r\n", 3}, {"d\r\n", 3}}, "c\r\nd\r\n"},
        {"a drop into text still waiting", "ab", {{"cd", 1}, {"ef", 2}}, "def"},
        {"more dropped than there is", "ab\r\n", {{"c", 99}}, "c"},
        {"a cut inside CR LF", "a\r\nb\r\n", {{"c\r\n", 2}}, "\nb\r\nc\r\n"},
        {"CR LF joined by the append", "a\r", {{"\nb", 0}}, "a\r\nb"},
        {"a cut inside a UTF-8 sequence", "\xC3\xA9\r\nz", {{"!", 1}}, "\xA9\r\nz!"},
        {"a lone CR", "a\rb\r\n", {{"c\r", 2}}, "b\r\nc\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetWindowText(c.initial);
        Settle();
        for (const Step& step : c.steps) edit->AppendText(step.add, step.drop);
        EXPECT_EQ(edit->GetWindowText(), c.text);
        Settle();
        EXPECT_EQ(widget->toPlainText(), WholeText(c.text));
        EXPECT_TRUE(widget->textCursor().atEnd());
        EXPECT_FALSE(widget->document()->isUndoAvailable());
    }
}

// Appends the widget has not taken yet give way to whatever comes next: a selection or a new
// text by the program, a repaint asked for while the program keeps the loop busy, and a caret
// the user places.
TEST_F(LogEditTest, WaitingAppendsGoInBeforeTheNextChange) {
    edit->SetWindowText("one\r\n");
    edit->AppendText("two\r\n");
    edit->SetSel(0, 3);
    EXPECT_EQ(widget->toPlainText(), "one\ntwo\n");
    EXPECT_EQ(widget->textCursor().selectedText(), "one");

    edit->AppendText("three\r\n", 5);
    edit->SetWindowText("new\r\n");
    Settle();
    EXPECT_EQ(widget->toPlainText(), "new\n");

    edit->AppendText("more\r\n");
    dlg.UpdateWindow();
    EXPECT_EQ(widget->toPlainText(), "new\nmore\n");
    EXPECT_TRUE(widget->textCursor().atEnd());

    // A click in the text the widget still shows, after the "m" of "more": the caret stays
    // there as the line above goes.
    edit->AppendText("last\r\n", 5);
    QTextCursor click = widget->textCursor();
    click.setPosition(5);
    widget->setTextCursor(click);
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(widget->toPlainText(), "more\nlast\n");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
}

}  // namespace
