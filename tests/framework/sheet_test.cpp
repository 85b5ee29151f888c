// Property sheets and pages, system menus, icons, the string table and the IP-address control,
// driven through the headless backend as a user drives them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/framework.h"
#include "framework/headless/gtest_fixture.h"
#include "framework/input.h"

namespace {

using fw::Kind;

// Builds small dialogs from in-memory templates and checks what the framework does when the driver
// clicks, types and switches tabs. SheetTest registers templates, icons and strings before a
// window is created, since Create looks them up by id. The three pages of CTestSheet append their
// callbacks to one shared event list, so the tests can compare the order of calls across pages,
// while drv.Transcript shows what reached the backend. The menu and address dialogs record the
// notifications they receive in the same spirit.
constexpr int IDD_PAGE_A = 9201, IDD_PAGE_B = 9202, IDD_PAGE_C = 9203, IDD_NOT_A_PAGE = 9204, IDD_MENU = 9205,
              IDD_OWNED = 9206, IDD_IP = 9207;
constexpr int IDC_PAGE_EDIT = 401, IDC_PAGE_BUTTON = 402, IDC_IP = 403, IDC_IP_LABEL = 404, IDC_ICON = 405;
constexpr int IDI_TEST = 9301, IDS_HELLO = 9401, IDS_EMPTY = 9402;
constexpr unsigned IDM_TEST = 0x20;

// The pages share the same control ids, so a lookup by id depends on which page is visible.
// WS_CHILD is required: a page template without it is reported as a fault.
fw::DialogTemplate PageTemplate(int id, const char* caption, int cx) {
    return {id, caption, cx, 100, WS_CHILD,
            {{IDC_PAGE_EDIT, Kind::Edit, "", {7, 7, 100, 12}, WS_TABSTOP},
             {IDC_PAGE_BUTTON, Kind::Button, "Go", {7, 25, 40, 14}, WS_TABSTOP}}};
}

// The function-local static is built once and lives until the program ends, so the reference stays
// valid after registration. The page widths differ, 150, 220 and 180, to show that the sheet takes
// the largest, not the first or last.
const std::vector<fw::DialogTemplate>& Templates() {
    static const std::vector<fw::DialogTemplate> t = {
        PageTemplate(IDD_PAGE_A, "Alpha", 150),
        PageTemplate(IDD_PAGE_B, "Beta", 220),
        PageTemplate(IDD_PAGE_C, "Gamma", 180),
        {IDD_NOT_A_PAGE, "Top", 100, 50, WS_CAPTION, {}},
        {IDD_MENU, "Menu", 100, 50, WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
         {{IDC_ICON, Kind::Static, "", {7, 7, 20, 20}, SS_ICON, IDI_TEST}}},
        {IDD_OWNED, "Owned", 100, 50, WS_CAPTION, {{IDOK, Kind::Button, "OK", {7, 7, 40, 14}, 0}}},
        {IDD_IP, "Address", 150, 50, WS_VISIBLE | WS_CAPTION,
         {{IDC_IP_LABEL, Kind::Static, "Address:", {7, 7, 40, 8}, 0},
          {IDC_IP, Kind::IPAddress, "", {50, 7, 90, 12}, WS_TABSTOP}}},
    };
    return t;
}

// Four bytes per pixel, opaque, so a 16 by 16 image holds 1024 bytes. The red value tells the
// sizes apart.
fw::IconImage Solid(int size, uint8_t red) {
    fw::IconImage image;
    image.width = image.height = size;
    for (int i = 0; i < size * size; ++i) image.rgba.insert(image.rgba.end(), {red, 0, 0, 255});
    return image;
}

const std::vector<fw::IconResource>& Icons() {
    static const std::vector<fw::IconResource> icons = {{IDI_TEST, {Solid(16, 1), Solid(32, 2), Solid(48, 3)}}};
    return icons;
}

// The two escaped bytes are the UTF-8 form of the registered sign. IDS_EMPTY is a string that
// exists but has no text, which LoadString must tell from an unknown id.
const std::vector<fw::StringResource>& Strings() {
    static const std::vector<fw::StringResource> strings = {{IDS_HELLO, "Hello \xC2\xAE"}, {IDS_EMPTY, ""}};
    return strings;
}

// A page that records its activation calls and can refuse either of them.
class CTestPage : public CPropertyPage {
public:
    // The event list is kept by reference, so it must outlive the page.
    CTestPage(int templateId, std::vector<std::string>& events, const char* name)
        : CPropertyPage(templateId), m_events(events), m_name(name) {}

    std::string m_text;
    bool refuseSet = false, refuseKill = false;

    bool OnInitDialog() override {
        m_events.push_back(m_name + " init");
        return CPropertyPage::OnInitDialog();
    }
    bool OnSetActive() override {
        m_events.push_back(m_name + " set");
        // The call is logged before the refusal, so a refused activation still shows in the
        // events. The base class is not reached and the page's controls are not refreshed.
        if (refuseSet) return false;
        return CPropertyPage::OnSetActive();
    }
    bool OnKillActive() override {
        m_events.push_back(m_name + " kill");
        // Returning here skips the base call, which is what saves the edit's text into m_text.
        if (refuseKill) return false;
        return CPropertyPage::OnKillActive();
    }

protected:
    // Used in both directions: leaving a page copies the edit into m_text, and activating it
    // copies m_text back into the edit.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_PAGE_EDIT, m_text); }
    void OnEditKillFocus() { m_events.push_back(m_name + " edit kill-focus"); }
    void OnGo() {
        // A modal dialog from a page belongs to the sheet, which it disables as a whole.
        CDialog owned(IDD_OWNED, this);
        owned.DoModal();
    }

    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>& m_events;
    std::string m_name;
};

BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
    ON_EN_KILLFOCUS(IDC_PAGE_EDIT, &CTestPage::OnEditKillFocus)
    ON_BN_CLICKED(IDC_PAGE_BUTTON, &CTestPage::OnGo)
END_MESSAGE_MAP()

class CTestSheet : public CPropertySheet {
public:
    // The pages are members, so they are already constructed when the body hands their addresses
    // to AddPage. The order of the calls fixes the tab indexes: a is 0, b is 1, c is 2.
    explicit CTestSheet(int startPage = 0) : CPropertySheet("Sheet", nullptr, startPage) {
        AddPage(&a);
        AddPage(&b);
        AddPage(&c);
    }
    // Declared before the pages, so it is constructed before them and destroyed after them.
    std::vector<std::string> events;
    CTestPage a{IDD_PAGE_A, events, "A"}, b{IDD_PAGE_B, events, "B"}, c{IDD_PAGE_C, events, "C"};
};

class SheetTest : public fw::DriverTest {
protected:
    SheetTest() {
        fw::RegisterDialogTemplates(Templates());
        fw::RegisterIcons(Icons());
        fw::RegisterStringTable(Strings());
    }
    static std::vector<std::string> Captions(const fw::Window* sheet) {
        std::vector<std::string> out;
        for (const fw::SheetTab& tab : sheet->tabs) out.push_back(tab.caption);
        return out;
    }
    // Swapping empties the log as it is read, so the next check sees just what happened since this
    // one.
    static std::vector<std::string> Take(std::vector<std::string>& events) {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

using Events = std::vector<std::string>;

TEST_F(SheetTest, CreationBuildsOnlyTheStartPage) {
    CTestSheet sheet;
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(sheet.Create());
    fw::Window* ws = sheet.GetSafeHwnd();
    ASSERT_NE(ws, nullptr);
    EXPECT_TRUE(ws->propertySheet);
    EXPECT_TRUE(ws->IsTopLevel());
    EXPECT_EQ(Captions(ws), (Events{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(ws->rect.cx, 220);  // the largest page
    EXPECT_EQ(Take(sheet.events), (Events{"A init", "A set"}));
    EXPECT_EQ(ws->activeTab, 0);
    EXPECT_EQ(ws->tabs[0].window, sheet.a.GetSafeHwnd());
    // The tab has its caption from the start, but its window stays null until the page is first
    // activated.
    EXPECT_EQ(ws->tabs[1].window, nullptr);
    EXPECT_EQ(sheet.b.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.a.GetSafeHwnd()->parent, ws);
    EXPECT_TRUE(sheet.a.IsWindowVisible());
    EXPECT_EQ(drv.ActiveWindow(), &sheet);
    // The page is created and its tab selected before the sheet is shown, so the sheet appears
    // with its content in place.
    EXPECT_EQ(drv.Transcript(), (Events{"create sheet", "create 9201", "tab sheet 0", "show 9201", "show sheet"}));
    EXPECT_EQ(sheet.a.GetSheet(), &sheet);
    EXPECT_EQ(sheet.a.GetParent(), &sheet);
    EXPECT_EQ(sheet.a.GetTopLevelParent(), &sheet);
    EXPECT_EQ(sheet.GetTopLevelParent(), &sheet);
}

TEST_F(SheetTest, StartPageIsChosenBeforeCreation) {
    // Page 2 is requested here and then replaced by page 1 below, so C must not appear in the
    // events.
    CTestSheet sheet(2);
    ASSERT_TRUE(sheet.SetActivePage(1));  // before the window: only the start page
    EXPECT_TRUE(sheet.events.empty());
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(Take(sheet.events), (Events{"B init", "B set"}));
    EXPECT_EQ(sheet.GetActivePage(), &sheet.b);
}

TEST_F(SheetTest, TabClicksKillTheOldPageAndBuildTheNewOneOnce) {
    CTestSheet sheet;
    ASSERT_TRUE(sheet.Create());
    Take(sheet.events);
    // The edit needs the focus for the tab click to take it away and raise the kill-focus
    // notification.
    drv.Focus(IDC_PAGE_EDIT);
    drv.Type(IDC_PAGE_EDIT, "typed");

    drv.SelectTab(1);
    // The edit loses the focus to the tab before the page is left; leaving saves the controls.
    EXPECT_EQ(Take(sheet.events), (Events{"A edit kill-focus", "A kill", "B init", "B set"}));
    EXPECT_EQ(sheet.a.m_text, "typed");
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_FALSE(sheet.a.IsWindowVisible());
    EXPECT_TRUE(sheet.b.IsWindowVisible());
    EXPECT_EQ(sheet.GetSafeHwnd()->tabs[1].window, sheet.b.GetSafeHwnd());
    // Controls of the hidden page are out of the user's reach: the visible one is found.
    EXPECT_EQ(drv.FindControl(IDC_PAGE_EDIT)->parent, sheet.b.GetSafeHwnd());

    // Coming back: no second build; the members are shown again.
    sheet.a.m_text = "from the member";
    drv.SelectTab(0);
    EXPECT_EQ(Take(sheet.events), (Events{"B kill", "A set"}));
    EXPECT_EQ(sheet.a.GetDlgItemText(IDC_PAGE_EDIT), "from the member");
    EXPECT_EQ(drv.Transcript("tab"), (Events{"tab sheet 0", "tab sheet 1", "tab sheet 0"}));
}

TEST_F(SheetTest, RefusalsKeepTheActivePage) {
    CTestSheet sheet;
    ASSERT_TRUE(sheet.Create());
    Take(sheet.events);
    drv.ClearTranscript();

    sheet.a.refuseKill = true;
    drv.SelectTab(1);
    // The focus moves before the page is asked, so kill-focus is logged even though leaving is
    // refused. B is not built, because the old page must agree first.
    EXPECT_EQ(Take(sheet.events), (Events{"A edit kill-focus", "A kill"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.b.GetSafeHwnd(), nullptr);
    // The backend hears that the tab stayed where it was.
    EXPECT_EQ(drv.Transcript("tab"), (Events{"tab sheet 0"}));

    sheet.a.refuseKill = false;
    sheet.b.refuseSet = true;
    EXPECT_FALSE(sheet.SetActivePage(1));
    // A has already been left and B built when B refuses. The sheet then falls back to A without a
    // second "A set", and B keeps its window, hidden.
    EXPECT_EQ(Take(sheet.events), (Events{"A kill", "B init", "B set"}));
    EXPECT_EQ(sheet.GetActivePage(), &sheet.a);
    EXPECT_TRUE(sheet.a.IsWindowVisible());
    EXPECT_FALSE(sheet.b.IsWindowVisible());

    // With three pages, index 7 is out of range and is turned down before a page is asked, hence
    // no events.
    EXPECT_FALSE(sheet.SetActivePage(7));
    EXPECT_TRUE(sheet.events.empty());
}

TEST_F(SheetTest, ModalDialogOfAPageDisablesTheWholeSheet) {
    CTestSheet sheet;
    ASSERT_TRUE(sheet.Create());
    // Without this flag the test would pass if the callback were never run.
    bool ran = false;
    // Queued before the click, because the click enters DoModal in OnGo and does not return until
    // the owned dialog is closed.
    drv.OnNextLoop([&] {
        ran = true;
        EXPECT_FALSE(sheet.IsWindowEnabled());
        ASSERT_NE(drv.ActiveWindow(), nullptr);
        // OnGo passes the page as parent, yet the owner is the top-level sheet.
        EXPECT_EQ(drv.ActiveWindow()->GetSafeHwnd()->owner, sheet.GetSafeHwnd());
        drv.Click(IDOK);
    });
    drv.Click(IDC_PAGE_BUTTON);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(sheet.IsWindowEnabled());
    EXPECT_EQ(drv.ActiveWindow(), &sheet);
}

TEST_F(SheetTest, DestroyingTheSheetTakesThePagesWindowsAlong) {
    CTestSheet sheet;
    ASSERT_TRUE(sheet.Create());
    // Gives C a window as well, so two built pages have to lose theirs with the sheet.
    drv.SelectTab(2);
    ASSERT_TRUE(sheet.DestroyWindow());
    EXPECT_EQ(sheet.a.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.c.GetSafeHwnd(), nullptr);
    // The backend is told about the sheet alone; the pages' windows go with it and get no lines of
    // their own.
    EXPECT_EQ(drv.Transcript("destroy"), (Events{"destroy sheet"}));
}

TEST_F(SheetTest, PageTemplateMustBeAChildTemplate) {
    std::vector<std::string> events;
    CTestPage wrong(IDD_NOT_A_PAGE, events, "X");
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&wrong);
    // The empty handler takes the fault, so the test can go on and read it from drv.Failures().
    drv.SetFailureHandler([](const std::string&) {});
    sheet.Create();
    ASSERT_EQ(drv.Failures().size(), 1u);
    EXPECT_EQ(drv.Failures()[0], "framework fault: property page template 9204 is not a child template");
    EXPECT_EQ(wrong.GetSafeHwnd(), nullptr);
}

// --- system menu ---------------------------------------------------------------------------

class CMenuDlg : public CDialog {
public:
    CMenuDlg() : CDialog(IDD_MENU) {}
    std::vector<std::pair<unsigned, long>> commands;
    // When false, the command is recorded but kept from the base class, so SC_CLOSE does not close
    // the dialog.
    bool passOn = true;

protected:
    void OnSysCommand(unsigned id, long param) {
        commands.emplace_back(id, param);
        if (passOn) CDialog::OnSysCommand(id, param);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuDlg, CDialog)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

TEST_F(SheetTest, SystemMenuItemsAndTheCloseBoxArriveAsSystemCommands) {
    CMenuDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CMenu* menu = dlg.GetSystemMenu(false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 0);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, IDM_TEST, "&Test...");
    ASSERT_EQ(menu->GetMenuItemCount(), 2);
    EXPECT_EQ(menu->GetMenuState(0), MF_SEPARATOR);
    EXPECT_EQ(menu->GetMenuItemID(1), IDM_TEST);
    EXPECT_EQ(menu->GetMenuString(1), "&Test...");
    // This is the window's own item list, which shows that items added through CMenu reach the
    // window.
    const auto& items = dlg.GetSafeHwnd()->sysMenu;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].IsSeparator());
    EXPECT_EQ(items[1].text, "&Test...");

    drv.ChooseSystemMenu(IDM_TEST);
    ASSERT_EQ(dlg.commands.size(), 1u);
    EXPECT_EQ(dlg.commands[0].first, IDM_TEST);
    EXPECT_NE(dlg.GetSafeHwnd(), nullptr);  // the default handling ignores commands it does not know

    // The close box goes the same way; passed on, SC_CLOSE closes as IDCANCEL does.
    dlg.passOn = false;
    drv.CloseWindow(dlg);
    EXPECT_EQ(dlg.commands.back().first, SC_CLOSE);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.passOn = true;
    drv.CloseWindow(dlg);
    // Closing this modeless dialog hides it without destroying it, so its window can still be used
    // for the menu checks below.
    EXPECT_FALSE(dlg.IsWindowVisible());

    // Passing true resets the menu: the added items are dropped and null is returned, so the
    // earlier menu pointer should not be used after this.
    EXPECT_EQ(dlg.GetSystemMenu(true), nullptr);
    EXPECT_TRUE(dlg.GetSafeHwnd()->sysMenu.empty());
}

// --- icons and strings ---------------------------------------------------------------------

TEST_F(SheetTest, IconsAndStringsComeFromTheirRegistries) {
    CMenuDlg dlg;
    ASSERT_TRUE(dlg.Create());
    HICON icon = fw::FindIcon(IDI_TEST);
    ASSERT_NE(icon, nullptr);
    // SetIcon returns the icon it replaces. The big and small icons are held separately, so both
    // first calls return null, and the later call that clears the big one returns icon.
    EXPECT_EQ(dlg.SetIcon(icon, true), nullptr);
    EXPECT_EQ(dlg.SetIcon(icon, false), nullptr);
    EXPECT_EQ(dlg.GetIcon(true), icon);
    EXPECT_EQ(dlg.GetSafeHwnd()->smallIcon, icon);
    EXPECT_EQ(dlg.SetIcon(nullptr, true), icon);
    // An SS_ICON static shows the icon its template names.
    EXPECT_EQ(dlg.GetSafeHwnd()->FindChild(IDC_ICON)->bigIcon, icon);

    // The nearest width wins: 24 is 8 away from both 16 and 32, and 100 is closest to 48.
    EXPECT_EQ(icon->ImageFor(16)->width, 16);
    EXPECT_EQ(icon->ImageFor(24)->width, 32);  // a tie takes the larger
    EXPECT_EQ(icon->ImageFor(100)->width, 48);
    EXPECT_EQ(icon->ImageFor(32)->rgba.size(), 32u * 32u * 4u);

    // The old text shows that LoadString overwrites its target even on failure. An empty result
    // therefore does not tell a missing string from an empty one; the return value does.
    std::string text = "stale";
    EXPECT_TRUE(LoadString(text, IDS_HELLO));
    EXPECT_EQ(text, "Hello \xC2\xAE");
    EXPECT_TRUE(LoadString(text, IDS_EMPTY));
    EXPECT_EQ(text, "");
    text = "stale";
    EXPECT_FALSE(LoadString(text, 1));
    EXPECT_EQ(text, "");
}

// --- IP-address control --------------------------------------------------------------------

class CIpDlg : public CDialog {
public:
    CIpDlg() : CDialog(IDD_IP) {}
    uint32_t m_address = 0;
    CIPAddressCtrl m_ip;
    int changes = 0;

protected:
    // DDX_Control ties m_ip to the control during the exchange that Create runs, so m_ip can be
    // used directly once Create has returned.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_IP, m_ip);
        DDX_IPAddress(pDX, IDC_IP, m_address);
    }
    void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIpDlg, CDialog)
    ON_EN_CHANGE(IDC_IP, &CIpDlg::OnChange)
END_MESSAGE_MAP()

TEST_F(SheetTest, IPAddressControlCountsItsFilledFields) {
    CIpDlg dlg;
    dlg.m_address = 0xC0A86402;  // 192.168.100.2
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetSafeHwnd()->FindChild(IDC_IP)->ipFields[3], 2);

    struct Case {
        const char* typed;
        int filled;
        uint32_t address;
    };
    // A blank field is not counted but contributes zero to the address. "10.0.." has two filled
    // fields and gives 0x0A000000, while "..3." has one and gives 3 shifted left by 8, 0x00000300.
    // A typed 0 does count as filled.
    const Case cases[] = {
        {"10.0.0.1", 4, 0x0A000001}, {"10.0..", 2, 0x0A000000}, {"..3.", 1, 0x00000300},
        {"", 0, 0},                  {"255.255.255.255", 4, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        drv.SetIPAddress(IDC_IP, c.typed);
        // A nonzero start value proves that GetAddress writes its result even when no field is
        // filled.
        uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(dlg.m_ip.GetAddress(address), c.filled);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(dlg.m_ip.IsBlank(), c.filled == 0);
        uint8_t f0, f1, f2, f3;
        EXPECT_EQ(dlg.m_ip.GetAddress(f0, f1, f2, f3), c.filled);
        EXPECT_EQ(f3, static_cast<uint8_t>(c.address));
        // Runs DDX_IPAddress in the saving direction, which must agree with the direct read above.
        ASSERT_TRUE(dlg.UpdateData(true));
        EXPECT_EQ(dlg.m_address, c.address);
    }
    EXPECT_EQ(dlg.changes, 5);  // each user edit reports a change; the program's own do not
    dlg.m_ip.SetAddress(127, 0, 0, 1);
    dlg.m_ip.ClearAddress();
    EXPECT_EQ(dlg.changes, 5);

    // The user's larger numbers are taken as 255.
    const int typed[4] = {300, 1, -1, 7};
    // A negative entry leaves its field blank. So 300, 1, blank, 7 becomes 255, 1, 0, 7 with three
    // fields counted.
    fw::input::SetIPFields(*dlg.GetSafeHwnd()->FindChild(IDC_IP), typed);
    uint32_t address = 0;
    EXPECT_EQ(dlg.m_ip.GetAddress(address), 3);
    EXPECT_EQ(address, 0xFF010007u);
}

TEST(SocketInit, CanBeMadeToFail) {
    EXPECT_TRUE(AfxSocketInit());
    fw::SetSocketInitCheck([] { return false; });
    EXPECT_FALSE(AfxSocketInit());
    // The check is global to the program, so it is put back to the default before other tests run.
    fw::SetSocketInitCheck(nullptr);
    EXPECT_TRUE(AfxSocketInit());
}

}  // namespace
