/*
 * Checks plat::SettingsStore through its files: what it writes, what a second store reads back,
 * and how it reacts to damaged files and failed writes. The fixture points LUMORA_SETTINGS_DIR at
 * a fresh temporary folder before a test builds its stores, and Store() hooks a log vector to each
 * one it makes. Many tests write with one store and read with another, so that the values must
 * have gone through the file. Log lines are part of the contract: ordinary use adds none, while a
 * damaged file or a failed save adds exactly one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "tests/platform/file_faults.h"

namespace {

namespace fs = std::filesystem;

const char kProjComm[] = "SOFTWARE\\Zentarix\\Kinetra\\ProjComm";

// Binary mode keeps CR, LF and NUL as they are, so results can be compared byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates or truncates the file, but no folder: dir_ must exist first. The stream closes on
// return, so a store that loads next sees the whole text.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names of the direct entries only, of whatever type. Comparing the whole set shows leftovers such
// as temporary files, which a check for one name would miss.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Every test gets its own settings folder through the environment, and the variables back.
class Settings : public ::testing::Test {
protected:
    // The old values are saved before anything is changed. The flag keeps an unset variable apart
    // from one set to an empty string, as TearDown must unset the first and restore the second.
    void SetUp() override {
        for (const char* v : {"LUMORA_SETTINGS_DIR", "XDG_CONFIG_HOME", "HOME"}) {
            const char* old = std::getenv(v);
            saved_.push_back({v, old != nullptr, old ? old : ""});
        }
        std::string tmpl = (fs::temp_directory_path() / "lumora-settings-XXXXXX").string();
        // mkdtemp replaces the X's inside tmpl itself, so the real folder name can be taken from
        // tmpl only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        // Not created here: the store has to make its folder on the first write, and tests that
        // plant a file create it themselves.
        dir_ = root_ / "cfg";
        setenv("LUMORA_SETTINGS_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& s : saved_) {
            if (s.had) setenv(s.name, s.value.c_str(), 1);
            else unsetenv(s.name);
        }
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A store whose log lines are collected.
    plat::SettingsStore Store(std::vector<std::string>* log) {
        plat::SettingsStore s("kinetra");
        // The logger keeps only the pointer, so the vector has to outlive the store; declare it
        // first.
        s.SetLogger([log](const std::string& line) { log->push_back(line); });
        return s;
    }

    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
    fs::path root_, dir_;
    // Shared by the stores of one test, so a single check at the end covers them all.
    std::vector<std::string> log_;
};

TEST_F(Settings, TypedValuesRoundTripThroughANewStore) {
    {
        // The inner block destroys the first store before the second one loads, which leaves the
        // file as the only way for the values to arrive.
        plat::SettingsStore s = Store(&log_);
        EXPECT_EQ(s.FilePath(), (dir_ / "kinetra.settings").string());
        ASSERT_TRUE(s.Load());   // no file yet: empty, not damaged
        ASSERT_TRUE(s.SetDword(kProjComm, "IpAddress", 0x0100007F));
        // The largest dword; it would come back wrong if it were read or written as a signed
        // 32-bit number.
        ASSERT_TRUE(s.SetDword(kProjComm, "Max", 0xFFFFFFFF));
        ASSERT_TRUE(s.SetString("SOFTWARE\\Zentarix\\Kinetra\\FileSys", "PutRootFilePath", "C:\\data\\"));
        ASSERT_TRUE(s.SetBinary("SOFTWARE\\Zentarix\\Tavrine\\CheckPoint", "ProjectorID", {0, 1, 0xAB, 0xFF}));
    }
    plat::SettingsStore s = Store(&log_);
    ASSERT_TRUE(s.Load());
    uint32_t d = 0;
    std::string text;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(s.GetDword(kProjComm, "IpAddress", &d));
    EXPECT_EQ(d, 0x0100007Fu);
    ASSERT_TRUE(s.GetDword(kProjComm, "Max", &d));
    EXPECT_EQ(d, 0xFFFFFFFFu);
    ASSERT_TRUE(s.GetString("SOFTWARE\\Zentarix\\Kinetra\\FileSys", "PutRootFilePath", &text));
    EXPECT_EQ(text, "C:\\data\\");
    ASSERT_TRUE(s.GetBinary("SOFTWARE\\Zentarix\\Tavrine\\CheckPoint", "ProjectorID", &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 0xAB, 0xFF}));

    // Reads are typed: a value of another type is not there for that reader.
    EXPECT_FALSE(s.GetString(kProjComm, "IpAddress", &text));
    EXPECT_FALSE(s.GetBinary(kProjComm, "IpAddress", &bytes));
    EXPECT_FALSE(s.GetDword("SOFTWARE\\Zentarix\\Kinetra\\FileSys", "PutRootFilePath", &d));
    EXPECT_FALSE(s.GetDword(kProjComm, "Missing", &d));
    EXPECT_FALSE(s.GetDword("SOFTWARE\\Nobody", "IpAddress", &d));

    // Writing another type replaces the value.
    ASSERT_TRUE(s.SetString(kProjComm, "IpAddress", "10.0.0.1"));
    EXPECT_FALSE(s.GetDword(kProjComm, "IpAddress", &d));
    EXPECT_TRUE(s.GetString(kProjComm, "IpAddress", &text));
    // Asking for a missing value, or for one of another type, is an ordinary result and logs
    // nothing.
    EXPECT_TRUE(log_.empty());
}

TEST_F(Settings, NamesCompareWithoutCaseAndKeepTheirCase) {
    plat::SettingsStore s = Store(&log_);
    ASSERT_TRUE(s.SetDword(kProjComm, "IpAddress", 1));
    // Differs from the first call in case and in a trailing backslash, yet must hit the same
    // value.
    ASSERT_TRUE(s.SetDword("software\\ZENTARIX\\kinetra\\projcomm\\", "IPADDRESS", 2));   // the same value
    uint32_t d = 0;
    ASSERT_TRUE(s.GetDword("Software\\Zentarix\\Kinetra\\PROJCOMM", "ipaddress", &d));
    EXPECT_EQ(d, 2u);

    const std::string file = ReadFile(s.FilePath());
    // Shows the format: a version line, a key line, then typed values under that key with the
    // number in decimal. The second write changed 1 to 2 but left the spelling of the first, and
    // the backslashes stand single in the file.
    EXPECT_EQ(file,
              "lumora-settings 1\n"
              "key \"SOFTWARE\\Zentarix\\Kinetra\\ProjComm\"\n"
              "dword \"IpAddress\" 2\n");
}

TEST_F(Settings, AnyBytesRoundTripInNamesStringsAndBinary) {
    std::string all;
    std::vector<uint8_t> allBytes;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
        allBytes.push_back(static_cast<uint8_t>(i));
    }
    // The explicit length keeps the NUL inside the name: without it the string would end after the
    // line feed, at 9 of its 12 characters.
    const std::string oddName = std::string("na\"me%20\n\0x]", 12);
    {
        plat::SettingsStore s = Store(&log_);
        ASSERT_TRUE(s.SetString(kProjComm, "All", all));
        ASSERT_TRUE(s.SetString(kProjComm, oddName, "quote\" percent% backslash\\ CRLF\r\n"));
        // An empty name is a valid value name, and differs from a named value that holds an empty
        // string.
        ASSERT_TRUE(s.SetString(kProjComm, "", "default value"));
        ASSERT_TRUE(s.SetString(kProjComm, "Empty", ""));
        ASSERT_TRUE(s.SetBinary(kProjComm, "Bytes", allBytes));
        ASSERT_TRUE(s.SetBinary(kProjComm, "NoBytes", {}));
        ASSERT_TRUE(s.SetDword("Key with \"quotes\"\\and\tTab", "v", 7));
    }
    plat::SettingsStore s = Store(&log_);
    ASSERT_TRUE(s.Load());
    std::string text;
    // Starts with one byte so that a GetBinary that appended would be noticed; for the same reason
    // NoBytes is read into the vector still holding 256 bytes.
    std::vector<uint8_t> bytes{1};
    uint32_t d = 0;
    ASSERT_TRUE(s.GetString(kProjComm, "All", &text));
    EXPECT_EQ(text, all);
    ASSERT_TRUE(s.GetString(kProjComm, oddName, &text));
    EXPECT_EQ(text, "quote\" percent% backslash\\ CRLF\r\n");
    ASSERT_TRUE(s.GetString(kProjComm, "", &text));
    EXPECT_EQ(text, "default value");
    ASSERT_TRUE(s.GetString(kProjComm, "Empty", &text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(s.GetBinary(kProjComm, "Bytes", &bytes));
    EXPECT_EQ(bytes, allBytes);
    ASSERT_TRUE(s.GetBinary(kProjComm, "NoBytes", &bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(s.GetDword("Key with \"quotes\"\\and\tTab", "v", &d));
    EXPECT_EQ(d, 7u);
    EXPECT_TRUE(log_.empty());
}

TEST_F(Settings, WritesLeaveOnlyTheSettingsFile) {
    plat::SettingsStore s = Store(&log_);
    // The 20 writes go to three names in turn, N0 to N2, so values are both added and overwritten;
    // no save may leave a second file beside the settings.
    for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(s.SetDword(kProjComm, "N" + std::to_string(i % 3), i));
    ASSERT_TRUE(s.DeleteValue(kProjComm, "N1"));
    ASSERT_TRUE(s.SetString("SOFTWARE\\Zentarix\\Kinetra\\Server", "SubtitleServer", "srv"));
    EXPECT_EQ(Listing(dir_), std::set<std::string>{"kinetra.settings"});
    EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::others_all, fs::perms::none);
}

TEST_F(Settings, DamagedFileIsSetAsideWithOneLogLine) {
    const std::string good = "lumora-settings 1\nkey \"K\"\n";
    // Each entry breaks one rule of the format. For instance, 4294967296 is 2^32, one above the
    // largest dword, and [0a1] has an odd number of hex digits. The last entry is an empty file:
    // it counts as damaged, whereas a missing file loads as an empty store.
    const std::vector<std::string> damaged = {
        "garbage\n",
        "lumora-settings 2\n",                             // unknown version
        good + "dword \"A\" 1",                            // cut off: no line end
        good + "dword \"A\" 4294967296\n",                 // out of range
        good + "dword \"A\" 12x\n",
        good + "string \"A\" \"unterminated\n",
        good + "string \"A\" \"bad %G1 escape\"\n",
        good + "binary \"A\" [0a1]\n",
        good + "float \"A\" 1.5\n",
        "lumora-settings 1\ndword \"A\" 1\n",              // value outside a key
        std::string("lumora-settings 1\nkey \"K\"\nstring \"A\" \"nul\0inside\"\n", 46),
        "",
    };
    const fs::path file = dir_ / "kinetra.settings";
    fs::create_directories(dir_);
    std::set<std::string> asideSeen;
    for (const std::string& content : damaged) {
        WriteFile(file, content);
        std::vector<std::string> log;
        plat::SettingsStore s = Store(&log);
        EXPECT_FALSE(s.Load()) << content;
        ASSERT_EQ(log.size(), 1u) << content;
        EXPECT_NE(log[0].find(file.string()), std::string::npos) << log[0];

        // Set aside under <file>.damaged-YYYYmmdd-HHMMSS[-n], byte for byte, never over an earlier one.
        std::string aside;
        // Earlier set-aside files stay in the folder, so the new one is the name not seen before.
        // The time stamp has a resolution of one second, and rounds within the same second need
        // the -n suffix to keep their names apart.
        for (const std::string& name : Listing(dir_))
            if (name.rfind("kinetra.settings.damaged-", 0) == 0 && !asideSeen.count(name)) aside = name;
        ASSERT_FALSE(aside.empty()) << content;
        asideSeen.insert(aside);
        EXPECT_TRUE(std::regex_match(aside, std::regex(R"(kinetra\.settings\.damaged-\d{8}-\d{6}(-\d+)?)"))) << aside;
        EXPECT_NE(log[0].find(aside), std::string::npos) << log[0];
        EXPECT_EQ(ReadFile(dir_ / aside), content);
        EXPECT_FALSE(fs::exists(file));

        // The store starts empty and writes a fresh file.
        uint32_t d = 0;
        EXPECT_FALSE(s.GetDword("K", "A", &d));
        ASSERT_TRUE(s.SetDword("K", "A", 5));
        plat::SettingsStore again = Store(&log);
        ASSERT_TRUE(again.Load());
        ASSERT_TRUE(again.GetDword("K", "A", &d));
        EXPECT_EQ(d, 5u);
        // Still one line: neither the fresh write nor the second store's load found anything to
        // report.
        EXPECT_EQ(log.size(), 1u);
        fs::remove(file);
    }
    // One distinct name per damaged content, so none was reused for a later file.
    EXPECT_EQ(asideSeen.size(), damaged.size());
}

// What cannot be a settings file is set aside as damaged at once: reading it would block (a
// FIFO) or fill the memory (a device, a huge file).
TEST_F(Settings, FileThatIsNoRegularFileOrTooLargeIsSetAsideWithoutBeingRead) {
    const fs::path file = dir_ / "kinetra.settings";
    fs::create_directories(dir_);
    // An empty make stands for the FIFO, which needs a watchdog object that lives through the
    // round; the other cases only have to create something at the path.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
        fs::file_type asideType;
    } const cases[] = {
        {"FIFO", nullptr, "(not a regular file)", fs::file_type::fifo},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "(not a regular file)",
         fs::file_type::symlink},
        {"folder", [&] { fs::create_directory(file); }, "(not a regular file)", fs::file_type::directory},
        {"16 MiB and one byte", [&] {
             WriteFile(file, "lumora-settings 1\n");
             // Growing the file to 16,777,217 bytes fills it with zeros after a valid first line.
             // The size is one byte over the limit, and the logged reason must name it.
             fs::resize_file(file, (16u << 20) + 1);
         }, "(larger than 16 MiB)", fs::file_type::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<filefaults::Fifo> fifo;
        if (c.make) c.make();
        else fifo.emplace(file.string(), std::chrono::seconds(30));
        std::vector<std::string> log;
        plat::SettingsStore s = Store(&log);
        EXPECT_FALSE(s.Load());
        // True would mean that the store blocked on the FIFO until the 30 s deadline let it go.
        if (fifo) EXPECT_FALSE(fifo->ReaderWasFreed());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(std::string("is damaged ") + c.why), std::string::npos) << log[0];
        std::string aside;
        for (const std::string& name : Listing(dir_))
            if (name.rfind("kinetra.settings.damaged-", 0) == 0) aside = name;
        ASSERT_FALSE(aside.empty());
        // symlink_status does not follow links, so this proves that the link itself was moved and
        // not what it points to. The next check uses it too, as a plain exists() would also call a
        // dangling link absent.
        EXPECT_EQ(fs::symlink_status(dir_ / aside).type(), c.asideType);
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        // The store goes on with a fresh file.
        ASSERT_TRUE(s.SetDword("K", "A", 5));
        // No Load() here: the first read has to fetch the file by itself.
        plat::SettingsStore again = Store(&log);
        uint32_t d = 0;
        ASSERT_TRUE(again.GetDword("K", "A", &d));
        EXPECT_EQ(d, 5u);
        // Joins the watchdog before the folder goes. Emptying the folder after each round is what
        // lets the search above take any damaged file it finds as the current one.
        fifo.reset();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

// A save puts a new file in place of the old one rather than writing into it, so that a write
// cut short (the disk full, the program killed) leaves the previous file whole.
TEST_F(Settings, SaveReplacesTheFileAndAWriteCutShortLeavesThePreviousOne) {
    plat::SettingsStore s = Store(&log_);
    ASSERT_TRUE(s.SetDword(kProjComm, "IpAddress", 1));
    const fs::path file = s.FilePath();
    const std::string first = ReadFile(file);
    // Opened before the second save, so the descriptor stays with the old file even after its name
    // points to a new one. Had the store written into the file in place, pread would return the
    // new text.
    const int oldFd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(oldFd, 0);
    ASSERT_TRUE(s.SetDword(kProjComm, "IpAddress", 2));
    char buf[256];
    const ssize_t n = pread(oldFd, buf, sizeof buf, 0);
    close(oldFd);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), first);   // the old file, untouched
    const std::string second = ReadFile(file);
    EXPECT_NE(second, first);

    {
        // Here second is 79 bytes long, so the limit is 87: a new file can be started, but the
        // 4096 characters of the value cannot fit. The inner block lifts the limit again, or the
        // later save would fail as well.
        filefaults::FileSizeLimit full(second.size() + 8);
        ASSERT_TRUE(full.Ok());
        EXPECT_FALSE(s.SetString(kProjComm, "Path", std::string(4096, 'x')));
    }
    EXPECT_EQ(ReadFile(file), second);
    EXPECT_EQ(Listing(dir_), std::set<std::string>{"kinetra.settings"});   // no piece left behind
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "Settings file " + file.string() + " could not be written: " + std::strerror(EFBIG));
    // Kept in memory, and written with the next change.
    ASSERT_TRUE(s.SetDword(kProjComm, "IpAddress", 3));
    plat::SettingsStore again = Store(&log_);
    std::string text;
    // The value whose save failed is in the file now, although the last call changed only
    // IpAddress: a save writes all that the store holds in memory.
    ASSERT_TRUE(again.GetString(kProjComm, "Path", &text));
    EXPECT_EQ(text, std::string(4096, 'x'));
}

TEST_F(Settings, DamagedFileIsFoundWithoutAnExplicitLoad) {
    fs::create_directories(dir_);
    WriteFile(dir_ / "kinetra.settings", "lumora-settings 1\nkey \"K\"\ndword \"A\" 1\n");
    // The file is still valid when the store is built and breaks only afterwards, so a check made
    // in the constructor alone would miss the damage.
    plat::SettingsStore s = Store(&log_);
    WriteFile(dir_ / "kinetra.settings", "broken\n");
    // A write on a store never loaded must not replace the damaged file unseen.
    ASSERT_TRUE(s.SetDword("K", "B", 2));
    ASSERT_EQ(log_.size(), 1u);
    // Two entries: the damaged file set aside and the fresh one written by SetDword.
    EXPECT_EQ(Listing(dir_).size(), 2u);
}

TEST_F(Settings, DeleteKeyRemovesTheKeyAndEverythingBelow) {
    {
        plat::SettingsStore s = Store(&log_);
        ASSERT_TRUE(s.SetDword("A", "v", 1));
        ASSERT_TRUE(s.SetDword("A\\B", "v", 2));
        ASSERT_TRUE(s.SetDword("A\\B\\C", "v", 3));
        ASSERT_TRUE(s.SetDword("A\\B\\C\\D", "v", 4));
        ASSERT_TRUE(s.SetDword("A\\BC", "v", 5));   // shares the prefix but is a sibling
        ASSERT_TRUE(s.SetDword("A\\B", "w", 6));
        ASSERT_TRUE(s.DeleteValue("a\\b", "W"));
        // Removes A\B, A\B\C and A\B\C\D whatever the case of the path. A\BC stays, because a
        // child must continue with a backslash after the prefix.
        ASSERT_TRUE(s.DeleteKey("a\\b"));
        // Deleting what is not there counts as success, since the wanted state already holds. An
        // empty path is refused instead, and the values read below show that it removed nothing.
        EXPECT_TRUE(s.DeleteKey("A\\Nothing"));
        EXPECT_TRUE(s.DeleteValue("A", "nothing"));
        EXPECT_FALSE(s.DeleteKey(""));
    }
    plat::SettingsStore s = Store(&log_);
    uint32_t d = 0;
    EXPECT_TRUE(s.GetDword("A", "v", &d));
    EXPECT_TRUE(s.GetDword("A\\BC", "v", &d));
    EXPECT_FALSE(s.GetDword("A\\B", "v", &d));
    EXPECT_FALSE(s.GetDword("A\\B", "w", &d));
    EXPECT_FALSE(s.GetDword("A\\B\\C", "v", &d));
    EXPECT_FALSE(s.GetDword("A\\B\\C\\D", "v", &d));
    EXPECT_TRUE(log_.empty());
}

TEST_F(Settings, TwoStoresOfOneProgramKeepEachOthersChanges) {
    plat::SettingsStore page = Store(&log_);
    plat::SettingsStore dialog = Store(&log_);
    // Both stores load the same empty state before either writes. If a store saved only what it
    // had loaded, the dialog's write would drop the page's IpAddress.
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(dialog.Load());
    ASSERT_TRUE(page.SetDword(kProjComm, "IpAddress", 1));
    ASSERT_TRUE(dialog.SetString("SOFTWARE\\Zentarix\\Kinetra\\Batchfile", "Path", "x"));
    uint32_t d = 0;
    std::string text;
    // The stores see each other's change without another Load(), and the fresh store then confirms
    // that both are in the file.
    EXPECT_TRUE(dialog.GetDword(kProjComm, "IpAddress", &d));
    EXPECT_TRUE(page.GetString("SOFTWARE\\Zentarix\\Kinetra\\Batchfile", "Path", &text));
    plat::SettingsStore fresh = Store(&log_);
    EXPECT_TRUE(fresh.GetDword(kProjComm, "IpAddress", &d));
    EXPECT_TRUE(fresh.GetString("SOFTWARE\\Zentarix\\Kinetra\\Batchfile", "Path", &text));
}

TEST_F(Settings, FailedWriteIsLoggedAndKeptInMemory) {
    WriteFile(root_ / "plainfile", "x");
    // A path below a regular file can never become a folder, whatever rights the user running the
    // test has. It must be set before the store is built, and TearDown restores the variable.
    setenv("LUMORA_SETTINGS_DIR", (root_ / "plainfile" / "sub").c_str(), 1);   // cannot be a folder
    plat::SettingsStore s = Store(&log_);
    // False reports the failed save only; the value is set all the same, and this store goes on
    // answering with it.
    EXPECT_FALSE(s.SetDword(kProjComm, "IpAddress", 9));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("could not be written"), std::string::npos) << log_[0];
    uint32_t d = 0;
    ASSERT_TRUE(s.GetDword(kProjComm, "IpAddress", &d));
    EXPECT_EQ(d, 9u);
}

TEST_F(Settings, FolderFollowsTheEnvironment) {
    using Var = std::optional<std::string>;   // nullopt: unset
    struct Case {
        Var own, xdg, home;
        std::string expected;
    };
    const std::string r = root_.string();
    // LUMORA_SETTINGS_DIR wins and is used as it stands. Next comes XDG_CONFIG_HOME with lumora
    // added, but only if it is an absolute path: "relative" is passed over in favour of
    // .config/lumora under HOME.
    const Case cases[] = {
        {"/own", "/xdg", "/home", "/own/tavrine.settings"},
        {std::nullopt, r + "/xdg", "/home", r + "/xdg/lumora/tavrine.settings"},
        {std::nullopt, "relative", r + "/home", r + "/home/.config/lumora/tavrine.settings"},
        {std::nullopt, std::nullopt, r + "/home", r + "/home/.config/lumora/tavrine.settings"},
    };
    for (const Case& c : cases) {
        const std::pair<const char*, const Var*> vars[] = {
            {"LUMORA_SETTINGS_DIR", &c.own}, {"XDG_CONFIG_HOME", &c.xdg}, {"HOME", &c.home}};
        for (const auto& [name, value] : vars) {
            // Variables missing from a case have to be unset, or values from the round before
            // would decide the result.
            if (*value) setenv(name, (*value)->c_str(), 1);
            else unsetenv(name);
        }
        plat::SettingsStore s("tavrine");
        EXPECT_EQ(s.FilePath(), c.expected);
        // The first case names a folder outside the temporary root, so only its path is compared
        // and nothing is written there.
        if (!c.own) {   // the folder is made on the first write
            ASSERT_TRUE(s.SetDword("K", "v", 1));
            EXPECT_TRUE(fs::exists(c.expected));
        }
    }
}

}  // namespace
