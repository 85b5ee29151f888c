// The File-Sys page on the real widgets against the projector simulator over loopback TCP:
// the list as drawn (sorted rows, the five columns, wide enough for them), a double-click on a
// directory, the layout of the page and of the dialogs that its buttons open (nothing
// overlaps, captions fit, group boxes enclose their controls, fields are labelled), and
// screenshots of each for a look.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/kinetra_app.h"
#include "console/kinetra_sheet.h"
#include "console/select_projector_dlg.h"
#include "files/file_sys.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/settings.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/file_attributes_resources.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "resources/shared/name_entry_resources.h"
#include "simulator/projector_fs.h"
#include "simulator/projector_sim.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using qttest::LayoutFaults;
using Texts = std::vector<std::string>;

constexpr int kFileSysTab = 3;
// The fields run from seconds up to the century, so the last two, 26 and 20, make 2026.
constexpr sim::FsTime kStamp = {5, 4, 3, 2, 1, 26, 20};  // 2026/01/02 03:04:05

// PrepareProjector fills the simulator's disk, OpenFileSysTab connects and sets list_, and the
// tests then compare what the view shows with that disk. Dialogs opened by the page's buttons are
// handled by WhenShown, which has to be called before the click, while the test waits for the
// dialog to be seen and for the main window to be enabled again.
class FileSysQtTest : public qttest::KinetraQtTest {
protected:
    void SetUp() override {
        KinetraQtTest::SetUp();
        shots_ = std::filesystem::path(QT_TEST_OUTPUT_DIR) / "file-sys";  // in the build tree: one folder per build
        std::filesystem::create_directories(shots_);
    }
    // Names in mixed case test the sorting, and the attributes differ so that each row has its own
    // pattern. Files added with no attributes given are listed with the archive flag.
    void PrepareProjector(sim::Projector& projector) override {
        auto fs = projector.Fs();
        // Given in bytes and shown in kB: 300 * 1024 appears as "300 kB".
        fs->SetDiskSpace(300u * 1024, 2048u * 1024);
        fs->AddFile("\\ZETA.BIN", std::vector<uint8_t>(70000, 0x5A), kStamp,
                    sim::kAttrReadOnly | sim::kAttrArchive);
        fs->AddDirectory("\\MACROS", kStamp);
        fs->AddFile("\\MACROS\\run.mac", std::vector<uint8_t>(12, 1), kStamp);
        fs->AddDirectory("\\MACROS\\Old", kStamp);
        fs->AddFile("\\alpha.txt", std::vector<uint8_t>(5, 2), kStamp, sim::kAttrHidden);
        fs->AddFile("\\b_config_with_a_long_name_of_forty_chars.pcf", std::vector<uint8_t>(1234, 3), kStamp);
        // Named entries belong to the typed views and do not appear among the root's four rows.
        // The two PCFs are the two rows that the picker test waits for.
        fs->AddNamed(kKindCsc, "Warm", std::vector<uint8_t>(300, 4), kStamp, sim::kAttrArchive);
        fs->AddNamed(kKindPcf, "Scope", std::vector<uint8_t>(2000, 5), kStamp);
        fs->AddNamed(kKindPcf, "Flat", std::vector<uint8_t>(1000, 6), kStamp);
    }

    // Connects, then clicks the File-Sys tab and waits for the first listing.
    void OpenFileSysTab() {
        // A fatal assertion leaves only the function it is in, so the wrapper is needed to stop
        // here as well when connecting fails.
        ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kFileSysTab, "File-Sys"));
        list_ = Widget<QTableView>(Page(), IDC_FS_FILE_LIST);
        ASSERT_NE(list_, nullptr);
        // The rows come from the projector after the tab has opened; a visible list may still be
        // empty.
        ASSERT_TRUE(WaitFor([&] { return list_->isVisible() && list_->model()->rowCount() > 0; }));
        Settle();
    }

    CFileSys& Page() { return sheet_->FileSysPage(); }

    // The rows as the view shows them, top to bottom, the five cells joined by '|'.
    Texts ShownRows() {
        // Reads the model from row 0 down, so the result also shows the sort order, and a single
        // comparison covers order, cells and number of rows.
        Texts out;
        const QAbstractItemModel* m = list_->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::string row;
            for (int c = 0; c < m->columnCount(); ++c)
                row += (c ? "|" : "") + m->data(m->index(r, c)).toString().toStdString();
            out.push_back(row);
        }
        return out;
    }
    // Gives -1 when the name is not listed. Callers either wait for a row or check the number
    // before they use it, since there is no cell at row -1 to click.
    int ShownRowOf(const QString& name) {
        const QAbstractItemModel* m = list_->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, 0)).toString() == name) return r;
        return -1;
    }
    QString FieldText(int id) {
        auto* edit = Widget<QLineEdit>(Page(), id);
        // A missing field gives a text that none of the comparisons expects, so they fail instead
        // of using a null pointer.
        return edit != nullptr ? edit->text() : QStringLiteral("<none>");
    }

    std::string Shot(QWidget* window, const char* file) {
        const std::string path = (shots_ / file).string();
        std::filesystem::remove(path);
        EXPECT_TRUE(window->grab().save(QString::fromStdString(path))) << path;
        return path;
    }

    // Runs `action` in whatever loop is running once the dialog of `templateId` is on screen.
    static void WhenShown(int templateId, std::function<void(CWnd&)> action) {
        // Looks once per task and posts itself again until the dialog is in front and visible, so
        // it also works inside a modal dialog's loop. The id and the action are copied, because
        // this function has returned long before the task runs.
        fw::PostTask([templateId, action] {
            fw::Window* w = fw::ForegroundWindow();
            if (w != nullptr && w->templateId == templateId && fwqt::WindowOf(w) != nullptr &&
                fwqt::WindowOf(w)->isVisible() && w->object != nullptr)
                action(*w->object);
            else
                WhenShown(templateId, action);
        });
    }

    std::filesystem::path shots_;
    // Null until OpenFileSysTab has found the list, so each test calls that first.
    QTableView* list_ = nullptr;
};

// Goes from the root listing to the fields and column widths, then into a directory. The order
// matters: the rows are compared before one length is overwritten for the width check, and the
// double-click comes last because it replaces the listing.
TEST_F(FileSysQtTest, ListShowsSortedRowsInFiveColumnsAndADoubleClickEntersADirectory) {
    ASSERT_NO_FATAL_FAILURE(OpenFileSysTab());

    const QAbstractItemModel* m = list_->model();
    QStringList headings;
    for (int c = 0; c < m->columnCount(); ++c) headings << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"File Name", "Length", "Date", "Time", "Attributes"}));
    // Case is ignored in sorting and directories are not grouped, so MACROS stands between
    // b_config and ZETA.BIN. Each attribute has a fixed place among six characters: R first, H
    // second, D fifth and A last.
    EXPECT_EQ(ShownRows(), (Texts{"alpha.txt|5|2026/01/02|03:04:05| H    ",
                                  "b_config_with_a_long_name_of_forty_chars.pcf|1234|2026/01/02|03:04:05|     A",
                                  "MACROS|0|2026/01/02|03:04:05|    D ",
                                  "ZETA.BIN|70000|2026/01/02|03:04:05|R    A"}));
    EXPECT_EQ(FieldText(IDC_FS_LISTING), "\\");
    EXPECT_EQ(FieldText(IDC_FS_FREE_SPACE), "300 kB");
    EXPECT_EQ(FieldText(IDC_FS_TOTAL_SPACE), "2048 kB");
    auto* type = Widget<QComboBox>(Page(), IDC_FS_DIRECTORY_TYPE);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentText(), "Root Access");

    // Every column shows whole, side by side, without a horizontal scroll bar.
    QHeaderView* header = list_->horizontalHeader();
    // Starts at 1 because each column is compared with the one before it: it must begin exactly
    // where that one ends.
    for (int c = 1; c < m->columnCount(); ++c)
        EXPECT_EQ(header->sectionPosition(c), header->sectionPosition(c - 1) + header->sectionSize(c - 1));
    // The columns together must fit in the visible part of the list, or the last would be cut off.
    EXPECT_LE(header->length(), list_->viewport()->width());
    EXPECT_FALSE(list_->horizontalScrollBar()->isVisible());
    // The widths keep the program's proportion (225, 65, 75, 65, 75).
    EXPECT_NEAR(header->sectionSize(0) * 65.0 / header->sectionSize(1), 225.0, 5.0);

    // The fields are named by the label before each.
    EXPECT_EQ(Widget(Page(), IDC_FS_FREE_SPACE)->accessibleName(), "Disk Space Available:");
    EXPECT_EQ(Widget(Page(), IDC_FS_TOTAL_SPACE)->accessibleName(), "Total Disk Space:");
    EXPECT_EQ(Widget(Page(), IDC_FS_DIRECTORY_TYPE)->accessibleName(), "Directory Type Selection");
    EXPECT_EQ(Widget(Page(), IDC_FS_LISTING)->accessibleName(), "Directory Listing Displayed");

    EXPECT_EQ(LayoutFaults(*Page().GetSafeHwnd()), Texts{});

    // The largest length a listing carries shows whole in its column, as every length, date,
    // time and attribute does.
    auto* files = dynamic_cast<CListCtrl*>(Page().GetDlgItem(IDC_FS_FILE_LIST));
    ASSERT_NE(files, nullptr);
    // Written straight into the list, which spares the simulator a file of that size. 4294967295
    // is the largest 32-bit length, ten digits. The row is looked up by name, as its place depends
    // on the sorting.
    files->SetItemText(ShownRowOf("ZETA.BIN"), 1, "4294967295");
    Settle();
    // Column 0 is left out, since a long file name may be cut short; the other columns must not
    // be.
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 1; c < m->columnCount(); ++c)
            EXPECT_TRUE(ShowsWhole(*list_, m->index(r, c))) << m->index(r, c).data().toString().toStdString();
    Shot(Top(*sheet_), "file_sys_root.png");

    // A double-click on a directory enters it: its path on top, its rows below.
    const int macros = ShownRowOf("MACROS");
    ASSERT_GE(macros, 0);
    // The cell's rectangle is in viewport coordinates, so the clicks below go to the viewport and
    // not to the list itself.
    const QRect cell = list_->visualRect(m->index(macros, 0));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, cell.center());
    // The path has to be part of the condition, because the root also had four rows and the count
    // alone would be met before the new listing arrived.
    ASSERT_TRUE(WaitFor([&] { return FieldText(IDC_FS_LISTING) == "\\MACROS\\" && m->rowCount() == 4; }));
    // The two dot entries come first. "." carries the directory's own stamp, while ".." has
    // another date, as the root was not made with kStamp.
    EXPECT_EQ(ShownRows(), (Texts{".|0|2026/01/02|03:04:05|    D ",
                                  "..|0|2025/06/15|12:30:00|    D ",
                                  "Old|0|2026/01/02|03:04:05|    D ",
                                  "run.mac|12|2026/01/02|03:04:05|     A"}));
    // The double-click must also change the directory on the projector's side, where the path has
    // no backslash at the end.
    EXPECT_EQ(sim_->Fs()->CurrentDirectory(), "\\MACROS");
    Settle();
    Shot(Top(*sheet_), "file_sys_macros.png");
}

// Both dialogs are opened from the root view. The first is cancelled, so it changes nothing; the
// second is confirmed, and its effect is looked for on the simulator's disk and then in the list.
TEST_F(FileSysQtTest, AttributesAndNameEntryDialogsAreLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(OpenFileSysTab());
    const int zeta = ShownRowOf("ZETA.BIN");
    ASSERT_GE(zeta, 0);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualRect(list_->model()->index(zeta, 0)).center());
    // The attributes dialog is about the selected file, so the selection has to be in place before
    // its button is clicked.
    ASSERT_TRUE(WaitFor([&] { return list_->selectionModel()->isRowSelected(zeta, {}); }));

    // Set inside the action, so the wait further down cannot succeed unless the dialog really
    // appeared.
    bool attributesSeen = false;
    // Posted before the click, because from then on the dialog may have its own loop running and
    // the test body would not get a turn.
    WhenShown(IDD_FILE_ATTRIBUTES, [&](CWnd& dlg) {
        attributesSeen = true;
        QWidget* window = Top(dlg);
        EXPECT_EQ(window->windowTitle(), "File Attributes");
        auto* prompt = Widget<QPlainTextEdit>(dlg, IDC_FILE_ATTRIBUTES_PROMPT);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->toPlainText(), "Change attributes for projector file\nZETA.BIN");
        auto* readOnly = Widget<QCheckBox>(dlg, IDC_FILE_ATTRIBUTES_READ_ONLY);
        auto* archive = Widget<QCheckBox>(dlg, IDC_FILE_ATTRIBUTES_ARCHIVE);
        auto* hidden = Widget<QCheckBox>(dlg, IDC_FILE_ATTRIBUTES_HIDDEN);
        ASSERT_TRUE(readOnly != nullptr && archive != nullptr && hidden != nullptr);
        // The boxes must start from the file's present attributes: ZETA.BIN was added as read-only
        // and archive, not hidden.
        EXPECT_TRUE(readOnly->isChecked());
        EXPECT_TRUE(archive->isChecked());
        EXPECT_FALSE(hidden->isChecked());
        // Both prompt lines show whole.
        EXPECT_LE(2 * prompt->fontMetrics().lineSpacing() + 2 * prompt->frameWidth() + 8, prompt->height());
        EXPECT_EQ(LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
        Shot(window, "file_attributes.png");
        QTest::mouseClick(Widget(dlg, IDCANCEL), Qt::LeftButton);
    });
    QTest::mouseClick(Widget(Page(), IDC_FS_CHANGE_ATTRIBUTES), Qt::LeftButton);
    // The main window is disabled while the dialog is up. Waiting for it to be enabled again makes
    // sure that the next button click is accepted.
    ASSERT_TRUE(WaitFor([&] { return attributesSeen && Top(*sheet_)->isEnabled(); }));

    bool nameSeen = false;
    WhenShown(IDD_NAME_ENTRY, [&](CWnd& dlg) {
        nameSeen = true;
        QWidget* window = Top(dlg);
        EXPECT_EQ(window->windowTitle(), "Name Entry Dialog");
        auto* prompt = Widget<QPlainTextEdit>(dlg, IDC_NAME_ENTRY_PROMPT);
        ASSERT_NE(prompt, nullptr);
        // Only the beginning is compared; the directory's name follows it.
        EXPECT_TRUE(prompt->toPlainText().startsWith("Enter name for the new directory of:"));
        EXPECT_EQ(LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
        auto* name = Widget<QLineEdit>(dlg, IDC_NAME_ENTRY_NAME);
        ASSERT_NE(name, nullptr);
        // Keys are meant for the field in focus, so it is given the focus before the typing.
        name->setFocus();
        QTest::keyClicks(name, "NEWDIR");
        Shot(window, "name_entry.png");
        QTest::mouseClick(Widget(dlg, IDOK), Qt::LeftButton);
    });
    QTest::mouseClick(Widget(Page(), IDC_FS_CREATE_DIRECTORY), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return nameSeen && Top(*sheet_)->isEnabled(); }));
    // Shows that the name reached the projector; the list is checked separately below because it
    // is read again afterwards.
    EXPECT_TRUE(sim_->Fs()->IsDirectory("\\NEWDIR"));
    ASSERT_TRUE(WaitFor([&] { return ShownRowOf("NEWDIR") >= 0; }));
}

// A typed view: its attributes dialog has a third prompt line, and Read From PCF asks for the
// PCF in the Select File picker, whose list must show the five columns whole.
TEST_F(FileSysQtTest, TypedViewAttributesDialogAndSelectFilePickerAreLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(OpenFileSysTab());
    auto* type = Widget<QComboBox>(Page(), IDC_FS_DIRECTORY_TYPE);
    ASSERT_NE(type, nullptr);
    // With the focus on the box, the Down key moves the choice by one entry, as a user at the
    // keyboard would.
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);  // the CSC view, below "Root Access"
    // The listing's title and a row known to be in it are both awaited, so no row of the root view
    // can be clicked by mistake.
    ASSERT_TRUE(WaitFor([&] { return FieldText(IDC_FS_LISTING) == "CSC" && ShownRowOf("Warm") >= 0; }));
    EXPECT_EQ(type->currentText(), "CSC");
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                      list_->visualRect(list_->model()->index(ShownRowOf("Warm"), 0)).center());
    // Read From PCF and the attributes dialog both start from this one selected entry, "Warm".
    ASSERT_TRUE(WaitFor([&] { return list_->selectionModel()->hasSelection(); }));
    Settle();
    Shot(Top(*sheet_), "file_sys_csc.png");

    bool attributesSeen = false;
    WhenShown(IDD_FILE_ATTRIBUTES, [&](CWnd& dlg) {
        attributesSeen = true;
        auto* prompt = Widget<QPlainTextEdit>(dlg, IDC_FILE_ATTRIBUTES_PROMPT);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->toPlainText(),
                  "Change attributes for projector file\nWarm\n(Hidden and System attribute changes will be ignored)");
        // The three lines show whole: no scrolling needed, no line wider than the box.
        EXPECT_LE(3 * prompt->fontMetrics().lineSpacing() + 2 * prompt->frameWidth() + 8, prompt->height());
        // Measures the longest of the three lines, with 8 pixels to spare for the margins inside
        // the box.
        EXPECT_LE(prompt->fontMetrics().horizontalAdvance("(Hidden and System attribute changes will be ignored)"),
                  prompt->viewport()->width() - 8);
        EXPECT_EQ(LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
        Shot(Top(dlg), "file_attributes_typed.png");
        QTest::mouseClick(Widget(dlg, IDCANCEL), Qt::LeftButton);
    });
    QTest::mouseClick(Widget(Page(), IDC_FS_CHANGE_ATTRIBUTES), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return attributesSeen && Top(*sheet_)->isEnabled(); }));

    bool pickerSeen = false;
    WhenShown(IDD_SELECT_FILE, [&](CWnd& dlg) {
        auto* picks = Widget<QTableView>(dlg, IDC_PICKER_FILE_LIST);
        ASSERT_NE(picks, nullptr);
        // Set after the list was found, so a picker without one leaves the flag false and the wait
        // at the end fails.
        pickerSeen = true;
        // The picker is on screen before its listing has arrived, so its rows are awaited here,
        // inside the action. Two are expected, Scope and Flat.
        EXPECT_TRUE(WaitFor([&] { return picks->model()->rowCount() == 2; }));
        QWidget* window = Top(dlg);
        EXPECT_EQ(window->windowTitle(), "Select File...");
        QHeaderView* header = picks->horizontalHeader();
        EXPECT_EQ(header->count(), 5);
        // The same test of the column widths as on the page, as the picker has a list of its own
        // with its own width.
        EXPECT_LE(header->length(), picks->viewport()->width());
        EXPECT_FALSE(picks->horizontalScrollBar()->isVisible());
        EXPECT_EQ(LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
        Shot(window, "select_file.png");
        // Cancelled, so nothing is read from a PCF and the entry "Warm" stays as it was.
        QTest::mouseClick(Widget(dlg, IDCANCEL), Qt::LeftButton);
    });
    QTest::mouseClick(Widget(Page(), IDC_FS_READ_FROM_PCF), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return pickerSeen && Top(*sheet_)->isEnabled(); }));
}

}  // namespace
