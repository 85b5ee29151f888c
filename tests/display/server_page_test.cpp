// The Server page end to end against the projector simulator over loopback TCP: the three
// bursts of queries on activation and what they show, the sets with their bytes, the range
// checks, Set Time's source check, the browse and view flows through the web browser dialog
// (only http and https addresses are opened), the status boxes and the remembered servers.
#include <cstdint>
#include <string>
#include <vector>

#include "display/server.h"
#include "display/web_browser_dlg.h"
#include "framework/input.h"
#include "simulator/commands_timeline.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// Position of the Server page among the sheet's tabs. Selecting it is what starts the page's
// queries, so a test that wants them again has to go to another tab first.
constexpr int kServerTab = 5;

// Packs a time stamp as the tests expect it in the projector's state: the fourth unit (ticks or
// frames) in the low byte, the hour in the high one. Time(23, 7, 59, 1) gives 0x013B0717. The
// casts come before the shifts, so an hour of 0xFF, which stands for -1, fills the top byte
// without overflowing a signed int.
uint32_t Time(int fourth, int second, int minute, int hour) {
    return static_cast<uint32_t>(fourth) | static_cast<uint32_t>(second) << 8 | static_cast<uint32_t>(minute) << 16 |
           static_cast<uint32_t>(hour) << 24;
}

// A reply that goes out as usual, and one refused with a NACK.
sim::Fault Passed() {
    // Queued faults are used up one per request, in order. This one changes nothing in the reply
    // but takes a place in the queue, which lets a test put a refusal at a chosen later request.
    sim::Fault f;
    f.kind = sim::Fault::Delay;
    return f;
}
sim::Fault Refused() {
    sim::Fault f;
    f.kind = sim::Fault::Nack;
    f.nack0 = 0x05;
    return f;
}

// Fixture for tests that start on the Server tab: StartOnPage brings the page up, Items and
// Timeline look at the simulator's side of the link, Ctl and Text at the page's controls, and
// InBrowser scripts the modal browser dialog.
class ServerPageTest : public projcommtest::ProjCommTest {
protected:
    // The simulator with `change` applied, the link over TCP, then the Server tab.
    sim::Projector& StartOnPage(const std::function<void(sim::Config&)>& change = nullptr) {
        // The order matters: the link is opened first, then the log and the received requests are
        // cleared, and the tab is selected last. What Items returns right after this call is
        // therefore the page's own activation traffic, without the requests of connecting.
        sim::Projector& projector = Start(change);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), kServerTab);
        return projector;
    }
    CServer& Server() { return g_pKinetraSheet->ServerPage(); }
    fw::Window* Ctl(int id) { return Server().GetSafeHwnd()->FindChild(id); }
    std::string Text(int id) { return Ctl(id)->text; }
    // The (Cmd2, Cmd3) of every request since the last ClearReceived.
    std::vector<std::pair<int, int>> Items() {
        // The list keeps the order of arrival, so comparing it with an expected list checks order
        // and count as well as the commands themselves.
        std::vector<std::pair<int, int>> out;
        for (const sim::Request& r : sim_->Received()) out.emplace_back(r.frame.cmd2, r.frame.cmd3);
        return out;
    }
    // Returned by value: a snapshot, so each check after a further set needs a call of its own.
    sim::TimelineState Timeline() { return sim_->State(); }
    // The next modal loop (the web browser dialog): where it starts, then `then` in it.
    void InBrowser(std::function<void(fw::Window& browser, fw::Window& caption)> then) {
        // Call this before the click that opens the dialog, because that click does not return
        // until the dialog closes. The callback must therefore end the dialog itself, with IDOK or
        // IDCANCEL. It is captured by value since it runs after InBrowser has returned.
        drv.OnNextLoop([this, then] {
            fw::Window* browser = drv.FindControl(IDC_WEB_BROWSER);
            fw::Window* caption = drv.FindControl(IDC_WEB_CAPTION);
            // A failed ASSERT leaves just this lambda, ahead of the dereference below; the test
            // body carries on.
            ASSERT_NE(browser, nullptr);
            then(*browser, *caption);
        });
    }
};

// The full activation sequence: five timeline queries (0x57), four subtitle (0x58) and four
// metadata (0x5A). The bursts end after 5, 9 and 13 requests, the counts that the failure test
// relies on.
const std::vector<std::pair<int, int>> kActivation = {
    {0x57, 0}, {0x57, 1}, {0x57, 2}, {0x57, 3}, {0x57, 4},
    {0x58, 0}, {0x58, 1}, {0x58, 2}, {0x58, 3},
    {0x5A, 0}, {0x5A, 1}, {0x5A, 2}, {0x5A, 3}};

TEST_F(ServerPageTest, ActivationReadsTheThreeFunctionsInBurstsAndShowsThem) {
    StartOnPage([](sim::Config& c) {
        // Bit 0 is the running flag and bit 2 the slow clock, so both boxes must come up checked.
        c.timelineFlags = 0x05;
        c.timelineTimeSource = 2;  // neither radio
        // 125 ticks are shown as .500 of a second, which puts 250 ticks in a second. The frames
        // stamp below differs in every field, so a mix-up of the two would show in the text.
        c.timelineTicks = Time(125, 30, 15, 2);
        c.timelineFrames = Time(10, 5, 3, 1);
        // The rate travels in millionths: 48000000 is shown as 48, and typing 25 in a later test
        // sends 25000000.
        c.frameRateNumerator = 48000000;
        c.subtitle.enable = 1;
        c.subtitle.uri = "http://subs.local/reel1.xml";
        c.subtitle.timeoutSeconds = 20;
        c.subtitle.offset = {7, 2, 3, 0xFF};  // ticks, second, minute, hour
        c.metadata.offset = {0, 200, 200, 1};
    });
    EXPECT_EQ(Items(), kActivation);
    EXPECT_EQ(Text(IDC_SRV_CURRENT_TIME),
              "002 : 15 : 30.500 HMS\r\n=========================\r\n002 : 15 : 30 : 125 Ticks\r\n"
              "001 : 03 : 05 : 010 Frames\r\n");
    EXPECT_EQ(Ctl(IDC_SRV_RUNNING)->check, BST_CHECKED);
    EXPECT_EQ(Ctl(IDC_SRV_CLOCK_SLOW)->check, BST_CHECKED);
    EXPECT_EQ(Ctl(IDC_SRV_SOURCE_292)->check, BST_UNCHECKED);
    EXPECT_EQ(Ctl(IDC_SRV_SOURCE_INTERNAL)->check, BST_UNCHECKED);
    EXPECT_EQ(Ctl(IDC_SRV_UNIT_FRAMES)->check, BST_CHECKED);
    EXPECT_EQ(Text(IDC_SRV_FRAME_RATE), "48");
    EXPECT_EQ(Ctl(IDC_SRV_SUB_ENABLED)->check, BST_CHECKED);
    EXPECT_EQ(Text(IDC_SRV_SUB_URI), "http://subs.local/reel1.xml");
    EXPECT_EQ(Text(IDC_SRV_SUB_TIMEOUT), "20");
    const Texts subtitleOffset = {Text(IDC_SRV_SUB_OFFSET_HOUR), Text(IDC_SRV_SUB_OFFSET_MINUTE),
                                  Text(IDC_SRV_SUB_OFFSET_SECOND), Text(IDC_SRV_SUB_OFFSET_TICKS)};
    EXPECT_EQ(subtitleOffset, (Texts{"255", "3", "2", "7"}));  // an hour of -1 reads back as 255
    EXPECT_EQ(Text(IDC_SRV_META_OFFSET_MINUTE), "200");
    EXPECT_EQ(Ctl(IDC_SRV_META_ENABLED)->check, BST_UNCHECKED);
}

TEST_F(ServerPageTest, AFailedReplyShowsOneBoxStopsTheChainAndLeavesNothingOnTheLink) {
    struct Case {
        int faultAt;  // the request whose reply is refused, in activation order
        std::string box;
        size_t requests;  // how many went out before the chain stopped
    };
    // A burst goes out whole before a refusal in it stops the chain. Refusing request 0 or 2 thus
    // still gives 5 requests, refusing request 5 (the first subtitle query) gives 5 + 4 = 9, and
    // refusing 11 lets all 13 out.
    const std::vector<Case> cases = {
        {0, "An error occurred while retrieving Timeline settings !! (read response failed)", 5},
        {2, "An error occurred while retrieving Timeline settings !! (read response failed)", 5},
        {5, "An error occurred while retrieving Subtitle settings !! (read response failed)", 9},
        {11, "An error occurred while retrieving Metadata settings !! (read response failed)", 13},
    };
    StartOnPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faultAt);
        // Leaving the page makes the later SelectTab a real activation, with a new chain of
        // queries.
        drv.SelectTab(Sheet(), 0);
        sim_->ClearReceived();
        // For faultAt 2, two replies pass and the third is refused.
        for (int i = 0; i < c.faultAt; ++i) sim_->PushFault(Passed());
        sim_->PushFault(Refused());
        drv.ExpectMessageBox({.text = c.box});
        drv.SelectTab(Sheet(), kServerTab);
        drv.Verify();
        EXPECT_EQ(sim_->Received().size(), c.requests);
        sim_->ClearFaults();
        // Every reply of the failed burst was taken: the next read gets its own.
        sim_->ClearReceived();
        // A reply left over from the failed burst would be taken as the answer to the first query
        // here and upset the chain; the full sequence shows that none was.
        drv.Click(IDC_SRV_UPDATE_PAGE);
        EXPECT_EQ(Items(), kActivation);
    }
    EXPECT_EQ(Text(IDC_SRV_SUB_URI), "http://subtitles.example/show.xml");
}

TEST_F(ServerPageTest, SetsSendTheirValuesAndRangesAreChecked) {
    StartOnPage();
    // The two clicks also show that setting one flag keeps the other: 0x04 first, then 0x04 with
    // 0x01 added.
    drv.Click(IDC_SRV_CLOCK_SLOW);
    EXPECT_EQ(Timeline().timelineFlags, 0x04);
    drv.Click(IDC_SRV_RUNNING);  // sets the flags, then reads the timeline again
    EXPECT_EQ(Timeline().timelineFlags, 0x05);
    drv.Click(IDC_SRV_SOURCE_292);
    EXPECT_EQ(Timeline().timelineTimeSource, 0);
    drv.Type(IDC_SRV_FRAME_RATE, "25");
    drv.PressKey(VK_RETURN);
    EXPECT_EQ(Timeline().frameRateNumerator, 25000000u);

    // Metadata minute and second take up to 255; the subtitle ones up to 59.
    drv.Type(IDC_SRV_META_OFFSET_HOUR, "-1");
    drv.Type(IDC_SRV_META_OFFSET_MINUTE, "200");
    drv.Type(IDC_SRV_META_OFFSET_SECOND, "201");
    drv.Type(IDC_SRV_META_OFFSET_TICKS, "9");
    drv.Click(IDC_SRV_META_SET_OFFSET);
    // Stored lowest unit first: ticks 9, second 201, minute 200, then the hour, where -1 becomes
    // 0xFF.
    EXPECT_EQ(Timeline().metadata.offset, (std::array<uint8_t, 4>{9, 201, 200, 0xFF}));
    sim_->ClearReceived();
    drv.Type(IDC_SRV_SUB_OFFSET_MINUTE, "60");
    drv.ExpectMessageBox({.text = "Please enter an integer between 0 and 59.", .icon = fw::Icon::Exclamation});
    drv.Click(IDC_SRV_SUB_SET_OFFSET);
    // The range check comes before any traffic, so a value out of range leaves the link untouched.
    EXPECT_TRUE(sim_->Received().empty());
    drv.Type(IDC_SRV_SUB_OFFSET_MINUTE, "59");
    drv.Type(IDC_SRV_SUB_TIMEOUT, "30");
    drv.Focus(IDC_SRV_SUB_URI);  // the time-out's focus-lost handler sends it
    EXPECT_EQ(Timeline().subtitle.timeoutSeconds, 30);
    drv.Type(IDC_SRV_SUB_URI, "http://subs.local/b.xml");
    drv.PressKey(VK_RETURN);
    EXPECT_EQ(Timeline().subtitle.uri, "http://subs.local/b.xml");
}

TEST_F(ServerPageTest, SetTimeOnlyWithTheInternalSourceInTheChosenUnit) {
    StartOnPage([](sim::Config& c) { c.timelineTimeSource = 0; });
    drv.Type(IDC_SRV_TIME_HOUR, "-1");
    drv.Type(IDC_SRV_TIME_MINUTE, "59");
    drv.Type(IDC_SRV_TIME_SECOND, "7");
    drv.Type(IDC_SRV_TIME_FOURTH, "23");
    drv.ExpectMessageBox({.text = "Time Stamp can only be changed when Internal Time Source is used!!"});
    drv.Click(IDC_SRV_SET_TIME);
    drv.Verify();
    // The refused set must not have reached the projector, whose frames stamp is still zero.
    EXPECT_EQ(Timeline().timelineFrames, 0u);

    // The source changes in the simulator without the page being told. The next click succeeds all
    // the same, so Set Time must ask the projector for its source and not rely on what the page
    // last showed.
    sim_->Update([](sim::Config& c) { c.timelineTimeSource = 1; });
    drv.Click(IDC_SRV_SET_TIME);  // unit "Frames", set at start
    EXPECT_EQ(Timeline().timelineFrames, Time(23, 7, 59, 0xFF));
    // The last "255" in the text is the hour that begins the Frames line, so the comparison covers
    // that line and skips the ticks above it. Were there no 255 at all, substr would throw for a
    // start position of npos.
    EXPECT_EQ(Text(IDC_SRV_CURRENT_TIME).substr(Text(IDC_SRV_CURRENT_TIME).rfind("255")),
              "255 : 59 : 07 : 023 Frames\r\n");
    drv.Click(IDC_SRV_UNIT_TICKS);
    drv.Type(IDC_SRV_TIME_HOUR, "1");
    drv.Click(IDC_SRV_SET_TIME);
    EXPECT_EQ(Timeline().timelineTicks, Time(23, 7, 59, 1));

    // The refusal meets the first request of the click, the read of the timeline settings, so the
    // box tells of retrieving and not of setting.
    sim_->PushFault(Refused());
    drv.ExpectMessageBox({.text = "An error occurred while retrieving Timeline settings !! (receive failed)"});
    drv.Click(IDC_SRV_SET_TIME);
}

TEST_F(ServerPageTest, BrowseTakesTheBrowsersAddressAndRemembersTheServers) {
    StartOnPage([](sim::Config& c) { c.subtitle.uri = "ftp://files.local/reel.xml"; });
    drv.Type(IDC_SRV_SUB_SERVER, "subs.local:8080");
    // The boxes and the browser script are queued before the click, since both appear inside it.
    // The ftp address cannot be opened, so the browser starts at the typed server instead.
    drv.ExpectMessageBox({.text = "WARNING: Cannot display non-HTTP referenced URIs.\r\n"
                                  "Browser will still be displayed for making a new selection"});
    InBrowser([this](fw::Window& browser, fw::Window& caption) {
        EXPECT_EQ(caption.text, "Select Subtitle Control File (URI) from:\r\nsubs.local:8080");
        EXPECT_EQ(browser.text, "http://subs.local:8080");  // the server as typed, opened as http
        EXPECT_EQ(browser.navigations, 1u);
        // Stands in for the user following a link. OK then takes the address the browser has
        // reached, not the one it was opened with, and the page sends it to the projector.
        fw::input::Navigated(browser, "http://subs.local:8080/show/reel2.xml");
        drv.Click(IDOK);
    });
    drv.Click(IDC_SRV_SUB_BROWSE);
    drv.Verify();
    EXPECT_EQ(Text(IDC_SRV_SUB_URI), "http://subs.local:8080/show/reel2.xml");
    EXPECT_EQ(Timeline().subtitle.uri, "http://subs.local:8080/show/reel2.xml");
    const plat::SettingsStore store("kinetra");
    std::string server;
    ASSERT_TRUE(store.GetString(kServerSettingsKey, kSubtitleServerValue, &server));
    EXPECT_EQ(server, "subs.local:8080");
    // Both servers are stored together: the metadata one, never typed, is present as an empty
    // text. This differs from a missing value, for which GetString returns false.
    ASSERT_TRUE(store.GetString(kServerSettingsKey, kMetadataServerValue, &server));
    EXPECT_EQ(server, "");

    // An http URI starts the browser one level up; Cancel keeps everything.
    InBrowser([this](fw::Window& browser, fw::Window&) {
        EXPECT_EQ(browser.text, "http://subs.local:8080/show/reel2.xml/..");
        drv.Click(IDCANCEL);
    });
    sim_->ClearReceived();
    drv.Click(IDC_SRV_SUB_BROWSE);
    EXPECT_EQ(Timeline().subtitle.uri, "http://subs.local:8080/show/reel2.xml");
    EXPECT_EQ(CountRequests(0x58), 4u);  // the refresh, no set
}

TEST_F(ServerPageTest, BrowsingWhileEnabledIgnoresTheChoiceAndKeepsTheSettings) {
    StartOnPage([](sim::Config& c) { c.metadata.enable = 1; });
    drv.ExpectMessageBox({.text = "WARNING: Cannot change selected URI while Metadata control is enabled!!\r\n"
                                  "Browser will still be displayed (but selection will not be used)"});
    InBrowser([this](fw::Window& browser, fw::Window& caption) {
        // With no server typed, the caption names the local machine.
        EXPECT_EQ(caption.text, "Select Metadata Control File (URI) from:\r\n<local machine>");
        fw::input::Navigated(browser, "http://elsewhere.local/x.xml");
        drv.Click(IDOK);
    });
    drv.Click(IDC_SRV_META_BROWSE);
    drv.Verify();
    EXPECT_EQ(Timeline().metadata.uri, "http://metadata.example/show.xml");
    std::string server;
    // Although the dialog was closed with OK, the ignored choice stores no server either.
    EXPECT_FALSE(plat::SettingsStore("kinetra").GetString(kServerSettingsKey, kMetadataServerValue, &server));
}

TEST_F(ServerPageTest, ViewOpensOnlyHttpAddressesFromTheProjector) {
    StartOnPage([](sim::Config& c) {
        // The length of 24 keeps the text whole; without it the string would end at the null byte,
        // after 19 characters. The page drops that byte and joins the rest, giving "a.xml".
        c.subtitle.uri = std::string("http://subs.local/a\0.xml", 24);
        c.metadata.uri = "file:///etc/passwd";
    });
    InBrowser([this](fw::Window& browser, fw::Window& caption) {
        // 29 characters cover the heading and its line break; the address after them is left out
        // of the comparison.
        EXPECT_EQ(caption.text.substr(0, 29), "View Subtitle Control File:\r\n");
        EXPECT_EQ(browser.text, "http://subs.local/a.xml");
        EXPECT_EQ(browser.navigations, 1u);
        drv.Click(IDOK);
    });
    drv.Click(IDC_SRV_SUB_VIEW);
    InBrowser([this](fw::Window& browser, fw::Window& caption) {
        EXPECT_EQ(caption.text, "View Metadata Control File:\r\nfile:///etc/passwd\r\n"
                                "Not opened (only http and https addresses are opened): file:///etc/passwd");
        EXPECT_EQ(browser.navigations, 0u);
        EXPECT_EQ(browser.text, "");
        drv.Click(IDCANCEL);
    });
    drv.Click(IDC_SRV_META_VIEW);
    drv.Verify();
}

TEST(WebBrowserAddress, OnlyHttpAndHttpsAreOpened) {
    struct Case {
        std::string in, out;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"", "", false},
        {"http://a/b", "http://a/b", false},
        {"HTTPS://a/b", "HTTPS://a/b", false},
        {"subs.local", "http://subs.local", false},
        {"10.1.2.3:8080/x", "http://10.1.2.3:8080/x", false},
        {std::string("ht\0tp://a", 9), "http://a", false},
        {"file:///etc/passwd", "", true},
        {"javascript:alert(1)", "", true},
        {"ftp://a/b", "", true},
        {"about:blank", "", true},
    };
    for (const Case& c : cases) {
        bool refused = false;
        EXPECT_EQ(BrowsableAddress(c.in, refused), c.out) << c.in;
        EXPECT_EQ(refused, c.refused) << c.in;
    }
}

TEST_F(ServerPageTest, StatusBoxesShowTheBlock) {
    std::vector<uint8_t> full(17, 0);  // the texts from byte 17
    full[0] = 0x02;
    full[1] = 0x81;  // collected: System Reset, Event Missed
    full[2] = 0x62;  // + Subtitle-XML (bit 1); bits 5 and 6 have no text
    full[5] = 0x10;  // first: File Not Found
    full[6] = 0x08;  // HTTP Connection
    // Both times are stored lowest unit first: 5, 4, 3, 2 is shown as 2:03:04:005, and 9, 8, 7, 1
    // as 1:07:08:009.
    full[9] = 5, full[10] = 4, full[11] = 3, full[12] = 2;
    full[13] = 9, full[14] = 8, full[15] = 7, full[16] = 1;
    // A null byte separates the two texts, and the second has none after it: it must be read up to
    // the end of the block, here 17 + 6 + 1 + 14 = 38 bytes.
    const std::string tail = std::string("uuid-1") + '\0' + "http://x/y.xml";
    full.insert(full.end(), tail.begin(), tail.end());
    StartOnPage([&](sim::Config& c) {
        c.subtitle.status = full;
        // The shortest block that is accepted; one byte less, further down, brings the size error.
        c.metadata.status = std::vector<uint8_t>(19, 0);
    });
    const std::string hyphens(60, '-');
    drv.ExpectMessageBox({.text = "Subtitle Function ON\r\nError Reported !!\r\n" + hyphens +
                                  "\r\nFirst Error:\r\n  File Not Found Error\r\n  HTTP Connection Error\r\n"
                                  "  Timeline:   2:03:04:005\r\n  XML Time:   1:07:08:009\r\n"
                                  "  UUID: uuid-1\r\n  URI:  http://x/y.xml\r\n" +
                                  hyphens + "\r\nCollected Errors:\r\n  System Reset (since last status read)\r\n"
                                            "  Event Missed\r\n  Subtitle-XML Syntax Error\r\n",
                          .title = "Subtitle Status"});
    drv.Click(IDC_SRV_SUB_STATUS);
    drv.ExpectMessageBox({.text = "Metadata Function ON\r\nNo Error Reported\r\n", .title = "Metadata Status"});
    drv.Click(IDC_SRV_META_STATUS);
    sim_->Update([](sim::Config& c) { c.metadata.status = std::vector<uint8_t>(18, 0); });
    drv.ExpectMessageBox({.text = "Metadata Status data too small (minimum 19 bytes) !!", .title = "ERROR"});
    drv.Click(IDC_SRV_META_STATUS);
    sim_->PushFault(Refused());
    drv.ExpectMessageBox(Error("Could not get Subtitle Status !!"));
    drv.Click(IDC_SRV_SUB_STATUS);
}

TEST_F(ServerPageTest, RememberedServersAreShownAtStart) {
    {
        plat::SettingsStore store("kinetra");
        // A remembered server longer than 1024 characters is cut to that length when shown.
        ASSERT_TRUE(store.SetString(kServerSettingsKey, kSubtitleServerValue, std::string(1030, 's')));
        // Here the text ends at the null byte and "junk" is lost, unlike a viewed address, where
        // the byte is dropped and the rest kept.
        ASSERT_TRUE(store.SetString(kServerSettingsKey, kMetadataServerValue, std::string("meta\0junk", 9)));
    }
    StartOnPage();
    EXPECT_EQ(Text(IDC_SRV_SUB_SERVER), std::string(1024, 's'));
    EXPECT_EQ(Text(IDC_SRV_META_SERVER), "meta");
}

}  // namespace
