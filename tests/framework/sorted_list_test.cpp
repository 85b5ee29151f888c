// A list view kept sorted by its first column, filled as a directory listing fills it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/framework.h"
#include "framework/headless/gtest_fixture.h"

namespace {

constexpr int IDD_LIST = 9252;
constexpr int IDC_LIST = 601;

const std::vector<fw::DialogTemplate>& Templates() {
    static const std::vector<fw::DialogTemplate> t = {
        {IDD_LIST, "List", 200, 100, WS_VISIBLE | WS_CAPTION,
         {{IDC_LIST, fw::Kind::ListView, "", {7, 7, 180, 80},
           LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP}}},
    };
    return t;
}

class CListDlg : public CDialog {
public:
    CListDlg() : CDialog(IDD_LIST) {
        fw::RegisterDialogTemplates(Templates());
        Create(IDD_LIST);
    }
    CListCtrl list;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_LIST, list); }
};

using SortedListTest = fw::DriverTest;

TEST_F(SortedListTest, RowsGoWhereTheirNameSortsAndTheIndexSaysWhere) {
    CListDlg dlg;
    CListCtrl& list = dlg.list;
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "File Name");
    list.InsertColumn(1, "Length");
    struct Row {
        const char* name;
        int at;  // where InsertItem puts it
    };
    // Appended at the end each time, as a listing does; the control decides.
    const Row rows[] = {{"MACRO", 0}, {"ACTIVE", 0}, {"b.csc", 1}, {"a.csc", 0}, {"Zeta", 4},
                        {"B.CSC", 3}, {"b.csc", 3}, {"", 0},       {"ACTIVE.bin", 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int at = list.InsertItem(list.GetItemCount(), r.name);
        EXPECT_EQ(at, r.at);
        list.SetItemText(at, 1, std::to_string(at));
    }
    // Letters without regard to case; a lower-case name before its capital twin; equal names
    // in the order they came.
    const std::vector<std::string> order = {"", "a.csc", "ACTIVE", "ACTIVE.bin", "b.csc", "b.csc", "B.CSC", "MACRO",
                                            "Zeta"};
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(order.size()));
    for (int i = 0; i < list.GetItemCount(); ++i) EXPECT_EQ(list.GetItemText(i, 0), order[i]) << i;
    // Each row keeps the cells written at the index it was given.
    EXPECT_EQ(list.GetItemText(8, 1), "4");  // Zeta, not moved since
    EXPECT_EQ(list.GetItemText(7, 1), "0");  // MACRO, moved down by every later row

    const unsigned repaints = dlg.list.GetSafeHwnd()->repaints;
    EXPECT_TRUE(list.RedrawWindow());
    list.UpdateWindow();
    EXPECT_EQ(dlg.list.GetSafeHwnd()->repaints, repaints + 2);
}

}  // namespace
