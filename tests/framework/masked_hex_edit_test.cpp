// The masked hexadecimal edit, typed into as a user types: the text and the caret after each
// key, and the text once the focus has left the control.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/framework.h"
#include "framework/headless/gtest_fixture.h"
#include "linkui/masked_hex_edit.h"

namespace {

using fw::Kind;

// The tests put a masked hex edit, a plain edit and an OK button in one dialog and send keys
// through the driver. Typing changes the text at once, while padding and upper-casing wait until
// the focus leaves, so the tests move the focus to OK to trigger them and compare the text before
// and after. The plain edit shows how a key-down handler can swallow a key. The dialog counts the
// edit's notifications, to show that the control keeps them to itself.
constexpr int IDD_HEX = 9251;
constexpr int IDC_HEX = 501, IDC_PLAIN = 502;

const std::vector<fw::DialogTemplate>& Templates() {
    static const std::vector<fw::DialogTemplate> t = {
        {IDD_HEX, "Hex", 200, 60, WS_VISIBLE | WS_CAPTION,
         {{IDC_HEX, Kind::Edit, "", {7, 7, 80, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
          {IDC_PLAIN, Kind::Edit, "", {7, 23, 80, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
          {IDOK, Kind::Button, "OK", {100, 7, 50, 14}, WS_TABSTOP}}},
    };
    return t;
}

// A plain edit whose key handler drops X and lets every other key through.
class CNoXEdit : public CEdit {
protected:
    // The key is recorded before the filter, so dropped keys appear in the list too. Passing a key
    // to the base class is what lets its character through. Key code 0 is written as '?' to keep
    // it visible in the string.
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
        keys += static_cast<char>(key == 0 ? '?' : key);
        if (key != 'X') CEdit::OnKeyDown(key, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()

public:
    std::string keys;
};

BEGIN_MESSAGE_MAP(CNoXEdit, CEdit)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CHexDlg : public CDialog {
public:
    // Templates are registered before Create needs them. Create runs in the constructor body, when
    // both edit members already exist and DoDataExchange resolves to this class's override.
    CHexDlg() : CDialog(IDD_HEX) {
        fw::RegisterDialogTemplates(Templates());
        Create(IDD_HEX);
    }
    CMaskedHexEdit hex;
    CNoXEdit plain;
    int updatesSeen = 0, killFocusSeen = 0;  // what reaches the dialog's own map

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // Ties the members to the created controls, so that keys sent to those numbers reach the
        // classes under test.
        DDX_Control(pDX, IDC_HEX, hex);
        DDX_Control(pDX, IDC_PLAIN, plain);
    }
    void OnHexUpdate() { ++updatesSeen; }
    void OnHexKillFocus() { ++killFocusSeen; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHexDlg, CDialog)
    ON_EN_UPDATE(IDC_HEX, &CHexDlg::OnHexUpdate)
    ON_EN_KILLFOCUS(IDC_HEX, &CHexDlg::OnHexKillFocus)
END_MESSAGE_MAP()

class MaskedHexEditTest : public fw::DriverTest {
protected:
    std::string Text() { return dlg.hex.GetWindowText(); }
    int Caret() {
        int s = 0, e = 0;
        dlg.hex.GetSel(s, e);
        // A selection that is still open gives -1, which matches no expected caret, so a case
        // fails if its action leaves text selected.
        return s == e ? s : -1;
    }
    CHexDlg dlg;
};

// Key types at the selection set by the case, whereas SelectAllType first selects the whole text,
// so selStart and selEnd have no bearing on its result.
enum class Act { Key, Delete, Backspace, SelectAllType, Paste };

struct EditCase {
    const char* what;
    const char* mask;
    const char* start;  // through SetMaskedText, fill 0
    int selStart, selEnd;
    Act act;
    const char* keys;  // typed or pasted
    const char* text;  // after the action
    int caret;
    const char* left;  // after the focus has left the control
};

TEST_F(MaskedHexEditTest, TypingDeletingAndPastingFollowTheMask) {
    // In "selection replaced by a digit", 2 to 4 covers "00" of "0x001A"; B takes its place,
    // giving "0xB1A", and leaving pads on the left to "0x0B1A". A refused character deletes
    // nothing: Z over the same selection keeps "0x001A" and moves the caret to 3. Pasting "12" at
    // 2 puts the caret at 4, and the last character, 2, overwrites position 3, giving "0x021A".
    const EditCase cases[] = {
        {"digit overwritten, caret to the next digit", "0x????", "001A", 2, 2, Act::Key, "F", "0xF01A", 3, "0xF01A"},
        {"typed on a fixed character: caret skips it", "0x????", "001A", 0, 0, Act::Key, "5", "0x001A", 2, "0x001A"},
        {"not a hex digit: refused, caret moves on", "0x????", "001A", 2, 2, Act::Key, "G", "0x001A", 3, "0x001A"},
        {"lower case kept while editing", "0x????", "001A", 2, 2, Act::Key, "f", "0xf01A", 3, "0xF01A"},
        {"past the last digit position", "0x????", "001A", 6, 6, Act::Key, "7", "0x001A", 6, "0x001A"},
        {"selection replaced by a digit", "0x????", "001A", 2, 4, Act::Key, "B", "0xB1A", 3, "0x0B1A"},
        {"selection replaced by a non-digit", "0x????", "001A", 2, 4, Act::Key, "Z", "0x001A", 3, "0x001A"},
        {"Backspace behind the x restores it", "0x????", "001A", 2, 2, Act::Backspace, "", "0x001A", 1, "0x001A"},
        {"Delete of the x restores it", "0x????", "001A", 1, 1, Act::Delete, "", "0x001A", 1, "0x001A"},
        {"Delete of a digit: padded on leaving", "0x????", "001A", 2, 2, Act::Delete, "", "0x01A", 2, "0x001A"},
        {"Backspace of a digit", "0x????", "001A", 5, 5, Act::Backspace, "", "0x00A", 4, "0x000A"},
        {"Delete at the end changes nothing", "0x????", "001A", 6, 6, Act::Delete, "", "0x001A", 6, "0x001A"},
        {"select all, type A", "0x????????", "12345678", 0, 0, Act::SelectAllType, "A", "0xA", 3, "0x0000000A"},
        {"then B", "0x????????", "A", 3, 3, Act::Key, "B", "0xAB", 4, "0x000000AB"},
        {"select all, type a non-digit", "0x????????", "12345678", 0, 0, Act::SelectAllType, "k", "0x", 2, "0x00000000"},
        {"select all in a bare byte", "??", "5", 0, 0, Act::SelectAllType, "c", "c", 1, "0C"},
        {"paste over everything", "0x????", "001A", 0, 6, Act::Paste, "0xBEEF", "0xBEEF", 6, "0xBEEF"},
        // A paste is one change: only its last character counts, written over the text.
        {"paste inserted at the caret", "0x????", "001A", 2, 2, Act::Paste, "12", "0x021A", 4, "0x021A"},
        {"paste of a non-digit", "0x????", "001A", 2, 2, Act::Paste, "zz", "0x001A", 4, "0x001A"},
        // More than 8 digit positions: leaving never rewrites the text.
        {"long mask: digit overwritten", "????????????", "010203040506", 0, 0, Act::Key, "F", "F10203040506", 1,
         "F10203040506"},
        {"long mask: typed at the end", "????????????", "0102030405", 10, 10, Act::Key, "A", "0102030405A", 11,
         "0102030405A"},
        {"long mask: Delete pads nothing", "????????????", "010203040506", 0, 0, Act::Delete, "", "10203040506", 0,
         "10203040506"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The focus starts outside the edit, so reformatting on leaving cannot touch the text set
        // up next.
        drv.Focus(IDOK);
        dlg.hex.SetMask(c.mask, 0);
        dlg.hex.SetMaskedText(c.start);
        // PressKey names no control, so Delete and Backspace depend on this call having directed
        // input to the edit.
        drv.SetSel(IDC_HEX, c.selStart, c.selEnd);
        switch (c.act) {
        case Act::Key: drv.TypeKeys(IDC_HEX, c.keys); break;
        case Act::Delete: drv.PressKey(VK_DELETE); break;
        case Act::Backspace: drv.PressKey(VK_BACK); break;
        case Act::SelectAllType: drv.Type(IDC_HEX, c.keys); break;
        case Act::Paste: drv.Paste(IDC_HEX, c.keys); break;
        }
        // Text and caret are checked before the focus moves, because leaving may rewrite both
        // short and lower-case text.
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Caret(), c.caret);
        drv.Focus(IDOK);
        EXPECT_EQ(Text(), c.left);
    }
}

// Backspace must not leave the control in a deleting state. The text starts as "0x001A"; after
// Backspace the caret is at 3, on the 1, and typing 7 replaces that 1 instead of being inserted
// before it.
TEST_F(MaskedHexEditTest, AKeyAfterBackspaceIsTypingAgain) {
    dlg.hex.SetMask("0x????", 0);
    dlg.hex.SetValue(0x1A, 4);
    drv.SetSel(IDC_HEX, 4, 4);
    drv.PressKey(VK_BACK);  // the 0 at 3 goes
    EXPECT_EQ(Text(), "0x01A");
    drv.TypeKeys(IDC_HEX, "7");  // overwrites at 3, the position Backspace left the caret at
    EXPECT_EQ(Text(), "0x07A");
    EXPECT_EQ(Caret(), 4);
}

TEST_F(MaskedHexEditTest, ReflectedNotificationsStayWithTheControl) {
    dlg.hex.SetMask("0x????", 0);
    drv.SetSel(IDC_HEX, 2, 2);
    drv.TypeKeys(IDC_HEX, "1");
    drv.Focus(IDOK);
    // The typed text was "0x1"; the padding shows that the control did handle its loss of focus,
    // so the zero counts below do not mean that nothing was sent.
    EXPECT_EQ(Text(), "0x0001");
    EXPECT_EQ(dlg.updatesSeen, 0);
    EXPECT_EQ(dlg.killFocusSeen, 0);
}

TEST_F(MaskedHexEditTest, KeyDownHandlerSeesEveryKeyAndMayDropOne) {
    drv.SetSel(IDC_PLAIN, 0, 0);
    drv.TypeKeys(IDC_PLAIN, "aXb.9");
    drv.PressKey(VK_BACK);
    EXPECT_EQ(dlg.plain.GetWindowText(), "ab.");
    // Letters arrive as upper-case key codes whatever the typed case, the period arrives as 0, and
    // Backspace as 8. X is listed here although it is missing from the text.
    EXPECT_EQ(dlg.plain.keys, "AXB?9\x08");
}

TEST_F(MaskedHexEditTest, ValuesAndMaskedTexts) {
    CMaskedHexEdit& hex = dlg.hex;
    // A visible fill shows the open positions. With fill 0, used further down, the text simply
    // stops at the first open position, leaving "0x".
    hex.SetMask("0x????", '_');
    EXPECT_EQ(Text(), "0x____");
    EXPECT_EQ(hex.GetValue(), 0u);
    hex.SetMaskedText("x1-2 3");  // non-digits are skipped, the rest filled
    EXPECT_EQ(Text(), "0x123_");
    // Open positions are ignored, not read as zero: "0x123_" is 0x123, not 0x1230.
    EXPECT_EQ(hex.GetValue(), 0x123u);
    // The digit count is a minimum, so all six digits are produced and the mask has room for ABCD;
    // the low digits E and F are lost.
    hex.SetValue(0xABCDEF, 4);  // more digits than positions: the first ones
    EXPECT_EQ(Text(), "0xABCD");

    hex.SetMask("0x????????", 0);
    EXPECT_EQ(Text(), "0x");
    EXPECT_EQ(hex.GetValue(), 0u);
    hex.SetMaskedText("ffffffff");
    // Eight digits of F fill 32 bits exactly, the largest value GetValue gives here.
    EXPECT_EQ(hex.GetValue(), 4294967295u);
    hex.SetValue(0x1A, 8);
    EXPECT_EQ(Text(), "0x0000001A");

    hex.SetMask("????????????????", 0);
    hex.SetMaskedText("0102030405060708");
    EXPECT_EQ(hex.GetValue(), 0x05060708u);  // the last 8 digits
    // Padded to the whole count of an IIC mask of 20 bytes, none left to the fill.
    hex.SetMask(std::string(40, '?'), '_');
    hex.SetValue(0x1A, 40);
    EXPECT_EQ(Text(), std::string(38, '0') + "1A");

    // Positions run from 0 to 6, with digits at 2, 3, 5 and 6. Position 7 lies past the end and
    // counts as fixed, so nothing can be typed there.
    hex.SetMask("0x??:??", 0);
    EXPECT_TRUE(hex.IsFixedPosition(1));
    EXPECT_FALSE(hex.IsFixedPosition(2));
    EXPECT_TRUE(hex.IsFixedPosition(4));
    EXPECT_TRUE(hex.IsFixedPosition(7));
    char out = 0;
    // On a fixed position the typed character is accepted but replaced by the mask's own, so 7 at
    // position 4 yields the colon.
    EXPECT_TRUE(hex.IsValidChar(4, '7', out));
    EXPECT_EQ(out, ':');
    EXPECT_TRUE(hex.IsValidChar(5, 'e', out));
    // Case is kept here; upper-casing waits until the focus leaves.
    EXPECT_EQ(out, 'e');
    EXPECT_FALSE(hex.IsValidChar(5, 'g', out));
    // Past the end even a valid digit is refused, unlike on a fixed character inside the mask.
    EXPECT_FALSE(hex.IsValidChar(7, '1', out));
    EXPECT_EQ(hex.NextEditPosition(0), 2);
    EXPECT_EQ(hex.NextEditPosition(4), 5);
    // With no digit position left, the position comes back unchanged, which keeps the caret at the
    // end of the text.
    EXPECT_EQ(hex.NextEditPosition(7), 7);
}

}  // namespace
