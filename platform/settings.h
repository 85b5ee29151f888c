#pragma once
// The settings store that stands in for the registry: typed values (DWORD, string, binary) under
// key paths such as "SOFTWARE\Zentarix\Kinetra\ProjComm", one file per program.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plat {

class SettingsStore {
public:
    // The file is <dir>/<program>.settings, where dir is $LUMORA_SETTINGS_DIR when set, else
    // $XDG_CONFIG_HOME/lumora, else ~/.config/lumora.
    explicit SettingsStore(std::string program);

    // Reads the file (the first Get or Set does so by itself). A missing file gives an empty
    // store. A damaged file (unreadable, no regular file, larger than 16 MiB, or not in the
    // store's form) is renamed aside (to <file>.damaged-<time>), one line is written to the
    // logger and the store starts empty. False only when a damaged file was found.
    bool Load();

    // Where lines about the store go (a damaged file, a failed write). Default: stderr.
    void SetLogger(std::function<void(const std::string&)> logger);

    bool GetDword(const std::string& key, const std::string& name, uint32_t* value) const;
    bool GetString(const std::string& key, const std::string& name, std::string* value) const;
    bool GetBinary(const std::string& key, const std::string& name, std::vector<uint8_t>* value) const;

    // Every change is written to disk at once, atomically (temporary file, fsync, rename).
    // False when the file could not be written (the value stays in memory and is logged).
    bool SetDword(const std::string& key, const std::string& name, uint32_t value);
    bool SetString(const std::string& key, const std::string& name, const std::string& value);
    bool SetBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value);
    // Removing what is not there succeeds without writing.
    bool DeleteValue(const std::string& key, const std::string& name);
    bool DeleteKey(const std::string& key);   // the key and every key below it; "" is refused

    const std::string& FilePath() const { return path_; }

    // Store objects of one program may coexist (in one process or several): each change re-reads
    // the file when another object has replaced it since, under a lock on the folder, so that no
    // object writes back stale values over another's; reads pick up such changes as well.
    // One object is used by one thread at a time.

private:
    struct Value {
        enum Kind { Dword, String, Binary } kind = Dword;
        uint32_t dword = 0;
        std::string text;
        std::vector<uint8_t> bytes;
    };
    // ASCII case folding, as key and value names compare in the registry; the map keeps the case
    // a name was first written with.
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using ValueMap = std::map<std::string, Value, NoCaseLess>;
    using KeyMap = std::map<std::string, ValueMap, NoCaseLess>;   // by key path, "A\B\C"
    struct FileStamp {
        bool exists = false;
        unsigned long long dev = 0, ino = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const FileStamp&) const = default;
    };

    bool Save();
    void LogLine(const std::string& line) const;
    bool Refresh(bool force) const;               // false when a damaged file was found
    bool Modify(const std::function<void()>& change);
    const Value* Find(const std::string& key, const std::string& name) const;
    void SetAside(const std::string& why) const;

    std::string program_;
    std::string dir_;
    std::string path_;
    mutable KeyMap keys_;            // mirrors the file; reads refresh it when the file changed
    mutable bool loaded_ = false;
    mutable FileStamp stamp_;        // the file keys_ was read from or last written to
    mutable bool writesHeld_ = false;  // a damaged file could not be moved aside: never overwrite it
    std::function<void(const std::string&)> logger_;
};

}  // namespace plat
