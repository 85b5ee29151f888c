/*
 * Keeps the simulated projector's storage in memory, as a tree of nodes beside maps keyed by kind
 * or code for named files, ACTIVE data, PCF parts and active files. Path calls resolve text
 * through FindNode, AddDirectory or SplitParent, starting at the root or at the current directory,
 * then read or change the node reached. The tree owns its nodes from the root down, while parent
 * links and the current directory are plain pointers, so removing nodes must keep the current
 * directory off freed ones. Nothing here locks; callers hold the lock throughout, also while they
 * use a returned pointer or reference.
 */
#include "simulator/projector_fs.h"

#include <algorithm>

#include "platform/strings.h"
#include "simulator/active_parts.h"

namespace sim {

namespace {

using plat::Upper;

// Empty components are dropped, so "\\A\\\\B\\" gives A and B. The leading backslash is lost too,
// which is why callers look at path[0] themselves to tell absolute from relative.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> out;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty()) out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) out.push_back(part);
    return out;
}

// Folds a named-file code onto its plain kind, so 0x89 and 0x09 reach the same list.
uint8_t KindKey(uint8_t kind) { return kind >= 0x80 ? static_cast<uint8_t>(kind & 0x7F) : kind; }

}  // namespace

bool FsNameEqual(const std::string& a, const std::string& b) {
    return plat::EqualNoCase(a, b);
}

bool FsWildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative match with one backtrack point for the last '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            // The last '*' swallows one more character and matching resumes just behind it. With
            // "*.TST" and "a.b.tst", the first dot matches but 'b' fails against 'T', so the star
            // grows until the second dot fits.
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The ranges are tested from the top down, since each prefix has its own set of valid kinds: 0x89
// gives 9, 0x4B gives 0x0B, 0x8A gives -1.
int FsKindOf(uint8_t t) {
    auto known = [](int k) {
        return (k >= 0x00 && k <= 0x09) || (k >= 0x0B && k <= 0x0F) || k == 0x11 || k == 0x20 || k == 0x21;
    };
    if (t >= 0x80) return known(t & 0x7F) ? (t & 0x7F) : -1;
    if (t >= 0x40) {
        int k = t & 0x3F;
        return ((k >= 0x00 && k <= 0x09) || k == 0x0B) ? k : -1;
    }
    if (t == 0x12) return 0x12;
    if (t == 0x20 || t == 0x21) return -1;   // MACRO and TGA have no ACTIVE data
    if (known(t)) return t;
    const int low = t & 0x0F;
    // Per-colour codes carry their kind in the low four bits: 0x24 gives 4 and 0x33 gives 3, while
    // 0x25 falls through to -1.
    if (t >= 0x10 && t <= 0x3F && (low == 0x03 || low == 0x04 || low == 0x07)) return low;
    return -1;
}

ProjectorFs::Node* ProjectorFs::Node::Child(const std::string& childName) const {
    for (const auto& c : children)
        if (FsNameEqual(c->name, childName)) return c.get();
    return nullptr;
}

// Does not look for a duplicate name; AddDirectory and AddFile call Child first. The returned
// pointer stays valid as more siblings are added, because the vector moves only the owning
// pointers, not the nodes.
ProjectorFs::Node* ProjectorFs::Node::AddChild(const std::string& childName, bool isDirectory, FsTime childTime) {
    auto n = std::make_unique<Node>();
    n->name = childName;
    n->directory = isDirectory;
    n->attributes = isDirectory ? kAttrDirectory : 0;
    n->time = childTime;
    n->parent = this;
    children.push_back(std::move(n));
    return children.back().get();
}

ProjectorFs::ProjectorFs() : root_(std::make_unique<Node>()) {
    root_->directory = true;
    root_->attributes = kAttrDirectory;
    current_ = root_.get();
}

// An empty path yields the current directory and "\\" the root. Going above the root with ".."
// fails instead of stopping there.
const ProjectorFs::Node* ProjectorFs::FindNode(const std::string& path) const {
    const Node* at = (!path.empty() && path[0] == '\\') ? root_.get() : current_;
    for (const std::string& part : Components(path)) {
        // Tested before "." and ".." as well, so a path cannot step through a file: "F\\.." is
        // null when F is a file.
        if (!at->directory) return nullptr;
        if (part == ".") continue;
        if (part == "..") {
            if (!at->parent) return nullptr;
            at = at->parent;
            continue;
        }
        at = at->Child(part);
        if (!at) return nullptr;
    }
    return at;
}

ProjectorFs::Node* ProjectorFs::FindNode(const std::string& path) {
    return const_cast<Node*>(static_cast<const ProjectorFs*>(this)->FindNode(path));
}

ProjectorFs::Node* ProjectorFs::FindDirectory(const std::string& path) {
    Node* n = FindNode(path);
    return n && n->directory ? n : nullptr;
}

bool ProjectorFs::SplitParent(const std::string& path, Node** parent, std::string* leaf) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    const size_t cut = p.rfind('\\');
    // The backslash stays on the directory part so that "\\F" looks up "\\", the root, and not an
    // empty path, which would mean the current directory.
    std::string dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
    *leaf = cut == std::string::npos ? p : p.substr(cut + 1);
    if (leaf->empty() || *leaf == "." || *leaf == "..") return false;
    *parent = FindDirectory(dir.empty() ? std::string(".") : dir);
    return *parent != nullptr;
}

std::string ProjectorFs::PathOf(const Node* node) const {
    if (!node || !node->parent) return "\\";
    std::vector<const Node*> chain;
    // Collects names from the node upwards, stopping before the nameless root; the loop below
    // reverses them.
    for (const Node* n = node; n->parent; n = n->parent) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += "\\" + (*it)->name;
    return out;
}

std::string ProjectorFs::CurrentDirectory() const { return PathOf(current_); }

bool ProjectorFs::SetCurrentDirectory(const std::string& path) {
    Node* d = FindDirectory(path);
    if (!d) return false;
    current_ = d;
    return true;
}

// Not undone on failure: if a later component turns out to be a file, directories already created
// stay. The time goes only to new directories.
bool ProjectorFs::AddDirectory(const std::string& path, FsTime time) {
    Node* at = (!path.empty() && path[0] == '\\') ? root_.get() : current_;
    for (const std::string& part : Components(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!at->parent) return false;
            at = at->parent;
            continue;
        }
        Node* next = at->Child(part);
        if (!next) next = at->AddChild(part, true, time);
        if (!next->directory) return false;
        at = next;
    }
    return true;
}

bool ProjectorFs::AddFile(const std::string& path, std::vector<uint8_t> bytes, FsTime time, uint8_t attributes) {
    const size_t cut = path.rfind('\\');
    // Skipped for "F" and "\\F", whose parent is the current directory or the root and so needs no
    // creating.
    if (cut != std::string::npos && cut > 0 && !AddDirectory(path.substr(0, cut))) return false;
    Node* parent = nullptr;
    std::string leaf;
    if (!SplitParent(path, &parent, &leaf)) return false;
    Node* existing = parent->Child(leaf);
    if (existing && existing->directory) return false;
    if (!existing) existing = parent->AddChild(leaf, false, time);
    // A fresh buffer replaces the old one rather than changing it, so anyone still sharing the old
    // bytes keeps them intact.
    existing->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    existing->time = time;
    // Masks the bits that would make a file look like a directory or volume label: 0x30 is stored
    // as 0x20.
    existing->attributes = static_cast<uint8_t>(attributes & ~(kAttrDirectory | kAttrVolume));
    return true;
}

std::optional<FsFile> ProjectorFs::File(const std::string& path) const {
    const Node* n = FindNode(path);
    if (!n || n->directory) return std::nullopt;
    FsFile f;
    f.name = n->name;
    if (n->bytes) f.bytes = *n->bytes;
    f.time = n->time;
    f.attributes = n->attributes;
    return f;
}

bool ProjectorFs::IsDirectory(const std::string& path) const {
    const Node* n = FindNode(path);
    return n && n->directory;
}

bool ProjectorFs::Exists(const std::string& path) const { return FindNode(path) != nullptr; }

std::vector<FsEntry> ProjectorFs::List(const std::string& path) const {
    std::vector<FsEntry> out;
    const Node* d = FindNode(path);
    if (!d || !d->directory) return out;
    for (const auto& c : d->children) out.push_back({c->name, c->Size(), c->time, c->attributes});
    return out;
}

bool ProjectorFs::Remove(const std::string& path) {
    Node* n = FindNode(path);
    if (!n || !n->parent) return false;
    // If the current directory is the removed node or lies below it, it moves to that node's
    // parent. This must precede the erase, which frees the whole subtree.
    for (const Node* at = current_; at; at = at->parent)
        if (at == n) current_ = n->parent;
    auto& siblings = n->parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [n](const auto& c) { return c.get() == n; }));
    return true;
}

// Creates an empty list for a kind not seen before; FindNamedFiles returns null instead and leaves
// the map alone.
std::vector<FsFile>& ProjectorFs::NamedFiles(uint8_t kind) { return named_[KindKey(kind)]; }

const std::vector<FsFile>* ProjectorFs::FindNamedFiles(uint8_t kind) const {
    auto it = named_.find(KindKey(kind));
    return it == named_.end() ? nullptr : &it->second;
}

void ProjectorFs::AddNamed(uint8_t kind, const std::string& name, std::vector<uint8_t> bytes, FsTime time,
                           uint8_t attributes) {
    std::vector<FsFile>& files = NamedFiles(kind);
    auto it = std::find_if(files.begin(), files.end(), [&](const FsFile& f) { return FsNameEqual(f.name, name); });
    FsFile f{name, std::move(bytes), time, static_cast<uint8_t>(attributes & ~(kAttrDirectory | kAttrVolume))};
    // A replaced file keeps its place in the list but takes the new spelling of the name, whereas
    // AddFile keeps the old spelling.
    if (it != files.end()) *it = std::move(f);
    else files.push_back(std::move(f));
}

std::optional<FsFile> ProjectorFs::Named(uint8_t kind, const std::string& name) const {
    const std::vector<FsFile>* files = FindNamedFiles(kind);
    if (!files) return std::nullopt;
    for (const FsFile& f : *files)
        if (FsNameEqual(f.name, name)) return f;
    return std::nullopt;
}

std::vector<FsEntry> ProjectorFs::NamedList(uint8_t kind) const {
    std::vector<FsEntry> out;
    if (const std::vector<FsFile>* files = FindNamedFiles(kind))
        for (const FsFile& f : *files)
            out.push_back({f.name, static_cast<uint32_t>(f.bytes.size()), f.time, f.attributes});
    return out;
}

bool ProjectorFs::RemoveNamed(uint8_t kind, const std::string& name) {
    std::vector<FsFile>& files = NamedFiles(kind);
    auto it = std::find_if(files.begin(), files.end(), [&](const FsFile& f) { return FsNameEqual(f.name, name); });
    if (it == files.end()) return false;
    files.erase(it);
    return true;
}

void ProjectorFs::SetActive(uint8_t code, std::vector<uint8_t> bytes) {
    // The bytes are kept whole under the code only when StoreActiveParts returns false.
    if (!StoreActiveParts(active_, code, bytes)) active_[code] = std::move(bytes);
}

std::vector<uint8_t> ProjectorFs::Active(uint8_t code) const {
    std::vector<uint8_t> composed;
    if (ReadActiveParts(active_, code, &composed)) return composed;
    auto it = active_.find(code);
    if (it != active_.end()) return it->second;
    std::vector<uint8_t> all;
    // Reached only when nothing is stored under 0x12 itself. The map iterates in ascending code
    // order, so data of 0x03 precede those of 0x24. Other unset codes return empty, just like a
    // code set to no bytes.
    if (code == 0x12)
        for (const auto& [c, bytes] : active_) all.insert(all.end(), bytes.begin(), bytes.end());
    return all;
}

void ProjectorFs::SetPcfPart(const std::string& pcf, uint8_t kind, std::vector<uint8_t> bytes) {
    // Upper-casing the key makes PCF names case-blind, and the mask lets 0x43 and 0x03 address the
    // same part. PcfPart must derive its keys identically.
    pcf_[Upper(pcf)][static_cast<uint8_t>(kind & 0x3F)] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> ProjectorFs::PcfPart(const std::string& pcf, uint8_t kind) const {
    auto it = pcf_.find(Upper(pcf));
    if (it == pcf_.end()) return std::nullopt;
    auto part = it->second.find(static_cast<uint8_t>(kind & 0x3F));
    if (part == it->second.end()) return std::nullopt;
    return part->second;
}

void ProjectorFs::SetActiveFile(uint8_t code, const std::string& name, bool modified) {
    activeFiles_[code] = {name, modified};
}

ProjectorFs::ActiveFile ProjectorFs::ActiveFileOf(uint8_t code) const {
    auto it = activeFiles_.find(code);
    return it == activeFiles_.end() ? ActiveFile{} : it->second;
}

void ProjectorFs::SetDiskSpace(uint32_t freeBytes, uint32_t totalBytes) {
    free_ = freeBytes;
    total_ = totalBytes;
}

void ProjectorFs::RecordPiece(const FsPiece& piece) {
    if (record_) pieces_.push_back(piece);
}

void ProjectorFs::RecordSelect(const FsSelect& select) {
    if (record_) selects_.push_back(select);
}

void ProjectorFs::ClearRecord() {
    pieces_.clear();
    selects_.clear();
}

void ProjectorFs::Format() {
    root_->children.clear();
    // The old current directory may just have been freed with the children, so it is reset before
    // any relative path can be resolved.
    current_ = root_.get();
    named_.clear();
    pcf_.clear();
    free_ = total_;
}

}  // namespace sim
