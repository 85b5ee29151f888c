// The simulator's file system over a raw socket: listings with their end marker and the
// replies after it, chunked transfers both ways, directory and file management, ACTIVE data,
// and the faults the PC's tests use.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "simulator/control.h"
#include "simulator/projector_sim.h"
#include "tests/simulator/test_io.h"

namespace {

using namespace simtest;

// Plays the PC's side of the file commands over one TCP connection and checks both the reply
// frames and what the simulator's file system then holds. Small builders make the little-endian
// numbers, directory entries and write headers that requests and replies share. The fixture reads
// a frame by the length in its head, so replies of unknown size stay in step, and reduces a set
// command to its status. Tests prepare files, disk space and faults directly through Fs(), then
// send requests whose order matters, since selections, listings and the current directory carry
// over from one request to the next.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// The i / 251 term keeps blocks of 256 bytes from being alike, so a swapped or repeated piece
// shows. Byte 0 is 0, while byte 63488, where a second full chunk starts, is 252.
Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}

// Seconds come first and the year last, split into 8 and 20, low part first.
const sim::FsTime kTime = {58, 59, 23, 31, 12, 8, 20};   // 2008/12/31 23:59:58
const Bytes kTimeBytes(kTime.begin(), kTime.end());

// Four size bytes, seven of time, one of attributes, then the name with neither length nor
// terminator: it ends where the frame's data ends. "SUB" makes 15 bytes.
Bytes Entry(uint32_t size, const sim::FsTime& t, uint8_t attributes, const std::string& name) {
    return Cat({Le32(size), Bytes(t.begin(), t.end()), {attributes}, Text(name)});
}
// Announces a file before its data: the size given here decides when the transfer counts as
// complete. The fields after the first byte are laid out as in Entry.
Bytes WriteHeader(uint8_t first, uint32_t size, uint8_t attributes, const std::string& name) {
    return Cat({{first}, Le32(size), kTimeBytes, {attributes}, Text(name)});
}
const Bytes kChunk = {0x00, 0xF8};   // 63488 asked for

class SimFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Config config;
        for (auto& p : config.tcpPorts) p = 0;
        // These tests use TCP alone, so no pseudo-terminal is needed.
        config.serial = false;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        fd_ = ConnectLoopback(sim_->TcpPort(0));
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        sim_->Stop();
        if (fd_ >= 0) ::close(fd_);
    }
    // One reply frame, whole.
    Bytes ReadFrame() {
        // The head tells how much follows: data length from bytes 3 and 4, plus one for the
        // checksum. Length bytes 0x00 0xF8 mean 63488, so 63489 more bytes are read.
        Bytes h = ReadExactly(fd_, 5);
        // A short head is returned as it is, since its length bytes cannot be indexed; the
        // caller's comparison then fails.
        if (h.size() < 5) return h;
        return Cat({h, ReadExactly(fd_, static_cast<size_t>(h[3] | h[4] << 8) + 1)});
    }
    // Takes one frame. Where a request brings a second one, the test must fetch it with ReadFrame
    // or it would pass for the next answer.
    Bytes Ask(const Bytes& request) {
        EXPECT_TRUE(WriteAll(fd_, request));
        return ReadFrame();
    }
    // The acknowledgement status of a set.
    int Set(uint8_t cmd2, uint8_t cmd3, const Bytes& data) {
        // The status is the reply's third byte, 0 to 255, so -1 cannot be mistaken for one. It
        // marks a reply of the wrong length, kind or command.
        Bytes r = Ask(Wire(2, cmd2, cmd3, data));
        if (r.size() != 6 || r[0] != 3 || r[1] != cmd2) return -1;
        return r[2];
    }

    std::unique_ptr<sim::Projector> sim_;
    int fd_ = -1;
};

TEST_F(SimFilesTest, PipelinedListingGivesEntriesThenTheEndMarkerToEveryFurtherRequest) {
    sim_->Fs()->AddDirectory("\\SUB", kTime);
    sim_->Fs()->AddFile("\\b.bin", {1, 2, 3}, kTime, sim::kAttrArchive | sim::kAttrReadOnly);
    // A total with the top bit set shows that the sizes travel as unsigned 32-bit numbers.
    sim_->Fs()->SetDiskSpace(5000, 0x80000000u);
    // The page's way: disk space, then ten listing requests before reading anything.
    Bytes burst = Wire(4, 0x31, 0);
    // Cmd3 0x10 starts a listing and 0x00 asks for its next entry.
    burst = Cat({burst, Wire(4, 0x80, 0x10)});
    for (int i = 0; i < 9; ++i) burst = Cat({burst, Wire(4, 0x80, 0x00)});
    ASSERT_TRUE(WriteAll(fd_, burst));
    EXPECT_EQ(ReadFrame(), Wire(5, 0x31, 0, Cat({Le32(5000), Le32(0x80000000u)})));
    // In the reply Cmd3 tells the kind of entry: 0x10 for a directory, 0x11 for a file.
    EXPECT_EQ(ReadFrame(), Wire(5, 0x80, 0x10, Entry(0, kTime, 0x10, "SUB")));
    EXPECT_EQ(ReadFrame(), Wire(5, 0x80, 0x11, Entry(3, kTime, 0x21, "b.bin")));
    // Ten listing requests less two entries leaves eight end markers.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadFrame(), Wire(5, 0x80, 0x01)) << i;
    EXPECT_TRUE(NothingPending(fd_));

    // Below the root "." and ".." come first; a path in the first request lists that directory.
    sim_->Fs()->AddFile("\\SUB\\in.txt", Text("hello"), kTime, 0);
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x10, Text("\\SUB"))), Wire(5, 0x80, 0x10, Entry(0, kTime, 0x10, ".")));
    // The root's ".." carries the default time, whereas "." above has the time SUB was added with.
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x00)), Wire(5, 0x80, 0x10, Entry(0, sim::kFsDefaultTime, 0x10, "..")));
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x00)), Wire(5, 0x80, 0x11, Entry(5, kTime, 0x00, "in.txt")));
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x00)), Wire(5, 0x80, 0x01));
    // The installer's named listing: what the name matches and the end marker, unasked.
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x11, Text("\\SUB\\*.TXT"))), Wire(5, 0x80, 0x11, Entry(5, kTime, 0x00, "in.txt")));
    // The single request above brought two frames, so this one is read without asking again.
    EXPECT_EQ(ReadFrame(), Wire(5, 0x80, 0x01));
    // With no match the end marker is the whole answer, and no second frame follows it.
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x11, Text("none.txt"))), Wire(5, 0x80, 0x01));
    EXPECT_TRUE(NothingPending(fd_));
    // A directory that does not exist gives Cmd3 2, distinct from the 1 that ends a listing.
    EXPECT_EQ(Ask(Wire(4, 0x80, 0x10, Text("\\NONE"))), Wire(5, 0x80, 0x02));

    // A typed listing: entries carry the named-file code; refused for the login level: Cmd3 3.
    sim_->Fs()->AddNamed(0x09, "WARM", Pattern(54), kTime, sim::kAttrArchive);
    // The file was added under 0x09 and is asked for as 0x89, with the top bit set. One entry
    // exists, so the other two requests get end markers.
    ASSERT_TRUE(WriteAll(fd_, Cat({Wire(4, 0x20, 0x89), Wire(4, 0x20, 0x00), Wire(4, 0x20, 0x00)})));
    EXPECT_EQ(ReadFrame(), Wire(5, 0x20, 0x89, Entry(54, kTime, 0x20, "WARM")));
    EXPECT_EQ(ReadFrame(), Wire(5, 0x20, 0x01));
    EXPECT_EQ(ReadFrame(), Wire(5, 0x20, 0x01));
    sim_->Fs()->faults.listFilesRefusal = sim::kListAccessRefused;
    EXPECT_EQ(Ask(Wire(4, 0x20, 0x89)), Bytes({0x05, 0x20, 0x03, 0x00, 0x00, 0x23}));
}

TEST_F(SimFilesTest, ChunkedPutIsStoredWhenCompleteAndReadsBackInPiecesOfTheSizeAsked) {
    // One full chunk of 63488 bytes and a rest of 36512.
    const Bytes file = Pattern(100000);
    ASSERT_EQ(Set(0x87, 0, WriteHeader(0x01, 100000, 0x20, "x.bin")), 0);
    EXPECT_EQ(Set(0x88, 0, Bytes(file.begin(), file.begin() + 63488)), 0);
    EXPECT_FALSE(sim_->Fs()->Exists("x.bin"));   // not before all announced bytes are in
    EXPECT_EQ(Set(0x88, 0, Bytes(file.begin() + 63488, file.end())), 0);
    {
        auto stored = sim_->Fs()->File("\\x.bin");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->bytes, file);
        EXPECT_EQ(stored->time, kTime);
        EXPECT_EQ(stored->attributes, 0x20);
    }
    // The transfer ended with the last announced byte, so even a single further byte is refused.
    EXPECT_EQ(Set(0x88, 0, {9}), sim::kFsRefused);   // more than announced

    // Names match whatever their case: this selects the file stored as x.bin.
    ASSERT_EQ(Set(0x89, 0, Text("X.BIN")), 0);
    Bytes back;
    // Both requests ask for 63488 bytes; the second gets the 36512 that remain. The 6 added below
    // are the head and the checksum.
    for (size_t want : {63488u, 36512u}) {
        Bytes r = Ask(Wire(4, 0x8A, 0, kChunk));
        ASSERT_EQ(r.size(), want + 6);
        EXPECT_EQ(Bytes(r.begin(), r.begin() + 3), Bytes({5, 0x8A, 0}));
        // Drops the five head bytes and the checksum, leaving the file's data.
        back.insert(back.end(), r.begin() + 5, r.end() - 1);
    }
    EXPECT_EQ(back, file);
    // At the end of the file a read gives an empty piece with status 0, and goes on doing so when
    // asked again.
    EXPECT_EQ(Ask(Wire(4, 0x8A, 0, kChunk)), Wire(5, 0x8A, 0));
    EXPECT_EQ(Ask(Wire(4, 0x8A, 0, kChunk)), Wire(5, 0x8A, 0));

    // A typed file (header 0x03) read back in serial-sized pieces.
    ASSERT_EQ(Set(0x23, 0x84, WriteHeader(0x03, 3000, 0x00, "GAMMA")), 0);
    // 2048 bytes and then 952 make up the 3000 announced.
    EXPECT_EQ(Set(0x25, 0x84, Bytes(file.begin(), file.begin() + 2048)), 0);
    EXPECT_EQ(Set(0x25, 0x84, Bytes(file.begin() + 2048, file.begin() + 3000)), 0);
    ASSERT_EQ(Set(0x26, 0x84, Text("gamma")), 0);
    // The size asked for is low byte first: 0x00 0x08 is 2048.
    EXPECT_EQ(Ask(Wire(4, 0x28, 0, {0x00, 0x08})).size(), 2048u + 6);
    EXPECT_EQ(Ask(Wire(4, 0x28, 0, {0x00, 0x08})), Wire(5, 0x28, 0, Bytes(file.begin() + 2048, file.begin() + 3000)));
    EXPECT_EQ(Ask(Wire(4, 0x28, 0, {0x00, 0x08})), Wire(5, 0x28, 0));

    auto fs = sim_->Fs();
    // Reads and writes both count: x.bin written, X.BIN read, GAMMA written, gamma read. Index 2
    // is therefore the typed write.
    ASSERT_EQ(fs->Selects().size(), 4u);
    EXPECT_EQ(fs->Selects()[2].header, 0x03);
    EXPECT_EQ(fs->Selects()[2].name, "GAMMA");
    EXPECT_EQ(fs->Selects()[2].size, 3000u);
    // Written with Cmd3 0x84 and found under 0x04: the top bit is not part of the stored code.
    ASSERT_TRUE(fs->Named(0x04, "GAMMA"));
    EXPECT_EQ(fs->Named(0x04, "GAMMA")->bytes, Bytes(file.begin(), file.begin() + 3000));
    const auto& pieces = fs->Pieces();
    // The record holds more than the two pieces of x.bin, so a minimum is checked and then the
    // first two.
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], (sim::FsPiece{0x88, 0, 63488, 0, 0, 0}));
    EXPECT_EQ(pieces[1], (sim::FsPiece{0x88, 0, 36512, 0, 0, 0}));
}

// Runs as one sequence in which each step depends on the directories left by those before. Cmd3
// 0x00 changes directory, 0x03 creates and 0x40 deletes. Creating "d" gives 3 because D exists,
// and a missing parent or target gives 2. Deleting D gives 4 while E is in it, and 7 while it is
// the current directory. Going up from the root gives 2.
TEST_F(SimFilesTest, DirectoriesAreChangedCreatedAndDeletedWithTheirStatuses) {
    struct Step {
        uint8_t cmd3;
        std::string path;
        int status;
    };
    const Step steps[] = {
        {0x03, "D", 0},      {0x03, "d", 3},       {0x03, "NO\\E", 2}, {0x00, "D", 0},
        {0x03, "E", 0},      {0x00, "..", 0},      {0x40, "D", 4},     {0x40, "D\\E", 0},
        {0x00, "MISSING", 2}, {0x00, "\\D", 0},    {0x40, "\\D", 7},   {0x00, "\\", 0},
        {0x40, "D", 0},      {0x40, "D", 2},       {0x00, "..", 2},
    };
    for (const Step& s : steps) EXPECT_EQ(Set(0x81, s.cmd3, Text(s.path)), s.status) << int(s.cmd3) << " " << s.path;
    // The failed changes, to MISSING and above the root, did not move the current directory.
    EXPECT_EQ(sim_->Fs()->CurrentDirectory(), "\\");
    EXPECT_TRUE(sim_->Fs()->List("\\").empty());
}

TEST_F(SimFilesTest, FilesAreCopiedRenamedDeletedAndTheirAttributesChanged) {
    sim_->Fs()->AddFile("a.tmp", {1}, kTime, 0);
    sim_->Fs()->AddFile("b.tmp", {2, 2}, kTime, 0);
    sim_->Fs()->AddFile("keep.bin", {3}, kTime, sim::kAttrReadOnly);
    // Set after the files are added, so the free space checked below starts at exactly 1000.
    sim_->Fs()->SetDiskSpace(1000, 2000);
    // The two names are parted by a zero byte, source first.
    EXPECT_EQ(Set(0x81, 0x01, Cat({Text("b.tmp"), {0}, Text("c.bin")})), 0);
    // The target exists already, as c.bin under another case.
    EXPECT_EQ(Set(0x81, 0x01, Cat({Text("b.tmp"), {0}, Text("C.BIN")})), 3);
    EXPECT_EQ(Set(0x81, 0x01, Text("b.tmp")), 1);   // no separator
    EXPECT_EQ(Set(0x81, 0x02, Cat({Text("c.bin"), {0}, Text("d.bin")})), 0);
    // The pattern ignores case and removes both a.tmp and b.tmp, so the repeat below finds nothing
    // and gives 2.
    EXPECT_EQ(Set(0x81, 0x41, Text("*.TMP")), 0);
    EXPECT_EQ(Set(0x81, 0x41, Text("*.TMP")), 2);
    // Read-only files are kept, with status 6. The attribute change below replaces the flag with
    // 0x20, after which the same delete succeeds.
    EXPECT_EQ(Set(0x81, 0x41, Text("keep.bin")), 6);
    EXPECT_EQ(Set(0x85, 0xF0, Cat({{0x20}, Text("keep.bin")})), 0);
    EXPECT_EQ(Set(0x81, 0x41, Text("keep.bin")), 0);
    {
        auto fs = sim_->Fs();
        ASSERT_EQ(fs->List("\\").size(), 1u);
        EXPECT_EQ(fs->List("\\")[0], (sim::FsEntry{"d.bin", 2, kTime, 0}));
        // Comes to 1002: the copy's 2 bytes off, then 1, 2 and 1 back for a.tmp, b.tmp and
        // keep.bin. The rename costs nothing.
        EXPECT_EQ(fs->FreeSpace(), 1000u - 2 + 1 + 2 + 1);   // the copy took 2, the deletes gave back
    }

    // Typed files, by named-file code.
    sim_->Fs()->AddNamed(0x88, "S1", Pattern(10), kTime, 0);
    EXPECT_EQ(Set(0x2C, 0x88, Cat({Text("S1"), {0}, Text("S2")})), 0);
    // A rename onto an existing name gives 3 and leaves both files, so S2 can still become S3
    // next.
    EXPECT_EQ(Set(0x2D, 0x88, Cat({Text("S2"), {0}, Text("S1")})), 3);
    EXPECT_EQ(Set(0x2D, 0x88, Cat({Text("S2"), {0}, Text("S3")})), 0);
    EXPECT_EQ(Set(0x2F, 0x88, Cat({{0x21}, Text("S3")})), 0);
    EXPECT_EQ(Set(0x2E, 0x88, Text("S1")), 0);
    EXPECT_EQ(Set(0x2E, 0x88, Text("S1")), 2);
    auto fs = sim_->Fs();
    // S3 keeps the size and time that S1 had, through a copy and a rename; just the attributes
    // were changed.
    EXPECT_EQ(fs->NamedList(0x08), (std::vector<sim::FsEntry>{{"S3", 10, kTime, 0x21}}));
}

TEST_F(SimFilesTest, ActiveDirectPiecesAndTheActiveFile) {
    // Added under 0x8F and selected as 0x0F, which name the same type.
    sim_->Fs()->AddNamed(0x8F, "WIDE", Pattern(46), kTime, 0);
    EXPECT_EQ(Set(0x21, 0x0F, Text("WIDE")), 0);
    // A failed select leaves WIDE active, as the query below shows.
    EXPECT_EQ(Set(0x21, 0x0F, Text("NONE")), 2);
    // The leading byte is 0 while the active data come from the named file, and turns to 1 once
    // they are sent directly.
    EXPECT_EQ(Ask(Wire(4, 0x21, 0x0F)), Wire(5, 0x21, 0x0F, Cat({{0}, Text("WIDE")})));
    EXPECT_EQ(sim_->Fs()->Active(0x0F), Pattern(46));

    // Three pieces; a later piece without a first one is refused.
    EXPECT_EQ(Set(0x30, 0x0F, {0x80, 1}), 1);
    // The first data byte flags the piece's place: 0x40 first, 0xC0 between, 0x80 last. The bytes
    // after it are joined into 1 to 5.
    EXPECT_EQ(Set(0x30, 0x0F, {0x40, 1, 2}), 0);
    EXPECT_EQ(Set(0x30, 0x0F, {0xC0, 3}), 0);
    EXPECT_EQ(Set(0x30, 0x0F, {0x80, 4, 5}), 0);
    EXPECT_EQ(sim_->Fs()->Active(0x0F), Bytes({1, 2, 3, 4, 5}));
    // Direct data replace the contents but not the name, which stays WIDE.
    EXPECT_EQ(Ask(Wire(4, 0x21, 0x0F)), Wire(5, 0x21, 0x0F, Cat({{1}, Text("WIDE")})));

    // Read From Active gives the data; the pieces record keeps the flags.
    ASSERT_EQ(Set(0x26, 0x0F, {}), 0);
    EXPECT_EQ(Ask(Wire(4, 0x28, 0, kChunk)), Wire(5, 0x28, 0, {1, 2, 3, 4, 5}));
    auto fs = sim_->Fs();
    ASSERT_GE(fs->Pieces().size(), 4u);
    // Index 0 is the refused piece, which is recorded as well. The size of 2 leaves out the flag
    // byte.
    EXPECT_EQ(fs->Pieces()[1], (sim::FsPiece{0x30, 0x0F, 2, 0x40, 0, 0}));
    EXPECT_EQ(fs->Pieces()[3], (sim::FsPiece{0x30, 0x0F, 2, 0x80, 0, 0}));
}

TEST_F(SimFilesTest, RefusedSelectsBrokenTransfersAndAFullDisk) {
    sim_->Fs()->AddFile("big.bin", Pattern(5000), kTime, 0);
    // The fault refuses a file that does exist, so 9 comes from the setting and not from a lookup.
    sim_->Fs()->faults.readSelectStatus = 9;
    EXPECT_EQ(Set(0x89, 0, Text("big.bin")), 9);
    EXPECT_EQ(Ask(Wire(4, 0x8A, 0, kChunk)), Wire(5, 0x8A, 1));   // nothing selected
    sim_->Fs()->faults.readSelectStatus = 0;
    EXPECT_EQ(Set(0x89, 0, Text("nothere.bin")), 2);

    // A read that stops after one piece: the next data request gets the status given.
    sim_->Fs()->faults.readBreak = {1, 4};
    ASSERT_EQ(Set(0x89, 0, Text("big.bin")), 0);
    // 0xE8 0x03 is 1000, well short of the 5000 bytes, so the stop that follows is the fault and
    // not the file's end.
    EXPECT_EQ(Ask(Wire(4, 0x8A, 0, {0xE8, 0x03})).size(), 1000u + 6);
    EXPECT_EQ(Ask(Wire(4, 0x8A, 0, {0xE8, 0x03})), Wire(5, 0x8A, 4));

    // A write that stops after one piece in silence: the next request's reply is the next one.
    sim_->Fs()->faults.writeBreak = {1, 0};
    ASSERT_EQ(Set(0x87, 0, WriteHeader(0x01, 20, 0, "w.bin")), 0);
    EXPECT_EQ(Set(0x88, 0, Bytes(10, 1)), 0);
    // Both requests go out together, since waiting for an answer to the piece would block. The
    // disk space reply coming first proves the piece had none.
    ASSERT_TRUE(WriteAll(fd_, Cat({Wire(2, 0x88, 0, Bytes(10, 2)), Wire(4, 0x31, 0)})));
    EXPECT_EQ(ReadFrame()[1], 0x31);
    // Ten of the twenty announced bytes were taken, so no file was made.
    EXPECT_FALSE(sim_->Fs()->Exists("w.bin"));
    sim_->Fs()->faults = sim::FsFaults();

    // A full disk refuses the piece that would not fit; a refused write select says its status.
    sim_->Fs()->SetDiskSpace(1500, 100000);
    // The write select is accepted although 2000 bytes exceed the 1500 free: space is checked
    // piece by piece, and the second 1000 is what no longer fits.
    ASSERT_EQ(Set(0x23, 0x89, WriteHeader(0x01, 2000, 0, "CAL")), 0);
    EXPECT_EQ(Set(0x25, 0x89, Bytes(1000, 1)), 0);
    EXPECT_EQ(Set(0x25, 0x89, Bytes(1000, 1)), sim::kFsDiskFull);
    EXPECT_FALSE(sim_->Fs()->Named(0x09, "CAL"));
    sim_->Fs()->faults.writeSelectStatus = 6;
    EXPECT_EQ(Set(0x23, 0x89, WriteHeader(0x01, 10, 0, "CAL")), 6);
}

TEST_F(SimFilesTest, ControlLinesSetAndClearTheFileFaults) {
    const std::pair<const char*, const char*> lines[] = {
        {"fs-select read 9", "ok"},     {"fs-select write 6", "ok"},  {"fs-break read 2 0", "ok"},
        {"fs-break write 3 4", "ok"},   {"fs-refuse files 3", "ok"},  {"fs-space 1024 4096", "ok"},
        {"fs-select both 1", "error: expected read|write STATUS"},    {"fs-break read x 0", "error: expected read|write N STATUS"},
        {"fs-refuse dirs", "error: expected files|dirs CMD3"},        {"fs-frob", "error: unknown command fs-frob"},
    };
    // Applied in order to one projector, so the checks below see the sum of the accepted lines;
    // the faulty ones leave those values as they were.
    for (const auto& [line, answer] : lines) EXPECT_EQ(sim::ApplyControlLine(*sim_, line), answer) << line;
    {
        auto fs = sim_->Fs();
        EXPECT_EQ(fs->faults.readSelectStatus, 9);
        EXPECT_EQ(fs->faults.writeSelectStatus, 6);
        // In an fs-break line the first number is the count of pieces and the second the status,
        // so "write 3 4" gives status 4.
        EXPECT_EQ(fs->faults.readBreak.afterPieces, 2);
        EXPECT_EQ(fs->faults.writeBreak.status, 4);
        EXPECT_EQ(fs->faults.listFilesRefusal, 3);
        EXPECT_EQ(fs->FreeSpace(), 1024u);
        EXPECT_EQ(fs->TotalSpace(), 4096u);
    }
    // The space set by the control line is also what a client is told.
    EXPECT_EQ(Ask(Wire(4, 0x31, 0)), Wire(5, 0x31, 0, Cat({Le32(1024), Le32(4096)})));
    EXPECT_EQ(sim::ApplyControlLine(*sim_, "fs-clear"), "ok");
    // -1 pieces stands for no break at all.
    EXPECT_EQ(sim_->Fs()->faults.readBreak.afterPieces, -1);
    EXPECT_EQ(sim_->Fs()->faults.readSelectStatus, 0);
}

}  // namespace
