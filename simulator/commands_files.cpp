// Built-in answers: the projector's file system (listings, disk space, the 0x81 sub-commands,
// attributes, the root view's transfers), the named files of each kind (typed listing, copy,
// rename, delete, attributes, transfers), ACTIVE data (reads, direct writes, the active file).
// The state lives in ProjectorFs (projector_fs.h, which also lists the statuses answered).
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "simulator/commands.h"
#include "simulator/commands_files.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

// The direct write and the select of an active file both refuse this code, although it lies in the
// ACTIVE range below 0x40.
constexpr uint8_t kEntireActive = 0x12;
constexpr uint8_t kKindPcf = 0x0C;
// The two flags place a piece in its write: 0x00 is a write of one piece, 0x40 the first of
// several, 0xC0 one in the middle and 0x80 the last.
constexpr uint8_t kPieceNotFirst = 0x80;   // CMD2_WRITE_ACTIVE_DIRECT piece flags
constexpr uint8_t kPieceMore = 0x40;
constexpr size_t kSelectHeader = 13;       // write selects: header bytes before the name
// Caps only the memory reserved when a write is selected; a larger file still grows piece by piece
// as its data arrive.
constexpr size_t kReserveLimit = 64u * 1024 * 1024;

using Node = ProjectorFs::Node;

// A listing being read on one channel: the replies built when it started.
struct Listing {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> entries;   // Cmd3, entry data
    size_t next = 0;
};

// A read transfer: the bytes (shared with the store, never copied per piece).
struct ReadCursor {
    // Set by a successful select alone; ReadPiece refuses data requests while it is false.
    bool open = false;
    FsBytes bytes;
    size_t offset = 0;
    // Counts the pieces that carried data, which ReadPiece compares with the read break's
    // afterPieces.
    int pieces = 0;
};

// A write transfer: where the file goes and what has arrived.
struct WriteCursor {
    // A successful select opens the cursor, and storing the complete file makes it Done. Done is
    // kept apart from Closed so that an empty piece after the last one is still answered with
    // kFsOk.
    enum State { Closed, Open, Done };
    State state = Closed;
    uint8_t type = 0;            // typed: the named-file code; root: 0
    std::string target;          // root: absolute path; typed: the name
    // The size announced by the select. The write ends when exactly this many bytes have arrived;
    // there is no separate closing request.
    uint32_t size = 0;
    FsTime time{};
    uint8_t attributes = 0;
    std::vector<uint8_t> data;
    int pieces = 0;
};

// A direct write into ACTIVE. It has no select and announces no size, so the flags of its pieces
// mark where it begins and ends.
struct ActiveWrite {
    bool open = false;
    uint8_t code = 0;
    std::vector<uint8_t> data;
    int pieces = 0;
};

// Root-view and typed transfers have cursors of their own, as have the two directions, so on one
// channel they can overlap without disturbing each other. A new select replaces only the cursor it
// uses.
struct ChannelFiles {
    Listing directories;
    Listing files;
    ReadCursor rootRead, typedRead;
    WriteCursor rootWrite, typedWrite;
    ActiveWrite active;
};

// The caller makes sure that four bytes are there from at on. Bytes 0x00, 0x10, 0x00, 0x00 give
// 4096.
uint32_t Le32At(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
           static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

std::string Text(const std::vector<uint8_t>& d, size_t from = 0) {
    return from >= d.size() ? std::string() : std::string(d.begin() + static_cast<std::ptrdiff_t>(from), d.end());
}

// Twelve bytes precede the name: the size in four, little-endian, the time in seven and the
// attributes in one. An entry for "A.TXT" is therefore 17 bytes long, and the name has no
// terminator.
std::vector<uint8_t> EntryData(const std::string& name, uint32_t size, const FsTime& time, uint8_t attributes) {
    std::vector<uint8_t> e;
    e.reserve(12 + name.size());
    AppendLe32(&e, size);
    e.insert(e.end(), time.begin(), time.end());
    e.push_back(attributes);
    e.insert(e.end(), name.begin(), name.end());
    return e;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool IsNamedCode(uint8_t t) { return t >= 0x80 && FsKindOf(t) >= 0; }
bool IsActiveCode(uint8_t t) { return t < 0x40 && FsKindOf(t) >= 0; }

// The sum is made in 64 bits because free space plus the returned bytes could wrap in 32, and it
// is capped so that free space never exceeds the total.
void GiveBack(ProjectorFs& fs, uint32_t bytes) {
    const uint64_t f = static_cast<uint64_t>(fs.FreeSpace()) + bytes;
    fs.SetFree(static_cast<uint32_t>(std::min<uint64_t>(f, fs.TotalSpace())));
}

// Stops at 0, as the unsigned subtraction would otherwise wrap to a huge amount of free space.
void Take(ProjectorFs& fs, uint32_t bytes) { fs.SetFree(fs.FreeSpace() >= bytes ? fs.FreeSpace() - bytes : 0); }

// Stores a finished root-view write; the status to answer.
uint8_t StoreRootFile(ProjectorFs& fs, WriteCursor& w) {
    // The target is resolved again from its path, because requests between the select and the last
    // piece may have changed the tree.
    Node* parent = nullptr;
    std::string leaf;
    if (!fs.SplitParent(w.target, &parent, &leaf)) return kFsNotPresent;   // removed meanwhile
    Node* node = parent->Child(leaf);
    if (node && node->directory) return kFsExists;
    if (node) {
        // The replaced file's space is returned before its bytes are exchanged, while Size still
        // tells the old length; the new length is taken further down.
        GiveBack(fs, node->Size());
    } else {
        node = parent->AddChild(leaf, false, w.time);
    }
    // A new buffer is attached instead of changing the old one, so a read in progress or a copied
    // file that shares the old buffer keeps its content.
    node->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(w.data));
    node->time = w.time;
    // A client cannot turn a file into a directory or a volume through the attribute byte of its
    // select.
    node->attributes = static_cast<uint8_t>(w.attributes & ~(kAttrDirectory | kAttrVolume));
    Take(fs, node->Size());
    w.data = {};
    return kFsOk;
}

// A stored named file, without copying it; null when there is none.
FsFile* FindNamed(ProjectorFs& fs, uint8_t type, const std::string& name) {
    // The result points into the store's own vector, so it is valid only until files of this kind
    // are added or removed.
    std::vector<FsFile>& files = fs.NamedFiles(type);
    auto it = std::find_if(files.begin(), files.end(), [&](const FsFile& f) { return FsNameEqual(f.name, name); });
    return it == files.end() ? nullptr : &*it;
}

uint8_t StoreNamedFile(ProjectorFs& fs, WriteCursor& w) {
    if (const FsFile* old = FindNamed(fs, w.type, w.target)) GiveBack(fs, static_cast<uint32_t>(old->bytes.size()));
    // Taken before the data are moved into the store, since the vector's length cannot be relied
    // on afterwards.
    const uint32_t size = static_cast<uint32_t>(w.data.size());
    fs.AddNamed(w.type, w.target, std::move(w.data), w.time, w.attributes);
    Take(fs, size);
    w.data = {};
    return kFsOk;
}

// The select of a write: parses the header; the status to answer.
uint8_t OpenWrite(ProjectorFs& fs, const Frame& rq, bool root, WriteCursor& w, FsSelect* record) {
    // Selecting drops an unfinished write of the same cursor, even when the new select is then
    // refused.
    w = WriteCursor();
    const auto& d = rq.data;
    if (d.size() < kSelectHeader) return kFsRefused;
    // The record is filled before the checks that follow, so a select refused by one of them is
    // still recorded with its name and size. Only data shorter than the header leave these fields
    // unset.
    record->header = d[0];
    record->size = Le32At(d, 1);
    std::copy(d.begin() + 5, d.begin() + 12, record->time.begin());
    record->attributes = d[12];
    record->name = Text(d, kSelectHeader);
    // A status set as a fault comes before the checks of header, name and target, so it also
    // replaces the answer to a select that would have succeeded.
    if (fs.faults.writeSelectStatus != 0) return fs.faults.writeSelectStatus;
    if ((d[0] != 0x01 && d[0] != 0x03) || record->name.empty()) return kFsRefused;
    w.size = record->size;
    w.time = record->time;
    w.attributes = record->attributes;
    if (root) {
        Node* parent = nullptr;
        std::string leaf;
        if (HasWildcard(record->name) || !fs.SplitParent(record->name, &parent, &leaf)) return kFsNotPresent;
        // An existing file may be replaced unless it is read-only, and the target then takes the
        // name as stored. An existing directory blocks the write.
        if (Node* existing = parent->Child(leaf)) {
            if (existing->directory) return kFsExists;
            if (existing->attributes & kAttrReadOnly) return kFsReadOnly;
            leaf = existing->name;
        }
        // The absolute path is kept rather than a node pointer: a later change of the current
        // directory does not redirect the write, and a removed directory leaves no dangling
        // pointer. The root's path already ends in a backslash, so only other directories get one
        // added.
        std::string dir = fs.PathOf(parent);
        w.target = (dir == "\\" ? dir : dir + "\\") + leaf;
    } else {
        if (!IsNamedCode(rq.cmd3)) return kFsRefused;
        if (const FsFile* existing = FindNamed(fs, rq.cmd3, record->name))
            if (existing->attributes & kAttrReadOnly) return kFsReadOnly;
        w.type = rq.cmd3;
        w.target = record->name;
    }
    // An announced size beyond the free space is not refused here; the piece that no longer fits
    // gets kFsDiskFull. The reservation takes the smallest of the three limits, so a huge
    // announced size does not claim that much memory at once.
    w.data.reserve(std::min<size_t>({w.size, fs.FreeSpace(), kReserveLimit}));
    w.state = WriteCursor::Open;
    // An empty file needs no data piece, so it is stored by the select itself. Done lets the
    // client still send an empty piece and get kFsOk.
    if (w.size == 0) {
        const uint8_t status = root ? StoreRootFile(fs, w) : StoreNamedFile(fs, w);
        w.state = status == kFsOk ? WriteCursor::Done : WriteCursor::Closed;
        return status;
    }
    return kFsOk;
}

// One data piece of a write. Returns the status, or -1 for no answer.
int WritePiece(ProjectorFs& fs, const Frame& rq, bool root, WriteCursor& w) {
    const size_t n = rq.data.size();
    if (w.state == WriteCursor::Done) return n == 0 ? kFsOk : kFsRefused;
    // A typed piece must repeat the code of its select in Cmd3, while for the root view Cmd3 is
    // not looked at.
    if (w.state != WriteCursor::Open || (!root && rq.cmd3 != w.type)) return kFsRefused;
    const FsTransferBreak& brk = fs.faults.writeBreak;
    // With afterPieces 2, two pieces are accepted and the third meets the break, as do repeats of
    // it, because the count no longer rises. A negative value means no break, and status 0 means
    // silence.
    if (brk.afterPieces >= 0 && w.pieces >= brk.afterPieces) return brk.status == 0 ? -1 : brk.status;
    // A piece that would overrun the announced size is refused whole. Nothing of it is kept and
    // the cursor stays open, so a piece that fits can still follow.
    if (w.data.size() + n > w.size) return kFsRefused;
    // Free space is reduced only when the file is stored, so everything received so far is counted
    // again with each piece.
    if (w.data.size() + n > fs.FreeSpace()) return kFsDiskFull;
    w.data.insert(w.data.end(), rq.data.begin(), rq.data.end());
    ++w.pieces;
    // The piece that completes the size also stores the file, so its status can be a storing error
    // as well as kFsOk. On an error the cursor closes and further pieces are refused.
    if (w.data.size() == w.size) {
        const uint8_t status = root ? StoreRootFile(fs, w) : StoreNamedFile(fs, w);
        w.state = status == kFsOk ? WriteCursor::Done : WriteCursor::Closed;
        return status;
    }
    return kFsOk;
}

// One data request of a read: the reply, or nothing (silence).
std::optional<Frame> ReadPiece(ProjectorFs& fs, const Frame& rq, ReadCursor& r, FsPiece* record) {
    if (rq.type != kTypeQuery || rq.data.size() != 2 || !r.open) return QueryReply(rq, kFsRefused);
    // The count asked for is little-endian, so 0x00, 0x04 means 1024. It is cut to what a frame
    // can carry and then to readPieceMax if that is set; the record keeps the uncut number.
    size_t asked = std::min<size_t>(static_cast<size_t>(rq.data[0] | rq.data[1] << 8), kMaxFrameData);
    if (fs.faults.readPieceMax != 0) asked = std::min<size_t>(asked, fs.faults.readPieceMax);
    record->asked = static_cast<uint16_t>(rq.data[0] | rq.data[1] << 8);
    const FsTransferBreak& brk = fs.faults.readBreak;
    const size_t total = r.bytes ? r.bytes->size() : 0;
    // The break applies only while bytes remain. A client that has already received the whole file
    // still gets its closing empty piece.
    if (brk.afterPieces >= 0 && r.pieces >= brk.afterPieces && r.offset < total) {
        if (brk.status == 0) return std::nullopt;
        return QueryReply(rq, brk.status);
    }
    // At the end this is 0 and the reply is kFsOk without data. The cursor stays open, so asking
    // again gives the same empty reply.
    const size_t n = std::min(asked, total - r.offset);
    std::vector<uint8_t> piece;
    // The guard also protects the dereference below, since a node without content may have no
    // buffer; the total is then 0.
    if (n > 0) {
        const auto from = r.bytes->begin() + static_cast<std::ptrdiff_t>(r.offset);
        piece.assign(from, from + static_cast<std::ptrdiff_t>(n));
        r.offset += n;
        ++r.pieces;
    }
    record->size = static_cast<uint32_t>(n);
    return QueryReply(rq, kFsOk, std::move(piece));
}

// Entries of a directory listing: "." and ".." first below the root, then the stored order.
void BuildDirectoryListing(const Node* dir, const std::string& pattern, Listing* out) {
    out->entries.clear();
    out->next = 0;
    // The root has no parent and so gets neither entry, and a listing by pattern shows only what
    // matches.
    if (dir->parent && pattern.empty()) {
        out->entries.push_back({kListEntryDirectory, EntryData(".", 0, dir->time, kAttrDirectory)});
        out->entries.push_back({kListEntryDirectory, EntryData("..", 0, dir->parent->time, kAttrDirectory)});
    }
    for (const auto& c : dir->children) {
        if (!pattern.empty() && !FsWildcardMatch(pattern, c->name)) continue;
        out->entries.push_back({c->directory ? kListEntryDirectory : kListEntryFile,
                                EntryData(c->name, c->Size(), c->time, c->attributes)});
    }
}

Frame NextEntry(const Frame& rq, Listing& l) {
    // A listing that is finished and one that was never started give the same end marker, however
    // often the client asks.
    if (l.next >= l.entries.size()) return QueryReply(rq, kListEnd);
    auto& [cmd3, data] = l.entries[l.next++];
    // The entry's data are moved out, which is fine because next has already passed it and no
    // entry is sent twice.
    return QueryReply(rq, cmd3, std::move(data));
}

// Walks from the node up to the root. A node counts as containing itself, and both callers need
// that: deleting the current directory and moving a directory into itself must be caught.
bool Contains(const Node* ancestor, const Node* node) {
    for (const Node* n = node; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

}  // namespace

void FileCommands::Install() {
    // The recording switch is read from the state once, when the handlers are installed.
    Fs()->SetRecording(WithState([](Config& c) { return c.record; }));
    // Handlers run on the service thread only, so the per-channel state needs no lock.
    auto channels = std::make_shared<std::map<Channel, ChannelFiles>>();
    auto rtc = [this] {
        const std::array<uint8_t, 7> t = WithState([](Config& c) { return c.rtc; });
        FsTime out;
        std::copy(t.begin(), t.end(), out.begin());
        return out;
    };

    // ---- listings and disk space ----
    SetHandler(kCmd2ListDirectories, [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeQuery) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        // Indexing the map creates a channel's cursors on its first request; they are held by the
        // handlers through the shared pointer.
        Listing& l = (*channels)[request.channel].directories;
        if (rq.cmd3 == kListNext) {
            replies->push_back(NextEntry(rq, l));
            return true;
        }
        if (rq.cmd3 != kListStartDirectories && rq.cmd3 != kListStartNamed) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        // The old listing is dropped before any refusal, so after a failed start kListNext answers
        // the end marker instead of leftovers of the earlier listing.
        l = Listing();
        auto fs = Fs();
        if (fs->faults.listDirectoriesRefusal != 0) {
            replies->push_back(QueryReply(rq, fs->faults.listDirectoriesRefusal));
            return true;
        }
        const std::string text = Text(rq.data);
        // Without text both kinds of start list the current directory.
        const Node* dir = fs->Current();
        std::string pattern;
        if (rq.cmd3 == kListStartDirectories && !text.empty()) dir = fs->FindDirectory(text);
        if (rq.cmd3 == kListStartNamed && !text.empty()) {
            // A name, or a pattern, that may carry a directory part.
            Node* parent = nullptr;
            dir = fs->SplitParent(text, &parent, &pattern) ? parent : nullptr;
        }
        if (!dir) {
            replies->push_back(QueryReply(rq, kFsNotPresent));
            return true;
        }
        BuildDirectoryListing(dir, pattern, &l);
        if (rq.cmd3 == kListStartNamed) {
            // What a name matches goes out at once, the end marker behind it.
            while (l.next < l.entries.size()) replies->push_back(NextEntry(rq, l));
            replies->push_back(NextEntry(rq, l));
            replies->back().pauseMs = fs->faults.listEndDelayMs;
            return true;
        }
        // Only the first entry goes out here; the client fetches the others one by one with
        // kListNext. An empty listing answers the end marker at once.
        replies->push_back(NextEntry(rq, l));
        return true;
    });

    SetHandler(kCmd2ListFiles, [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        // Selectors below 0x80 other than kListNext are refused as not available, whereas a code
        // from 0x80 up without a kind gets the status kFsNotPresent further down.
        if (rq.type != kTypeQuery || (rq.cmd3 != kListNext && rq.cmd3 < 0x80)) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        Listing& l = (*channels)[request.channel].files;
        if (rq.cmd3 == kListNext) {
            replies->push_back(NextEntry(rq, l));
            return true;
        }
        l = Listing();
        auto fs = Fs();
        if (fs->faults.listFilesRefusal != 0) {
            replies->push_back(QueryReply(rq, fs->faults.listFilesRefusal));
            return true;
        }
        if (!IsNamedCode(rq.cmd3)) {
            replies->push_back(QueryReply(rq, kFsNotPresent));
            return true;
        }
        // All entries are built at the start, so files added or deleted while the client reads on
        // do not show in this listing.
        for (const FsEntry& e : fs->NamedList(rq.cmd3))
            l.entries.push_back({rq.cmd3, EntryData(e.name, e.size, e.time, e.attributes)});
        replies->push_back(NextEntry(rq, l));
        return true;
    });

    SetHandler(kCmd2DiskSpaceAvailable, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeQuery) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        std::vector<uint8_t> d;
        {
            auto fs = Fs();
            // Free space goes first, then the total, four little-endian bytes each.
            AppendLe32(&d, fs->FreeSpace());
            AppendLe32(&d, fs->TotalSpace());
        }
        replies->push_back(QueryReply(rq, 0, std::move(d)));
        return true;
    });

    // ---- the file-system sub-commands ----
    SetHandler(kCmd2FileSystem, [this, rtc](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const std::string path = Text(rq.data);
        const FsTime now = rtc();
        auto fs = Fs();
        // The sub-command is worked out in a lambda so that each case can simply return its
        // status. 0xFF is kept for an unknown sub-command and becomes a refusal below instead of a
        // status.
        auto status = [&]() -> uint8_t {
            switch (rq.cmd3) {
            case kFsChangeDirectory: {
                // An empty path succeeds and leaves the current directory as it is.
                if (path.empty()) return kFsOk;
                Node* d = fs->FindDirectory(path);
                if (!d) return kFsNotPresent;
                fs->SetCurrent(d);
                return kFsOk;
            }
            case kFsCreateDirectory: {
                Node* parent = nullptr;
                std::string leaf;
                if (path.empty() || HasWildcard(path)) return kFsRefused;
                if (!fs->SplitParent(path, &parent, &leaf)) return kFsNotPresent;
                if (parent->Child(leaf)) return kFsExists;
                parent->AddChild(leaf, true, now);
                return kFsOk;
            }
            case kFsDeleteDirectory: {
                Node* d = fs->FindNode(path);
                if (!d || !d->directory) return kFsNotPresent;
                // The root is the one node without a parent and cannot be deleted.
                if (!d->parent) return kFsRefused;
                if (!d->children.empty()) return kFsNotEmpty;
                // Removing the current directory would leave the store pointing at a freed node.
                // Directories with children were turned away above, so this catches the current
                // directory itself.
                if (Contains(d, fs->Current())) return kFsInUse;
                fs->Remove(fs->PathOf(d));
                return kFsOk;
            }
            case kFsDeleteFile: {
                Node* parent = nullptr;
                std::string leaf;
                if (!fs->SplitParent(path, &parent, &leaf)) return kFsNotPresent;
                // The matches are collected first because Remove changes the children that this
                // loop walks through.
                std::vector<Node*> doomed;
                for (const auto& c : parent->children)
                    if (!c->directory && FsWildcardMatch(leaf, c->name)) doomed.push_back(c.get());
                if (doomed.empty()) return kFsNotPresent;
                // Read-only files are passed over without stopping the others. If "*.BIN" matches
                // a read-only A.BIN and a plain B.BIN, B.BIN is deleted and the answer is
                // kFsReadOnly.
                bool skipped = false;
                for (Node* n : doomed) {
                    if (n->attributes & kAttrReadOnly) {
                        skipped = true;
                        continue;
                    }
                    // The size has to be read before Remove, which ends the node's life.
                    GiveBack(*fs, n->Size());
                    fs->Remove(fs->PathOf(n));
                }
                return skipped ? kFsReadOnly : kFsOk;
            }
            case kFsCopyFile:
            case kFsRename: {
                std::string from, to;
                if (!TwoNames(rq.data, &from, &to) || HasWildcard(from) || HasWildcard(to)) return kFsRefused;
                Node* src = fs->FindNode(from);
                if (!src) return kFsNotPresent;
                Node* parent = nullptr;
                std::string leaf;
                if (!fs->SplitParent(to, &parent, &leaf)) return kFsNotPresent;
                Node* existing = parent->Child(leaf);
                if (rq.cmd3 == kFsCopyFile) {
                    if (src->directory) return kFsRefused;
                    if (existing) return kFsExists;
                    if (src->Size() > fs->FreeSpace()) return kFsDiskFull;
                    Node* n = parent->AddChild(leaf, false, src->time);
                    n->bytes = src->bytes;   // shared: stored bytes never change
                    n->attributes = src->attributes;
                    // The copy shares its bytes in memory but is charged in full, as a real second
                    // file would be. Deleting either one gives its whole size back.
                    Take(*fs, src->Size());
                    return kFsOk;
                }
                if (!src->parent) return kFsRefused;
                // A new name that resolves to the source itself is no conflict, so the file can be
                // renamed onto its own entry.
                if (existing && existing != src) return kFsExists;
                // Moving "\A" to "\A\B\C" would hang A below its own child and cut both off from
                // the root.
                if (src->directory && Contains(src, parent)) return kFsRefused;
                auto& siblings = src->parent->children;
                auto it = std::find_if(siblings.begin(), siblings.end(), [src](const auto& c) { return c.get() == src; });
                // Only the owning pointer moves. The node stays at its address, so src can still
                // be used below to set the new name.
                std::unique_ptr<Node> moved = std::move(*it);
                if (parent == src->parent) {
                    *it = std::move(moved);     // same place in the listing
                } else {
                    // The emptied slot is erased from the old directory, and the node goes to the
                    // end of the new one's listing. Its parent pointer must change too, as PathOf
                    // results and the upward walk in Contains depend on the tree being consistent.
                    siblings.erase(it);
                    moved->parent = parent;
                    parent->children.push_back(std::move(moved));
                }
                src->name = leaf;
                return kFsOk;
            }
            case kFsFormat:
                fs->Format();
                return kFsOk;
            default:
                return 0xFF;
            }
        }();
        if (status == 0xFF) replies->push_back(NotAvailable(rq));
        else replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2FileAttributeManagement, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        uint8_t status = kFsRefused;
        // One attribute byte and at least one character of a path are needed; shorter data are
        // refused before the store is consulted.
        if (rq.data.size() >= 2) {
            auto fs = Fs();
            Node* n = fs->FindNode(Text(rq.data, 1));
            status = kFsNotPresent;
            if (n && n->parent) {
                // The directory and volume bits stay as the node has them, and the other bits come
                // from the request. The root is left out by the parent test above.
                const uint8_t keep = kAttrDirectory | kAttrVolume;
                n->attributes = static_cast<uint8_t>((rq.data[0] & ~keep) | (n->attributes & keep));
                status = kFsOk;
            }
        }
        replies->push_back(SetReply(rq, status));
        return true;
    });

    // ---- typed files: copy, rename, delete, attributes ----
    auto namedOp = [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        auto fs = Fs();
        // One function serves four commands and tells them apart by Cmd2. They share the check of
        // the code and the name lookup, which gives an iterator into the store's vector.
        auto status = [&]() -> uint8_t {
            if (!IsNamedCode(rq.cmd3)) return kFsRefused;
            std::vector<FsFile>& files = fs->NamedFiles(rq.cmd3);
            auto find = [&](const std::string& name) {
                return std::find_if(files.begin(), files.end(), [&](const FsFile& f) { return FsNameEqual(f.name, name); });
            };
            switch (rq.cmd2) {
            case kCmd2CopyNamedFile:
            case kCmd2RenameNamedFile: {
                std::string from, to;
                if (!TwoNames(rq.data, &from, &to)) return kFsRefused;
                auto src = find(from);
                if (src == files.end()) return kFsNotPresent;
                auto dst = find(to);
                if (rq.cmd2 == kCmd2RenameNamedFile) {
                    // Finding the file itself under the new name is allowed, so a rename can
                    // change only the spelling where FsNameEqual treats both forms as equal.
                    if (dst != files.end() && dst != src) return kFsExists;
                    src->name = to;
                    return kFsOk;
                }
                if (dst != files.end()) return kFsExists;
                const uint32_t size = static_cast<uint32_t>(src->bytes.size());
                if (size > fs->FreeSpace()) return kFsDiskFull;
                // The copy is finished before push_back, which may reallocate the vector and
                // invalidate src. Time and attributes are taken over, and only the name differs.
                FsFile copy = *src;
                copy.name = to;
                files.push_back(std::move(copy));
                Take(*fs, size);
                return kFsOk;
            }
            case kCmd2DeleteNamedFile: {
                auto f = find(Text(rq.data));
                if (rq.data.empty() || f == files.end()) return kFsNotPresent;
                if (f->attributes & kAttrReadOnly) return kFsReadOnly;
                // The length is read before erase, which invalidates f.
                GiveBack(*fs, static_cast<uint32_t>(f->bytes.size()));
                files.erase(f);
                return kFsOk;
            }
            default: {   // attributes
                if (rq.data.size() < 2) return kFsRefused;
                auto f = find(Text(rq.data, 1));
                if (f == files.end()) return kFsNotPresent;
                // Named files never take the directory or volume bit from a client.
                f->attributes = static_cast<uint8_t>(rq.data[0] & ~(kAttrDirectory | kAttrVolume));
                return kFsOk;
            }
            }
        }();
        replies->push_back(SetReply(rq, status));
        return true;
    };
    SetHandler(kCmd2CopyNamedFile, namedOp);
    SetHandler(kCmd2RenameNamedFile, namedOp);
    SetHandler(kCmd2DeleteNamedFile, namedOp);
    SetHandler(kCmd2NamedFileAttributes, namedOp);

    // ---- transfers: selects and data ----
    auto writeSelect = [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const bool root = rq.cmd2 == kCmd2DownloadFileSelect;
        ChannelFiles& ch = (*channels)[request.channel];
        auto fs = Fs();
        FsSelect record;
        record.cmd2 = rq.cmd2;
        record.cmd3 = rq.cmd3;
        const uint8_t status = OpenWrite(*fs, rq, root, root ? ch.rootWrite : ch.typedWrite, &record);
        // A failed select leaves the cursor closed, so data sent after it are refused rather than
        // added to an earlier transfer.
        if (status != kFsOk) (root ? ch.rootWrite : ch.typedWrite) = WriteCursor();
        record.status = status;
        // Refused selects are recorded as well, with the status that was answered.
        fs->RecordSelect(record);
        replies->push_back(SetReply(rq, status));
        return true;
    };
    SetHandler(kCmd2DownloadFileSelect, writeSelect);
    SetHandler(kCmd2WriteFileSelect, writeSelect);

    auto writeData = [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const bool root = rq.cmd2 == kCmd2DownloadData;
        ChannelFiles& ch = (*channels)[request.channel];
        auto fs = Fs();
        const int status = WritePiece(*fs, rq, root, root ? ch.rootWrite : ch.typedWrite);
        FsPiece piece;
        piece.cmd2 = rq.cmd2;
        piece.cmd3 = rq.cmd3;
        piece.size = static_cast<uint32_t>(rq.data.size());
        piece.status = status;
        fs->RecordPiece(piece);
        // A status of -1 stands for a break without an answer: the piece has been recorded, but no
        // reply is given.
        if (status < 0) return false;
        replies->push_back(SetReply(rq, static_cast<uint8_t>(status)));
        return true;
    };
    SetHandler(kCmd2DownloadData, writeData);
    SetHandler(kCmd2WriteData, writeData);

    auto readSelect = [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const bool root = rq.cmd2 == kCmd2UploadFileSelect;
        ChannelFiles& ch = (*channels)[request.channel];
        ReadCursor& r = root ? ch.rootRead : ch.typedRead;
        // Any earlier read on this cursor ends here, even if the select then fails.
        r = ReadCursor();
        auto fs = Fs();
        FsSelect record;
        record.cmd2 = rq.cmd2;
        record.cmd3 = rq.cmd3;
        record.name = Text(rq.data);
        auto status = [&]() -> uint8_t {
            if (fs->faults.readSelectStatus != 0) return fs->faults.readSelectStatus;
            if (root) {
                const Node* n = record.name.empty() ? nullptr : fs->FindNode(record.name);
                if (!n || n->directory) return kFsNotPresent;
                // The buffer is shared with the node. Replacing or deleting the file during the
                // read does not disturb it, because a write attaches a new buffer.
                r.bytes = n->bytes;
                return kFsOk;
            }
            if (IsNamedCode(rq.cmd3)) {
                const FsFile* f = FindNamed(*fs, rq.cmd3, record.name);
                if (!f) return kFsNotPresent;
                // Named files hold plain vectors, so the bytes are copied once per select and the
                // pieces are cut from that copy. The read goes on unchanged if the file is
                // replaced or deleted meanwhile.
                r.bytes = std::make_shared<const std::vector<uint8_t>>(f->bytes);
                return kFsOk;
            }
            // Codes 0x40 to 0x7F that have a kind read one item out of a PCF, and the name in the
            // request is then that of the PCF.
            if (rq.cmd3 >= 0x40 && rq.cmd3 < 0x80 && FsKindOf(rq.cmd3) >= 0) {
                auto part = fs->PcfPart(record.name, rq.cmd3);
                if (!part) return kFsNotPresent;
                r.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*part));
                return kFsOk;
            }
            if (IsActiveCode(rq.cmd3)) {
                // ACTIVE data are found by the code alone; a name sent with the request is
                // recorded but not used.
                r.bytes = std::make_shared<const std::vector<uint8_t>>(fs->Active(rq.cmd3));
                return kFsOk;
            }
            return kFsRefused;
        }();
        r.open = status == kFsOk;
        record.status = status;
        fs->RecordSelect(record);
        replies->push_back(SetReply(rq, status));
        return true;
    };
    SetHandler(kCmd2UploadFileSelect, readSelect);
    SetHandler(kCmd2ReadFileSelect, readSelect);

    auto readData = [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        ChannelFiles& ch = (*channels)[request.channel];
        auto fs = Fs();
        FsPiece piece;
        piece.cmd2 = rq.cmd2;
        piece.cmd3 = rq.cmd3;
        std::optional<Frame> reply =
            ReadPiece(*fs, rq, rq.cmd2 == kCmd2UploadData ? ch.rootRead : ch.typedRead, &piece);
        // The reply's Cmd3 is its status, and -1 records that the request was met with silence.
        // Refused requests are recorded too, including those of a wrong type, which ReadPiece
        // answers itself.
        piece.status = reply ? reply->cmd3 : -1;
        fs->RecordPiece(piece);
        if (!reply) return false;
        replies->push_back(std::move(*reply));
        return true;
    };
    SetHandler(kCmd2UploadData, readData);
    SetHandler(kCmd2ReadData, readData);

    // ---- ACTIVE: direct writes and the active file ----
    SetHandler(kCmd2WriteActiveDirect, [this, channels](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        ActiveWrite& a = (*channels)[request.channel].active;
        auto fs = Fs();
        FsPiece piece;
        piece.cmd2 = rq.cmd2;
        piece.cmd3 = rq.cmd3;
        piece.flags = rq.data.empty() ? 0 : rq.data[0];
        // The flags byte is not counted, so 1025 data bytes are recorded as a piece of 1024.
        piece.size = rq.data.empty() ? 0 : static_cast<uint32_t>(rq.data.size() - 1);
        auto status = [&]() -> int {
            if (rq.data.empty() || !IsActiveCode(rq.cmd3) || rq.cmd3 == kEntireActive) return kFsRefused;
            const uint8_t flags = rq.data[0];
            // A first piece discards an unfinished write on this channel and starts anew. A later
            // piece needs an open write for the same code; otherwise it is refused and the open
            // write stays as it was.
            if (!(flags & kPieceNotFirst)) {
                a = ActiveWrite();
                a.open = true;
                a.code = rq.cmd3;
            } else if (!a.open || a.code != rq.cmd3) {
                return kFsRefused;
            }
            const FsTransferBreak& brk = fs->faults.writeBreak;
            if (brk.afterPieces >= 0 && a.pieces >= brk.afterPieces) return brk.status == 0 ? -1 : brk.status;
            a.data.insert(a.data.end(), rq.data.begin() + 1, rq.data.end());
            ++a.pieces;
            // ACTIVE changes only with the last piece, so a write that breaks off leaves the old
            // data in place.
            if (!(flags & kPieceMore)) {
                fs->SetActive(a.code, std::move(a.data));
                // ACTIVE now differs from the file made active, and from the PCF.
                for (uint8_t code : {a.code, kKindPcf}) {
                    // The name of the active file is kept and only its modified flag is set, so a
                    // query still tells which file the data came from.
                    ProjectorFs::ActiveFile f = fs->ActiveFileOf(code);
                    fs->SetActiveFile(code, f.name, true);
                }
                // Must come after the loop above, which still reads a.code.
                a = ActiveWrite();
            }
            return kFsOk;
        }();
        piece.status = status;
        fs->RecordPiece(piece);
        if (status < 0) return false;
        replies->push_back(SetReply(rq, static_cast<uint8_t>(status)));
        return true;
    });

    SetHandler(kCmd2SelectActive, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (!IsActiveCode(rq.cmd3) || rq.cmd3 == kEntireActive || (rq.type != kTypeSet && rq.type != kTypeQuery)) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        auto fs = Fs();
        if (rq.type == kTypeQuery) {
            const ProjectorFs::ActiveFile f = fs->ActiveFileOf(rq.cmd3);
            // The reply's data are one byte, 1 when ACTIVE differs from the file, followed by the
            // file's name without a terminator.
            std::vector<uint8_t> d = {static_cast<uint8_t>(f.modified ? 1 : 0)};
            d.insert(d.end(), f.name.begin(), f.name.end());
            replies->push_back(QueryReply(rq, rq.cmd3, std::move(d)));
            return true;
        }
        const int kind = FsKindOf(rq.cmd3);
        // The ACTIVE code is turned into the code of the named file of the same kind: kind 0x0C is
        // looked up under 0x8C.
        const FsFile* file = FindNamed(*fs, static_cast<uint8_t>(0x80 | kind), Text(rq.data));
        if (rq.data.empty() || !file) {
            replies->push_back(SetReply(rq, kFsNotPresent));
            return true;
        }
        // The file's bytes become the ACTIVE data, and its name is noted as the unmodified source,
        // in the spelling of the store rather than that of the request.
        fs->SetActive(rq.cmd3, file->bytes);
        fs->SetActiveFile(rq.cmd3, file->name, false);
        // Making a PCF active also loads the items it holds: each stored part becomes the ACTIVE
        // data of its own kind. Kinds the PCF does not hold keep what they had.
        if (kind == kKindPcf)
            for (const auto& [pcf, parts] : fs->PcfParts())
                if (FsNameEqual(pcf, file->name))
                    for (const auto& [k, bytes] : parts) fs->SetActive(k, bytes);
        replies->push_back(SetReply(rq, kFsOk));
        return true;
    });
}

}  // namespace sim
