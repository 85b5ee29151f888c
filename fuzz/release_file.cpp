// Tavrine's release-installation file reader: any file content. A file it refuses ends with a
// box that says why (the line, the header, the missing NEW_RELEASE); a file it takes reads
// back into the same model when the model is written out again.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/headless/headless_backend.h"
#include "fuzz/fuzz_target.h"
#include "installer/release_installation.h"

namespace {

// A token as a line writes it: quoted where it holds what would end or split it.
std::string Token(const std::string& text) {
    // Empty text goes out as "" because a bare empty word would vanish from the line and shift the
    // words after it.
    if (!text.empty() && text.find_first_of(" \t\r\n,;#") == std::string::npos) return text;
    return "\"" + text + "\"";
}

std::string Version(uint32_t v) {
    return std::to_string(VersionMajor(v)) + "." + std::to_string(VersionMinor(v)) + "." + std::to_string(VersionBuild(v));
}

// One letter for each set bit, in fixed order: archive plus hidden gives "AH". No bits gives "0",
// so the field keeps its place in the line.
std::string Attributes(uint8_t bits) {
    std::string word;
    if (bits & kFileAttrArchive) word += 'A';
    if (bits & kFileAttrReadOnly) word += 'R';
    if (bits & kFileAttrSystem) word += 'S';
    if (bits & kFileAttrHidden) word += 'H';
    return word.empty() ? "0" : word;
}

// Each slot by the first of its keywords.
std::string VersionLines(const VersionSlots& slots) {
    std::string text;
    for (int v = 0; v < kVersionSlotCount; ++v) {
        if (!slots[v].valid) continue;
        // The break keeps a slot to one line even when several keywords carry its number; the
        // reread needs only the number to match.
        for (const ReleaseKeyword& k : VersionSlotKeywords())
            if (k.value == v) {
                text += std::string("VERSION ") + k.keyword + " " + Version(slots[v].value) + "\n";
                break;
            }
    }
    return text;
}

const char* ExecutableKeyword(int type) {
    switch (type) {
    case INSTALL_FILE_ARM_MAIN_APP: return "ARM_MAIN_APP";
    case INSTALL_FILE_INTF_FPGA_0: return "INTF_FPGA";
    case INSTALL_FILE_INTF_FPGA_1: return "INTF_FPGA_1";
    default: return "DSP_MAIN_APP";
    }
}

std::string CommandLine(const CInstallCommand& c) {
    switch (c.kind) {
    case INSTALL_CMD_FLASH:
        if (c.subIndex > 0) return "";  // the first of a formatter's three stands for all
        // Index 0 loses the last two characters of its name, so a nine-character name is written
        // with seven. Indexes above 0 wrote nothing, so this single line must bring back the whole
        // group on the reread. A negative index keeps its name whole.
        return "FLASH " + (c.subIndex == 0 ? c.name.substr(0, c.name.size() - 2) : c.name) + " " + Token(c.pcPath) + "\n";
    case INSTALL_CMD_DIRECTORY: return "DIRECTORY " + Token(c.name) + "\n";
    case INSTALL_CMD_FILE: {
        // The three file forms differ only in what stands before this tail, so the order of
        // attributes, name and PC path is set once here.
        const std::string tail = Attributes(c.attributes) + " " + Token(c.name) + " " + Token(c.pcPath) + "\n";
        if (c.type == INSTALL_FILE_PLAIN) return "FILE " + tail;
        if (c.type == INSTALL_FILE_ACTIVE) return "ACTIVE_FILE " + tail;
        return std::string("EXECUTABLE_FILE ") + ExecutableKeyword(c.type) + " " + tail;
    }
    case INSTALL_CMD_DELETE_FILE: return "DELETE_FILE " + Token(c.name) + "\n";
    case INSTALL_CMD_DELETE_DIRECTORY: return "DELETE_DIRECTORY " + Token(c.name) + "\n";
    default: return "VERIFY " + c.name + "\n";
    }
}

std::string WriteOut(const CReleaseInstallation& r) {
    std::string text = "; Lumora Cinema(R) Release Installation File\n";
    if (r.m_installerVersion.valid) text += "RELEASE_INSTALLATION_VERSION " + Version(r.m_installerVersion.value) + "\n";
    text += "NEW_RELEASE " + Version(r.m_newReleaseVersion.value);
    if (!r.m_description.empty()) text += " " + Token(r.m_description);
    text += "\n" + VersionLines(r.m_releaseVersions);
    for (const CInstallCommand& c : r.m_installList) text += CommandLine(c);
    text += "END_NEW_RELEASE\n";
    for (const CPreviousRelease& p : r.m_previousReleases)
        text += "PREV_RELEASE " + Version(p.version.value) + "\n" + VersionLines(p.versions) + "END_PREV_RELEASE\n";
    // Goes by the flag and not by the list: a cleanup block without commands must still be
    // written, as SameModel compares the flag too.
    if (r.m_cleanupSeen) {
        text += "CLEANUP\n";
        for (const CInstallCommand& c : r.m_cleanupList) text += CommandLine(c);
        text += "END_CLEANUP\n";
    }
    return text;
}

bool SameVersions(const VersionSlots& a, const VersionSlots& b) {
    // Values are compared even in slots that are not valid, so an unset slot must hold the same
    // value after both reads.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].valid != b[i].valid || a[i].value != b[i].value) return false;
    return true;
}

bool SameLists(const CInstallCommandList& a, const CInstallCommandList& b) {
    // Compares command by command, in order: the same commands in another order count as a
    // different model.
    return std::vector<CInstallCommand>(a.begin(), a.end()) == std::vector<CInstallCommand>(b.begin(), b.end());
}

bool SameModel(const CReleaseInstallation& a, const CReleaseInstallation& b) {
    // The installer version's value counts only when it is valid, since WriteOut leaves the line
    // out otherwise.
    if (a.m_installerVersion.valid != b.m_installerVersion.valid ||
        (a.m_installerVersion.valid && a.m_installerVersion.value != b.m_installerVersion.value))
        return false;
    if (a.m_newReleaseVersion.value != b.m_newReleaseVersion.value || a.m_description != b.m_description) return false;
    if (!SameVersions(a.m_releaseVersions, b.m_releaseVersions) || !SameLists(a.m_installList, b.m_installList) ||
        !SameLists(a.m_cleanupList, b.m_cleanupList) || a.m_cleanupSeen != b.m_cleanupSeen)
        return false;
    if (a.m_previousReleases.size() != b.m_previousReleases.size()) return false;
    for (size_t i = 0; i < a.m_previousReleases.size(); ++i)
        if (a.m_previousReleases[i].version.value != b.m_previousReleases[i].version.value ||
            !SameVersions(a.m_previousReleases[i].versions, b.m_previousReleases[i].versions))
            return false;
    return true;
}

// The boxes of one read.
std::vector<fw::MessageBoxRequest>& Boxes() {
    // Static, so it outlives one input; the target has to clear it before each read.
    static std::vector<fw::MessageBoxRequest> boxes;
    return boxes;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The last box of a refused file says what stopped the read.
void CheckRefusal(const std::string& path, const uint8_t* data, size_t size) {
    const std::vector<fw::MessageBoxRequest>& boxes = Boxes();
    // An empty file is the one refusal that must come without a box.
    if (size == 0) {
        FUZZ_CHECK(boxes.empty());
        return;
    }
    // Up to three boxes may precede a parse error's end; all must have the same form, but only the
    // last is matched by its text.
    FUZZ_CHECK(!boxes.empty() && boxes.size() <= 3);
    for (const fw::MessageBoxRequest& box : boxes)
        FUZZ_CHECK(box.title == "ERROR" && box.icon == fw::Icon::Stop && box.owner == nullptr && !box.text.empty());
    const std::string& last = boxes.back().text;
    const std::string parseError = "****** ERROR PARSING RELEASE-INSTALLATION-FILE: " + path + " (line ";
    if (StartsWith(last, parseError)) {
        const int line = std::atoi(last.c_str() + parseError.size());
        size_t lines = 1;
        for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
        FUZZ_CHECK(line >= 2 && static_cast<size_t>(line) <= lines);
        // Rebuilds the whole text, because atoi stops at the first non-digit and would let a wrong
        // ending through.
        FUZZ_CHECK(last == parseError + std::to_string(line) + ") ******");
        return;
    }
    // Any refusal other than a parse error must show exactly one box, with one of these two texts.
    FUZZ_CHECK(boxes.size() == 1);
    FUZZ_CHECK(last == path + " is not a valid Installation File !!" ||
               last == "A Release-Installation-File must contain exactly one NEW_RELEASE command !!");
}

}  // namespace

LUMORA_FUZZ_TARGET(release_file) {
    fw::HeadlessBackend backend;
    // Collects each box and answers OK at once, so the reader never waits for a user.
    backend.hooks.messageBox = [](const fw::MessageBoxRequest& r) {
        Boxes().push_back(r);
        return IDOK;
    };
    fw::SetBackend(&backend);
    Boxes().clear();

    // The path is the same for every input of the process, and each write replaces the previous
    // content. CheckRefusal needs it too, as the boxes quote it.
    const std::string path = ::fuzz::ScratchFolder("release") + "/input.lumoracinema";
    ::fuzz::WriteWholeFile(path, data, size);
    CReleaseInstallation release(path);
    if (release.ReadFile() != 1) {
        CheckRefusal(path, data, size);
    } else {
        // A file that is taken must be read without a box. The list is not cleared afterwards, so
        // the same check below covers the reread.
        FUZZ_CHECK(Boxes().empty());
        const std::string again = ::fuzz::ScratchFolder("release") + "/again.lumoracinema";
        const std::string text = WriteOut(release);
        ::fuzz::WriteWholeFile(again, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        CReleaseInstallation reread(again);
        // The text from WriteOut must be accepted in turn; a refusal here means that the writer
        // and the reader disagree on the notation.
        FUZZ_CHECK(reread.ReadFile() == 1);
        FUZZ_CHECK(Boxes().empty());
        FUZZ_CHECK(SameModel(release, reread));
    }
    // The backend is a local object, so it must be detached before it goes out of scope, or the
    // framework would keep a dangling pointer.
    fw::SetBackend(nullptr);
    return 0;
}
