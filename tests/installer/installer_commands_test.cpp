// The installer's own commands end to end: its link layer over a real socket to the simulator,
// the requests as the simulator took them, the results and outputs, and the installer's log rows.
#include <gtest/gtest.h>

#include <cstdio>

#include "simulator/projector_fs.h"
#include "tests/installer/installer_fixture.h"

namespace {

using namespace insttest;

// Seven different values, so that a swapped or shifted byte would be seen. In hexadecimal they
// read 05040302011814, since 24 is 18 and 20 is 14.
const sim::FsTime kTime = {5, 4, 3, 2, 1, 24, 20};
const Bytes kTimeBytes(kTime.begin(), kTime.end());

// Two digits per byte without separators, which lets the expected outputs be written as plain
// text; the buffer has room for the digits and the closing NUL.
std::string Hex(const Bytes& v) {
    std::string s;
    char b[4];
    for (uint8_t c : v) {
        std::snprintf(b, sizeof b, "%02X", c);
        s += b;
    }
    return s;
}

// The next request of cmd2 is answered with this frame instead.
void AnswerOnce(sim::Projector& p, uint8_t cmd2, uint8_t type, uint8_t cmd3, Bytes data) {
    // The lambda runs later, when the request arrives, so it keeps copies of its values instead of
    // references to arguments that are gone by then. The second command byte is taken from the
    // request, while type, Cmd3 and data are free, to build replies that the simulator would not
    // send by itself.
    p.SetHandler(cmd2, [type, cmd3, data](const sim::Request& rq, std::vector<sim::Frame>* out) {
        sim::Frame f;
        f.type = type;
        f.cmd2 = rq.frame.cmd2;
        f.cmd3 = cmd3;
        f.data = data;
        out->push_back(f);
        return true;
    });
}

// Without a command to aim at, the fault hits the next exchange. The NACK code is of use only with
// the Nack kind.
void Push(sim::Projector& p, sim::Fault::Kind kind, uint8_t nack0 = 0) {
    sim::Fault f;
    f.kind = kind;
    f.nack0 = nack0;
    p.PushFault(f);
}

// One command with everything that can be observed of it: what went out, what came back to the
// caller and what was logged. An empty list of requests states that the command was refused before
// sending.
struct Case {
    const char* what;
    std::function<void(sim::Projector&)> arrange;
    // Turning the results into one text lets commands with quite different outputs share the same
    // table and the same comparison.
    std::function<std::string(CCmd2Protocol&)> call;  // the result and the outputs, as text
    std::vector<Bytes> requests;
    std::string outputs;
    Lines rows;
};

class InstallerCommandsTest : public InstallerTest {
protected:
    // Each case gets a simulator of its own with an empty directory, one that is not empty, and a
    // three-byte file with known time and attributes. No case therefore depends on an earlier one,
    // and a test may run a single case again to look at what it left behind.
    void Run(const Case& c) {
        SCOPED_TRACE(c.what);
        StartSim([](sim::Config&) {});
        sim_->Fs()->AddDirectory("\\OLD");
        sim_->Fs()->AddDirectory("\\FULL\\INSIDE");
        sim_->Fs()->AddFile("\\a.txt", Data("abc"), kTime, sim::kAttrArchive);
        OpenTcp();
        // Runs after the connection is open, so that a fault or a prepared reply meets the command
        // under test and not the opening of the link.
        if (c.arrange) c.arrange(*sim_);
        EXPECT_EQ(c.call(*lib_), c.outputs);
        EXPECT_EQ(Requests(), c.requests);
        // The full log is compared, so a case with no rows also proves that the command kept
        // silent.
        EXPECT_EQ(log_.rows, c.rows);
    }
};

// Joins the result, name, size, time and attributes in a fixed order; the time pointer must lead
// to at least seven bytes.
std::string Entry(int r, const CString& name, uint32_t size, const uint8_t* time, uint8_t attributes) {
    return std::to_string(r) + " " + name + " " + std::to_string(size) + " " + Hex(Bytes(time, time + 7)) + " " +
           std::to_string(attributes);
}

// Sends the request and reads its reply as two separate steps, the way the library offers them.
// The outputs start with values that no reply here contains, so "untouched 99 09090909090909 99"
// in an expected text proves that nothing was stored.
std::string ListNamed(CCmd2Protocol& lib, const CString& name) {
    const int sent = lib.SendListDirectoriesNamed(name);
    if (sent != 1) return "not sent";
    CString found = "untouched";
    uint32_t size = 99;
    uint8_t time[7] = {9, 9, 9, 9, 9, 9, 9};
    uint8_t attributes = 99;
    const int r = lib.ReadListDirectoriesNamedReply(found, size, time, attributes);
    return Entry(r, found, size, time, attributes);
}

// Two rows for one silence: the link reports the missing header, then the command adds its own
// message.
const Lines kNoListing = {kNoHeader, "ERROR: Invalid (or no) response (CMD2_LIST_DIRECTORIES) !!"};

// The reply reader tells four outcomes apart: 1 for an entry, 0 for the end marker without an
// entry, -3 for a reply it cannot accept and -1 for no reply. Only the first one stores the
// outputs.
TEST_F(InstallerCommandsTest, TheNamedListingAsksForOneNameAndTakesItsEndMarker) {
    // The empty name is refused because a listing request without a name would ask for the whole
    // directory. The reader would then meet entries that nobody asked for.
    const Case cases[] = {
        {"a file", nullptr, [](CCmd2Protocol& l) { return ListNamed(l, "a.txt"); },
         {Frame(4, 0x80, 0x11, Data("a.txt"))}, "1 a.txt 3 05040302011814 32", {}},
        {"a directory", nullptr, [](CCmd2Protocol& l) { return ListNamed(l, "OLD"); },
         {Frame(4, 0x80, 0x11, Data("OLD"))}, "1 OLD 0 001E0C0F061914 16", {}},
        {"no such name: the end marker, nothing stored", nullptr, [](CCmd2Protocol& l) { return ListNamed(l, "b.txt"); },
         {Frame(4, 0x80, 0x11, Data("b.txt"))}, "0 untouched 99 09090909090909 99", {}},
        {"an empty name is never sent as a whole listing", nullptr,
         [](CCmd2Protocol& l) { return ListNamed(l, ""); }, {}, "not sent",
         {"ERROR: Could not send CMD2_LIST_DIRECTORIES command !!"}},
        {"a name up to its NUL",
         [](sim::Projector& p) {
             // An entry is four bytes of size, lowest first, seven of time, one of attributes and
             // then the name. Here this gives size 7, attributes 1 and the name "ab", with "cd"
             // behind the NUL ignored. The fixed part is 12 bytes long, which is why the reply of
             // 11 bytes further down is rejected.
             AnswerOnce(p, 0x80, 5, 0x11, simtest::Cat({{7, 0, 0, 0}, kTimeBytes, {0x01}, Data("ab"), {0}, Data("cd")}));
         },
         [](CCmd2Protocol& l) { return ListNamed(l, "ab"); }, {Frame(4, 0x80, 0x11, Data("ab"))},
         "1 ab 7 05040302011814 1", {}},
        {"an end marker with data still ends the list",
         [](sim::Projector& p) { AnswerOnce(p, 0x80, 5, 0x01, {1, 2, 3}); },
         [](CCmd2Protocol& l) { return ListNamed(l, "a.txt"); }, {Frame(4, 0x80, 0x11, Data("a.txt"))},
         "0 untouched 99 09090909090909 99", {}},
        {"an entry too short for its fields",
         [](sim::Projector& p) { AnswerOnce(p, 0x80, 5, 0x11, Bytes(11, 0)); },
         [](CCmd2Protocol& l) { return ListNamed(l, "a.txt"); }, {Frame(4, 0x80, 0x11, Data("a.txt"))},
         "-3 untouched 99 09090909090909 99", {"ERROR: Invalid response (CMD2_LIST_DIRECTORIES) !!"}},
        {"another Cmd3", [](sim::Projector& p) { AnswerOnce(p, 0x80, 5, 0x02, {}); },
         [](CCmd2Protocol& l) { return ListNamed(l, "a.txt"); }, {Frame(4, 0x80, 0x11, Data("a.txt"))},
         "-3 untouched 99 09090909090909 99", {"ERROR: Invalid response (CMD2_LIST_DIRECTORIES) !!"}},
        {"no reply", [](sim::Projector& p) { Push(p, sim::Fault::Silence); },
         [](CCmd2Protocol& l) { return ListNamed(l, "a.txt"); }, {Frame(4, 0x80, 0x11, Data("a.txt"))},
         "-1 untouched 99 09090909090909 99", kNoListing},
    };
    for (const Case& c : cases) Run(c);
}

// A found name is answered by two messages, the entry and then the end marker. The reader has to
// wait for the second one as well, or it would lie in the stream and be taken for the answer to
// the next command.
TEST_F(InstallerCommandsTest, AnEndMarkerThatComesLateIsNotTakenForTheNextReply) {
    sim_->Fs()->AddFile("\\a.txt", Data("abc"), kTime, sim::kAttrArchive);
    // Holds the end marker back by 20 ms, long enough for it not to arrive together with the
    // entry.
    sim_->Fs()->faults.listEndDelayMs = 20;
    OpenTcp();
    CString name;
    uint32_t size = 0;
    uint8_t time[7];
    uint8_t attributes = 0;
    ASSERT_EQ(lib_->SendListDirectoriesNamed("a.txt"), 1);
    int read = 0;
    // The limit shows that the reader stopped when the marker came instead of sitting out a
    // timeout.
    const int waited = Elapsed([&] { read = lib_->ReadListDirectoriesNamedReply(name, size, time, attributes); });
    EXPECT_EQ(read, 1);
    EXPECT_LT(waited, 4000);
    // The next request finds its own reply, with nothing left over to flush.
    uint32_t version = 0;
    // A different command on the same connection: had the end marker been left unread, it would
    // arrive here first, in place of the version.
    EXPECT_EQ(lib_->QueryVersion(1, version), 1);
    EXPECT_EQ(version, 0x08000092u);
    EXPECT_EQ(log_.rows, Lines{});
    // Just the two requests: neither was repeated to get over the late marker.
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(4, 0x80, 0x11, Data("a.txt")), Frame(4, 0x62, 0x01)}));
}

std::string Result(int r) { return std::to_string(r); }

// A deletion distinguishes a missing directory (-101, nothing logged) from a refusal (0 with an
// error row), so that a caller can treat a directory that is already gone as no error.
TEST_F(InstallerCommandsTest, DeletionAndAttributesReportTheirStatus) {
    // The longest permitted name and one letter more. The attribute byte comes before the name, so
    // 270 letters make 271 bytes of data.
    const std::string name270(270, 'n'), name271(271, 'n');
    // The status of a refusal is the Cmd3 of the reply: the prepared reply with 3 there leads to
    // "Command failed (3)" in the log.
    const Case cases[] = {
        {"delete an empty directory", nullptr, [](CCmd2Protocol& l) { return Result(l.SetDeleteDirectory("OLD")); },
         {Frame(2, 0x81, 0x40, Data("OLD"))}, "1", {"INFO:  Deleted Directory: OLD"}},
        {"no such directory: -101, silently", nullptr,
         [](CCmd2Protocol& l) { return Result(l.SetDeleteDirectory("NONE")); }, {Frame(2, 0x81, 0x40, Data("NONE"))},
         "-101", {}},
        {"a refused deletion", [](sim::Projector& p) { AnswerOnce(p, 0x81, 3, 3, {}); },
         [](CCmd2Protocol& l) { return Result(l.SetDeleteDirectory("FULL")); }, {Frame(2, 0x81, 0x40, Data("FULL"))},
         "0", {"ERROR: Command failed (3) (Delete-Directory) !!"}},
        {"attributes of a five-letter name", nullptr,
         [](CCmd2Protocol& l) { return Result(l.SetFileAttributes("a.txt", 0x01)); },
         {Frame(2, 0x85, 0x00, {0x01, 'a', '.', 't', 'x', 't'})}, "1", {"INFO:  Attributes changed for file: a.txt"}},
        {"attributes of a missing file", nullptr,
         [](CCmd2Protocol& l) { return Result(l.SetFileAttributes("b.txt", 0)); },
         {Frame(2, 0x85, 0x00, {0x00, 'b', '.', 't', 'x', 't'})}, "0",
         {"ERROR: Command failed (2) (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!"}},
        {"the longest name the request takes", nullptr,
         [&](CCmd2Protocol& l) { return Result(l.SetFileAttributes(name270, 0)); },
         {Frame(2, 0x85, 0x00, simtest::Cat({{0}, Data(name270)}))}, "0",
         {"ERROR: Command failed (2) (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!"}},
        {"a name one longer is refused before anything is sent", nullptr,
         [&](CCmd2Protocol& l) { return Result(l.SetFileAttributes(name271, 0)); }, {}, "0",
         {"ERROR: Name too long (CMD2_FILE_ATTRIBUTE_MANAGEMENT) -- 271 characters, at most 270 !!"}},
    };
    for (const Case& c : cases) Run(c);
    // The last case of the loop sent nothing, so its simulator must still hold the original
    // attributes.
    EXPECT_EQ(sim_->Fs()->File("\\a.txt")->attributes, sim::kAttrArchive);
    // The simulators of the earlier cases are gone, so the change of attributes is done once more
    // to look at the file afterwards. The index depends on the order of the table: 3 is the
    // five-letter name and 0 the deletion.
    Run(cases[3]);
    EXPECT_EQ(sim_->Fs()->File("\\a.txt")->attributes, sim::kAttrReadOnly);
    Run(cases[0]);
    EXPECT_FALSE(sim_->Fs()->Exists("\\OLD"));
}

// Two kinds of failure are kept apart for the data: -2 when no reply came, -1 when a reply came
// but was not a valid answer. A proper reply with a refusing status gives 0, as it does for the
// select.
TEST_F(InstallerCommandsTest, ADownloadSelectsWithItsHeaderAndSendsChunksUpToTheLimit) {
    // After the leading byte come the file size 5 in four bytes, lowest first, then the seven time
    // bytes and the attributes, 13 bytes in all. With the longest name of 258 letters the data
    // reaches 271 bytes, the same total as in the attributes request.
    const Bytes header = simtest::Cat({{0x01, 5, 0, 0, 0}, kTimeBytes, {0x21}});
    const std::string name258(258, 'n'), name259(259, 'n');
    // Exactly the largest chunk. It must leave as one message; the refusal that follows comes from
    // the projector, which has no file selected.
    const Bytes full(kInstallerChunkMax, 0x5A);
    const Case cases[] = {
        {"select and data",
         nullptr,
         [](CCmd2Protocol& l) {
             // Select and data are separate statements, because the order in which the operands of
             // + are evaluated is not fixed and the data must not go out before the select.
             const int s = l.SetDownloadFileSelect("new.bin", kTime.data(), 0x21, 5);
             const uint8_t data[] = {'h', 'e', 'l', 'l', 'o'};
             return Result(s) + " " + Result(l.SetDownloadData(data, 5));
         },
         {Frame(2, 0x87, 0x00, simtest::Cat({header, Data("new.bin")})), Frame(2, 0x88, 0x00, Data("hello"))},
         "1 1",
         {}},
        {"a refused select", [](sim::Projector& p) { p.Fs()->faults.writeSelectStatus = 5; },
         [](CCmd2Protocol& l) { return Result(l.SetDownloadFileSelect("new.bin", kTime.data(), 0x21, 5)); },
         {Frame(2, 0x87, 0x00, simtest::Cat({header, Data("new.bin")}))}, "0",
         {"ERROR: Command failed (Download-File-Select) (5) !!"}},
        {"the longest name", nullptr,
         [&](CCmd2Protocol& l) { return Result(l.SetDownloadFileSelect(name258, kTime.data(), 0x21, 5)); },
         {Frame(2, 0x87, 0x00, simtest::Cat({header, Data(name258)}))}, "1", {}},
        {"a name one longer", nullptr,
         [&](CCmd2Protocol& l) { return Result(l.SetDownloadFileSelect(name259, kTime.data(), 0x21, 5)); }, {}, "0",
         {"ERROR: Name too long (Download-File-Select) -- 259 characters, at most 258 !!"}},
        {"a whole chunk is one message; without a select it is refused", nullptr,
         [&](CCmd2Protocol& l) { return Result(l.SetDownloadData(full.data(), kInstallerChunkMax)); },
         {Frame(2, 0x88, 0x00, full)}, "0", {"ERROR: Command failed (Download-Data) (1) !!"}},
        {"one byte more is not sent", nullptr,
         [&](CCmd2Protocol& l) {
             // One byte above the limit still fits the 16-bit length, so the refusal comes from
             // the limit and not from a length that wrapped around. It is a plain 0 with no log
             // row.
             const Bytes more(kInstallerChunkMax + 1, 0);
             return Result(l.SetDownloadData(more.data(), static_cast<uint16_t>(more.size())));
         },
         {}, "0", {}},
        {"no reply: a communication error", [](sim::Projector& p) { Push(p, sim::Fault::Silence); },
         [](CCmd2Protocol& l) { return Result(l.SetDownloadData(reinterpret_cast<const uint8_t*>("x"), 1)); },
         {Frame(2, 0x88, 0x00, Data("x"))}, "-2", {kNoHeader, "ERROR: Invalid (or no) response (Download-Data) !!"}},
        {"a NACK: an invalid response", [](sim::Projector& p) { Push(p, sim::Fault::Nack, 0x02); },
         [](CCmd2Protocol& l) { return Result(l.SetDownloadData(reinterpret_cast<const uint8_t*>("x"), 1)); },
         {Frame(2, 0x88, 0x00, Data("x"))}, "-1",
         {"ERROR: NACK message received !! (Unknown Command)", "ERROR: Invalid response (Download-Data) !!"}},
    };
    for (const Case& c : cases) Run(c);
    // Repeats the first case on a fresh simulator, since the file written in the loop went away
    // with its simulator.
    Run(cases[0]);
    const std::optional<sim::FsFile> stored = sim_->Fs()->File("\\new.bin");
    ASSERT_TRUE(stored);
    // The content comes from the data message, the time and attributes from the select's header;
    // all three must arrive in the stored file.
    EXPECT_EQ(stored->bytes, Data("hello"));
    EXPECT_EQ(stored->time, kTime);
    EXPECT_EQ(stored->attributes, 0x21);
}

// count goes in as the number of bytes wanted and comes back as the number received. The vector
// starts with one byte, EE, so an expected text ending in the asked count and EE means that a
// failed read changed neither.
std::string Upload(CCmd2Protocol& l, uint16_t asked) {
    uint16_t count = asked;
    std::vector<uint8_t> data = {0xEE};
    const int r = l.GetUploadData(count, data);
    return Result(r) + " " + std::to_string(count) + " " + Hex(data);
}

// The number asked for is an upper limit: a file of three bytes answers a request for 32 with
// three, and a reply of 33 is refused as a whole rather than cut.
TEST_F(InstallerCommandsTest, AnUploadSelectsAndReadsNoMoreThanItAsked) {
    const std::string name255(255, 'n'), name256(256, 'n');
    // The count travels as two bytes, the low one first.
    const Bytes ask32 = {32, 0};
    // A reply without bytes counts as success here, with a count of 0 and the vector emptied.
    // Whoever reads a file back has to look at the count, because the result alone does not say
    // that data came.
    const Case cases[] = {
        {"select and data",
         nullptr,
         [](CCmd2Protocol& l) {
             // The select's result is stored first, so that it has been sent before Upload asks
             // for data.
             const std::string selected = Result(l.SetUploadFileSelect("a.txt"));
             return selected + " " + Upload(l, 32);
         },
         {Frame(2, 0x89, 0x00, Data("a.txt")), Frame(4, 0x8A, 0x00, ask32)},
         "1 1 3 616263",
         {}},
        {"no such file", nullptr, [](CCmd2Protocol& l) { return Result(l.SetUploadFileSelect("b.txt")); },
         {Frame(2, 0x89, 0x00, Data("b.txt"))}, "0", {"ERROR: Command failed (Upload-File-Select) (2) !!"}},
        {"the longest name", nullptr, [&](CCmd2Protocol& l) { return Result(l.SetUploadFileSelect(name255)); },
         {Frame(2, 0x89, 0x00, Data(name255))}, "0", {"ERROR: Command failed (Upload-File-Select) (2) !!"}},
        {"a name one longer", nullptr, [&](CCmd2Protocol& l) { return Result(l.SetUploadFileSelect(name256)); }, {},
         "0", {"ERROR: Name too long (Upload-File-Select) -- 256 characters, at most 255 !!"}},
        {"33 bytes for 32 asked", [](sim::Projector& p) { AnswerOnce(p, 0x8A, 5, 0, Bytes(33, 1)); },
         [](CCmd2Protocol& l) { return Upload(l, 32); }, {Frame(4, 0x8A, 0x00, ask32)}, "0 32 EE",
         {"ERROR: Invalid response (Upload-Data) -- More data returned than requested !!"}},
        {"no bytes at all", [](sim::Projector& p) { AnswerOnce(p, 0x8A, 5, 0, {}); },
         [](CCmd2Protocol& l) { return Upload(l, 32); }, {Frame(4, 0x8A, 0x00, ask32)}, "1 0 ", {}},
        {"without a select", nullptr, [](CCmd2Protocol& l) { return Upload(l, 32); }, {Frame(4, 0x8A, 0x00, ask32)},
         "0 32 EE", {"ERROR: Command failed (Upload-Data) (1) !!"}},
        {"more than a chunk is not asked", nullptr,
         [](CCmd2Protocol& l) { return Upload(l, kInstallerChunkMax + 1); }, {}, "0 63489 EE", {}},
        {"no reply", [](sim::Projector& p) { Push(p, sim::Fault::Silence); },
         [](CCmd2Protocol& l) { return Upload(l, 32); }, {Frame(4, 0x8A, 0x00, ask32)}, "-2 32 EE",
         {kNoHeader, "ERROR: Invalid (or no) response (Upload-Data) !!"}},
    };
    for (const Case& c : cases) Run(c);
}

// These reads share one rule: a reply shorter than the value needs is refused, and the caller's
// variable keeps what it held. Accepting a partial value would let a wrong version or status steer
// the installation.
TEST_F(InstallerCommandsTest, IdentitySubTypeAndTheReadsThatNeedEveryByte) {
    const Case cases[] = {
        {"the projector's identity: its MAC address", nullptr,
         [](CCmd2Protocol& l) {
             // Six bytes, printed as twelve digits; the expected text is the simulator's address.
             uint8_t id[6] = {};
             const int r = l.GetProjectorId(id);
             return Result(r) + " " + Hex(Bytes(id, id + 6));
         },
         {Frame(4, 0x40, 0x02)}, "1 02005E100001", {}},
        {"no identity", [](sim::Projector& p) { Push(p, sim::Fault::Silence); },
         [](CCmd2Protocol& l) {
             uint8_t id[6] = {};
             return Result(l.GetProjectorId(id));
         },
         {Frame(4, 0x40, 0x02)}, "0", {kNoHeader, "ERROR: Invalid (or no) response (CMD2_ETHERNET_PORT_CONFIG) !!"}},
        {"the formatter sub-type",
         [](sim::Projector& p) { p.Update([](sim::Config& c) { c.systemConfig[0x40] = {7}; }); },
         [](CCmd2Protocol& l) {
             // 0xAA is 170 in the expected texts. A case that ends with "0 170" shows that the
             // failed read left the variable alone, while the 7 comes from the reply.
             uint8_t t = 0xAA;
             const int r = l.GetFormatterSubType(t);
             return Result(r) + " " + std::to_string(t);
         },
         {Frame(4, 0x68, 0x40)}, "1 7", {}},
        {"a sub-type refused for the access level: no text of its own",
         [](sim::Projector& p) { p.Update([](sim::Config& c) { c.systemConfig[0x40].nack = 0x20; }); },
         [](CCmd2Protocol& l) {
             // A refusal by NACK logs only the link's own row. The missing second row is intended
             // here, unlike in the case of the short reply below, which adds an error of its own.
             uint8_t t = 0xAA;
             const int r = l.GetFormatterSubType(t);
             return Result(r) + " " + std::to_string(t);
         },
         {Frame(4, 0x68, 0x40)}, "0 170", {"ERROR: NACK message received !! (Invalid Access Privileges)"}},
        {"a sub-type reply without its byte", [](sim::Projector& p) { AnswerOnce(p, 0x68, 5, 0x40, {}); },
         [](CCmd2Protocol& l) {
             uint8_t t = 0xAA;
             const int r = l.GetFormatterSubType(t);
             return Result(r) + " " + std::to_string(t);
         },
         {Frame(4, 0x68, 0x40)}, "0 170", {"ERROR: Invalid response (CMD2_SYSTEM_CONFIG) !!"}},
        {"a version of two bytes",
         [](sim::Projector& p) { p.Update([](sim::Config& c) { c.versionData[0x10] = {0x07, 0x00}; }); },
         [](CCmd2Protocol& l) {
             // Two of the four bytes arrive, and the variable keeps 0xAAAA, printed as 43690.
             // Without the length check the reply 07 00 would pass for a version number.
             uint32_t v = 0xAAAA;
             const int sent = l.SendVersion(0x10, 1);
             const int r = l.ReadFullVersionReply(0x10, v);
             return Result(sent) + " " + Result(r) + " " + std::to_string(v);
         },
         {Frame(4, 0x62, 0x10)}, "1 0 43690", {"ERROR: Invalid response (CMD2_VERSION) !!"}},
        {"a version of four", nullptr,
         [](CCmd2Protocol& l) {
             // All four bytes are present: 33751047 is 0x02030007.
             uint32_t v = 0;
             l.SendVersion(0x10, 1);
             const int r = l.ReadFullVersionReply(0x10, v);
             return Result(r) + " " + std::to_string(v);
         },
         {Frame(4, 0x62, 0x10)}, "1 33751047", {}},
        {"six status bytes", nullptr,
         [](CCmd2Protocol& l) {
             // Filled with ones, so the zeros in the expected text must have come from the reply.
             uint8_t status[6] = {1, 1, 1, 1, 1, 1};
             const int r = l.GetSystemStatusBytes(status, 6);
             return Result(r) + " " + Hex(Bytes(status, status + 6));
         },
         {Frame(4, 0x60, 0x01)}, "1 000000000000", {}},
        {"a status reply shorter than the bytes read",
         [](sim::Projector& p) { p.Update([](sim::Config& c) { c.systemStatus[0x01] = {0, 0, 0, 0, 0}; }); },
         [](CCmd2Protocol& l) {
             // The simulator is set to five status bytes where six are asked, one too few, and the
             // whole read fails.
             uint8_t status[6] = {};
             return Result(l.GetSystemStatusBytes(status, 6));
         },
         {Frame(4, 0x60, 0x01)}, "0", {"ERROR: Invalid response (CMD2_SYSTEM_STATUS) !!"}},
    };
    for (const Case& c : cases) Run(c);
}

}  // namespace
