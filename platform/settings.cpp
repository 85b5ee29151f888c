/*
 * Keeps typed values under key paths in memory as a mirror of one text file, and writes the whole
 * file again after a change. A read goes through Find, which calls Refresh to parse the file again
 * when its stamp (device, inode, size, time) differs from the one remembered. A change goes
 * through Modify, which locks the folder, refreshes, applies the change to the map and has Save
 * replace the file. A file that does not parse is renamed aside by SetAside, and the store goes on
 * empty. The stamp, the map and the flag that holds writes must change together, since each later
 * call relies on them.
 */
#include "platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/strings.h"

// File layout, one entry a line, every line ending in LF:
//   lumora-settings 1
//   key "SOFTWARE\Zentarix\Kinetra\ProjComm"
//   dword "IpAddress" 16777343
//   string "Path" "C:%5Cdata%0D%0A"      (bytes outside 0x20..0x7E, '"' and '%' as %XX)
//   binary "ProjectorID" [0011223344ff]
// Blank lines and lines starting with '#' are ignored. Anything else makes the file damaged.

namespace plat {

namespace {

// Save writes this line first and Parse compares it byte for byte, so changing it makes existing
// files count as damaged.
constexpr char kHeader[] = "lumora-settings 1";
// Far above any real store; a larger file is taken for damaged rather than read into memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// "\A\\B\" -> "A\B": empty parts are dropped, as the registry does not have them.
std::string NormaliseKey(const std::string& key) {
    std::string out;
    std::size_t i = 0;
    while (i < key.size()) {
        const std::size_t j = key.find('\\', i);
        const std::size_t end = j == std::string::npos ? key.size() : j;
        if (end > i) {
            if (!out.empty()) out += '\\';
            out.append(key, i, end - i);
        }
        i = end + 1;
    }
    return out;
}

std::string ErrText(int err) { return std::strerror(err); }

const char kHex[] = "0123456789ABCDEF";

void AppendQuoted(std::string* out, const std::string& s) {
    *out += '"';
    // The unsigned type matters: a byte such as 0xE9 in a signed char would be negative and index
    // kHex out of range. A '%' (0x25) becomes "%25", and a line feed becomes "%0A", so no name or
    // text can break the one-entry-a-line form.
    for (unsigned char c : s) {
        if (c >= 0x20 && c <= 0x7E && c != '"' && c != '%') {
            *out += static_cast<char>(c);
        } else {
            *out += '%';
            *out += kHex[c >> 4];
            *out += kHex[c & 15];
        }
    }
    *out += '"';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one line's fields from left to right.
class LineReader {
public:
    explicit LineReader(const std::string& line) : s_(line) {}

    bool Word(std::string* w) {
        // A line that starts with a space yields an empty word and is refused.
        const std::size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != ' ') ++pos_;
        if (pos_ == start) return false;
        w->assign(s_, start, pos_ - start);
        return true;
    }
    bool Space() {
        if (pos_ >= s_.size() || s_[pos_] != ' ') return false;
        ++pos_;
        return true;
    }
    // Undoes AppendQuoted, and takes a little more than it writes: bytes from 0x80 up may stand
    // unescaped, and hex digits may be lower case. Raw control characters are refused.
    bool Quoted(std::string* out) {
        out->clear();
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (c == '%') {
                // Both digits must be inside the line: for a line ending in "%4" the position plus
                // 2 passes the size and the text is refused.
                if (pos_ + 2 > s_.size()) return false;
                const int hi = HexDigit(s_[pos_]), lo = HexDigit(s_[pos_ + 1]);
                if (hi < 0 || lo < 0) return false;
                *out += static_cast<char>(hi * 16 + lo);
                pos_ += 2;
            } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                return false;
            } else {
                *out += c;
            }
        }
        return false;   // no closing quote
    }
    bool Decimal(uint32_t* v) {
        const std::size_t start = pos_;
        uint64_t n = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            n = n * 10 + static_cast<uint64_t>(s_[pos_] - '0');
            // Checked after each digit, so the 64-bit sum cannot overflow: 4294967295 passes,
            // while 4294967296 is refused at its last digit.
            if (n > 0xFFFFFFFFull) return false;
            ++pos_;
        }
        // At least one digit and at most ten; the upper limit also refuses long runs of leading
        // zeros, which the value check lets through.
        if (pos_ == start || pos_ - start > 10) return false;
        *v = static_cast<uint32_t>(n);
        return true;
    }
    bool HexBlock(std::vector<uint8_t>* out) {
        out->clear();
        if (pos_ >= s_.size() || s_[pos_] != '[') return false;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != ']') {
            if (pos_ + 2 > s_.size()) return false;
            // An odd number of digits fails here: in "[012]" the second pair is "2]", and ']' is
            // no hex digit. "[]" is valid and gives an empty block.
            const int hi = HexDigit(s_[pos_]), lo = HexDigit(s_[pos_ + 1]);
            if (hi < 0 || lo < 0) return false;
            out->push_back(static_cast<uint8_t>(hi * 16 + lo));
            pos_ += 2;
        }
        if (pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }
    bool AtEnd() const { return pos_ == s_.size(); }

private:
    const std::string& s_;
    std::size_t pos_ = 0;
};

// A template because the map and value types are private to SettingsStore; its member Refresh can
// name them in the call. The result is all or nothing: on failure the map is empty and why holds
// the reason.
template <typename KeyMap, typename Value>
bool Parse(const std::string& text, KeyMap* keys, std::string* why) {
    keys->clear();
    // A file cut off within its last line is caught here. The check also guarantees that the
    // search for a line end in the loop below finds one.
    if (text.empty() || text.back() != '\n') {
        *why = text.empty() ? "empty file" : "no line end after the last line";
        return false;
    }
    std::size_t pos = 0;
    int lineNo = 0;
    // Points at the values of the last key line. Map nodes do not move when others are inserted,
    // so it stays valid while the loop adds entries.
    typename KeyMap::mapped_type* current = nullptr;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        auto bad = [&](const char* what) {
            *why = "line " + std::to_string(lineNo) + ": " + what;
            keys->clear();
            return false;
        };
        if (lineNo == 1) {
            if (line != kHeader) return bad("not a settings file of this version");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        LineReader r(line);
        std::string kind, name;
        if (!r.Word(&kind) || !r.Space() || !r.Quoted(&name)) return bad("unreadable entry");
        if (kind == "key") {
            if (!r.AtEnd()) return bad("unreadable entry");
            // The entry is created even if no value follows, so empty keys survive a save and a
            // load. A key line seen twice goes on filling the same entry, and a value name seen
            // twice keeps the later value.
            current = &(*keys)[NormaliseKey(name)];
            continue;
        }
        if (current == nullptr) return bad("value before any key");
        Value v;
        if (!r.Space()) return bad("unreadable entry");
        if (kind == "dword") {
            v.kind = Value::Dword;
            if (!r.Decimal(&v.dword)) return bad("bad number");
        } else if (kind == "string") {
            v.kind = Value::String;
            if (!r.Quoted(&v.text)) return bad("bad text");
        } else if (kind == "binary") {
            v.kind = Value::Binary;
            if (!r.HexBlock(&v.bytes)) return bad("bad binary data");
        } else {
            return bad("unknown entry");
        }
        // Text left after the value, even one space, makes the line unreadable.
        if (!r.AtEnd()) return bad("unreadable entry");
        (*current)[name] = std::move(v);
    }
    return true;
}

std::string SettingsDir() {
    const char* own = std::getenv("LUMORA_SETTINGS_DIR");
    // Taken as it stands, without a "lumora" folder added, unlike the two choices below.
    if (own && *own) return own;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lumora";   // relative values are invalid
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    // Without HOME the folder comes from the user database. The entry found points into buf, so it
    // is copied to h before buf goes out of scope. Failing that, the current folder is used,
    // giving "./.config/lumora".
    if (h.empty()) {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) h = found->pw_dir;
    }
    if (h.empty()) h = ".";
    return h + "/.config/lumora";
}

// mkdir -p; new folders are private to the user.
bool MakeDirs(const std::string& dir, int* err) {
    std::string part;
    std::size_t i = 0;
    // Creates each leading path in turn: "/a/b" gives "" (skipped), "/a" and "/a/b". The position
    // then stands at 5, beyond the size of 4, and the loop ends.
    while (i <= dir.size()) {
        const std::size_t j = dir.find('/', i);
        const std::size_t end = j == std::string::npos ? dir.size() : j;
        part = dir.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *err = errno;
            return false;
        }
        i = end + 1;
    }
    // EEXIST was accepted above, and mkdir also gives it for a plain file of that name, so the
    // final path is checked to be a folder.
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *err = errno ? errno : ENOTDIR;
        return false;
    }
    return true;
}

// Renames from to "to", never over an existing file: "to-2", "to-3"... are tried after it.
bool RenameAside(const std::string& from, const std::string& to, std::string* used) {
    // The names tried are to, then to-2 up to to-99. On failure errno tells the caller why, and it
    // is set to EEXIST when all of them are taken.
    for (int n = 1; n < 100; ++n) {
        const std::string target = n == 1 ? to : to + "-" + std::to_string(n);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            *used = target;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // File system without RENAME_NOREPLACE.
        struct stat st{};
        if (lstat(target.c_str(), &st) == 0) continue;
        if (rename(from.c_str(), target.c_str()) != 0) return false;
        *used = target;
        return true;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

// Names that differ only in case are equal to the map, so assigning to "PATH" replaces the value
// of "Path" and keeps the spelling already stored.
bool SettingsStore::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

SettingsStore::SettingsStore(std::string program) : program_(std::move(program)) {
    // A program name "a/b" gives "a_b.settings", so the file stays directly in the settings
    // folder. The folder is settled here once; later changes to the environment do not move the
    // store, and nothing is read yet.
    std::string base = program_;
    for (char& c : base)
        if (c == '/') c = '_';
    dir_ = SettingsDir();
    path_ = dir_ + "/" + base + ".settings";
}

void SettingsStore::SetLogger(std::function<void(const std::string&)> logger) { logger_ = std::move(logger); }

// May run while Modify holds the folder lock. A logger must therefore not change a store in the
// same folder: that would wait for a lock which is released only after the logger returns.
void SettingsStore::LogLine(const std::string& line) const {
    if (logger_) {
        logger_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

bool SettingsStore::Load() { return Refresh(true); }

void SettingsStore::SetAside(const std::string& why) const {
    // Needed for the failures that come before Parse, where the map still holds what an earlier
    // read gave.
    keys_.clear();
    std::string used;
    const std::string target = path_ + ".damaged-" + FormatLocalTime("%Y%m%d-%H%M%S");
    if (RenameAside(path_, target, &used)) {
        writesHeld_ = false;
        // The path is now vacant, and an empty stamp matches that, so the next Refresh does not
        // load again.
        stamp_ = FileStamp{};
        LogLine("Settings file " + path_ + " is damaged (" + why + "); kept as " + used +
                ", starting with empty settings");
    } else {
        // Writing now would replace the only copy: hold every write until the file changes.
        const int err = errno;
        writesHeld_ = true;
        LogLine("Settings file " + path_ + " is damaged (" + why + ") and could not be moved aside (" +
                ErrText(err) + "); starting with empty settings, changes are not written");
    }
}

// Const because reads call it; the mirrored state is mutable. With force the stamp comparison is
// skipped. Reloading replaces the whole map, so pointers and iterators into it do not survive a
// call.
bool SettingsStore::Refresh(bool force) const {
    struct stat st{};
    FileStamp now;
    if (stat(path_.c_str(), &st) == 0) {
        now.exists = true;
        now.dev = st.st_dev;
        now.ino = st.st_ino;
        now.size = static_cast<unsigned long long>(st.st_size);
        now.mtimeSec = st.st_mtim.tv_sec;
        now.mtimeNsec = st.st_mtim.tv_nsec;
    }
    // The usual way out: an unchanged file costs one stat call and no parsing.
    if (!force && loaded_ && now == stamp_) return true;
    loaded_ = true;
    if (!now.exists) {
        keys_.clear();
        stamp_ = now;
        writesHeld_ = false;
        return true;
    }

    std::string text;
    int err = 0;
    struct stat fst{};
    switch (ReadRegularFile(path_, kMaxFileBytes, &text, &fst, &err)) {
        case ReadResult::Ok:
            // The file may have been replaced between the stat above and the read, so the stamp is
            // taken from the data that came back with the text. An older stamp would not describe
            // what the map now holds.
            now.dev = fst.st_dev;
            now.ino = fst.st_ino;
            now.size = static_cast<unsigned long long>(fst.st_size);
            now.mtimeSec = fst.st_mtim.tv_sec;
            now.mtimeNsec = fst.st_mtim.tv_nsec;
            break;
        case ReadResult::Missing:   // replaced by nothing in the meantime
            keys_.clear();
            stamp_ = FileStamp{};
            writesHeld_ = false;
            return true;
        case ReadResult::NotRegular:
            SetAside("not a regular file");
            return false;
        case ReadResult::TooLarge:
            SetAside("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
            return false;
        case ReadResult::Failed:
            SetAside("cannot be read: " + ErrText(err));
            return false;
    }
    std::string why;
    if (!Parse<KeyMap, Value>(text, &keys_, &why)) {
        SetAside(why);
        return false;
    }
    stamp_ = now;
    writesHeld_ = false;
    return true;
}

// The change runs only after the refresh, so it is applied to the newest content; it must look up
// its entries itself instead of using iterators found earlier. The result tells whether the file
// was written, and the change stays in memory when Save fails.
bool SettingsStore::Modify(const std::function<void()>& change) {
    int err = 0;
    if (!MakeDirs(dir_, &err)) {
        // The file is loaded before the change, so that the change is applied on top of existing
        // values even when the folder cannot be prepared.
        if (!loaded_) Refresh(false);
        change();
        LogLine("Settings file " + path_ + " could not be written: folder " + dir_ + ": " + ErrText(err));
        return false;
    }
    // The lock orders read-modify-write cycles of every store object on this folder.
    const int dirFd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // A signal may interrupt the wait. The lock belongs to this open descriptor, so two stores
        // within one process wait for each other just as two processes do.
        while (flock(dirFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // The result is not needed: after a damaged file the store is empty and the change starts from
    // there. If that file could not be moved, Save refuses to write.
    Refresh(false);
    change();
    const bool ok = Save();
    if (dirFd >= 0) close(dirFd);   // releases the lock
    return ok;
}

// Writes the complete map, not just the change, and must produce exactly the form Parse accepts.
// It is called with the folder lock taken and the map just refreshed. When writing fails, stamp_
// is left alone.
bool SettingsStore::Save() {
    if (writesHeld_) {
        LogLine("Settings file " + path_ + " was not written: the damaged file is still in its place");
        return false;
    }
    std::string text = kHeader;
    text += '\n';
    for (const auto& [key, values] : keys_) {
        text += "key ";
        AppendQuoted(&text, key);
        text += '\n';
        for (const auto& [name, v] : values) {
            switch (v.kind) {
                case Value::Dword:
                    text += "dword ";
                    AppendQuoted(&text, name);
                    text += ' ' + std::to_string(v.dword);
                    break;
                case Value::String:
                    text += "string ";
                    AppendQuoted(&text, name);
                    text += ' ';
                    AppendQuoted(&text, v.text);
                    break;
                case Value::Binary:
                    text += "binary ";
                    AppendQuoted(&text, name);
                    text += " [";
                    for (uint8_t b : v.bytes) {
                        text += kHex[b >> 4];
                        text += kHex[b & 15];
                    }
                    text += ']';
                    break;
            }
            text += '\n';
        }
    }

    // Exactly 16777216 bytes still pass.
    if (text.size() > kMaxFileBytes) {   // it would be refused as damaged when read back
        LogLine("Settings file " + path_ + " was not written: larger than " + std::to_string(kMaxFileBytes >> 20) +
                " MiB");
        return false;
    }
    // Private to the user: the store may hold password hashes.
    AtomicFile file;
    if (!file.Open(path_, {.mode = 0600, .durable = true}) || !file.Write(text) || !file.Commit()) {
        LogLine("Settings file " + path_ + " could not be written: " + ErrText(file.Error()));
        return false;
    }
    // Remembering the stamp of the file just written keeps the next Refresh from taking this
    // store's own write for a change by another.
    const struct stat& st = file.Committed();
    stamp_.exists = true;
    stamp_.dev = st.st_dev;
    stamp_.ino = st.st_ino;
    stamp_.size = static_cast<unsigned long long>(st.st_size);
    stamp_.mtimeSec = st.st_mtim.tv_sec;
    stamp_.mtimeNsec = st.st_mtim.tv_nsec;
    return true;
}

// Null when the key or the name is absent. The pointer leads into the map and holds only until the
// next refresh, so the getters copy the value out at once.
const SettingsStore::Value* SettingsStore::Find(const std::string& key, const std::string& name) const {
    Refresh(false);
    const auto k = keys_.find(NormaliseKey(key));
    if (k == keys_.end()) return nullptr;
    const auto v = k->second.find(name);
    return v == k->second.end() ? nullptr : &v->second;
}

bool SettingsStore::GetDword(const std::string& key, const std::string& name, uint32_t* value) const {
    const Value* v = Find(key, name);
    // A value of another kind counts as absent; nothing is converted. The output pointer may be
    // null, which makes the call a test for presence.
    if (v == nullptr || v->kind != Value::Dword) return false;
    if (value) *value = v->dword;
    return true;
}

bool SettingsStore::GetString(const std::string& key, const std::string& name, std::string* value) const {
    const Value* v = Find(key, name);
    if (v == nullptr || v->kind != Value::String) return false;
    if (value) *value = v->text;
    return true;
}

bool SettingsStore::GetBinary(const std::string& key, const std::string& name, std::vector<uint8_t>* value) const {
    const Value* v = Find(key, name);
    if (v == nullptr || v->kind != Value::Binary) return false;
    if (value) *value = v->bytes;
    return true;
}

bool SettingsStore::SetDword(const std::string& key, const std::string& name, uint32_t value) {
    Value v;
    v.kind = Value::Dword;
    v.dword = value;
    // The indexing creates the key and the name when they are new and replaces a value of any
    // kind.
    return Modify([&] { keys_[NormaliseKey(key)][name] = v; });
}

bool SettingsStore::SetString(const std::string& key, const std::string& name, const std::string& value) {
    Value v;
    v.kind = Value::String;
    v.text = value;
    return Modify([&] { keys_[NormaliseKey(key)][name] = v; });
}

bool SettingsStore::SetBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) {
    Value v;
    v.kind = Value::Binary;
    v.bytes = value;
    return Modify([&] { keys_[NormaliseKey(key)][name] = v; });
}

bool SettingsStore::DeleteValue(const std::string& key, const std::string& name) {
    Refresh(false);
    const auto k = keys_.find(NormaliseKey(key));
    // Decided on refreshed data before Modify is called, so a needless delete neither creates the
    // folder nor rewrites the file.
    if (k == keys_.end() || k->second.find(name) == k->second.end()) return true;
    return Modify([&] {
        // Looked up again because Modify may have reloaded the map, which would leave k dangling,
        // and another store may have removed the key meanwhile. Erasing the last value leaves the
        // key itself in place.
        const auto again = keys_.find(NormaliseKey(key));
        if (again != keys_.end()) again->second.erase(name);
    });
}

bool SettingsStore::DeleteKey(const std::string& key) {
    const std::string path = NormaliseKey(key);
    if (path.empty()) return false;   // never the whole store by a slip
    // For the path "A\B" this accepts "a\b" and "A\B\C" but not "A\BC", whose character after the
    // prefix is no backslash.
    auto below = [&path](const std::string& k) {
        return EqualNoCase(k, path) ||
               (k.size() > path.size() && k[path.size()] == '\\' && EqualNoCase(k.substr(0, path.size()), path));
    };
    Refresh(false);
    bool any = false;
    for (const auto& [k, values] : keys_)
        if (below(k)) any = true;
    if (!any) return true;
    return Modify([&] {
        // Runs over the refreshed map, so subkeys added by another store since the test above go
        // as well. erase returns the next position, which keeps the loop valid after a removal.
        for (auto it = keys_.begin(); it != keys_.end();) it = below(it->first) ? keys_.erase(it) : std::next(it);
    });
}

}  // namespace plat
