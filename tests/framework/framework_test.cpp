// The framework through the headless backend: dialogs from templates, data exchange, message
// maps, modal and nested loops, message boxes, file dialogs, enabling.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/framework.h"
#include "framework/headless/gtest_fixture.h"
#include "resources/shared/link_ui_resources.h"

namespace {

using fw::Kind;

// The window ids turn up as plain text in the expected transcripts and failure messages, for
// example "create 9001" and "window 9002", so a changed number here needs the same change in those
// strings.
constexpr int IDD_TEST = 9001;
constexpr int IDD_OWNER = 9002;
// Expected event strings carry these numbers: "killfocus 101" is IDC_NAME and "click 106" is
// IDC_AFTER.
constexpr int IDC_NAME = 101, IDC_NOTES = 102, IDC_FLAG = 103, IDC_RADIO_A = 104, IDC_RADIO_B = 105,
              IDC_AFTER = 106, IDC_LIST = 107, IDC_COMBO = 108, IDC_SLIDER = 109, IDC_HIDDEN = 110,
              IDC_DISABLED = 111, IDC_LABEL = 112, IDC_RADIO_C = 113, IDC_OWNER_BUTTON = 201;

// Several tests depend on the order of the controls. IDC_NAME is the first one that accepts the
// focus, so it gets it when the dialog is shown. WS_GROUP on A starts a radio group holding A and
// B, WS_GROUP on the After button ends that group, and C starts one of its own. Rectangles are x,
// y, width, height.
const std::vector<fw::DialogTemplate>& TestTemplates() {
    static const std::vector<fw::DialogTemplate> t = {
        {IDD_TEST, "Test Dialog", 200, 150, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_LABEL, Kind::Static, "Label:", {7, 7, 40, 8}, 0},
             {IDC_NAME, Kind::Edit, "", {50, 7, 100, 12}, ES_AUTOHSCROLL | WS_TABSTOP},
             {IDC_NOTES, Kind::Edit, "", {7, 22, 140, 30}, ES_MULTILINE | ES_READONLY},
             {IDC_FLAG, Kind::CheckBox, "Flag", {7, 55, 50, 10}, WS_TABSTOP},
             {IDC_RADIO_A, Kind::RadioButton, "A", {7, 67, 30, 10}, WS_GROUP},
             {IDC_RADIO_B, Kind::RadioButton, "B", {40, 67, 30, 10}, 0},
             {IDC_AFTER, Kind::Button, "After", {80, 67, 40, 14}, WS_GROUP},
             {IDC_RADIO_C, Kind::RadioButton, "C", {125, 67, 30, 10}, WS_GROUP},
             {IDC_LIST, Kind::ListView, "", {7, 84, 100, 40}, LVS_REPORT | LVS_SINGLESEL},
             {IDC_COMBO, Kind::ComboBox, "", {110, 84, 80, 60}, CBS_DROPDOWNLIST},
             {IDC_SLIDER, Kind::Slider, "", {110, 100, 80, 12}, 0},
             {IDC_HIDDEN, Kind::Button, "Hidden", {7, 128, 40, 14}, WS_HIDDEN},
             {IDC_DISABLED, Kind::Button, "Disabled", {50, 128, 40, 14}, WS_DISABLED},
             {IDOK, Kind::Button, "OK", {100, 128, 40, 14}, BS_DEFPUSHBUTTON},
             {IDCANCEL, Kind::Button, "Cancel", {150, 128, 40, 14}, 0},
         }},
        {IDD_OWNER, "Owner", 100, 50, WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
         {
             {IDC_OWNER_BUTTON, Kind::Button, "Press", {7, 7, 50, 14}, 0},
         }},
    };
    return t;
}

// Turns what its controls send into lines of text, so that a test can compare the exact sequence
// of notifications with a list of strings.
class CTestDlg : public CDialog {
public:
    explicit CTestDlg(CWnd* parent = nullptr) : CDialog(IDD_TEST, parent) {}

    std::string m_name;
    int m_flag = 0;
    CEdit m_nameEdit;
    std::vector<std::string> events;
    bool initRan = false;
    // When set before DoModal, the dialog ends itself with IDCANCEL while it is still being
    // initialised, which lets a test check that no loop is started.
    bool endInInit = false;

protected:
    // One list serves both directions: pDX carries the direction that UpdateData was given.
    // DDX_Control ties m_nameEdit to the control, after which GetDlgItem(IDC_NAME) returns that
    // member itself.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Check(pDX, IDC_FLAG, m_flag);
        DDX_Control(pDX, IDC_NAME, m_nameEdit);
    }
    // The base call comes first because it runs the data exchange, which fills the edit and binds
    // m_nameEdit. The casts below are unchecked, so the template must keep these ids with these
    // kinds of control. Tests count on the contents: item 1 of the combo box is "57600", and item
    // 5 is refused because there are two.
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        initRan = true;
        auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
        combo->AddString("38400");
        combo->AddString("57600");
        auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
        list->InsertColumn(0, "Name", LVCFMT_LEFT, 80);
        list->InsertItem(0, "first");
        list->InsertItem(1, "second");
        // The upper end is what a scroll to 140 is cut down to, giving "scroll 100".
        static_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER))->SetRange(0, 100);
        events.clear();  // what the data exchange above sent is not the user's
        if (endInInit) EndDialog(IDCANCEL);
        return true;
    }
    // Formats one event as its name, the control id and, if the event carries one, the item:
    // "selchange 107 item 1". A negative item means that there is none, so a button gives just
    // "click 106".
    void Log(const std::string& what, const fw::Event& ev) {
        events.push_back(what + " " + std::to_string(ev.id) + (ev.item >= 0 ? " item " + std::to_string(ev.item) : ""));
    }
    // Reads the text from the control, not from m_name, which stays as it was until UpdateData.
    // The logged "update a 101" thus shows that the edit already holds the new text when the
    // notification arrives.
    void OnNameUpdate(const fw::Event& ev) { Log("update " + GetDlgItemText(IDC_NAME), ev); }
    void OnNameChange(const fw::Event& ev) { Log("change " + GetDlgItemText(IDC_NAME), ev); }
    void OnNameSetFocus(const fw::Event& ev) { Log("setfocus", ev); }
    void OnNameKillFocus(const fw::Event& ev) { Log("killfocus", ev); }
    void OnClicked(const fw::Event& ev) { Log("click", ev); }
    void OnSelChange(const fw::Event& ev) { Log("selchange", ev); }
    void OnDoubleClick(const fw::Event& ev) { Log("dblclk", ev); }
    // Logs the position without the control id, unlike the handlers that go through Log.
    void OnScroll(const fw::Event& ev) { events.push_back("scroll " + std::to_string(ev.pos)); }

    DECLARE_MESSAGE_MAP()
};

// One handler may serve several controls, since ev.id tells them apart: OnClicked takes three
// buttons, OnSelChange the combo box and the list. Radio buttons A and C have no entry, and a test
// step relies on a click on A logging no "click" line.
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_EN_UPDATE(IDC_NAME, &CTestDlg::OnNameUpdate)
    ON_EN_CHANGE(IDC_NAME, &CTestDlg::OnNameChange)
    ON_EN_SETFOCUS(IDC_NAME, &CTestDlg::OnNameSetFocus)
    ON_EN_KILLFOCUS(IDC_NAME, &CTestDlg::OnNameKillFocus)
    ON_BN_CLICKED(IDC_FLAG, &CTestDlg::OnClicked)
    ON_BN_CLICKED(IDC_RADIO_B, &CTestDlg::OnClicked)
    ON_BN_CLICKED(IDC_AFTER, &CTestDlg::OnClicked)
    ON_CBN_SELCHANGE(IDC_COMBO, &CTestDlg::OnSelChange)
    ON_LVN_ITEMCHANGED(IDC_LIST, &CTestDlg::OnSelChange)
    ON_NM_DBLCLK(IDC_LIST, &CTestDlg::OnDoubleClick)
    ON_SCROLL(IDC_SLIDER, &CTestDlg::OnScroll)
END_MESSAGE_MAP()

// A derived class takes over one event and keeps the rest.
class CDerivedDlg : public CTestDlg {
protected:
    // Takes no event argument, unlike the handlers of the base class; the message map accepts both
    // forms.
    void OnAfter() { events.push_back("derived after"); }
    DECLARE_MESSAGE_MAP()
};

// Naming CTestDlg as the base makes the lookup go on in its map for whatever is not listed here.
// The entry for IDC_AFTER replaces the inherited one, so a click logs "derived after" and no
// "click 106" besides.
BEGIN_MESSAGE_MAP(CDerivedDlg, CTestDlg)
    ON_BN_CLICKED(IDC_AFTER, &CDerivedDlg::OnAfter)
END_MESSAGE_MAP()

class COwnerDlg : public CDialog {
public:
    // The window exists as soon as the object does, and its template makes it visible at once. The
    // templates must therefore be registered beforehand, and tests that compare a whole transcript
    // clear it after building an owner.
    COwnerDlg() { Create(IDD_OWNER); }
    int presses = 0;

protected:
    void OnPress() { ++presses; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerDlg, CDialog)
    ON_BN_CLICKED(IDC_OWNER_BUTTON, &COwnerDlg::OnPress)
END_MESSAGE_MAP()

class FrameworkTest : public fw::DriverTest {
protected:
    // Runs before each test, so the application name is back to "Kinetra" even after the test that
    // constructs a CWinApp with another name. Message boxes shown without a title use this name.
    void SetUp() override {
        fw::RegisterDialogTemplates(TestTemplates());
        RegisterLinkUiResources();
        fw::SetAppName("Kinetra");
    }
    // Collects the driver's failures instead of failing the test, for tests of failures.
    std::vector<std::string>& CaptureFailures() {
        // From here on a driver failure is a line in the list and no longer fails the test, until
        // StopCapturing is called. The returned reference is to the fixture's own vector, so a
        // test can clear it between checks and sees later failures through it.
        drv.SetFailureHandler([this](const std::string& m) { captured.push_back(m); });
        return captured;
    }
    // Makes driver failures fail the test again. The lines collected so far stay in the vector and
    // can still be examined afterwards.
    void StopCapturing() {
        drv.SetFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
    }
    // Looks for a part of a line, so a test needs to quote just the piece of the message that
    // matters to it.
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> captured;
};

TEST_F(FrameworkTest, DialogIsBuiltFromItsTemplate) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.initRan);
    EXPECT_FALSE(dlg.IsWindowVisible());  // the template is not visible
    EXPECT_EQ(dlg.GetWindowText(), "Test Dialog");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_LABEL), "Label:");
    // The casts check that each kind in the template yields an object of the matching control
    // class, which is what the static_casts in the other tests rest on.
    EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(IDC_NOTES)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(IDC_FLAG)), nullptr);
    EXPECT_NE(dynamic_cast<CListCtrl*>(dlg.GetDlgItem(IDC_LIST)), nullptr);
    EXPECT_NE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO)), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);

    // The window record behind the object is read directly here. Its rectangle holds the
    // template's own numbers, {7, 22, 140, 30} for the notes.
    fw::Window* notes = dlg.GetDlgItem(IDC_NOTES)->GetSafeHwnd();
    EXPECT_EQ(notes->kind, Kind::Edit);
    EXPECT_TRUE(static_cast<CEdit*>(dlg.GetDlgItem(IDC_NOTES))->IsReadOnly());
    EXPECT_EQ(notes->rect.x, 7);
    EXPECT_EQ(notes->rect.cy, 30);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_HIDDEN)->IsWindowVisible());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_DISABLED)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());

    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_LABEL)->IsWindowVisible());
    EXPECT_EQ(drv.ActiveWindow(), &dlg);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.m_nameEdit);  // the first control that takes the focus
    // Creating the dialog logged just "create 9001", as its template lacks WS_VISIBLE; the "show"
    // line comes from ShowWindow.
    EXPECT_EQ(drv.Transcript(), (std::vector<std::string>{"create 9001", "show 9001"}));

    dlg.DestroyWindow();
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_nameEdit.GetSafeHwnd(), nullptr);  // bound members let go as well
    EXPECT_EQ(drv.ActiveWindow(), nullptr);

    auto& failures = CaptureFailures();
    CDialog missing(4242);
    EXPECT_FALSE(missing.Create());
    // An unregistered template gives -1, which a caller can tell apart from IDOK and IDCANCEL.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_TRUE(Contains(failures, "dialog template 4242 is not registered"));
}

TEST_F(FrameworkTest, DataExchangeRunsBothWays) {
    CTestDlg dlg;
    // The two escaped bytes are one character in UTF-8, so the comparisons below also show that
    // text beyond ASCII passes through the edit unchanged.
    dlg.m_name = "Lumora Cinema\xC2\xAE";
    dlg.m_flag = 1;
    ASSERT_TRUE(dlg.Create());
    // Members -> controls at initialisation; the member object is bound to the control.
    EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), &dlg.m_nameEdit);
    EXPECT_EQ(dlg.m_nameEdit.GetWindowText(), "Lumora Cinema\xC2\xAE");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FLAG), BST_CHECKED);

    dlg.ShowWindow(SW_SHOW);
    // Typing replaces what the edit held: the member later reads "COM3", not the old text with
    // "COM3" added. The click on the flag turns the check mark set through m_flag off again.
    drv.Type(IDC_NAME, "COM3");
    drv.Click(IDC_FLAG);
    EXPECT_EQ(dlg.m_name, "Lumora Cinema\xC2\xAE");  // nothing moves until UpdateData
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_name, "COM3");
    EXPECT_EQ(dlg.m_flag, BST_UNCHECKED);

    dlg.m_name = "again";
    dlg.m_flag = 1;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "again");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FLAG), BST_CHECKED);

    // Binding a member of the wrong class fails the exchange.
    struct CBadDlg : CDialog {
        // Tries to bind a list object to the control with id 101, which the template makes an
        // edit.
        CBadDlg() : CDialog(IDD_TEST) {}
        CListCtrl notAList;
        void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_NAME, notAList); }
    } bad;
    auto& failures = CaptureFailures();
    // Creation succeeds although the exchange cannot bind the member. The refusal shows in the
    // result of UpdateData, in the driver's failures and in the member staying without a window.
    ASSERT_TRUE(bad.Create());
    EXPECT_FALSE(bad.UpdateData(false));
    EXPECT_EQ(bad.notAList.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Contains(failures, "control 101 (edit) cannot be bound"));
}

// The number, list and length exchanges: what a page's members hold, and the boxes that refuse
// what they cannot hold.
class CValuesDlg : public CDialog {
public:
    // Selects which exchange works on IDC_NAME, so that one dialog class and one edit serve all
    // three kinds of check.
    enum Mode { Range, Unsigned, MaxChars };
    explicit CValuesDlg(Mode mode) : CDialog(IDD_TEST), m_mode(mode) {}
    Mode m_mode;
    // These starting values are the ones the refused rows of the case table expect to find
    // untouched: 2 for the range and 7 for the unsigned number.
    int m_number = 2;
    unsigned m_unsigned = 7;
    std::string m_text;
    std::string m_rate = "57600";

protected:
    // The combo box is exchanged in every mode, the edit according to m_mode. For MaxChars the
    // text is moved first and checked afterwards, so a text of six characters is already in m_text
    // when DDV_MaxChars makes the exchange fail.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_CBStringExact(pDX, IDC_COMBO, m_rate);
        if (m_mode == Range) DDX_TextRange(pDX, IDC_NAME, m_number, 1, 4);
        if (m_mode == Unsigned) DDX_TextUnsigned(pDX, IDC_NAME, m_unsigned);
        if (m_mode == MaxChars) {
            DDX_Text(pDX, IDC_NAME, m_text);
            DDV_MaxChars(pDX, m_text, 5);
        }
    }
    // The list is filled before the base call, the reverse of CTestDlg, because the base call runs
    // the exchange that looks up m_rate among the items. With an empty list "57600" would find no
    // match, and the dialog would not open with item 1 selected.
    bool OnInitDialog() override {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
        for (const char* rate : {"38400", "57600", "115200"}) combo->AddString(rate);
        return CDialog::OnInitDialog();
    }
};

TEST_F(FrameworkTest, NumberListAndLengthExchangesRefuseWhatTheMemberCannotHold) {
    {
        CValuesDlg dlg(CValuesDlg::Range);
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "2");
        EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO))->GetCurSel(), 1);
        dlg.m_rate = "9600";  // no such item: the selection stays
        // An unknown rate does not make the exchange fail. Item 1 stays selected, and the exchange
        // in the other direction then overwrites "9600" with "57600".
        ASSERT_TRUE(dlg.UpdateData(false));
        ASSERT_TRUE(dlg.UpdateData(true));
        EXPECT_EQ(dlg.m_rate, "57600");
        // An index of -1 removes the selection, which the exchange reads back as an empty string.
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO))->SetCurSel(-1);
        ASSERT_TRUE(dlg.UpdateData(true));
        EXPECT_EQ(dlg.m_rate, "");
    }

    // One typed text and its outcome. For the MaxChars rows the text member is compared with what
    // was typed, in place of the number.
    struct Case {
        CValuesDlg::Mode mode;
        const char* typed;
        const char* box;  // nullptr: taken
        long long taken;  // the number member after the exchange
    };
    // The rows sit at the edges. "-0" is a valid integer, 0, and fails the range, while "3x",
    // "0x3" and a number of twenty digits are not accepted as integers at all and get the other
    // message. 4294967295 is the largest 32-bit unsigned value, and one more is refused. The
    // length limit counts characters, not bytes.
    const Case cases[] = {
        {CValuesDlg::Range, "3", nullptr, 3},
        {CValuesDlg::Range, "  4 ", nullptr, 4},
        {CValuesDlg::Range, "-0", "Please enter an integer between 1 and 4.", 2},
        {CValuesDlg::Range, "5", "Please enter an integer between 1 and 4.", 2},
        {CValuesDlg::Range, "", "Please enter an integer.", 2},
        {CValuesDlg::Range, "3x", "Please enter an integer.", 2},
        {CValuesDlg::Range, "0x3", "Please enter an integer.", 2},
        {CValuesDlg::Range, "99999999999999999999", "Please enter an integer.", 2},
        {CValuesDlg::Unsigned, "4294967295", nullptr, 4294967295LL},
        {CValuesDlg::Unsigned, "0", nullptr, 0},
        {CValuesDlg::Unsigned, "4294967296", "Please enter a positive integer.", 7},
        {CValuesDlg::Unsigned, "-1", "Please enter a positive integer.", 7},
        {CValuesDlg::Unsigned, "seven", "Please enter a positive integer.", 7},
        {CValuesDlg::MaxChars, "h\xC3\xA9llo", nullptr, 0},  // five characters in six bytes
        {CValuesDlg::MaxChars, "hello!", "Please enter no more than 5 characters.", 0},
    };
    // Each case gets a new dialog, so the members start from 2 and 7 again and no refused text is
    // carried over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CValuesDlg dlg(c.mode);
        ASSERT_TRUE(dlg.Create());
        dlg.ShowWindow(SW_SHOW);
        drv.Type(IDC_NAME, c.typed);
        // The box appears inside UpdateData, so it must be scripted before that call. Fields left
        // out of the expectation, here the title and the buttons, are not compared.
        if (c.box != nullptr) drv.ExpectMessageBox({.text = c.box, .icon = fw::Icon::Exclamation});
        EXPECT_EQ(dlg.UpdateData(true), c.box == nullptr);
        drv.Verify();  // the box expected was shown
        // A refused number leaves the member; a text too long is taken, and the exchange fails.
        if (c.mode == CValuesDlg::Range) {
            EXPECT_EQ(dlg.m_number, c.taken);
        } else if (c.mode == CValuesDlg::Unsigned) {
            EXPECT_EQ(dlg.m_unsigned, c.taken);
        } else {
            EXPECT_EQ(dlg.m_text, c.typed);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(FrameworkTest, MessageMapSendsEachEventToItsHandler) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);  // the name edit takes the focus
    dlg.events.clear();

    struct Step {
        std::function<void()> act;
        std::vector<std::string> events;
    };
    // The steps share one dialog, so their order matters. The click on After takes the focus from
    // the name edit, which is why the click on the flag logs no "killfocus"; the Focus step gives
    // it back, and the last click loses it again. Typing "ab" sends an update and a change for
    // each character, and a double click selects the row first.
    const std::vector<Step> steps = {
        {[&] { drv.Type(IDC_NAME, "ab"); },
         {"update a 101", "change a 101", "update ab 101", "change ab 101"}},
        // The edit loses the focus before the button's click arrives.
        {[&] { drv.Click(IDC_AFTER); }, {"killfocus 101", "click 106"}},
        {[&] { drv.Click(IDC_FLAG); }, {"click 103"}},
        {[&] { drv.Select(IDC_COMBO, 1); }, {"selchange 108 item 1"}},
        {[&] { drv.DoubleClick(IDC_LIST, 1); }, {"selchange 107 item 1", "dblclk 107 item 1"}},
        {[&] { drv.Scroll(IDC_SLIDER, 140); }, {"scroll 100"}},
        {[&] { drv.Focus(IDC_NAME); }, {"setfocus 101"}},
        // Set by the program: a single-line edit reports it, a check box does not.
        {[&] { dlg.SetDlgItemText(IDC_NAME, "x"); }, {"update x 101", "change x 101"}},
        {[&] { dlg.CheckDlgButton(IDC_FLAG, 0); }, {}},
        {[&] { drv.Click(IDC_RADIO_A); }, {"killfocus 101"}},  // no handler for A
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Emptied before each step, so the comparison covers what this step alone has sent.
        dlg.events.clear();
        steps[i].act();
        EXPECT_EQ(dlg.events, steps[i].events) << "step " << i;
    }
    EXPECT_EQ(dlg.GetDlgItemText(IDC_COMBO), "57600");
    // Starting from -1 makes the search begin at the first row; it finds row 1, which the double
    // click selected.
    EXPECT_EQ(static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_LIST))->GetNextItem(-1, LVNI_SELECTED), 1);
    // Radio buttons: clicking one clears the others of its group only.
    drv.Click(IDC_RADIO_C);
    // C is set before B, and A is still set from the last step. B must therefore clear A, which
    // shares its group, and leave C, which does not.
    drv.Click(IDC_RADIO_B);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_A), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_B), 1);
    drv.Click(IDC_RADIO_A);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_B), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_C), 1);

    // A derived map overrides one entry and inherits the others.
    CDerivedDlg derived;
    ASSERT_TRUE(derived.Create());
    derived.ShowWindow(SW_SHOW);
    derived.events.clear();
    drv.Click(IDC_AFTER);
    drv.Click(IDC_FLAG);
    // "killfocus 101" and "click 103" come from entries of the base map. The first also shows that
    // showing the dialog had put the focus on its name edit.
    EXPECT_EQ(derived.events, (std::vector<std::string>{"killfocus 101", "derived after", "click 103"}));
}

TEST_F(FrameworkTest, ModalDialogRunsItsOwnLoopAndDisablesOnlyItsOwner) {
    COwnerDlg owner;
    CTestDlg other;  // another top-level window stays usable
    ASSERT_TRUE(other.Create());
    // Shows the window without activating it; the owner is then brought to the front, so that it
    // is the active window when the modal dialog starts.
    other.ShowWindow(SW_SHOWNA);
    owner.SetForegroundWindow();
    drv.ClearTranscript();

    CTestDlg dlg(&owner);
    // DoModal does not return until the dialog ends, so what the user does has to be queued
    // beforehand. The action runs inside the loop, where the dialog exists and its owner is
    // disabled.
    drv.OnNextLoop([&] {
        EXPECT_EQ(drv.LoopDepth(), 1);
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(drv.ActiveWindow(), &dlg);
        auto& failures = CaptureFailures();
        drv.Click(owner, IDC_OWNER_BUTTON);
        EXPECT_TRUE(Contains(failures, "control 201 of window 9002: it or its window is disabled"));
        failures.clear();
        // A click on a window that is not the owner goes through, which shows that the modal
        // dialog leaves other top-level windows enabled.
        drv.Click(other, IDC_FLAG);
        EXPECT_TRUE(failures.empty());
        // Capturing ends before the real input, so that a failure while typing or pressing OK
        // fails the test.
        StopCapturing();
        drv.Type(dlg, IDC_NAME, "typed");
        drv.Click(dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, "typed");  // OnOK moved the controls to the members
    EXPECT_EQ(owner.presses, 0);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(drv.ActiveWindow(), &owner);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    // The owner is disabled before the dialog is shown and enabled again before the dialog is
    // hidden. The second order matters: a window that is still disabled could not take the
    // activation back when the dialog goes away.
    EXPECT_EQ(drv.Transcript(), (std::vector<std::string>{"create 9001", "disable 9002", "show 9001",
                                                          "loop-begin 9001", "loop-end 9001", "enable 9002",
                                                          "hide 9001", "destroy 9001"}));

    // The close box cancels; ending in OnInitDialog returns without a loop.
    CTestDlg closed(&owner);
    drv.OnNextLoop([&] { drv.CloseWindow(); });
    EXPECT_EQ(closed.DoModal(), IDCANCEL);
    CTestDlg early(&owner);
    early.endInInit = true;
    drv.ClearTranscript();
    EXPECT_EQ(early.DoModal(), IDCANCEL);
    EXPECT_TRUE(drv.Transcript("loop-begin").empty());
    // The owner must be usable again on this path too, although no loop ran.
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(FrameworkTest, NestedLoopsEndFromScriptedActionsPostedTasksAndOtherThreads) {
    COwnerDlg outer;
    CTestDlg inner;
    ASSERT_TRUE(inner.Create());

    // Actions are handed out in the order they were queued, one to each loop that starts. The
    // outer loop takes this one and starts the inner loop, which takes the next. The inner loop
    // ends with 3, control returns here at depth 1, and the outer loop then ends with 5.
    drv.OnNextLoop([&] {
        EXPECT_EQ(inner.RunModalLoop(), 3);  // takes the second action
        EXPECT_EQ(drv.LoopDepth(), 1);
        outer.EndModalLoop(5);
    });
    drv.OnNextLoop([&] {
        EXPECT_EQ(drv.LoopDepth(), 2);
        // Ends the loop from a posted task and not from the action itself, so the inner loop has
        // to run its queue to get out.
        inner.PostTask([&] { inner.EndModalLoop(3); });
    });
    EXPECT_EQ(outer.RunModalLoop(), 5);
    EXPECT_EQ(drv.Transcript("loop-"), (std::vector<std::string>{"loop-begin 9002", "loop-begin 9001",
                                                                 "loop-end 9001", "loop-end 9002"}));

    // A task posted from another thread wakes the loop.
    std::thread poster([&] { fw::PostTask([&] { outer.EndModalLoop(7); }); });
    // It does not matter whether the thread posts before or after this loop begins to wait: the
    // task stays queued until a loop runs it.
    EXPECT_EQ(outer.RunModalLoop(), 7);
    // A std::thread that is still joinable when it is destroyed terminates the program.
    poster.join();

    // Pumping runs what waits, one task at a time.
    int ran = 0;
    fw::PostTask([&] { ++ran; });
    fw::PostTask([&] { ++ran; });
    EXPECT_TRUE(fw::MessageWaiting());
    // One call runs one of the two waiting tasks, so the counter stands at 1; PumpWaitingMessages
    // then runs the rest.
    EXPECT_TRUE(fw::PumpMessage());
    EXPECT_EQ(ran, 1);
    fw::PumpWaitingMessages();
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(fw::MessageWaiting());

    // A task posted for a window object that is gone by then does not run.
    {
        CTestDlg gone;
        // The task goes through the window object, not through fw::PostTask, and that ties it to
        // the object's lifetime. The object was never given a window, so it is the object that
        // counts.
        gone.PostTask([&] { ++ran; });
    }
    drv.RunPending();
    EXPECT_EQ(ran, 2);

    // Destroying the window ends its loop; the quit request ends every loop, also later ones.
    drv.OnNextLoop([&] { inner.DestroyWindow(); });
    // A loop whose window is destroyed returns -1, as no result was set with EndModalLoop.
    EXPECT_EQ(inner.RunModalLoop(), -1);
    drv.OnNextLoop([&] { AfxPostQuitMessage(2); });
    EXPECT_EQ(outer.RunModalLoop(), 2);
    // No action is scripted for this loop; the quit request made in the previous one still holds
    // and gives the same 2. As it outlasts the loop that received it, this part has to come last
    // in the test.
    EXPECT_EQ(outer.RunModalLoop(), 2);
    EXPECT_FALSE(fw::PumpMessage());
}

TEST_F(FrameworkTest, LoopWithNothingScriptedFailsInsteadOfHanging) {
    auto& failures = CaptureFailures();
    // Keeps the test short: after 20 ms with nothing to do the loop reports one failure and
    // returns -1.
    drv.SetIdleTimeout(std::chrono::milliseconds(20));
    COwnerDlg dlg;
    EXPECT_EQ(dlg.RunModalLoop(), -1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(Contains(failures, "the message loop of window 9002 waits"));
}

TEST_F(FrameworkTest, MessageBoxesAreCheckedAgainstTheScript) {
    COwnerDlg owner;
    struct Case {
        unsigned type;
        fw::Icon icon;
        fw::Buttons buttons;
        int defaultButton;
    };
    // Each row pairs the flags with what the box must be made of. Without an MB_DEFBUTTON flag the
    // first button is the default, so MB_YESNO gives IDYES; MB_DEFBUTTON3 on yes, no and cancel
    // gives IDCANCEL.
    const Case cases[] = {
        {MB_OK, fw::Icon::None, fw::Buttons::Ok, IDOK},
        {MB_OK | MB_ICONSTOP, fw::Icon::Stop, fw::Buttons::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, fw::Icon::Question, fw::Buttons::OkCancel, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, fw::Icon::Exclamation, fw::Buttons::YesNo, IDYES},
        {MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, fw::Icon::Information, fw::Buttons::YesNoCancel,
         IDCANCEL},
    };
    for (const Case& c : cases) {
        // Answering with the last button shows that the result comes from the script: for the
        // yes/no box the default is yes, but the answer is no.
        const int last = fw::ButtonAnswers(c.buttons).back();
        drv.ExpectMessageBox({.text = "Sure ?", .title = "Question", .icon = c.icon, .buttons = c.buttons,
                              .defaultButton = c.defaultButton, .owner = &owner},
                             last);
        EXPECT_EQ(owner.MessageBox("Sure ?", "Question", c.type), last) << c.type;
    }
    EXPECT_EQ(drv.Transcript("messagebox").back(),
              "messagebox title=\"Question\" icon=information buttons=yes/no/cancel default=cancel text=\"Sure ?\" "
              "answer=cancel");

    // The application box: the program's name, OK, no icon, owned by the active window.
    drv.ExpectMessageBox({.text = "A port must be open to use this feature !!", .owner = &owner});
    EXPECT_EQ(AfxMessageBox("A port must be open to use this feature !!"), IDOK);
    EXPECT_EQ(drv.Transcript("messagebox").back(),
              "messagebox title=\"Kinetra\" icon=none buttons=ok default=ok "
              "text=\"A port must be open to use this feature !!\" answer=ok");
    // An owner given as nullptr is a demand that the box has none. That differs from leaving the
    // field out, which leaves the owner unchecked.
    drv.ExpectMessageBox({.text = "ERROR: Reset command failed !!", .title = "ERROR", .icon = fw::Icon::Stop,
                          .owner = nullptr});
    fw::ShowMessageBox(nullptr, "ERROR: Reset command failed !!", "ERROR", MB_ICONSTOP);

    // Unexpected, different or wrongly answered boxes fail and get the default button.
    auto& failures = CaptureFailures();
    // The call returns even when no box was scripted, with the default button as its answer, so
    // the program under test carries on and the failure is reported beside it.
    for (const Case& c : cases) {
        failures.clear();
        EXPECT_EQ(owner.MessageBox("Not scripted", "X", c.type), c.defaultButton);
        EXPECT_TRUE(Contains(failures, "unexpected message box")) << c.type;
    }
    failures.clear();
    drv.ExpectMessageBox({.text = "Proceed ?", .title = "Kinetra", .icon = fw::Icon::Question,
                          .buttons = fw::Buttons::OkCancel},
                         IDOK);
    // The text ends in "!" where the script has "?". The scripted IDOK is then not used and the
    // default takes its place; MB_DEFBUTTON2 makes that IDCANCEL, so the two can be told apart.
    EXPECT_EQ(owner.MessageBox("Proceed !", "", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_TRUE(Contains(failures, "message box differs from the script"));
    drv.ExpectMessageBox({.text = "Done"}, IDYES);
    // An OK box has no yes button, so the scripted IDYES is reported and IDOK is returned.
    EXPECT_EQ(AfxMessageBox("Done"), IDOK);
    EXPECT_TRUE(Contains(failures, "scripted answer yes is not a button"));
    drv.ExpectMessageBox({.text = "wrong owner", .owner = nullptr});
    owner.MessageBox("wrong owner");
    EXPECT_TRUE(Contains(failures, "its owner differs"));

    failures.clear();
    drv.ExpectMessageBox({.text = "Never shown"});
    // Verify reports expectations that are still waiting, which catches a box that the program
    // failed to show.
    drv.Verify();
    EXPECT_TRUE(Contains(failures, "expected message box never shown: text=\"Never shown\""));
}

TEST_F(FrameworkTest, FileDialogsAreAnsweredFromTheScript) {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/lumora-fw-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Symbolic links are resolved here because the path is later compared with current_path(),
    // which may give the resolved form.
    const std::filesystem::path dir = std::filesystem::canonical(pattern);
    // The working directory belongs to the whole process and the save dialog changes it, so it is
    // kept here to be restored.
    const std::filesystem::path startDir = std::filesystem::current_path();

    // OFN_NOCHANGEDIR is absent, so a successful save moves the working directory to that of the
    // chosen file. The open dialog further down has the flag.
    const uint32_t flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    CFileDialog save(false, "txt", "a.txt", flags, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    save.SetTitle("Save Report...");
    drv.ExpectFileDialog({.save = true, .title = "Save Report...", .fileName = "a.txt",
                          .filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", .defExt = "txt", .flags = flags},
                         (dir / "report").string());
    ASSERT_EQ(save.DoModal(), IDOK);
    // The script answered "report" without an extension; the dialog completed it from its default
    // extension, and the transcript records the completed path.
    EXPECT_EQ(save.GetPathName(), (dir / "report.txt").string());  // the default extension was added
    EXPECT_EQ(save.GetFileName(), "report.txt");
    EXPECT_EQ(save.GetFileExt(), "txt");
    EXPECT_EQ(std::filesystem::current_path(), dir);  // as the system dialog leaves it
    EXPECT_EQ(drv.Transcript("savefile").back(),
              "savefile title=\"Save Report...\" name=\"a.txt\" "
              "filter=\"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||\" ext=\"txt\" "
              "flags=overwriteprompt|hidereadonly|pathmustexist answer=\"" + (dir / "report.txt").string() + "\"");
    // Must come before the temporary directory is removed, and gives the check near the end its
    // reference point.
    std::filesystem::current_path(startDir);

    // Descriptions and patterns alternate between the bars, and the closing double bar ends the
    // list without adding an empty third entry.
    const auto filters = fw::ParseFileFilter("Tcl/Tk Files (*.tcl)|*.tcl|All Files (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, "Tcl/Tk Files (*.tcl)");
    EXPECT_EQ(filters[1].patterns, "*.*");

    CFileDialog open(true, "", "", OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
    // An answer of std::nullopt stands for the user cancelling the dialog.
    drv.ExpectFileDialog({.save = false}, std::nullopt);
    EXPECT_EQ(open.DoModal(), IDCANCEL);

    // Answers the real dialog would refuse, and dialogs nobody expected, fail.
    auto& failures = CaptureFailures();
    drv.ExpectFileDialog({.save = true}, (dir / "missing" / "x.txt").string());
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_TRUE(Contains(failures, "does not exist"));
    drv.ExpectFileDialog({.save = false}, (dir / "nothing.bf").string());
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    // The file name is part of the text searched for because the list still holds the "does not
    // exist" line of the save dialog above, which would match on its own.
    EXPECT_TRUE(Contains(failures, "nothing.bf\" does not exist"));
    failures.clear();
    drv.ExpectFileDialog({.save = true, .title = "Other"}, (dir / "x").string());
    // If the dialog differs from the script, the scripted path is not used and the caller sees a
    // cancel.
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_TRUE(Contains(failures, "title: shown \"Save Report...\", expected \"Other\""));
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(Contains(failures, "unexpected open dialog"));
    // None of the cancelled dialogs moved the working directory, not even the save dialog, which
    // moved it when it succeeded.
    EXPECT_EQ(std::filesystem::current_path(), startDir);
    std::filesystem::remove_all(dir);
}

TEST_F(FrameworkTest, DisabledAndHiddenControlsCannotBeUsed) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    auto& failures = CaptureFailures();

    CWnd* after = dlg.GetDlgItem(IDC_AFTER);
    EXPECT_FALSE(after->EnableWindow(false));  // was enabled
    EXPECT_TRUE(after->EnableWindow(false));   // was disabled
    dlg.events.clear();
    drv.Click(IDC_AFTER);
    EXPECT_TRUE(dlg.events.empty());
    EXPECT_TRUE(Contains(failures, "click control 106 of window 9001: it or its window is disabled"));
    after->EnableWindow(true);
    drv.Click(IDC_AFTER);
    EXPECT_EQ(dlg.events.back(), "click 106");

    // Disabling the window takes its controls along.
    dlg.EnableWindow(false);
    // A control keeps its own enabled state when its window is disabled. IsWindowEnabled therefore
    // stays true here although the click below is refused, because the driver looks at the window
    // as well.
    EXPECT_TRUE(after->IsWindowEnabled());
    failures.clear();
    drv.Click(IDC_AFTER);
    EXPECT_EQ(failures.size(), 1u);
    dlg.EnableWindow(true);

    // Four uses that fail for four different reasons. Each must add exactly one line, as the
    // checks below address the lines by index.
    failures.clear();
    drv.Click(IDC_HIDDEN);
    drv.Type(IDC_NOTES, "x");
    drv.Click(IDC_NAME);
    drv.Select(IDC_COMBO, 5);
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find("it is not visible"), std::string::npos);
    EXPECT_NE(failures[1].find("the edit is read-only"), std::string::npos);
    EXPECT_NE(failures[2].find("cannot click a control of kind edit"), std::string::npos);
    EXPECT_NE(failures[3].find("item 5 of 2 does not exist"), std::string::npos);
    // With the read-only state removed the same edit accepts typing, and its "\r\n" line break
    // comes back unchanged.
    static_cast<CEdit*>(dlg.GetDlgItem(IDC_NOTES))->SetReadOnly(false);
    StopCapturing();
    drv.Type(IDC_NOTES, "line 1\r\nline 2");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NOTES), "line 1\r\nline 2");
}

TEST_F(FrameworkTest, ApplicationRunsUntilItsMainWindowIsDestroyed) {
    // The close box reaches OnCancel. This window is not run by DoModal, so it destroys itself
    // there, and that ends the application's loop.
    struct CMainDlg : COwnerDlg {
        void OnCancel() override { DestroyWindow(); }  // closing the main window ends the program
    };
    // Constructing the object is enough to make it the one AfxGetApp returns and to set the
    // application name. AfxWinMain then calls InitInstance and runs the loop until the main window
    // is gone.
    struct CTestApp : CWinApp {
        CTestApp() : CWinApp("Tavrine") {}
        bool InitInstance() override {
            main = std::make_unique<CMainDlg>();
            // m_pMainWnd is a plain pointer to the window that main owns, so the object outlives
            // the loop and can still be asked for its handle after AfxWinMain has returned.
            m_pMainWnd = main.get();
            return true;
        }
        std::unique_ptr<CMainDlg> main;
    } app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(fw::AppName(), "Tavrine");
    drv.OnNextLoop([&] {
        drv.ExpectMessageBox({.text = "Please select a connection to a projector first!!", .title = "Tavrine"});
        AfxMessageBox("Please select a connection to a projector first!!");
        drv.CloseWindow();
    });
    EXPECT_EQ(AfxWinMain(), 0);
    EXPECT_EQ(app.main->GetSafeHwnd(), nullptr);
    // The application's loop is logged as "main" and not under the id of a window.
    EXPECT_EQ(drv.Transcript("loop-"), (std::vector<std::string>{"loop-begin main", "loop-end main"}));
}

// The progress indicator's needs: a visible modeless window over a disabled parent, a 32-bit
// range, a read-only multi-line text, pumping while the work goes on.
TEST_F(FrameworkTest, ProgressTemplateSupportsAModelessIndicator) {
    COwnerDlg parent;
    // Drops the lines that building the parent wrote, so that the transcript at the end starts
    // with the indicator.
    drv.ClearTranscript();
    CDialog progress;
    ASSERT_TRUE(progress.Create(IDD_PROGRESS_INDICATOR, &parent));
    parent.EnableWindow(false);
    progress.CenterWindow();
    EXPECT_TRUE(progress.IsWindowVisible());
    EXPECT_EQ(drv.ActiveWindow(), &progress);

    auto* bar = dynamic_cast<CProgressCtrl*>(progress.GetDlgItem(IDC_PROGRESS_BAR));
    auto* text = dynamic_cast<CEdit*>(progress.GetDlgItem(IDC_PROGRESS_TEXT));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsReadOnly());
    EXPECT_TRUE(text->GetStyle() & ES_MULTILINE);
    // The range goes beyond 65535, so a position cut to 16 bits would show up in the checks below.
    bar->SetRange32(0, 150000);
    bar->SetPos(149999);
    EXPECT_EQ(bar->GetPos(), 149999);
    // SetPos returns the previous position, 149999, and holds the new one to the range: 200000
    // becomes 150000.
    EXPECT_EQ(bar->SetPos(200000), 149999);
    EXPECT_EQ(bar->GetPos(), 150000);
    text->SetWindowText("Reading file...\r\nElapsed 12 s");

    // While the parent is disabled its button cannot be pressed; a posted task still runs.
    int pumped = 0;
    fw::PostTask([&] { ++pumped; });
    // UpdateWindow must repaint at once and exactly once; the pumping that follows adds no second
    // repaint.
    const unsigned before = progress.GetSafeHwnd()->repaints;
    progress.UpdateWindow();
    fw::PumpWaitingMessages();
    EXPECT_EQ(pumped, 1);
    EXPECT_EQ(progress.GetSafeHwnd()->repaints, before + 1);

    progress.DestroyWindow();
    parent.EnableWindow(true);
    // Here the indicator is destroyed while its parent is still disabled, unlike the end of a
    // modal dialog. The parent is therefore enabled and brought to the front explicitly before it
    // is expected to be active.
    parent.SetForegroundWindow();
    EXPECT_EQ(drv.ActiveWindow(), &parent);
    EXPECT_EQ(drv.Transcript(), (std::vector<std::string>{"create 5089", "show 5089", "disable 9002",
                                                          "centre 5089", "destroy 5089", "enable 9002"}));
}

// Window timers and the date and time pickers.
constexpr int IDD_CLOCK = 9003, IDC_DATE = 301, IDC_TIME = 302;

const std::vector<fw::DialogTemplate>& ClockTemplates() {
    static const std::vector<fw::DialogTemplate> t = {
        {IDD_CLOCK, "Clock", 120, 60, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_DATE, Kind::DatePicker, "", {7, 7, 60, 12}, WS_TABSTOP},
             {IDC_TIME, Kind::TimePicker, "", {7, 22, 60, 12}, WS_TABSTOP},
             {IDOK, Kind::Button, "OK", {70, 40, 40, 14}, BS_DEFPUSHBUTTON},
         }},
    };
    return t;
}

// Its timers and its date picker report to counters that the test reads from inside the modal
// loop.
class CClockDlg : public CDialog {
public:
    CClockDlg() : CDialog(IDD_CLOCK) {}
    fw::DateTime m_date{2020, 2, 29, 1, 2, 3};
    std::vector<int> ticks;
    int changes = 0;

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        // The timers start with the dialog, but their intervals never lead to a tick by themselves
        // in this test; the driver has to fire them.
        SetTimer(7, 250);
        SetTimer(8, 1000);
        return true;
    }
    // Only the date picker is exchanged with a member; the test sets and reads the time picker
    // directly.
    void DoDataExchange(CDataExchange* pDX) override { DDX_DateTimeCtrl(pDX, IDC_DATE, m_date); }
    // Timer 8 stops itself on its first tick, from within its own handler, while timer 7 stays
    // running. The entry ON_WM_TIMER() names no method, so this name has to stay.
    void OnTimer(int id) {
        ticks.push_back(id);
        if (id == 8) KillTimer(8);
    }
    void OnDateChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClockDlg, CDialog)
    ON_WM_TIMER()
    ON_DTN_DATETIMECHANGE(IDC_DATE, &CClockDlg::OnDateChange)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, TimersFireOnlyWhenDrivenAndPickersExchangeTheirValue) {
    fw::RegisterDialogTemplates(ClockTemplates());
    CClockDlg dlg;
    drv.OnNextLoop([&] {
        fw::Window* ws = dlg.GetSafeHwnd();
        // The picker holds the whole value, time of day included, so the member keeps 1:02:03
        // through the exchange although the control is a date picker.
        EXPECT_EQ(drv.FindControl(IDC_DATE)->dateTime, (fw::DateTime{2020, 2, 29, 1, 2, 3}));
        EXPECT_TRUE(dlg.ticks.empty());  // no tick without the driver
        drv.FireTimer(dlg, 7);
        drv.FireTimer(dlg, 8);  // the handler kills it
        EXPECT_EQ(dlg.ticks, (std::vector<int>{7, 8}));
        EXPECT_FALSE(fw::TimerRunning(*ws, 8));
        auto& failures = CaptureFailures();
        // Both of these calls must be refused: timer 8 is no longer running, and 2021 is not a
        // leap year. That makes the two failures counted below, and neither adds a tick.
        drv.FireTimer(dlg, 8);
        drv.SetDateTime(IDC_DATE, {2021, 2, 29, 0, 0, 0});  // no such day
        StopCapturing();
        EXPECT_EQ(failures.size(), 2u);
        EXPECT_EQ(dlg.ticks.size(), 2u);

        auto* picker = static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(IDC_TIME));
        // The program's own call is checked for a real date too, but here the refusal is a false
        // result.
        EXPECT_FALSE(picker->SetTime({2021, 2, 29, 0, 0, 0}));
        EXPECT_TRUE(picker->SetTime({2021, 3, 1, 23, 59, 59}));
        EXPECT_EQ(picker->GetTime(), (fw::DateTime{2021, 3, 1, 23, 59, 59}));
        EXPECT_EQ(dlg.changes, 0);  // the program's own change sends nothing
        drv.SetDateTime(IDC_DATE, {2024, 12, 31, 1, 2, 3});
        drv.SetDateTime(IDC_DATE, {2024, 12, 31, 1, 2, 3});  // the same value: no change
        // Two calls with one value give one change. The value put in at initialisation was not
        // counted either.
        EXPECT_EQ(dlg.changes, 1);
        drv.Click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Pressing OK ran the exchange back into the member, so it holds the date that the driver set.
    EXPECT_EQ(dlg.m_date, (fw::DateTime{2024, 12, 31, 1, 2, 3}));
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

}  // namespace
