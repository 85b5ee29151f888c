#pragma once
// The installer's one model object: the release read from a release-installation file
// (".lumoracinema"), the state of the connected projector, the comparisons between the two,
// and the install progress window while an operation runs.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/projector_state.h"
#include "link/version_value.h"

class CInstallProgressDlg;

// The operations RunOperation takes.
enum OperationCode {
    OPERATION_AUTO_INSTALL = 0,
    OPERATION_CINEMA_ONLY = 1,
    OPERATION_FORMATTER_ONLY = 2,
    OPERATION_VERIFY_ONLY = 3,
    OPERATION_FORCE_CINEMA_REINSTALL = 4,
    OPERATION_FILE_SYSTEM_INSTALL = 5,
    OPERATION_FACTORY_CINEMA = 16,
    OPERATION_FACTORY_INTERFACE = 17,
    OPERATION_FACTORY_PROCESSOR = 18,
};

// Component version slots (kVersionSlotCount), indexed as the VERSION keywords of the file name them.
constexpr int kFirstModularSlot = 32;  // 32 to 43: three formatters x four parts
constexpr int kModularColours = kColourCount;
constexpr int kModularParts = kModularPartCount;
constexpr int kModularUnits = kModularUnitCount;

// A line of a release file holds at most this many characters (without its line end) and
// this many tokens (the keyword included).
constexpr size_t kMaxReleaseLineLength = 9999;
constexpr size_t kMaxReleaseLineTokens = 2100;

using VersionSlots = std::array<CVersionValue, kVersionSlotCount>;

enum InstallCommandKind {
    INSTALL_CMD_FLASH = 0,
    INSTALL_CMD_DIRECTORY = 1,
    INSTALL_CMD_FILE = 2,  // FILE, ACTIVE_FILE, EXECUTABLE_FILE
    INSTALL_CMD_DELETE_FILE = 3,
    INSTALL_CMD_DELETE_DIRECTORY = 4,
    INSTALL_CMD_VERIFY = 5,
};

// Types of the file commands (kind 2).
enum InstallFileType {
    INSTALL_FILE_PLAIN = 0,
    INSTALL_FILE_ACTIVE = 1,  // installed only when missing
    INSTALL_FILE_ARM_MAIN_APP = 2,
    INSTALL_FILE_INTF_FPGA_0 = 3,
    INSTALL_FILE_INTF_FPGA_1 = 4,
    INSTALL_FILE_DSP_MAIN_APP = 5,
};

// Attribute bits of FILE, ACTIVE_FILE and EXECUTABLE_FILE, as the projector's listing has them.
constexpr uint8_t kFileAttrReadOnly = 0x01;
constexpr uint8_t kFileAttrHidden = 0x02;
constexpr uint8_t kFileAttrSystem = 0x04;
constexpr uint8_t kFileAttrArchive = 0x20;

// One install command of the release, in file order.
struct CInstallCommand {
    int32_t kind = -1;      // InstallCommandKind
    int32_t type = -1;      // FLASH type, file type, 27 for VERIFY
    int32_t subIndex = -1;  // colour 0 to 2 of a modular-formatter FLASH command
    uint8_t attributes = 0;
    std::string name;       // projector path, or the type keyword (FLASH, VERIFY)
    std::string pcPath;     // FLASH and file commands
    bool operator==(const CInstallCommand&) const = default;
};

class CInstallCommandList {
public:
    void Append(CInstallCommand command) { commands_.push_back(std::move(command)); }
    size_t Count() const { return commands_.size(); }
    bool Empty() const { return commands_.empty(); }
    const CInstallCommand& operator[](size_t i) const { return commands_[i]; }
    std::vector<CInstallCommand>::const_iterator begin() const { return commands_.begin(); }
    std::vector<CInstallCommand>::const_iterator end() const { return commands_.end(); }

private:
    std::vector<CInstallCommand> commands_;
};

// An earlier release as a PREV_RELEASE section describes it; a slot without VERSION line holds
// value 0 and is invalid.
struct CPreviousRelease {
    CPreviousRelease();
    CVersionValue version;
    VersionSlots versions;
};

using CPreviousReleaseList = std::vector<CPreviousRelease>;

// The result of one comparison between the projector and the release.
struct CReleaseComparison {
    CReleaseComparison();
    CVersionValue releaseVersion;  // the release the projector was matched against
    int32_t result = 0;            // 0 cannot be determined, 1 the selected release, 2 the previous releases
    int32_t relation = 0;          // 0 equal, 1 the projector is newer, -1 older
    bool complete = false;         // false: some component could not be judged
};

// An ordered list of version slots to compare, and whether it covers the whole part.
struct CComponentList {
    std::vector<int> slots;
    bool complete = true;
};

class CReleaseInstallation {
public:
    enum SectionState { SECTION_TOP, SECTION_NEW_RELEASE, SECTION_PREV_RELEASE, SECTION_CLEANUP };

    explicit CReleaseInstallation(std::string path);
    ~CReleaseInstallation();
    CReleaseInstallation(const CReleaseInstallation&) = delete;
    CReleaseInstallation& operator=(const CReleaseInstallation&) = delete;

    // ---- The release file. Every error shows its box ("ERROR", stop icon, no owner) at once
    // and the read stops there; a failed read leaves a partly filled object for the caller to
    // discard.
    int ReadFile();                      // 1 read, 0 after an error
    int ParseLine(std::string_view line);  // 1 accepted or ignored, 0 error (its box shown)

    // The parameter parsers; each returns 1 with its result, or 0 after its box.
    using Tokens = std::vector<std::string_view>;
    int ParseVersion(const Tokens& tokens, size_t count, CVersionValue& version);
    int ParseVersionType(const Tokens& tokens, size_t count, int& slot, CVersionValue& version);
    int ParseFlash(const Tokens& tokens, size_t count, CInstallCommandList& list);
    int ParseVerify(const Tokens& tokens, size_t count, CInstallCommand& command);
    int ParseFile(const Tokens& tokens, size_t count, int fileType, CInstallCommand& command);
    int ParseExecutableFile(const Tokens& tokens, size_t count, CInstallCommand& command);
    int ParseDirectory(const Tokens& tokens, size_t count, CInstallCommand& command);
    int ParseDeleteFile(const Tokens& tokens, size_t count, CInstallCommand& command);
    int ParseDeleteDirectory(const Tokens& tokens, size_t count, CInstallCommand& command);

    // ---- The projector part
    // Back to the unknown values every state read starts from.
    void ResetProjectorState();
    // Reads the connected projector's boards, versions and operating state over the command
    // library in use; m_projector.stateRead says whether it succeeded.
    void ReadProjectorState();
    // The state line(s), the projector report and the release report of this file.
    void FormatProjectorState(std::string& text) const;
    void FormatProjectorReport(std::string& text) const;
    void FormatReleaseReport(std::string& text) const;

    // ---- Comparisons
    void BuildCinemaComponentList(CComponentList& list) const;
    void BuildFormatterComponentList(CComponentList& list) const;
    int CompareRelease(CReleaseComparison& result, const CComponentList& list);
    int CompareCinemaBoards();
    int CompareFormatterSubsystem();
    int CompareWholeRelease();
    // Exact checks after an install: 1 pass, 0 fail, -1 cannot be judged.
    int VerifyCinemaVersions();
    int VerifyInterfaceVersions();
    int VerifyProcessorVersions();
    int VerifyFormatterVersions();
    int VerifyAllVersions();
    bool CheckVersionList(const std::vector<int>& slots) const;
    void FormatWholeComparison(std::string& text);
    void FormatCinemaComparison(std::string& text);
    void FormatFormatterComparison(std::string& text);

    // ---- The install progress window; each call is skipped while there is none.
    void ShowProgressDialog();
    void DestroyProgressDialog();
    CInstallProgressDlg* ProgressDialog() const { return m_pProgressDlg.get(); }
    void SetProgressTitle(const std::string& text);
    void SetOperationText(const std::string& text);
    void SetStepText(const std::string& text);
    void SetOverallRange(int n);
    void ExtendOverallRange();
    void StepOverall();
    void SetOverallPos(int pos);
    void SetStepRange(int n);
    void StepStep();
    void SetStepPos(int pos);
    // One overall step for each command of the install and the cleanup list.
    void SkipCinemaProgress();

    // ---- The projector info in the log
    // Re-reads the state and logs it with the comparisons and the projector report.
    void RefreshProjectorInfo();
    // One plain entry in the log window (a text of several lines becomes one row per line).
    void AddLogText(const std::string& text);

    // ---- Operations (install_operations.cpp). Codes as OperationCode; 1 succeeded, 0 not,
    // every failure shown to the user before it returns.
    int RunOperation(int code);

    // ---- Install steps (install_steps.cpp): 1 success, 0 failure.
    int ExecuteAndVerify(const CInstallCommand& command);  // on 0 the user has seen a box
    int ExecuteCommand(const CInstallCommand& command);
    int VerifyCommand(const CInstallCommand& command, bool mustVerify);
    int VerifyAllCommands(const CInstallCommandList& list);
    int InstallDirectory(const CInstallCommand& command);
    int InstallFile(const CInstallCommand& command);
    int DeleteProjectorFile(const CInstallCommand& command);
    int DeleteProjectorDirectory(const CInstallCommand& command);
    int VerifyDirectory(const CInstallCommand& command);
    // 1 same; 0 a failure another try may pass (communication, PC file); -1 a definite mismatch.
    int VerifyFile(const CInstallCommand& command);
    int CheckFilePresent(const CInstallCommand& command);
    int VerifyVersionCommand(const CInstallCommand& command, const std::string& subsystem);
    // The PC file whole, or 0 after its log line; pcPath as the release file gives it.
    int ReadPcFile(const std::string& pcPath, std::string& data, uint32_t& size);
    // The file's last-write time in UTC as the 7-byte wire stamp; 0 after its log line.
    int GetPcFileTime(const std::string& pcPath, uint8_t stamp[7]);
    // A release file's PC path as this PC's file system takes it: backslashes become slashes,
    // and a relative path is taken from the release file's folder.
    std::string PcFilePath(const std::string& pcPath) const;

    // ---- Flash step (install_flash.cpp)
    // 1 installed or skipped; 0 may pass on a second try; -1 refused or not finished by the
    // projector; -2 stopped by the protection or by the user.
    int InstallFlash(const CInstallCommand& command);
    int TransferFlash(int code, const std::string& pcPath);
    int VerifyFlashVersion(const CInstallCommand& command);  // 1 current, 0 differs
    int ReadProcessorFlashProtection();                      // 0 unread, 1 free, 2 protected, 3 unknown
    int CheckProcessorFlashProtection();                     // 1 go on, 0 stop

    // ---- Cinema boards (install_cinema.cpp) and formatter subsystem (install_formatter.cpp):
    // 1 success, 0 failure after its messages.
    int InstallCinemaBoards();
    int InstallInterfaceBoardOnly();
    int InstallProcessorBoardOnly();
    int InstallFileSystem();
    int ForceCinemaReinstall();
    int ResetAndReconnect();  // 1 when the projector answers again after the reset
    int InstallFormatterSubsystem();

    // ---- File part (written by ReadFile only)
    std::string m_path;
    SectionState m_state = SECTION_TOP;
    CVersionValue m_installerVersion;   // RELEASE_INSTALLATION_VERSION
    CVersionValue m_newReleaseVersion;  // NEW_RELEASE
    std::string m_description;
    VersionSlots m_releaseVersions;
    CInstallCommandList m_installList;
    CInstallCommandList m_cleanupList;
    bool m_cleanupSeen = false;
    CPreviousReleaseList m_previousReleases;

    // ---- Projector part (rewritten by every state read)
    ProjectorState m_projector;

    // ---- Comparison results
    CReleaseComparison m_wholeComparison;
    CReleaseComparison m_cinemaComparison;
    CReleaseComparison m_formatterComparison;

private:
    int ApplyLine(const Tokens& tokens, size_t count);
    int ApplyRequiredVersion(const Tokens& tokens, size_t count);
    int ApplyVersionLine(const Tokens& tokens, size_t count, VersionSlots& slots);
    int CompareSlots(CReleaseComparison& result, const CComponentList& list, const VersionSlots& release,
                     bool& newer) const;
    void FormatComparison(const CReleaseComparison& result, const char* prefix, std::string& text) const;
    int InterfaceFpgaSlot() const;
    int ProcessorFpgaSlot() const;
    // The install steps' shared parts.
    bool SkippedInterfaceFpga(const CInstallCommand& command) const;
    int ExecuteOnce(const CInstallCommand& command, bool& userStopped);
    int VerifyFlashCommands(int firstType, int lastType);  // 1 when every one is current
    int FormatOperation(int code);
    int AutoInstall();

    // A user's Cancel inside the current command's execution: the retry frame ends at once.
    bool m_userStopped = false;
    // The recovery of the processor board ran during this cinema-board install.
    bool m_recoveryDone = false;

    Tokens m_tokens;  // the line being parsed, kept for the next line's tokens
    std::unique_ptr<CInstallProgressDlg> m_pProgressDlg;
};

// Every slot back to value 0, not valid.
void ClearVersionSlots(VersionSlots& slots);

// The tables of the file's keywords, aliases after the word they stand for. Each lookup gives
// -1 for a word it does not know (letter case counts).
struct ReleaseKeyword {
    const char* keyword;
    int value;
};
std::span<const ReleaseKeyword> VersionSlotKeywords();
std::span<const ReleaseKeyword> FlashTypeKeywords();
int VersionSlotOfKeyword(std::string_view keyword);
int FlashTypeOfKeyword(std::string_view keyword);
int ExecutableTypeOfKeyword(std::string_view keyword);
bool IsModularFlashType(int flashType);  // 30 to 41: one command per colour
