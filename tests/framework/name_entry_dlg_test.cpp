// The name entry dialog, run modally and answered as a user answers it.
#include <string>

#include <gtest/gtest.h>

#include "framework/framework.h"
#include "framework/headless/gtest_fixture.h"
#include "linkui/name_entry_dlg.h"
#include "resources/shared/name_entry_resources.h"

namespace {

// Drives CNameEntryDlg through its modal loop. A test presets the prompt and name, queues a
// callback with drv.OnNextLoop, then calls DoModal. The callback runs inside that loop, while the
// controls exist, and has to close the dialog so that DoModal can return. The result and GetName
// are checked afterwards.
class NameEntryDlgTest : public fw::DriverTest {
protected:
    NameEntryDlgTest() { RegisterNameEntryResources(); }

    // The dialog's edits while it runs.
    std::string Shown(int id) { return drv.FindControl(id) != nullptr ? drv.FindControl(id)->text : std::string(); }
};

TEST_F(NameEntryDlgTest, ShowsPromptAndNameWithTheCaretAtItsEnd) {
    const std::string prompt = "Enter new macro name for selected GPI:\r\n(without standard extension)";
    CNameEntryDlg dlg;
    dlg.SetPrompt(prompt);
    dlg.SetName(std::string("MACRO"));
    drv.OnNextLoop([&] {
        EXPECT_EQ(drv.ActiveWindow(), &dlg);
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "Name Entry Dialog");
        EXPECT_EQ(Shown(IDC_NAME_ENTRY_PROMPT), prompt);
        EXPECT_TRUE(drv.FindControl(IDC_NAME_ENTRY_PROMPT)->ReadOnly());
        EXPECT_EQ(Shown(IDC_NAME_ENTRY_NAME), "MACRO");
        fw::Window* focus = fw::FocusWindow();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->id, IDC_NAME_ENTRY_NAME);
        drv.TypeKeys(IDC_NAME_ENTRY_NAME, "_2");  // goes after the preset name
        drv.PressKey(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetName(), "MACRO_2");
}

TEST_F(NameEntryDlgTest, OkReturnsTheTypedNameAndCancelKeepsThePreset) {
    CNameEntryDlg ok;
    ok.SetPrompt("Enter new directory name:");
    ok.SetName("ALL");
    drv.OnNextLoop([&] {
        // Type replaces the whole text, so ALL becomes Green, while TypeKeys above inserted at the
        // caret.
        drv.Type(IDC_NAME_ENTRY_NAME, "Green");
        drv.Click(IDOK);
    });
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.GetName(), "Green");

    CNameEntryDlg cancel;
    cancel.SetName("ALL");
    drv.OnNextLoop([&] {
        EXPECT_EQ(Shown(IDC_NAME_ENTRY_PROMPT), "");
        drv.Type(IDC_NAME_ENTRY_NAME, "Red");
        drv.Click(IDCANCEL);
    });
    EXPECT_EQ(cancel.DoModal(), IDCANCEL);
    // Red was in the edit when Cancel came, but it is not copied back.
    EXPECT_EQ(cancel.GetName(), "ALL");

    CNameEntryDlg escape;
    drv.OnNextLoop([&] { drv.PressKey(VK_ESCAPE); });
    EXPECT_EQ(escape.DoModal(), IDCANCEL);
    EXPECT_EQ(escape.GetName(), "");
}

}  // namespace
