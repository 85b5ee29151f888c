// Which release the projector carries: the component lists of the cinema boards and of the
// formatter subsystem, the comparison against the selected and the previous releases, the
// exact checks after an install and the comparison texts.
#include <cstdio>

#include "installer/release_installation.h"

namespace {

// Decides which release the projector carries by comparing lists of version slots. The two Build
// methods choose the slots from the board types and operating flags in m_projector; CompareRelease
// then tries the selected release and, if any component is older, the previous releases in turn.
// The results stay in three comparison members, one each for the cinema boards, the formatter
// subsystem and both together, from which the texts are built. The Verify methods are stricter and
// ask for equal versions. Public comparisons read the projector state first if it has not been
// read.
void Append(CComponentList& list, std::initializer_list<int> slots) {
    list.slots.insert(list.slots.end(), slots.begin(), slots.end());
}

// A projector value against a release value; false: the projector is older.
bool Judge(uint32_t projector, uint32_t release, CReleaseComparison& result, bool& newer) {
    if (projector == 0) {  // present but unprogrammed: not judged
        result.complete = false;
        return true;
    }
    // Versions are compared as packed numbers. One older component settles the matter, so the
    // caller can stop at the first false.
    if (projector < release) return false;
    // The flag is set here but not cleared, so a single newer component marks the whole list; the
    // caller starts it at false.
    if (projector > release) newer = true;
    return true;
}

}  // namespace

// The FPGA version sits in slot 2 for board type 0 and in slot 3 for types 1 to 6. The -1 for an
// unknown board must be tested before it is used as an index.
int CReleaseInstallation::InterfaceFpgaSlot() const {
    if (m_projector.interfaceBoardType == 0) return 2;
    if (m_projector.interfaceBoardType >= 1 && m_projector.interfaceBoardType <= 6) return 3;
    return -1;
}

int CReleaseInstallation::ProcessorFpgaSlot() const {
    if (m_projector.processorBoardType == 0) return 7;
    if (m_projector.processorBoardType == 1) return 8;
    return -1;
}

// Lists the slots worth comparing in the projector's present mode; complete turns false when
// something had to be left out. Interface type 4 with processor type 1 in normal operation gives
// 0, 1, 3, 4, 5, 6, 8.
void CReleaseInstallation::BuildCinemaComponentList(CComponentList& list) const {
    list = CComponentList{};
    if (!m_projector.stateRead) {
        list.complete = false;
        return;
    }
    if (m_projector.bootAppRunning) {
        Append(list, {0});
        list.complete = false;
        return;
    }
    // Without the processor board there are no versions for slots 4 to 8, so just the two ARM
    // applications are compared.
    if (m_projector.mainAppComm && !m_projector.dspComm) {
        Append(list, {0, 1});
        list.complete = false;
        return;
    }
    Append(list, {0, 1});
    if (const int slot = InterfaceFpgaSlot(); slot >= 0) Append(list, {slot});
    else list.complete = false;
    Append(list, {4, 5, 6});
    if (const int slot = ProcessorFpgaSlot(); slot >= 0) Append(list, {slot});
    else list.complete = false;
}

// Collects the slots of the formatter interface board first and then those of the formatter behind
// it. An unknown type of either one leaves the list incomplete.
void CReleaseInstallation::BuildFormatterComponentList(CComponentList& list) const {
    list = CComponentList{};
    switch (m_projector.fmtInterfaceBoardType) {
    case -1: list.complete = false; return;
    case 0: Append(list, {10, 11, 12}); break;
    case 1: Append(list, {13, 14}); break;
    case 2:
        Append(list, {15, 16, 17});
        if (m_projector.formatterType == 2) Append(list, {19});
        else if (m_projector.formatterType == 3) Append(list, {20});
        else list.complete = false;
        break;
    case 3: Append(list, {22, 24, 21, 23, 29, 30, 31}); break;
    default: list.complete = false; break;
    }
    // The E2 formatter is covered by slots 10 to 12. Going on would reach the default case for
    // type 0 and mark a full list incomplete.
    if (m_projector.fmtInterfaceBoardType == 0) return;
    switch (m_projector.formatterType) {
    case 1: Append(list, {40, 41, 42, 43}); break;
    case 2: Append(list, {32, 33, 34, 35}); break;
    case 3: Append(list, {36, 37, 38, 39}); break;
    case 4:
    case 6: Append(list, {26}); break;
    case 5: Append(list, {25}); break;
    default: list.complete = false; break;
    }
}

// Returns -1 at the first component older than the release and 0 when none is. Slots the projector
// has no valid version for are passed over without touching complete.
int CReleaseInstallation::CompareSlots(CReleaseComparison& result, const CComponentList& list,
                                       const VersionSlots& release, bool& newer) const {
    for (const int v : list.slots) {
        const uint32_t r = release[v].value;
        if (v < kFirstModularSlot) {
            const CVersionValue& p = m_projector.slots[v];
            if (p.valid && !Judge(p.value, r, result, newer)) return -1;
            continue;
        }
        // Each colour's formatter, master and slave, against the one value of the release.
        const int part = (v - kFirstModularSlot) % kModularParts;
        // The release names one value per part, so up to six projector versions, three colours
        // with two units each, are held against it, and one older unit is enough for -1.
        for (const auto& colour : m_projector.modular)
            for (const CVersionValue& p : colour[part])
                if (p.valid && !Judge(p.value, r, result, newer)) return -1;
    }
    return 0;
}

// Returns 0 for undetermined, 1 for the selected release and 2 for a previous one; relation is 0
// for equal, 1 for newer and -1 for older than all. The early return for an unnamed slot leaves
// result as it was, so callers set result.result to 0 beforehand.
int CReleaseInstallation::CompareRelease(CReleaseComparison& result, const CComponentList& list) {
    if (!m_projector.stateRead) ReadProjectorState();
    if (!m_projector.stateRead) {
        result.result = 0;
        return 0;
    }
    // A slot the release does not name leaves the whole list undetermined, whatever the
    // projector holds in the slots before it.
    for (const int v : list.slots)
        if (!m_releaseVersions[v].valid) return 0;

    // Starts at true because Judge can only take it away.
    result.complete = true;
    bool newer = false;
    if (CompareSlots(result, list, m_releaseVersions, newer) == 0) {
        result.releaseVersion = m_newReleaseVersion;
        result.releaseVersion.valid = 1;
        result.relation = newer ? 1 : 0;
        result.result = 1;
        return 1;
    }

    // Older than the selected release: which earlier one does it carry?
    result.complete = true;
    // The first release with no component older than it wins, so the order in the file counts.
    // With build 30 listed before build 20, a projector at 25 is rejected by the first and
    // reported as newer than the second.
    for (const CPreviousRelease& previous : m_previousReleases) {
        bool newer2 = false;
        if (CompareSlots(result, list, previous.versions, newer2) != 0) continue;
        result.releaseVersion = previous.version;
        result.releaseVersion.valid = 1;
        result.relation = newer2 ? 1 : 0;
        result.result = 2;
        return 2;
    }
    // Older than everything known: the last listed release serves as the reference, or the
    // selected one if the file names no previous release.
    result.releaseVersion = m_previousReleases.empty() ? m_newReleaseVersion : m_previousReleases.back().version;
    result.releaseVersion.valid = 1;
    result.relation = -1;
    result.result = 2;
    return 2;
}

int CReleaseInstallation::CompareCinemaBoards() {
    if (!m_projector.stateRead) ReadProjectorState();
    m_cinemaComparison.result = 0;
    if (!m_projector.stateRead) return 0;
    CComponentList list;
    BuildCinemaComponentList(list);
    if (!list.slots.empty()) CompareRelease(m_cinemaComparison, list);
    // Must come after CompareRelease, which sets complete to true itself and knows nothing of
    // slots the list had to omit.
    if (!list.complete) m_cinemaComparison.complete = false;
    return m_cinemaComparison.result;
}

int CReleaseInstallation::CompareFormatterSubsystem() {
    if (!m_projector.stateRead) ReadProjectorState();
    m_formatterComparison.result = 0;
    // With no known interface board there is no list to build, and the result stays undetermined.
    if (m_projector.fmtInterfaceBoardType == -1) return 0;
    CComponentList list;
    BuildFormatterComponentList(list);
    if (!list.slots.empty()) CompareRelease(m_formatterComparison, list);
    if (!list.complete) m_formatterComparison.complete = false;
    return m_formatterComparison.result;
}

// Runs both partial comparisons first, since the formatter's result decides whether its slots join
// the list. The joined list is then judged afresh: one old formatter component makes the whole
// projector older than the selected release.
int CReleaseInstallation::CompareWholeRelease() {
    CompareCinemaBoards();
    CompareFormatterSubsystem();
    if (!m_projector.stateRead) {
        m_cinemaComparison.result = m_formatterComparison.result = m_wholeComparison.result = 0;
        return 0;
    }
    m_wholeComparison.result = 0;
    CComponentList list;
    BuildCinemaComponentList(list);
    if (m_formatterComparison.result != 0) {
        CComponentList formatter;
        BuildFormatterComponentList(formatter);
        list.slots.insert(list.slots.end(), formatter.slots.begin(), formatter.slots.end());
        if (!formatter.complete) list.complete = false;
    } else {
        // A formatter that could not be determined is left out, and the answer then rests on the
        // cinema boards and is marked incomplete.
        list.complete = false;
    }
    if (!list.slots.empty()) CompareRelease(m_wholeComparison, list);
    if (!list.complete) m_wholeComparison.complete = false;
    return m_wholeComparison.result;
}

// ---- Exact checks ----

namespace {

// Slots of the projector equal to the release's, valid or not; a slot of -1 (a board of an
// unknown type) has nothing to compare.
bool AllEqual(const VersionSlots& projector, const VersionSlots& release, std::initializer_list<int> slots) {
    for (const int v : slots)
        if (v >= 0 && projector[v].value != release[v].value) return false;
    return true;
}

}  // namespace

// Returns -1 when the boards cannot be judged, 1 when each compared slot equals the selected
// release and 0 otherwise. A newer component, which the comparison would accept, gives 0 here.
int CReleaseInstallation::VerifyCinemaVersions() {
    // An interface board of unknown type: its FPGA cannot be judged, so neither can the boards.
    if (CompareCinemaBoards() == 0 || InterfaceFpgaSlot() < 0) return -1;
    return AllEqual(m_projector.slots, m_releaseVersions, {0, 1, InterfaceFpgaSlot(), 6, 4, 5, ProcessorFpgaSlot()}) ? 1 : 0;
}

// Slots 0, 1, 6 and the interface FPGA belong to this check; VerifyProcessorVersions takes 4, 5
// and the processor FPGA. Together they cover the slots of VerifyCinemaVersions.
int CReleaseInstallation::VerifyInterfaceVersions() {
    if (CompareCinemaBoards() == 0 || InterfaceFpgaSlot() < 0) return -1;
    return AllEqual(m_projector.slots, m_releaseVersions, {0, 1, InterfaceFpgaSlot(), 6}) ? 1 : 0;
}

int CReleaseInstallation::VerifyProcessorVersions() {
    if (CompareCinemaBoards() == 0) return -1;
    return AllEqual(m_projector.slots, m_releaseVersions, {4, 5, ProcessorFpgaSlot()}) ? 1 : 0;
}

// Slots the release does not name are skipped. For plain slots the projector's valid flag is not
// consulted, so an unread version of 0 fails against a release value above 0.
bool CReleaseInstallation::CheckVersionList(const std::vector<int>& slots) const {
    for (const int v : slots) {
        const CVersionValue& release = m_releaseVersions[v];
        if (!release.valid) continue;
        if (v < kFirstModularSlot) {
            if (m_projector.slots[v].value != release.value) return false;
            continue;
        }
        // The three groups of four slots share the same parts: with the first modular slot at 32,
        // slots 34, 38 and 42 all give part 2, the main application.
        const int part = (v - kFirstModularSlot) % kModularParts;
        for (int colour = 0; colour < kModularColours; ++colour) {
            if (!m_projector.colourPresent[colour]) continue;
            const CVersionValue& master = m_projector.modular[colour][part][0];
            const CVersionValue& slave = m_projector.modular[colour][part][1];
            // The master must match, whereas a slave counts only if it reported a version.
            if (master.value != release.value || (slave.valid && slave.value != release.value)) return false;
        }
    }
    return true;
}

int CReleaseInstallation::VerifyFormatterVersions() {
    // Called to have the projector state read; the checks below use the state and not this result.
    CompareFormatterSubsystem();
    std::vector<int> board;
    switch (m_projector.fmtInterfaceBoardType) {
    case 0: board = {10, 11, 12}; break;
    case 1: board = {13, 14}; break;
    case 2:
        board = {15, 16, 17};
        if (m_projector.formatterType == 2) board.push_back(19);
        else if (m_projector.formatterType == 3) board.push_back(20);
        break;
    case 3:
        // Each satellite type is checked with its own sequence and satellite slots: 26 and 29 for
        // types 4 and 6, 25 and 30 for type 5.
        if (m_projector.formatterType == 4 || m_projector.formatterType == 6) board = {21, 22, 23, 24, 31, 26, 29};
        else if (m_projector.formatterType == 5) board = {21, 22, 23, 24, 31, 25, 30};
        else board = {21, 22, 23};
        break;
    default: break;
    }
    if (!CheckVersionList(board)) return 0;
    if (m_projector.fmtInterfaceBoardType == 0 || m_projector.fmtInterfaceBoardType == -1) return 1;
    std::vector<int> modular;
    switch (m_projector.formatterType) {
    case 1: modular = {40, 41, 42, 43}; break;
    case 2: modular = {32, 33, 34, 35}; break;
    case 3: modular = {36, 37, 38, 39}; break;
    default: break;
    }
    // For types without modular parts the list is empty, and an empty list passes.
    return CheckVersionList(modular) ? 1 : 0;
}

// Cinema boards that cannot be judged outrank everything else; after that a formatter mismatch
// turns a good cinema result into 0.
int CReleaseInstallation::VerifyAllVersions() {
    const int cinema = VerifyCinemaVersions();
    if (cinema == -1) return -1;
    if (VerifyFormatterVersions() == 0) return 0;
    return cinema;
}

// ---- Texts ----

void CReleaseInstallation::FormatComparison(const CReleaseComparison& result, const char* prefix,
                                            std::string& text) const {
    text = prefix;
    // Stays null for an undetermined result. The formats take the same arguments, three numbers
    // and one string, and a new one must do so too, because they share one snprintf call.
    const char* format = nullptr;
    if (result.result == 1) format = result.relation == 0 ? "Release %d.%d  (%d)  %s [Selected Release]"
                                                          : "Newer than Release %d.%d  (%d)  %s [UNKNOWN]";
    else if (result.result == 2)
        format = result.relation == 0   ? "Release %d.%d  (%d)  %s Currently Installed"
                 : result.relation == 1 ? "Newer than Release %d.%d  (%d)  %s [UNKNOWN]"
                                        : "Older than Release %d.%d  (%d)  %s [UNKNOWN]";
    if (format == nullptr) {
        text += "Release cannot be determined";
        return;
    }
    const uint32_t v = result.releaseVersion.value;
    char line[128];
    // A partial match reads, for example, "Release 2.1  (40)  [Incomplete] [Selected Release]".
    std::snprintf(line, sizeof line, format, VersionMajor(v), VersionMinor(v), VersionBuild(v),
                  result.complete ? "" : "[Incomplete]");
    text += line;
}

// Compares anew on each call, so the text fits the model as it stands now; the two methods below
// do the same for their part.
void CReleaseInstallation::FormatWholeComparison(std::string& text) {
    CompareWholeRelease();
    FormatComparison(m_wholeComparison, "", text);
}

void CReleaseInstallation::FormatCinemaComparison(std::string& text) {
    CompareCinemaBoards();
    FormatComparison(m_cinemaComparison, "Cinema-boards: ", text);
}

void CReleaseInstallation::FormatFormatterComparison(std::string& text) {
    CompareFormatterSubsystem();
    FormatComparison(m_formatterComparison, "Formatter-Subsystem: ", text);
}
