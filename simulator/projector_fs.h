#pragma once
// The projector's file system as the simulator keeps it: directories and files (the root
// view's Download/Upload commands and the 0x81 sub-commands), the named files of each data
// kind (the typed views), the ACTIVE data and the PCF files' parts, the disk space, and the
// faults the tests of the PC side ask for. The file commands (commands_files.cpp) answer
// from it; tests reach it through Projector::Fs(), which holds its lock.
//
// Paths: components separated by backslashes; a leading backslash makes a path absolute,
// otherwise it is taken from the current directory; "." and ".." work as usual. Names are
// compared ignoring ASCII case and keep the case they were created with (as on the
// projector's FAT volume). The root has no "." and ".." entries; every other directory lists
// them first.
//
// Status codes (Cmd3 of an acknowledgement, and of a data reply that failed):
//   kFsOk 0, kFsRefused 1 (malformed request, unknown file type, no transfer selected, more
//   data than announced, a piece out of order), kFsNotPresent 2 (file or directory not found),
//   kFsExists 3 (the new name is taken), kFsNotEmpty 4 (Delete-Directory of a directory with
//   entries), kFsDiskFull 5 (a data piece that would need more than the free space), kFsReadOnly
//   6 (delete or overwrite of a read-only file), kFsInUse 7 (deleting the current directory or
//   one above it). A typed listing refused for the login level answers Cmd3 kListAccessRefused
//   (3). Unknown sub-commands, queries of set-only commands and unknown ACTIVE codes of the
//   select-active command get a NACK "function not available".
//
// Listings: the first request builds the whole listing; each "next" request answers one entry,
// then the end marker (Cmd3 1, L 0), and the end marker again for every further "next" (also
// when no listing was started, or after a refusal). A named listing (kListStartNamed) answers
// every entry the name matches and the end marker at once. Each channel keeps its own listings
// and transfers.
//
// Transfers: a write select (header byte 0x01 or 0x03, size, time stamp, attribute byte, name)
// opens a write; the file is stored, with that time stamp and those attributes, when all
// announced bytes have arrived (a size of 0 at the select). After that an empty piece is
// acknowledged with 0 and more data are refused. A read select takes the file as it is then;
// each data request answers at most the size asked (and at most 63488 bytes), then empty
// pieces. CMD2_WRITE_ACTIVE_DIRECT collects pieces from a first piece (flag 0x80 clear) to a
// last one (0x40 clear), then replaces the ACTIVE data of its code and marks that code's and
// the PCF's active file modified. Selecting a file active copies its bytes into ACTIVE (a PCF
// also copies its parts) and clears the flag.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The file commands (Cmd2).
constexpr uint8_t kCmd2ListFiles = 0x20;               // CMD2_LIST_FILES (typed listing)
constexpr uint8_t kCmd2SelectActive = 0x21;            // CMD2_SELECT_ACTIVE (set and query)
constexpr uint8_t kCmd2WriteFileSelect = 0x23;         // CMD2_WRITE_FILE_SELECT
constexpr uint8_t kCmd2WriteData = 0x25;               // CMD2_WRITE_DATA
constexpr uint8_t kCmd2ReadFileSelect = 0x26;          // CMD2_READ_FILE_SELECT
constexpr uint8_t kCmd2ReadData = 0x28;                // CMD2_READ_DATA
constexpr uint8_t kCmd2CopyNamedFile = 0x2C;           // Copy-File of a typed file
constexpr uint8_t kCmd2RenameNamedFile = 0x2D;         // Rename of a typed file
constexpr uint8_t kCmd2DeleteNamedFile = 0x2E;         // Delete-File of a typed file
constexpr uint8_t kCmd2NamedFileAttributes = 0x2F;     // File-Attributes of a typed file
constexpr uint8_t kCmd2WriteActiveDirect = 0x30;       // CMD2_WRITE_ACTIVE_DIRECT
constexpr uint8_t kCmd2DiskSpaceAvailable = 0x31;      // CMD2_DISK_SPACE_AVAILABLE
constexpr uint8_t kCmd2ListDirectories = 0x80;         // CMD2_LIST_DIRECTORIES
constexpr uint8_t kCmd2FileSystem = 0x81;              // sub-command in Cmd3 (kFs* below)
constexpr uint8_t kCmd2FileAttributeManagement = 0x85; // CMD2_FILE_ATTRIBUTE_MANAGEMENT
constexpr uint8_t kCmd2DownloadFileSelect = 0x87;      // Download-File-Select (root put)
constexpr uint8_t kCmd2DownloadData = 0x88;            // Download-Data
constexpr uint8_t kCmd2UploadFileSelect = 0x89;        // Upload-File-Select (root get)
constexpr uint8_t kCmd2UploadData = 0x8A;              // Upload-Data

// Sub-commands of kCmd2FileSystem (Cmd3).
constexpr uint8_t kFsChangeDirectory = 0x00;
constexpr uint8_t kFsCopyFile = 0x01;                  // old name, 0x00, new name
constexpr uint8_t kFsRename = 0x02;                    // old name, 0x00, new name
constexpr uint8_t kFsCreateDirectory = 0x03;
constexpr uint8_t kFsDeleteDirectory = 0x40;
constexpr uint8_t kFsDeleteFile = 0x41;                // wildcards * and ? allowed
constexpr uint8_t kFsFormat = 0xFF;

// Listing replies (Cmd3).
constexpr uint8_t kListStartDirectories = 0x10;        // first request; data: a path (optional)
constexpr uint8_t kListStartNamed = 0x11;              // data: a name or a pattern (* ?), maybe
                                                       // with a directory part: the entries it
                                                       // matches, without . and .., then the end
constexpr uint8_t kListNext = 0x00;
constexpr uint8_t kListEnd = 0x01;                     // end marker, L 0
constexpr uint8_t kListAccessRefused = 0x03;
constexpr uint8_t kListEntryDirectory = 0x10;          // directory entries carry 0x10 ...
constexpr uint8_t kListEntryFile = 0x11;               // ... file entries 0x11

// Acknowledgement statuses (see the top comment).
constexpr uint8_t kFsOk = 0;
constexpr uint8_t kFsRefused = 1;
constexpr uint8_t kFsNotPresent = 2;
constexpr uint8_t kFsExists = 3;
constexpr uint8_t kFsNotEmpty = 4;
constexpr uint8_t kFsDiskFull = 5;
constexpr uint8_t kFsReadOnly = 6;
constexpr uint8_t kFsInUse = 7;

// Attribute bits of an entry.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// The seven-byte wire time stamp: second, minute, hour, day, month, year in the century,
// century.
using FsTime = std::array<uint8_t, 7>;
constexpr FsTime kFsDefaultTime = {0, 30, 12, 15, 6, 25, 20};   // 2025/06/15 12:30:00

using FsBytes = std::shared_ptr<const std::vector<uint8_t>>;    // shared, never changed

// One entry as a listing shows it.
struct FsEntry {
    std::string name;
    uint32_t size = 0;
    FsTime time = kFsDefaultTime;
    uint8_t attributes = 0;
    bool operator==(const FsEntry&) const = default;
};

// A file's stored state (a directory file, or a named file of one kind).
struct FsFile {
    std::string name;                 // as stored (case kept)
    std::vector<uint8_t> bytes;
    FsTime time = kFsDefaultTime;
    uint8_t attributes = 0;
};

// One data message of a transfer as the simulator took or answered it.
struct FsPiece {
    uint8_t cmd2 = 0;                 // kCmd2WriteData, kCmd2DownloadData, kCmd2WriteActiveDirect,
                                      // kCmd2ReadData or kCmd2UploadData
    uint8_t cmd3 = 0;                 // as received
    uint32_t size = 0;                // file bytes carried (without the flag byte of active direct)
    uint8_t flags = 0;                // kCmd2WriteActiveDirect: the piece flag byte
    uint16_t asked = 0;               // reads: the largest piece asked for
    int status = 0;                   // Cmd3 answered; -1: nothing was answered
    bool operator==(const FsPiece&) const = default;
};

// One select message (read or write) as the simulator took it.
struct FsSelect {
    uint8_t cmd2 = 0;                 // 0x23, 0x26, 0x87 or 0x89
    uint8_t cmd3 = 0;                 // the file type (0 for the root view's)
    std::string name;                 // the name (the PCF's name for the PCF codes)
    uint8_t header = 0;               // write selects: byte 0 (0x01 or 0x03)
    uint32_t size = 0;                // write selects: the announced size
    FsTime time{};                    // write selects: the time stamp sent
    uint8_t attributes = 0;           // write selects: byte 12
    int status = 0;                   // Cmd3 answered
};

// A transfer broken on purpose: after `afterPieces` good data pieces of a transfer, every
// further data message of that transfer gets `status` (0: no answer at all); a read whose data
// have all been sent still ends with its empty piece. -1: off.
struct FsTransferBreak {
    int afterPieces = -1;
    uint8_t status = 0;
};

// Faults of the file commands; they stay until changed.
struct FsFaults {
    uint8_t readSelectStatus = 0;     // not 0: read selects (0x26, 0x89) answer this
    uint8_t writeSelectStatus = 0;    // not 0: write selects (0x23, 0x87) answer this
    FsTransferBreak readBreak;        // 0x28, 0x8A
    uint16_t readPieceMax = 0;        // not 0: read data pieces carry at most this many bytes
    FsTransferBreak writeBreak;       // 0x25, 0x88, 0x30
    // Not 0: the first request of a typed listing is answered with this Cmd3 and L 0
    // (kListAccessRefused for a login level too low; another value for other refusals).
    uint8_t listFilesRefusal = 0;
    // Not 0: the first request of a directory listing is answered with this Cmd3 and L 0.
    uint8_t listDirectoriesRefusal = 0;
    // A named listing's end marker goes out this many ms after its entries.
    int listEndDelayMs = 0;
};

// The model. Every method expects the caller to hold the lock (Projector::Fs() does).
class ProjectorFs {
public:
    ProjectorFs();

    // ---- directories and files (root view) ----
    std::string CurrentDirectory() const;           // absolute: "\\" or "\\A\\B"
    bool SetCurrentDirectory(const std::string& path);
    // Creates the directory and any missing parents; true also when it exists.
    bool AddDirectory(const std::string& path, FsTime time = kFsDefaultTime);
    // Creates or replaces a file (parents created as needed); uses no free space.
    bool AddFile(const std::string& path, std::vector<uint8_t> bytes, FsTime time = kFsDefaultTime,
                 uint8_t attributes = kAttrArchive);
    std::optional<FsFile> File(const std::string& path) const;   // a file, not a directory
    bool IsDirectory(const std::string& path) const;
    bool Exists(const std::string& path) const;
    // The entries of a directory in stored order, without "." and ".."; empty when not found.
    std::vector<FsEntry> List(const std::string& path) const;
    bool Remove(const std::string& path);            // a file, or a directory with all inside

    // ---- named files per kind (typed views) ----
    // kind: the ProjectorFileType kind (0x09) or its named-file code (0x89); both are taken.
    void AddNamed(uint8_t kind, const std::string& name, std::vector<uint8_t> bytes,
                  FsTime time = kFsDefaultTime, uint8_t attributes = kAttrArchive);
    std::optional<FsFile> Named(uint8_t kind, const std::string& name) const;
    std::vector<FsEntry> NamedList(uint8_t kind) const;            // stored order
    bool RemoveNamed(uint8_t kind, const std::string& name);

    // ---- ACTIVE, PCF parts and the active files ----
    // code: an ACTIVE code (0x00-0x11, per-colour codes such as 0x24). Active(0x12), the
    // entire ACTIVE, is what SetActive(0x12, ...) gave, else every code's data in code order.
    void SetActive(uint8_t code, std::vector<uint8_t> bytes);
    std::vector<uint8_t> Active(uint8_t code) const;
    // The part of one kind held in the PCF file `pcf` (read by the PCF codes 0x40 + kind).
    void SetPcfPart(const std::string& pcf, uint8_t kind, std::vector<uint8_t> bytes);
    std::optional<std::vector<uint8_t>> PcfPart(const std::string& pcf, uint8_t kind) const;
    // The active file of an ACTIVE code and its "modified" flag (the select-active query).
    struct ActiveFile {
        std::string name;
        bool modified = false;
    };
    void SetActiveFile(uint8_t code, const std::string& name, bool modified = false);
    ActiveFile ActiveFileOf(uint8_t code) const;

    // ---- disk space ----
    uint32_t FreeSpace() const { return free_; }
    uint32_t TotalSpace() const { return total_; }
    void SetDiskSpace(uint32_t freeBytes, uint32_t totalBytes);

    // ---- faults and the record of transfers ----
    FsFaults faults;
    const std::vector<FsPiece>& Pieces() const { return pieces_; }
    const std::vector<FsSelect>& Selects() const { return selects_; }
    void ClearRecord();
    // Empties everything (Format-File-System): directories, files, named files and PCF
    // parts; ACTIVE data and the active files stay; free space = total; current directory root.
    void Format();

    // ---- for the command handlers ----
    struct Node;
    void RecordPiece(const FsPiece& piece);
    void RecordSelect(const FsSelect& select);
    void SetRecording(bool on) { record_ = on; }
    // The directory a path names (null if none), and a path's parent plus its last name.
    Node* FindDirectory(const std::string& path);
    Node* FindNode(const std::string& path);
    const Node* FindNode(const std::string& path) const;
    bool SplitParent(const std::string& path, Node** parent, std::string* leaf);
    Node* Root() { return root_.get(); }
    Node* Current() { return current_; }
    void SetCurrent(Node* directory) { current_ = directory; }
    std::string PathOf(const Node* node) const;
    void SetFree(uint32_t bytes) { free_ = bytes; }
    // Named files of one kind, in stored order.
    std::vector<FsFile>& NamedFiles(uint8_t kind);
    const std::vector<FsFile>* FindNamedFiles(uint8_t kind) const;
    std::map<uint8_t, std::vector<uint8_t>>& ActiveData() { return active_; }
    std::map<std::string, std::map<uint8_t, std::vector<uint8_t>>>& PcfParts() { return pcf_; }

    // A node of the tree: a directory or a file.
    struct Node {
        std::string name;
        bool directory = false;
        FsBytes bytes;                 // files
        FsTime time = kFsDefaultTime;
        uint8_t attributes = 0;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;   // directories, in stored order
        uint32_t Size() const { return bytes ? static_cast<uint32_t>(bytes->size()) : 0; }
        Node* Child(const std::string& childName) const;
        // A new last entry: an empty file, or a directory with its attribute.
        Node* AddChild(const std::string& childName, bool isDirectory, FsTime childTime);
    };

private:
    std::unique_ptr<Node> root_;
    Node* current_ = nullptr;
    std::map<uint8_t, std::vector<FsFile>> named_;       // by kind
    std::map<uint8_t, std::vector<uint8_t>> active_;     // by ACTIVE code
    std::map<std::string, std::map<uint8_t, std::vector<uint8_t>>> pcf_;  // PCF name (upper) -> kind
    std::map<uint8_t, ActiveFile> activeFiles_;
    uint32_t free_ = 512u * 1024 * 1024;
    uint32_t total_ = 1024u * 1024 * 1024;
    std::vector<FsPiece> pieces_;
    std::vector<FsSelect> selects_;
    bool record_ = true;
};

// The model under its lock: use it for one statement (projector.Fs()->AddFile(...)) or a short
// block, never while waiting for the simulator to answer.
class FsAccess {
public:
    FsAccess(std::mutex& mu, ProjectorFs& fs) : lock_(mu), fs_(&fs) {}
    ProjectorFs* operator->() const { return fs_; }
    ProjectorFs& operator*() const { return *fs_; }

private:
    std::unique_lock<std::mutex> lock_;
    ProjectorFs* fs_;
};

// True when two names are equal ignoring ASCII case; WildcardMatch takes * and ? in pattern.
bool FsNameEqual(const std::string& a, const std::string& b);
bool FsWildcardMatch(const std::string& pattern, const std::string& name);
// The kind of a file-type code: named 0x80 + kind, PCF 0x40 + kind, ACTIVE (per-colour codes
// give their kind); -1 for a code that names no kind.
int FsKindOf(uint8_t fileType);

}  // namespace sim
