// Quillon's main frame on the headless backend, against the terminal simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "framework/headless/frame_driver.h"
#include "framework/input.h"
#include "resources/quillon/quillon_command_ids.h"
#include "resources/quillon/quillon_resources.h"
#include "terminal/main_frame.h"
#include "terminal/quillon_dialogs.h"
#include "terminal/quillon_version.h"
#include "terminal_fixture.h"
#include "tests/platform/file_faults.h"

namespace {

using namespace quillon;

class QuillonWindowTest : public termtest::TerminalFixture {
protected:
    void SetUp() override {
        RegisterQuillonResources();
        StartServer();
        frame = std::make_unique<CMainFrame>(*settings, logPath);
        fw::SetMainWindow(frame.get());
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    }
    void TearDown() override {
        frame.reset();
        fw::SetMainWindow(nullptr);
        termtest::TerminalFixture::TearDown();
    }

    void ConnectFromBar() {
        drv.SetIPAddress(*frame, kAddressControlId, "127.0.0.1");
        frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
        fw::ChooseCommand(drv, *frame, kCmdConnect);
        ASSERT_TRUE(frame->Session().Connected());
        ASSERT_TRUE(server->WaitForAccepted(1, 5000));
    }

    std::vector<std::string> ViewText() const { return termtest::Lines(frame->View().GetWindowText()); }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(QuillonWindowTest, FrameHasItsMenusToolbarBarsAndTitle) {
    EXPECT_EQ(frame->GetWindowText(), FormatFrameTitle());
    EXPECT_EQ(FormatFrameTitle(ProductVersion{1, 2, 0, 0}), "Quillon V1.2");
    EXPECT_EQ(FormatFrameTitle(ProductVersion{0, 0, 0, 201}), "Quillon V0.0.201");

    const fw::FrameParts& parts = frame->Parts();
    ASSERT_NE(parts.menu, nullptr);
    std::vector<std::string> captions;
    for (const auto& m : parts.menu->menus) captions.push_back(m.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Connection", "&Edit", "&View", "Tools", "&Help"}));
    ASSERT_NE(parts.toolbar, nullptr);
    EXPECT_EQ(parts.toolbar->buttons.size(), 14u);
    // Every button shows a picture of the program's own (one of its shapes), not the blank square.
    for (const fw::ToolbarButton& button : parts.toolbar->buttons) {
        if (button.command == 0) continue;
        const fw::IconResource* picture = fw::FindIcon(button.icon);
        EXPECT_TRUE(picture != nullptr && !picture->shapes.empty()) << "button " << button.command;
    }
    EXPECT_EQ(parts.indicators, (std::vector<std::string>{"CAP", "NUM", "SCRL"}));
    EXPECT_EQ(CFrameWnd::CommandPrompt(kCmdConnect), "Connect to projector");
    EXPECT_EQ(CFrameWnd::CommandToolTip(kCmdConnect), "Connect");
    // Buttons of standard commands without a string of the program's take the framework's names.
    EXPECT_EQ(frame->ButtonToolTip(kCmdSendCommand), "Send Command");
    EXPECT_EQ(frame->ButtonToolTip(kCmdSave), "Save");
    EXPECT_EQ(frame->ButtonToolTip(kCmdAbout), "About");
    // Fly-by help while an item is highlighted, then the idle text again.
    frame->ShowCommandPrompt(kCmdOpenScript);
    EXPECT_EQ(frame->GetDlgItemText(kStatusPaneId), "Open script file for debugging");
    frame->ShowCommandPrompt(0);
    EXPECT_EQ(frame->GetDlgItemText(kStatusPaneId), "Ready");
    // The view's font, set as the view is first shown.
    EXPECT_EQ(frame->View().GetFont(), (fw::FontSpec{"Courier New", 11}));
    EXPECT_EQ(drv.Transcript("font "), (std::vector<std::string>{"font control 59648 \"Courier New\" 11"}));

    // The bar at first: the factory-default address, port "5000", the command box locked.
    EXPECT_EQ(frame->Bar().GetAddress(), kFactoryDefaultAddress);
    EXPECT_EQ(frame->Bar().GetPortText(), "5000");
    EXPECT_FALSE(frame->GetDlgItem(kCommandBoxId)->IsWindowEnabled());
    EXPECT_TRUE(frame->GetDlgItem(kPortBoxId)->IsWindowEnabled());

    // Enabling while disconnected.
    struct Case { int id; bool enabled; };
    for (const Case c : {Case{kCmdConnect, true}, Case{kCmdDisconnect, false}, Case{kCmdFactoryInfo, false},
                         Case{kCmdSendCommand, false}, Case{kCmdCustomize, false}, Case{kCmdAlwaysLogFile, true},
                         Case{kCmdStartScript, false}, Case{kCmdAbout, true}})
        EXPECT_EQ(frame->QueryCommand(c.id).Enabled(), c.enabled) << c.id;
    EXPECT_FALSE(frame->ExecuteCommand(kCmdDisconnect));

    fw::ChooseCommand(drv, *frame, kCmdAlwaysLogFile);
    EXPECT_TRUE(frame->QueryCommand(kCmdAlwaysLogFile).Checked());
}

// The view's size event lays the bar out for the view's width (pixels): the command box takes
// what the address and the port leave, small fonts below a text height of 17.
TEST_F(QuillonWindowTest, ResizingTheViewLaysOutTheBar) {
    using fw::PixelRect;
    auto placed = [&](int id) -> std::optional<PixelRect> {
        auto it = frame->Placements().find(id);
        return it != frame->Placements().end() ? std::optional<PixelRect>(it->second) : std::nullopt;
    };
    frame->SetScreenTextHeight(16);
    frame->View().DeliverSize(SIZE_RESTORED, 600, 300);
    EXPECT_EQ(placed(kCommandBoxId), (PixelRect{0, 2, 415, 12}));
    EXPECT_EQ(placed(kAddressControlId), (PixelRect{418, 2, 135, 21}));
    EXPECT_EQ(placed(kPortBoxId), (PixelRect{553, 2, 65, 12}));

    frame->SetScreenTextHeight(17);
    frame->View().DeliverSize(SIZE_RESTORED, 600, 300);
    EXPECT_EQ(placed(kCommandBoxId), (PixelRect{0, 2, 350, 12}));
    EXPECT_EQ(placed(kAddressControlId), (PixelRect{353, 2, 180, 25}));
    EXPECT_EQ(placed(kPortBoxId), (PixelRect{533, 2, 85, 12}));

    // Too narrow for the command box: it stays where it was; the others still move.
    frame->View().DeliverSize(SIZE_RESTORED, 250, 300);
    EXPECT_EQ(placed(kCommandBoxId), (PixelRect{0, 2, 350, 12}));
    EXPECT_EQ(placed(kAddressControlId), (PixelRect{3, 2, 180, 25}));
    // No width at all: nothing moves.
    frame->View().DeliverSize(SIZE_MINIMIZED, 0, 0);
    EXPECT_EQ(placed(kAddressControlId), (PixelRect{3, 2, 180, 25}));
    EXPECT_EQ(placed(kPortBoxId), (PixelRect{183, 2, 85, 12}));
}

// The About box: the program icon, the version text and OK, nothing else.
TEST_F(QuillonWindowTest, AboutBoxShowsTheIconAndTheVersion) {
    drv.OnNextLoop([&] {
        CWnd* about = drv.ActiveWindow();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->GetWindowText(), "About Quillon");
        std::vector<std::string> texts;
        int icons = 0;
        for (const auto& child : about->GetSafeHwnd()->children) {
            if (child->kind == fw::Kind::Static && (child->style & SS_ICON) != 0 && child->bigIcon != nullptr) ++icons;
            else texts.push_back(child->text);
        }
        EXPECT_EQ(icons, 1);
        EXPECT_EQ(texts, (std::vector<std::string>{FormatAboutVersion(), "OK"}));
        drv.Click(IDOK);
    });
    fw::ChooseCommand(drv, *frame, kCmdAbout);
    EXPECT_NE(frame->GetSafeHwnd()->bigIcon, nullptr);  // the frame's icon is the program's
}

TEST_F(QuillonWindowTest, EnterInTheBarSendsExactBytesAndTheEchoAppears) {
    ConnectFromBar();
    EXPECT_TRUE(frame->GetDlgItem(kCommandBoxId)->IsWindowEnabled());
    EXPECT_FALSE(frame->GetDlgItem(kAddressControlId)->IsWindowEnabled());
    EXPECT_TRUE(frame->QueryCommand(kCmdDisconnect).Enabled());
    EXPECT_FALSE(frame->QueryCommand(kCmdConnect).Enabled());
    // The address is remembered for the next start.
    EXPECT_EQ(ReadLastAddress(*settings), (AddressBytes{127, 0, 0, 1}));

    // The editable combo box takes the text as its edit does; Enter in it goes to the bar.
    drv.Focus(kCommandBoxId);
    fw::input::SetEditText(*frame->GetDlgItem(kCommandBoxId)->GetSafeHwnd(), " (sst?) ", 8);
    drv.PressKey(VK_RETURN);
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "(sst?)");
    ASSERT_TRUE(PumpUntil([&] { return ViewText().size() == 2; }));
    EXPECT_EQ(ViewText(), (std::vector<std::string>{"(SST?)", "(SST 1)"}));
    auto* box = static_cast<CComboBox*>(frame->GetDlgItem(kCommandBoxId));
    ASSERT_EQ(box->GetCount(), 1);
    EXPECT_EQ(box->GetLBText(0), " (sst?) ");

    // Clear empties the view; Disconnect unlocks the address again.
    fw::ChooseCommand(drv, *frame, kCmdClear);
    EXPECT_EQ(frame->View().GetWindowText(), "");
    fw::ChooseCommand(drv, *frame, kCmdDisconnect);
    EXPECT_FALSE(frame->Session().Connected());
    EXPECT_TRUE(frame->GetDlgItem(kAddressControlId)->IsWindowEnabled());
}

TEST_F(QuillonWindowTest, EnterInTheAddressControlConnects) {
    drv.SetIPAddress(*frame, kAddressControlId, "127.0.0.1");
    frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
    drv.Focus(kAddressControlId);
    drv.PressKey(VK_RETURN);
    EXPECT_TRUE(frame->Session().Connected());
    EXPECT_TRUE(server->WaitForAccepted(1, 5000));
    EXPECT_EQ(CWnd::GetFocus(), frame->GetDlgItem(kCommandBoxId));
}

TEST_F(QuillonWindowTest, InvalidPortIsRefused) {
    frame->SetDlgItemText(kPortBoxId, "abc");
    drv.ExpectMessageBox({.text = "Invalid Port number: 0."});
    fw::ChooseCommand(drv, *frame, kCmdConnect);
    EXPECT_FALSE(frame->Session().Connected());
}

TEST_F(QuillonWindowTest, FactoryInfoAsksForThePassword) {
    ConnectFromBar();
    // No password set: the command says how to set one and asks nothing.
    drv.ExpectMessageBox({.text = FactoryPasswordUnsetText(*settings)});
    fw::ChooseCommand(drv, *frame, kCmdFactoryInfo);

    std::string why;
    ASSERT_TRUE(SetFactoryPassword(*settings, "open-sesame", &why, 10)) << why;
    // A wrong password: the dialog closes and nothing else happens.
    drv.OnNextLoop([&] {
        drv.Type(kPasswordEditId, "wrong");
        drv.Click(IDOK);
    });
    fw::ChooseCommand(drv, *frame, kCmdFactoryInfo);
    EXPECT_TRUE(drv.MessageBoxes().size() == 1);
    EXPECT_EQ(frame->Session().OpenFactoryDialog(), nullptr);
}

// The factory dialog over the frame, end to end: the clock timer, a read, a write behind the
// challenge, the require-all box, and the close on disconnect.
TEST_F(QuillonWindowTest, FactoryDialogReadsAndWritesTheRecord) {
    server->Update([](sim::TerminalConfig& c) { c.fixedChallenge = std::make_pair(uint16_t{0x1234}, uint16_t{0x5678}); });
    std::string why;
    ASSERT_TRUE(SetFactoryPassword(*settings, "open-sesame", &why, 10)) << why;
    ConnectFromBar();
    drv.OnNextLoop([&] {
        drv.Type(kPasswordEditId, "open-sesame");
        drv.Click(IDOK);
    });
    auto readDate = [&] { return drv.FindControl(kReadDateId)->text; };
    auto picker = [&](int id) { return drv.FindControl(id)->dateTime; };
    auto asTuple = [](const fw::DateTime& t) { return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second); };
    drv.OnNextLoop([&] {
        auto* dlg = dynamic_cast<CFactoryInformationDlg*>(drv.ActiveWindow());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(frame->Session().OpenFactoryDialog()->Form(), dlg);
        fw::Window* ws = dlg->GetSafeHwnd();
        EXPECT_EQ(dlg->IsDlgButtonChecked(kFactoryAutoDateId), BST_CHECKED);
        EXPECT_TRUE(fw::TimerRunning(*ws, kFactoryClockTimerId));
        EXPECT_EQ(drv.FindControl(kFactoryModelId)->items, (std::vector<std::string>{"Halden", "Merrit", "Sorrel", "Tamber"}));
        EXPECT_EQ(dlg->GetDlgItemText(kFactoryModelId), "Halden");
        EXPECT_FALSE(drv.FindControl(kFactorySubtypeId)->Enabled());
        EXPECT_FALSE(drv.FindControl(kFactorySubtypeIdId)->Enabled());

        // A tick brings both pickers to the clock.
        drv.SetDateTime(kFactoryDateId, {2001, 2, 3, 4, 5, 6});
        drv.SetDateTime(kFactoryTimeId, {2001, 2, 3, 4, 5, 6});
        const FactoryDateTime before = LocalNow();
        drv.FireTimer(*dlg, kFactoryClockTimerId);
        const FactoryDateTime after = LocalNow();
        for (int id : {kFactoryDateId, kFactoryTimeId}) {
            const fw::DateTime t = picker(id);
            const fw::DateTime lo{before.year, before.month, before.day, before.hour, before.minute, before.second};
            const fw::DateTime hi{after.year, after.month, after.day, after.hour, after.minute, after.second};
            EXPECT_TRUE(asTuple(lo) <= asTuple(t) && asTuple(t) <= asTuple(hi)) << id;
        }

        // With Auto Date a read leaves the pickers; without it they take the record's.
        const fw::DateTime clockValue = picker(kFactoryDateId);
        drv.Click(kFactoryReadId);
        ASSERT_TRUE(PumpUntil([&] { return !readDate().empty(); }));
        EXPECT_EQ(readDate(), "07/04/2008");
        EXPECT_EQ(drv.FindControl(kReadTimeId)->text, "13:45:30");
        EXPECT_EQ(drv.FindControl(kReadModelId)->text, "Halden");
        EXPECT_EQ(drv.FindControl(kReadSerialId)->text, "SN0001");
        EXPECT_EQ(drv.FindControl(kReadSubtypeId)->text, " ");
        EXPECT_EQ(drv.FindControl(kReadSubtypeIdId)->text, "0");
        EXPECT_EQ(dlg->GetDlgItemText(kFactorySerialId), "SN0001");
        EXPECT_EQ(picker(kFactoryDateId), clockValue);
        drv.Click(kFactoryAutoDateId);
        EXPECT_FALSE(fw::TimerRunning(*ws, kFactoryClockTimerId));
        drv.FindControl(kReadDateId)->text.clear();
        drv.Click(kFactoryReadId);
        ASSERT_TRUE(PumpUntil([&] { return !readDate().empty(); }));
        EXPECT_EQ(picker(kFactoryDateId), (fw::DateTime{2008, 7, 4, 13, 45, 30}));
        EXPECT_EQ(picker(kFactoryTimeId), (fw::DateTime{2008, 7, 4, 13, 45, 30}));

        // An empty serial number: the box, nothing sent.
        drv.Type(kFactorySerialId, "");
        drv.ExpectMessageBox({.text = "Require all data fields to be filled:\n\nModel : Halden\nSerial Number : "
                                      "\nSubtype :  \nSubtypeId : 0"});
        drv.Click(kFactoryWriteId);

        drv.SelectText(kFactoryModelId, "Tamber");
        drv.Type(kFactorySerialId, "SN0002");
        drv.SetDateTime(kFactoryDateId, {2010, 1, 2, 23, 59, 59});
        drv.SetDateTime(kFactoryTimeId, {1999, 12, 31, 3, 4, 5});
        drv.Click(kFactoryWriteId);
        ASSERT_TRUE(PumpUntil([&] { return server->Writes().size() == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return !ViewText().empty() && ViewText().back() == "(ACK)"; }));
        // The read is shown; the challenge and the write are not.
        const std::vector<std::string> view = ViewText();
        EXPECT_EQ(std::count(view.begin(), view.end(), "(FCT? 0)"), 2);
        for (const std::string& line : view) EXPECT_EQ(line.find("FCT? 7"), std::string::npos) << line;
        for (const std::string& line : view) EXPECT_EQ(line.find("12524"), std::string::npos) << line;

        frame->Session().Disconnect();  // closes the dialog as with OK
    });
    fw::ChooseCommand(drv, *frame, kCmdFactoryInfo);
    EXPECT_EQ(drv.LoopDepth(), 0);
    EXPECT_EQ(frame->Session().OpenFactoryDialog(), nullptr);
    // 12524: the check value over the fixed challenge.
    EXPECT_EQ(server->Commands(),
              (std::vector<std::string>{"(FCT? 0)", "(FCT? 0)", "(FCT? 7 32)",
                                        "(FCT 12524 0 2010 01 02 03 04 05 \"Tamber\" \"SN0002\" \" \" 0)"}));
    ASSERT_EQ(server->Writes().size(), 1u);
    EXPECT_TRUE(server->Writes()[0].accepted);
    EXPECT_EQ(server->Record(), (sim::FactoryRecord{2010, 1, 2, 3, 4, 5, "Tamber", "SN0002", " ", 0}));
}

// The edit commands on the view and on the command box: what each leaves in the control and on
// the clipboard. The view's edits become the traffic's text (what Save writes).
TEST_F(QuillonWindowTest, EditCommandsActOnTheFocusedBoxOrElseTheView) {
    ConnectFromBar();
    const std::string traffic = "(SST?)\r\n(SST 1)\r\n";
    struct Case {
        const char* name;
        int target;  // kViewId or kCommandBoxId
        std::string text;
        int selStart, selEnd;
        std::optional<std::string> clipboard;
        int command;
        std::string textAfter, clipboardAfter;
    };
    const Case cases[] = {
        {"view copy", kViewId, traffic, 8, 15, std::nullopt, kCmdCopy, traffic, "(SST 1)"},
        {"view cut", kViewId, traffic, 0, 8, std::nullopt, kCmdCut, "(SST 1)\r\n", "(SST?)\r\n"},
        {"view paste keeps lines", kViewId, traffic, 17, 17, "A\r\nB", kCmdPaste, traffic + "A\r\nB", "A\r\nB"},
        {"view paste over a selection", kViewId, traffic, 1, 5, "XYZ", kCmdPaste, "(XYZ)\r\n(SST 1)\r\n", "XYZ"},
        {"box copy", kCommandBoxId, "(sst?)", 1, 4, std::nullopt, kCmdCopy, "(sst?)", "sst"},
        {"box cut", kCommandBoxId, "(sst?)", 1, 4, std::nullopt, kCmdCut, "(?)", "sst"},
        {"box paste takes the first line", kCommandBoxId, "()", 1, 1, "SST?\r\n(X)", kCmdPaste, "(SST?)", "SST?\r\n(X)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Window* w = frame->GetDlgItem(c.target)->GetSafeHwnd();
        if (c.target == kViewId) {
            frame->Session().Traffic().ReplaceText(c.text);
            drv.Focus(kViewId);
            EXPECT_EQ(frame->EditTarget(), w);
        } else {
            drv.Focus(kCommandBoxId);
            fw::input::SetEditText(*w, c.text, 0);
        }
        w->selStart = c.selStart;
        w->selEnd = c.selEnd;
        drv.Backend().SetClipboardText(c.clipboard.value_or("old"));
        ASSERT_TRUE(frame->QueryCommand(c.command).Enabled());
        fw::ChooseCommand(drv, *frame, c.command);
        EXPECT_EQ(w->text, c.textAfter);
        EXPECT_EQ(drv.Backend().ClipboardText(), c.clipboardAfter);
        if (c.target == kViewId) {
            EXPECT_EQ(frame->Session().Traffic().Text(), c.textAfter);
        }
    }

    // With the focus in neither (the address control while disconnected), the view is the target.
    fw::ChooseCommand(drv, *frame, kCmdDisconnect);
    drv.Focus(kAddressControlId);
    EXPECT_EQ(frame->EditTarget(), frame->View().GetSafeHwnd());

    // Nothing selected: Cut and Copy are greyed; Paste needs text on the clipboard.
    ConnectFromBar();
    drv.Focus(kCommandBoxId);
    fw::Window* box = frame->GetDlgItem(kCommandBoxId)->GetSafeHwnd();
    box->selStart = box->selEnd = 0;
    EXPECT_FALSE(frame->QueryCommand(kCmdCopy).Enabled());
    EXPECT_FALSE(frame->QueryCommand(kCmdCut).Enabled());
    EXPECT_TRUE(frame->QueryCommand(kCmdPaste).Enabled());
}

// One level of undo, as an edit control keeps it: Ctrl+Z undoes the last cut, Alt+Backspace
// (undo again) redoes it; new traffic leaves nothing to undo.
TEST_F(QuillonWindowTest, UndoRevertsTheLastCutUntilTheTrafficChanges) {
    TrafficLog& traffic = frame->Session().Traffic();
    traffic.AppendLine("(SST?)");
    traffic.AppendLine("(SST 1)");
    const std::string full = "(SST?)\r\n(SST 1)\r\n";
    EXPECT_FALSE(frame->QueryCommand(kCmdUndo).Enabled());
    frame->View().SetSel(0, 8);
    fw::ChooseCommand(drv, *frame, kCmdCut);
    EXPECT_EQ(traffic.Text(), "(SST 1)\r\n");
    EXPECT_EQ(fw::PressAccelerator(drv, *frame, "Z", fw::kAccelCtrl), kCmdUndo);
    EXPECT_EQ(traffic.Text(), full);
    EXPECT_EQ(frame->View().GetWindowText(), full);
    fw::PressAccelerator(drv, *frame, "Backspace", fw::kAccelAlt);
    EXPECT_EQ(traffic.Text(), "(SST 1)\r\n");
    traffic.AppendLine("(SST 2)");
    EXPECT_FALSE(frame->QueryCommand(kCmdUndo).Enabled());
    fw::PressAccelerator(drv, *frame, "Z", fw::kAccelCtrl);
    EXPECT_EQ(traffic.Text(), "(SST 1)\r\n(SST 2)\r\n");
}

// A burst of replies past the cap: the view holds exactly the traffic's newest 1000 lines with
// the caret at the end, also once the view's own edit has become the traffic.
TEST_F(QuillonWindowTest, ABurstOfRepliesLeavesTheNewest1000LinesInTheView) {
    ConnectFromBar();
    std::string burst;
    for (int i = 1; i <= 1500; ++i) burst += "(SST " + std::to_string(i) + ")";
    server->SendRaw(burst);
    CQuillonView& view = frame->View();
    ASSERT_TRUE(PumpUntil([&] { return !ViewText().empty() && ViewText().back() == "(SST 1500)"; }));
    const std::vector<std::string> lines = ViewText();
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "(SST 501)");
    EXPECT_EQ(view.GetWindowText(), frame->Session().Traffic().Text());
    int start = 0, end = 0;
    view.GetSel(start, end);
    EXPECT_EQ(start, static_cast<int>(view.GetWindowText().size()));
    EXPECT_EQ(end, start);

    drv.Focus(kViewId);
    view.SetSel(0, 11);  // "(SST 501)\r\n"
    fw::ChooseCommand(drv, *frame, kCmdCut);
    server->SendRaw("(SST 1501)(SST 1502)");
    ASSERT_TRUE(PumpUntil([&] { return ViewText().back() == "(SST 1502)"; }));
    EXPECT_EQ(view.GetWindowText(), frame->Session().Traffic().Text());
    EXPECT_EQ(ViewText().front(), "(SST 503)");
    EXPECT_EQ(ViewText().size(), 1000u);
}

// Save asks for a file the first time and writes the view's text raw; later saves (Ctrl+S)
// go to the same file. A file that cannot be written is reported.
TEST_F(QuillonWindowTest, SaveWritesTheViewToTheFileChosenFirst) {
    TrafficLog& traffic = frame->Session().Traffic();
    traffic.AppendLine("(SST?)");
    traffic.AppendLine("LOOP CNT = (1 of 3)\n Script Terminated");
    const std::string path = dir + "/saved.txt";
    drv.ExpectFileDialog({.save = true, .flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT}, path);
    fw::ChooseCommand(drv, *frame, kCmdSave);
    EXPECT_EQ(termtest::ReadFile(path), "(SST?)\r\nLOOP CNT = (1 of 3)\n Script Terminated\r\n");
    EXPECT_EQ(frame->Document().GetTitle(), "saved.txt");

    traffic.AppendLine("(SST 1)");
    fw::PressAccelerator(drv, *frame, "S", fw::kAccelCtrl);  // no dialog this time
    EXPECT_EQ(termtest::Lines(termtest::ReadFile(path)).back(), "(SST 1)");

    drv.ExpectFileDialog({.save = true}, dir + "/no-such-folder/x.txt");
    drv.ExpectMessageBox({.text = "The log could not be saved to " + dir + "/no-such-folder/x.txt."});
    fw::ChooseCommand(drv, *frame, kCmdSaveLogAs);
    EXPECT_EQ(frame->Document().GetPathName(), path);  // the failed name is not taken

    // A disk that fills up midway: the file saved before stays whole, and the box says so.
    const std::string before = termtest::ReadFile(path);
    for (int i = 0; i < 50; ++i) traffic.AppendLine("(SST 2)");
    drv.ExpectMessageBox({.text = "The log could not be saved to " + path + "."});
    {
        filefaults::FileSizeLimit full(before.size() + 10);
        ASSERT_TRUE(full.Ok());
        fw::PressAccelerator(drv, *frame, "S", fw::kAccelCtrl);
    }
    EXPECT_EQ(termtest::ReadFile(path), before);
}

// Set Font opens the font dialog on the view's font; Cancel keeps it, OK replaces it. Print
// hands the whole text and the font to the printer dialog; a failed print is reported.
TEST_F(QuillonWindowTest, SetFontAndPrintUseTheViewsFont) {
    fw::FrameScript script(drv);
    const fw::FontSpec courier{"Courier New", 11};
    const fw::FontSpec chosen{"Liberation Mono", 14, true, false};
    script.ExpectFontDialog(std::nullopt, courier);
    fw::ChooseCommand(drv, *frame, kCmdSetFont);
    EXPECT_EQ(frame->View().GetFont(), courier);
    script.ExpectFontDialog(chosen, courier);
    fw::ChooseCommand(drv, *frame, kCmdSetFont);
    EXPECT_EQ(frame->View().GetFont(), chosen);
    EXPECT_EQ(drv.Transcript("font ").back(), "font control 59648 \"Liberation Mono\" 14 bold");

    frame->Session().Traffic().AppendLine("(SST?)");
    frame->Session().Traffic().AppendLine("(SST 1)");
    script.ExpectPrint(fw::PrintResult::Printed);
    fw::ChooseCommand(drv, *frame, kCmdPrint);
    script.ExpectPrint(fw::PrintResult::Cancelled);
    fw::PressAccelerator(drv, *frame, "P", fw::kAccelCtrl);
    script.ExpectPrint(fw::PrintResult::Failed);
    drv.ExpectMessageBox({.text = "The log could not be printed."});
    fw::ChooseCommand(drv, *frame, kCmdPrint);
    const std::vector<fw::PrintRequest> prints = drv.Backend().Prints();
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[0].text, "(SST?)\r\n(SST 1)\r\n");
    EXPECT_EQ(prints[0].font, chosen);
    EXPECT_EQ(prints[0].documentName, "Untitled");
    EXPECT_EQ(drv.Transcript("print ")[0],
              "print name=\"Untitled\" font=\"Liberation Mono\" 14 bold lines=2 answer=printed");
}

TEST_F(QuillonWindowTest, ViewMenuShowsAndHidesTheBars) {
    EXPECT_TRUE(frame->QueryCommand(ID_VIEW_TOOLBAR).Checked());
    fw::ChooseCommand(drv, *frame, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->QueryCommand(ID_VIEW_TOOLBAR).Checked());
    fw::ChooseCommand(drv, *frame, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame->QueryCommand(ID_VIEW_STATUS_BAR).Checked());
    EXPECT_FALSE(frame->GetDlgItem(kStatusPaneId)->IsWindowVisible());
    fw::ChooseCommand(drv, *frame, ID_VIEW_TOOLBAR);
    EXPECT_EQ(drv.Transcript("bars "), (std::vector<std::string>{"bars 128 toolbar=off status=on",
                                                                 "bars 128 toolbar=off status=off",
                                                                 "bars 128 toolbar=on status=off"}));
    // F6 (next pane) has nothing to switch to in a frame with one view: it does nothing.
    EXPECT_FALSE(frame->QueryCommand(kCmdNextPane).Enabled());
}

// The password and the serial number take at most 12 characters as they are typed.
TEST_F(QuillonWindowTest, PasswordAndSerialEditsTakeTwelveCharacters) {
    FactoryInformation info([](const std::string&) {}, CheckValueParams());
    CPasswordDlg password;
    CFactoryInformationDlg factory(info);
    const struct {
        CDialog* dlg;
        int templateId, edit;
    } cases[] = {{&password, IDD_PASSWORD, kPasswordEditId}, {&factory, IDD_FACTORY_INFO, kFactorySerialId}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        ASSERT_TRUE(c.dlg->Create(c.templateId));
        c.dlg->ShowWindow(SW_SHOW);
        EXPECT_EQ(static_cast<CEdit*>(c.dlg->GetDlgItem(c.edit))->GetLimitText(), 12);
        drv.Type(*c.dlg, c.edit, "ABCDEFGHIJKLMN");
        EXPECT_EQ(c.dlg->GetDlgItemText(c.edit), "ABCDEFGHIJKL");
        c.dlg->DestroyWindow();
    }
}

}  // namespace
