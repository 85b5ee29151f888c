// The File-Sys page's listing end to end: the page, the command library and the link against
// the simulator's file system over loopback TCP (one case over the pseudo-terminal); rows,
// space texts, log lines, boxes and the requests the simulator received are compared exactly.
#include <functional>
#include <string>
#include <vector>

#include "link/projector_file_type.h"
#include "simulator/projector_fs.h"
#include "tests/files/file_sys_fixture.h"

namespace filesystest {
namespace {

constexpr sim::FsTime kStamp = {5, 4, 3, 2, 1, 26, 20};  // 2026/01/02 03:04:05

std::vector<uint8_t> Bytes(size_t n) { return std::vector<uint8_t>(n, 0x5A); }

sim::Fault MakeFault(sim::Fault::Kind kind) {
    sim::Fault f;
    f.kind = kind;
    return f;
}

sim::Frame Reply(uint8_t type, uint8_t cmd2, uint8_t cmd3) {
    sim::Frame f;
    f.type = type;
    f.cmd2 = cmd2;
    f.cmd3 = cmd3;
    return f;
}

class FileSysListingTest : public FileSysTest {
protected:
    // The simulator with its files in place before the tab's first listing.
    sim::Projector& Open(const std::function<void(sim::ProjectorFs&)>& fill, bool serial = false) {
        sim::Projector& projector = Start();
        {
            auto fs = projector.Fs();
            fs->SetDiskSpace(1023, 5u * 1024 * 1024 + 1023);
            if (fill) fill(*fs);
        }
        drv.Click(serial ? IDC_SERIAL_PORT : IDC_EXTERNAL_ETHERNET_PORT);
        CountReceives();
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), kFileSysTab);
        return projector;
    }

    // Every message the command library reads counts, so that the drained replies show.
    void CountReceives() {
        auto receive = g_pCmd2Protocol->m_pfnReceive;
        g_pCmd2Protocol->m_pfnReceive = [this, receive](CProjMsg* msg, int timeoutMs, int pollMs, int report) {
            ++receives_;
            return receive(msg, timeoutMs, pollMs, report);
        };
    }

    // The requests (Cmd2, Cmd3, data) since the last ClearReceived.
    struct Sent {
        int type, cmd2, cmd3;
        std::string data;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> SentRequests() {
        std::vector<Sent> out;
        for (const sim::Request& r : sim_->Received())
            out.push_back({r.frame.type, r.frame.cmd2, r.frame.cmd3, std::string(r.frame.data.begin(), r.frame.data.end())});
        return out;
    }
    // The listing requests of a view: the first with its start code, the others 0.
    static std::vector<Sent> Listing(int cmd2, int start, int count) {
        std::vector<Sent> out{{4, 0x31, 0, ""}};
        for (int i = 0; i < count; ++i) out.push_back({4, cmd2, i == 0 ? start : 0, ""});
        return out;
    }
    static Sent ChangeDirectory(const std::string& path) { return {2, 0x81, 0x00, path}; }

    void Restart() {
        ClearLog();
        sim_->ClearReceived();
        receives_ = 0;
    }

    void ExpectFailedListing(const std::function<void(sim::Projector&)>& fault, const char* freeSpace,
                             const Texts& log, int receives, size_t listingRequests);

    int receives_ = 0;
};

// ---- the root view ---------------------------------------------------------------------------

TEST_F(FileSysListingTest, RootViewShowsItsEntriesSortedWithTheirColumnsAndTheDiskSpace) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\ZETA.BIN", Bytes(70000), kStamp, sim::kAttrReadOnly | sim::kAttrHidden | sim::kAttrArchive);
        fs.AddDirectory("\\MACROS", kStamp);
        fs.AddFile("\\alpha.txt", Bytes(0), kStamp, sim::kAttrSystem);
    });
    EXPECT_EQ(Rows(), (Texts{"alpha.txt|0|2026/01/02|03:04:05|  S   ",
                             "MACROS|0|2026/01/02|03:04:05|    D ",
                             "ZETA.BIN|70000|2026/01/02|03:04:05|RH   A"}));
    EXPECT_EQ(FsText(IDC_FS_LISTING), "\\");
    EXPECT_EQ(FsText(IDC_FS_FREE_SPACE), "0 kB");
    EXPECT_EQ(FsText(IDC_FS_TOTAL_SPACE), "5120 kB");
    EXPECT_EQ(FsControl(IDC_FS_DIRECTORY_TYPE)->text, "Root Access");

    // Activation re-sends the page's directory, then lists: eleven requests ahead, one more
    // per entry; disk space, three entries, the end and the ten replies still due are read.
    std::vector<Sent> expected{ChangeDirectory("\\")};
    for (const Sent& s : Listing(0x80, 0x10, 11 + 3)) expected.push_back(s);
    EXPECT_EQ(SentRequests(), expected);
    EXPECT_EQ(receives_, 1 + 3 + 1 + 10);
    EXPECT_EQ(Log(), (Texts{"Changed directory to: \\"}));

    // The columns as the list shows them.
    CListCtrl& list = FileList();
    Texts headings;
    std::vector<int> widths;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        headings.push_back(list.GetColumnHeading(c));
        widths.push_back(list.GetColumnWidth(c));
    }
    EXPECT_EQ(headings, (Texts{"File Name", "Length", "Date", "Time", "Attributes"}));
    EXPECT_EQ(widths, (std::vector<int>{225, 65, 75, 65, 75}));
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    (void)projector;
}

TEST_F(FileSysListingTest, EmptyDirectoryReadsElevenListingRepliesAfterTheDiskSpace) {
    Open(nullptr);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(FsText(IDC_FS_FREE_SPACE), "0 kB");
    EXPECT_EQ(CountRequests(0x80), 11u);
    EXPECT_EQ(receives_, 1 + 11);  // disk space, the end and ten more
    EXPECT_EQ(FsControl(IDC_FS_FILE_LIST)->repaints, 1u);

    // Nothing was left behind: the next exchange flushes no bytes.
    Restart();
    SelectDirectoryType(kDirRoot);
    EXPECT_EQ(Log(), (Texts{"Changed directory to: \\"}));
}

TEST_F(FileSysListingTest, RepaintsEveryTenthRowAndAtTheEnd) {
    Open([](sim::ProjectorFs& fs) {
        for (int i = 0; i < 25; ++i) fs.AddFile("\\F" + std::to_string(100 + i) + ".DAT", Bytes(1));
    });
    EXPECT_EQ(Rows().size(), 25u);
    EXPECT_EQ(CountRequests(0x80), 11u + 25u);
    EXPECT_EQ(receives_, 1 + 25 + 11);
    EXPECT_EQ(FsControl(IDC_FS_FILE_LIST)->repaints, 2u + 1u);  // rows 10 and 20, then the end
}

// The entries exactly as the projector might send them, from a listing handler of the test's
// own: a name filling the data, a name ended by a NUL, the largest size, a short entry.
TEST_F(FileSysListingTest, EntriesAreTakenFromTheirBytesAndAShortEntryIsSkipped) {
    sim::Projector& projector = Start();
    auto entry = [](uint32_t size, const std::string& tail) {
        std::vector<uint8_t> d(12 + tail.size());
        for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(size >> (8 * i));
        for (int i = 0; i < 7; ++i) d[4 + i] = kStamp[i];
        d[11] = sim::kAttrArchive;
        for (size_t i = 0; i < tail.size(); ++i) d[12 + i] = static_cast<uint8_t>(tail[i]);
        return d;
    };
    std::vector<std::vector<uint8_t>> replies = {
        entry(0xFFFFFFFFu, "FULL.NAME"),
        entry(12, std::string("CUT.TXT\0JUNK", 12)),
        {1, 2, 3, 4, 5},
    };
    auto next = std::make_shared<size_t>(0);
    auto endWithData = std::make_shared<bool>(false);
    projector.SetHandler(0x80, [replies, next, endWithData](const sim::Request& r, std::vector<sim::Frame>* out) {
        sim::Frame f = Reply(5, 0x80, 1);
        if (r.frame.cmd3 == 0x10) *next = 0;
        if (*next < replies.size()) {
            f.cmd3 = 0x11;
            f.data = replies[(*next)++];
        } else if (*endWithData) {
            f.data = {0};
        }
        out->push_back(f);
        return true;
    });
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    ClearLog();
    projector.ClearReceived();
    drv.SelectTab(Sheet(), kFileSysTab);

    EXPECT_EQ(Rows(), (Texts{"CUT.TXT|12|2026/01/02|03:04:05|     A", "FULL.NAME|4294967295|2026/01/02|03:04:05|     A"}));
    // The skipped entry's request is replaced as an entry's is.
    EXPECT_EQ(CountRequests(0x80), 11u + 3u);
    EXPECT_EQ(Log(), (Texts{"Changed directory to: \\",
                            "*** ERROR ***    ERROR: Listing entry too short (CMD2_LIST_DIRECTORIES) !!"}));

    // An end marker that carries data ends nothing: it is an invalid reply and the listing stops.
    *endWithData = true;
    ClearLog();
    projector.ClearReceived();
    SelectDirectoryType(kDirRoot);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(projector.WaitForRequests(1 + 1 + 11 + 3, 5000));
    EXPECT_EQ(CountRequests(0x80), 11u + 3u);
    EXPECT_EQ(Log(), (Texts{"Changed directory to: \\",
                            "*** ERROR ***    ERROR: Listing entry too short (CMD2_LIST_DIRECTORIES) !!",
                            "*** ERROR ***    ERROR: Invalid response (CMD2_LIST_DIRECTORIES) !!"}));
}

// A listing that fails ends at once: nothing more is sent or read, the rows so far stay. Each
// case has a link of its own, so that no reply still due from another case is in flight.
void FileSysListingTest::ExpectFailedListing(const std::function<void(sim::Projector&)>& fault,
                                             const char* freeSpace, const Texts& log, int receives,
                                             size_t listingRequests) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddFile("\\A.TXT", Bytes(3)); });
    ASSERT_EQ(Rows().size(), 1u);
    Restart();
    fault(projector);
    SelectDirectoryType(kDirRoot);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(FsText(IDC_FS_FREE_SPACE), freeSpace);
    EXPECT_EQ(LogWithout("Changed directory to: "), log);
    EXPECT_EQ(receives_, receives);
    EXPECT_TRUE(projector.WaitForRequests(1 + 1 + listingRequests, 5000));
    EXPECT_EQ(CountRequests(0x80), listingRequests);
}

TEST_F(FileSysListingTest, ADiskSpaceReplyMissingEndsTheListingWithUnknownSpace) {
    // Change-Directory goes through; the disk space is not answered, so the next reply in the
    // stream is a listing's.
    ExpectFailedListing(
        [](sim::Projector& p) {
            p.PushFault(MakeFault(sim::Fault::Delay));
            p.PushFault(MakeFault(sim::Fault::Silence));
        },
        "?", {"*** ERROR ***    ERROR: Invalid response (CMD2_DISK_SPACE_AVAILABLE) !!"}, 1, 10);
}

TEST_F(FileSysListingTest, ARefusedListingEndsAfterTheDiskSpace) {
    ExpectFailedListing([](sim::Projector& p) { p.Fs()->faults.listDirectoriesRefusal = 2; }, "0 kB",
                        {"*** ERROR ***    ERROR: Invalid response (CMD2_LIST_DIRECTORIES) !!"}, 2, 11);
}

// ---- typed views ----------------------------------------------------------------------------

TEST_F(FileSysListingTest, EveryTypedViewListsTheNamedFilesOfItsKind) {
    Open([](sim::ProjectorFs& fs) {
        for (int type = 1; type < kDirTypeCount; ++type)
            if (!IsSeparatorDirectoryType(type))
                fs.AddNamed(static_cast<uint8_t>(DirectoryTypeKind(type)), DirectoryTypeText(type), Bytes(type), kStamp);
    });
    for (int type = 1; type < kDirTypeCount; ++type) {
        if (IsSeparatorDirectoryType(type)) continue;
        SCOPED_TRACE(DirectoryTypeText(type));
        Restart();
        SelectDirectoryType(type);
        EXPECT_EQ(FileSys().GetDirectoryType(), type);
        EXPECT_EQ(FsText(IDC_FS_LISTING), DirectoryTypeText(type));
        EXPECT_EQ(Rows(), (Texts{std::string(DirectoryTypeText(type)) + "|" + std::to_string(type) +
                                 "|2026/01/02|03:04:05|     A"}));
        EXPECT_EQ(SentRequests(), Listing(0x20, NamedFileType(static_cast<uint8_t>(DirectoryTypeKind(type))), 12));
        EXPECT_EQ(receives_, 1 + 1 + 11);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(FileSysListingTest, ATypedListingRefusedForTheLoginLevelEndsWithoutDraining) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddNamed(kKindCsc, "ONE", Bytes(1)); });
    Restart();
    projector.Fs()->faults.listFilesRefusal = sim::kListAccessRefused;
    SelectDirectoryType(kDirCsc);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(FsText(IDC_FS_LISTING), "CSC");
    EXPECT_EQ(FsText(IDC_FS_FREE_SPACE), "0 kB");
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Invalid access privilege (CMD2_LIST_FILES) !!"}));
    EXPECT_EQ(receives_, 2);  // the disk space and the refusal
}

TEST_F(FileSysListingTest, ASeparatorRowKeepsTheViewButListsAgain) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\R.TXT", Bytes(1));
        fs.AddNamed(kKindMacro, "M1", Bytes(2));
    });
    Restart();
    SelectDirectoryType(kDirSeparator1);
    EXPECT_EQ(FileSys().GetDirectoryType(), kDirRoot);
    EXPECT_EQ(FsControl(IDC_FS_DIRECTORY_TYPE)->text, "Root Access");
    EXPECT_EQ(Rows().size(), 1u);
    std::vector<Sent> expected{ChangeDirectory("\\")};
    for (const Sent& s : Listing(0x80, 0x10, 12)) expected.push_back(s);
    EXPECT_EQ(SentRequests(), expected);

    SelectDirectoryType(kDirMacro);
    Restart();
    SelectDirectoryType(kDirSeparator2);
    EXPECT_EQ(FileSys().GetDirectoryType(), kDirMacro);
    EXPECT_EQ(FsControl(IDC_FS_DIRECTORY_TYPE)->text, "MACRO");
    EXPECT_EQ(SentRequests(), Listing(0x20, 0xA0, 12));
    EXPECT_EQ(Rows(), (Texts{"M1|2|2025/06/15|12:30:00|     A"}));
    (void)projector;
}

// ---- Change Directory and Parent Directory ----------------------------------------------------

TEST_F(FileSysListingTest, ChangeAndParentDirectoryFollowTheProjectorsDirectory) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\A\\B\\DEEP.TXT", Bytes(4));
        fs.AddFile("\\TOP.TXT", Bytes(1));
    });
    const auto directory = [&] { return projector.Fs()->CurrentDirectory(); };

    Restart();
    SelectRow("A");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\A\\");
    EXPECT_EQ(FsText(IDC_FS_LISTING), "\\A\\");
    EXPECT_EQ(Log(), (Texts{"Changed directory to: A", "Changed directory to: \\A\\"}));
    EXPECT_EQ(SentRequests().front(), ChangeDirectory("A"));
    EXPECT_EQ(Rows().size(), 3u);  // ".", ".." and B

    // A double-click in the root view changes directory too.
    Restart();
    drv.DoubleClick(IDC_FS_FILE_LIST, RowOf("B"));
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\A\\B\\");
    EXPECT_EQ(directory(), "\\A\\B");
    EXPECT_EQ(Rows()[2], "DEEP.TXT|4|2025/06/15|12:30:00|     A");

    // "." sends nothing; ".." removes exactly one component.
    Restart();
    SelectRow(".");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    EXPECT_TRUE(sim_->Received().empty());
    SelectRow("..");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\A\\");
    EXPECT_EQ(Log(), (Texts{"Changed directory to: ..", "Changed directory to: \\A\\"}));

    Restart();
    drv.Click(FileSys(), IDC_FS_PARENT_DIRECTORY);
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\");
    EXPECT_EQ(directory(), "\\");
    EXPECT_EQ(SentRequests().front(), ChangeDirectory(".."));
    EXPECT_EQ(Rows(), (Texts{"A|0|2025/06/15|12:30:00|    D ", "TOP.TXT|1|2025/06/15|12:30:00|     A"}));

    // At the root, and without a selection: boxes, nothing sent.
    Restart();
    drv.ExpectMessageBox(Plain("The \"root\" directory is already displayed !!"));
    drv.Click(FileSys(), IDC_FS_PARENT_DIRECTORY);
    drv.ExpectMessageBox(Plain("No directory was selected in the list !!"));
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    EXPECT_TRUE(sim_->Received().empty());
}

TEST_F(FileSysListingTest, AFailedChangeDirectoryLeavesThePageAsItWas) {
    Open([](sim::ProjectorFs& fs) { fs.AddFile("\\PLAIN.TXT", Bytes(1)); });
    Restart();
    SelectRow("PLAIN.TXT");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\");
    EXPECT_EQ(SentRequests().size(), 1u);  // no listing after the failure
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Command failed (2) (Change-Directory) !!"}));
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(FileSysListingTest, TypedViewsRefuseDirectoryChangesAndTheRootViewReturnsToItsDirectory) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddFile("\\A\\IN.TXT", Bytes(1)); });
    SelectRow("A");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    SelectDirectoryType(kDirCsc);
    projector.Fs()->SetCurrentDirectory("\\");

    Restart();
    drv.ExpectMessageBox(Plain("This feature is only available with \"root\" access !!"));
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    drv.ExpectMessageBox(Plain("This feature is only available with \"root\" access !!"));
    drv.Click(FileSys(), IDC_FS_PARENT_DIRECTORY);
    EXPECT_TRUE(sim_->Received().empty());

    // The directory is kept while the typed view is shown and sent again on return.
    SelectDirectoryType(kDirRoot);
    EXPECT_EQ(SentRequests().front(), ChangeDirectory("\\A\\"));
    EXPECT_EQ(projector.Fs()->CurrentDirectory(), "\\A");
    EXPECT_EQ(FsText(IDC_FS_LISTING), "\\A\\");
    EXPECT_EQ(RowOf("IN.TXT"), 2);
}

// The projector's directory is gone when the page returns to it: the page goes back to the
// root on both sides, so that the list shows what its label says.
TEST_F(FileSysListingTest, AFailedReturnToTheDirectoryGoesBackToTheRoot) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\GONE\\X.TXT", Bytes(1));
        fs.AddFile("\\STAY.TXT", Bytes(1));
    });
    SelectRow("GONE");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    {
        auto fs = projector.Fs();
        fs->SetCurrentDirectory("\\");
        fs->Remove("\\GONE");
    }
    drv.SelectTab(Sheet(), 0);
    Restart();
    drv.SelectTab(Sheet(), kFileSysTab);
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\");
    EXPECT_EQ(FsText(IDC_FS_LISTING), "\\");
    const std::vector<Sent> sent = SentRequests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], ChangeDirectory("\\GONE\\"));
    EXPECT_EQ(sent[1], ChangeDirectory("\\"));
    EXPECT_EQ(Rows(), (Texts{"STAY.TXT|1|2025/06/15|12:30:00|     A"}));
}

// A double-click runs the view's own command: Change Directory in the root view (above), the
// test pattern for TGA, Execute Macro for MACRO and Select Active for every other typed view.
TEST_F(FileSysListingTest, ADoubleClickInATypedViewRunsTheCommandOfItsView) {
    Open([](sim::ProjectorFs& fs) {
        fs.AddNamed(kKindTga, "BARS", Bytes(1));
        fs.AddNamed(kKindMacro, "M1", Bytes(1));
        fs.AddNamed(kKindCsc, "C1", Bytes(1));
    });
    const struct {
        int view;
        int cmd2;  // the command that went out
    } cases[] = {
        {kDirTga, 0x11},
        {kDirMacro, 0x17},
        {kDirCsc, 0x21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DirectoryTypeText(c.view));
        SelectDirectoryType(c.view);
        ASSERT_EQ(Rows().size(), 1u);
        sim_->ClearReceived();
        if (c.view == kDirMacro)
            drv.ExpectMessageBox({.text = "Execution of macro \"M1\" completed successfully", .title = "SUCCESS",
                                  .icon = fw::Icon::Information});
        drv.DoubleClick(IDC_FS_FILE_LIST, 0);
        ASSERT_FALSE(sim_->Received().empty());
        EXPECT_EQ(sim_->Received().front().frame.cmd2, c.cmd2);
        EXPECT_EQ(sim_->Received().front().frame.type, 2);
    }
}

// ---- the page's layout --------------------------------------------------------------------------

// Every button under its group's caption and inside that group's box, and no other button
// there; the labels above and beside the fields they name.
TEST_F(FileSysListingTest, EveryButtonStandsInItsGroupWithItsCaption) {
    StartOnPage();
    const fw::DialogTemplate* page = fw::FindDialogTemplate(IDD_FILE_SYS);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->caption, "File-Sys");
    const auto byId = [page](int id) -> const fw::ControlTemplate* {
        for (const fw::ControlTemplate& c : page->controls)
            if (c.id == id) return &c;
        return nullptr;
    };
    const auto byText = [page](fw::Kind kind, const std::string& text) -> const fw::ControlTemplate* {
        for (const fw::ControlTemplate& c : page->controls)
            if (c.kind == kind && c.text == text) return &c;
        return nullptr;
    };
    const auto inside = [](const fw::Rect& in, const fw::Rect& out) {
        return in.x >= out.x && in.y >= out.y && in.x + in.cx <= out.x + out.cx && in.y + in.cy <= out.y + out.cy;
    };

    struct Group {
        const char* caption;
        std::vector<std::pair<int, const char*>> buttons;
    };
    const Group groups[] = {
        {"Actions for Projector Files",
         {{1277, "Put File"}, {1276, "Get File"}, {1282, "Select Active"}, {1284, "Save From Active"},
          {1279, "Delete"}, {1278, "Copy"}, {1285, "Copy To PCF"}, {1293, "Save From PCF"},
          {1294, "Read From PCF"}, {1295, "Read From Active"}, {1296, "Write Active Direct"}}},
        {"Actions for Projector Directories",
         {{1289, "Change Directory"}, {1290, "Parent Directory"}, {1288, "Create Directory"},
          {1287, "Delete Directory"}}},
        {"Special Functions",
         {{1286, "Rename File/Dir"}, {1291, "Change Attributes"}, {1292, "Execute Macro"},
          {1297, "Read Full Active"}, {1298, "Selected Active Files >>"}}},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.caption);
        const fw::ControlTemplate* box = byText(fw::Kind::GroupBox, g.caption);
        ASSERT_NE(box, nullptr);
        for (const auto& [id, caption] : g.buttons) {
            const fw::ControlTemplate* button = byId(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->kind, fw::Kind::Button) << id;
            EXPECT_TRUE(inside(button->rect, box->rect)) << caption;
            EXPECT_EQ(FsText(id), caption);
        }
        size_t within = 0;
        for (const fw::ControlTemplate& c : page->controls)
            if (c.kind == fw::Kind::Button && inside(c.rect, box->rect)) ++within;
        EXPECT_EQ(within, g.buttons.size());
    }

    // A label above its field, or on its left in the bottom row.
    const auto above = [](const fw::ControlTemplate* label, const fw::ControlTemplate* field) {
        return label->rect.y + label->rect.cy <= field->rect.y && label->rect.x == field->rect.x;
    };
    const auto leftOf = [](const fw::ControlTemplate* label, const fw::ControlTemplate* field) {
        return label->rect.x + label->rect.cx <= field->rect.x && label->rect.y < field->rect.y + field->rect.cy &&
               field->rect.y < label->rect.y + label->rect.cy;
    };
    const fw::ControlTemplate* typeLabel = byText(fw::Kind::Static, "Directory Type Selection");
    const fw::ControlTemplate* listingLabel = byText(fw::Kind::Static, "Directory Listing Displayed");
    const fw::ControlTemplate* freeLabel = byText(fw::Kind::Static, "Disk Space Available:");
    const fw::ControlTemplate* totalLabel = byText(fw::Kind::Static, "Total Disk Space:");
    ASSERT_TRUE(typeLabel && listingLabel && freeLabel && totalLabel);
    EXPECT_EQ(byId(IDC_FS_DIRECTORY_TYPE)->kind, fw::Kind::ComboBox);
    EXPECT_TRUE(above(typeLabel, byId(1343)));
    EXPECT_TRUE(above(listingLabel, byId(1281)));
    EXPECT_TRUE(leftOf(freeLabel, byId(1344)));
    EXPECT_TRUE(leftOf(totalLabel, byId(1345)));
    for (int id : {1281, 1344, 1345}) {
        EXPECT_EQ(byId(id)->kind, fw::Kind::Edit) << id;
        EXPECT_TRUE(byId(id)->style & ES_READONLY) << id;
    }
    EXPECT_EQ(byId(1161)->kind, fw::Kind::ListView);
    EXPECT_TRUE(byId(1161)->style & LVS_SINGLESEL);
    EXPECT_EQ(FsText(1283), "Format Drive");
    EXPECT_TRUE(leftOf(byId(1345), byId(1283)));

    // The directory types in their order, separators of 21 hyphens included.
    Texts rows;
    auto* combo = dynamic_cast<CComboBox*>(FileSys().GetDlgItem(IDC_FS_DIRECTORY_TYPE));
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->GetCount(); ++i) rows.push_back(combo->GetLBText(i));
    EXPECT_EQ(rows, (Texts{"Root Access", "CSC", "LUT-AL", "LUT-CLUT", "LUT-DG", "SOURCE", "TCGD", "PCF",
                           std::string(21, '-'), "CSC-P7", "EXTRA", "MACRO", "MCGD", "SCREEN", "TGA",
                           std::string(21, '-'), "CSC-0", "CSC-1", "CSC-NC", "LUT-DG-NC", "MISC"}));
}

// ---- over the pseudo-terminal ---------------------------------------------------------------

TEST_F(FileSysListingTest, ListsOverTheSerialLink) {
    Open([](sim::ProjectorFs& fs) { fs.AddFile("\\SERIAL.BIN", Bytes(2048), kStamp); }, true);
    ASSERT_EQ(g_link.linkType, LINK_SERIAL);
    EXPECT_EQ(Rows(), (Texts{"SERIAL.BIN|2048|2026/01/02|03:04:05|     A"}));
    EXPECT_EQ(FsText(IDC_FS_TOTAL_SPACE), "5120 kB");
    EXPECT_EQ(CountRequests(0x80), 12u);
    EXPECT_EQ(receives_, 1 + 1 + 11);
}

}  // namespace
}  // namespace filesystest
