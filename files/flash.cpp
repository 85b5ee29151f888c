// The Flash page.
#include "files/flash.h"

#include <optional>

#include "files/flash_image.h"
#include "files/pc_file.h"
#include "link/cmd2_ports.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/link_ui_host.h"
#include "linkui/progress_dlg.h"
#include "platform/format.h"

// Drives the page that installs flash images, sets the MAC address and writes the DVI-EDID PROM.
// Radio selections live in index members where -1 means none; a handler pulls them in with
// UpdateData(true), and changed members show only after UpdateData(false). The image buttons turn
// a selection into one or more flash codes and end in InstallImage, which reads the whole file,
// asks for confirmation and then sends it once per code. OnSetActive clears the selections, shows
// the groups that suit the reported board and reads the MAC address again.
BEGIN_MESSAGE_MAP(CFlash, CPropertyPage)
ON_BN_CLICKED(IDC_FLASH_PROCESSOR_INSTALL, &CFlash::OnInstallProcessor)
ON_BN_CLICKED(IDC_FLASH_EFIB_INSTALL, &CFlash::OnInstallEfib)
ON_BN_CLICKED(IDC_FLASH_FFIB_INSTALL, &CFlash::OnInstallFfib)
ON_BN_CLICKED(IDC_FLASH_MODULAR_INSTALL, &CFlash::OnInstallModular)
ON_BN_CLICKED(IDC_FLASH_SET_MAC_ADDRESS, &CFlash::OnSetMacAddress)
ON_EN_KILLFOCUS(IDC_FLASH_MAC_ADDRESS, &CFlash::OnKillfocusMacAddress)
ON_BN_CLICKED(IDC_FLASH_EDID_INSTALL, &CFlash::OnInstallEdid)
END_MESSAGE_MAP()

struct FlashFileType {
    const char* component;
    // Handed to FlashComponent to say which part of the projector the image replaces.
    uint8_t code;
};

namespace {
// The radio index selects the row, so the rows of this table and the two below must stay in the
// order of their radios. The codes have gaps and cannot be computed from the index.
constexpr FlashFileType kProcessorTypes[] = {
    {"ARM Boot App", 0x00}, {"DSP Boot App", 0x10}, {"DSP Diagnostic App", 0x12}, {"Processor Board FPGA Code", 0x13}};
constexpr FlashFileType kEfibTypes[] = {{"EFIB Main App", 0x30},    {"EFIB FPGA-Main", 0x31},    {"EFIB Boot App", 0x32},
                                        {"EFIB FPGA-Backup", 0x33}, {"EFIB Degamma Data", 0x34}, {"EFIB Sequence Data", 0x35}};
// The first six codes equal the EFIB ones, so the code alone does not tell the boards apart; the
// group that is shown does. The last row jumps from 0x37 to 0x39.
constexpr FlashFileType kFfibTypes[] = {
    {"FFIB Main App", 0x30},     {"FFIB FPGA-Main", 0x31},      {"FFIB Boot App", 0x32},
    {"FFIB FPGA-Backup", 0x33},  {"FFIB Degamma Data", 0x34},   {"FFIB Sequence Data", 0x35},
    {"FFIB Satellite FPGA", 0x36}, {"FFIB Vanto Data", 0x37}, {"FFIB OEM Data", 0x39}};
// The modular formatter: type index + 5 x colour index from 0x40.
constexpr const char* kModularComponents[] = {"Modular-Formatter Boot App", "Modular-Formatter Config Data",
                                              "Modular-Formatter Degamma Data", "Modular-Formatter Main App",
                                              "Modular-Formatter Sequence Data"};
constexpr const char* kColours[] = {"RED", "GREEN", "BLUE"};
// Serves both as the number of colours and as the index of the fourth colour radio, which stands
// for all of them.
constexpr int kAllColours = 3;
constexpr uint8_t kModularFirstCode = 0x40;

// Formatter-interface board types.
constexpr uint8_t kBoardNone = 0;
// A board of this type shows the EFIB and the modular groups together, while an FFIB board shows
// only its own.
constexpr uint8_t kBoardEfib = 2;
constexpr uint8_t kBoardFfib = 3;

constexpr char kOpenFailedText[] = "File could not be opened !!";
constexpr char kEmptyText[] = "File is empty (0 bytes) -- nothing to install !!";
constexpr char kTooLargeText[] = "File is too large for the projector (4 GiB or more) !!";
constexpr char kReadFailedText[] = "ERROR: Could not read file data !!";
constexpr char kMacLengthText[] = "The MAC address must be 12 hexadecimal characters !!";
constexpr char kMacCharacterText[] = "Illegal character entered into MAC Address\r\nUse hexadecimal ONLY !!";
constexpr char kMacQuestion[] =
    "This command will change the MAC Address for the projector.\n"
    "This value is intended to be permanent and unique for each device.\n"
    "Are you sure you want to change it ??";
constexpr char kEdidJumperQuestion[] =
    "Jumpers must be placed on the Interface Board for this command to work.\n"
    "There must be NO DVI source attached to the Interface Board while the jumpers are attached!!\n"
    "Are you sure you want to install new DVI-EDID PROM data ??";
constexpr char kEdidSizeText[] = "File is not the correct size !!  (should be 128 or 256 bytes)";
constexpr char kEdidShortText[] = "Could not read in all of the file data !!";
constexpr int kEdidProgressRange = 5;
constexpr size_t kMacDigits = 12;
constexpr uint32_t kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

// The minimum length of 6 is what lets ReadMacAddress use m_data[0] to m_data[5] without a check
// of its own.
constexpr Cmd2Op kMacQuery{.name = "CMD2_ETHERNET_PORT_CONFIG", .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                           .cmd3 = Cmd3Rule::Any, .length = LengthRule::AtLeast, .lengthValue = 6};
// With callerStatus a refusal comes back as kCmd2StatusToCaller, and OnSetMacAddress reports the
// status itself.
constexpr Cmd2Op kMacSet{.name = "CMD2_ETHERNET_PORT_CONFIG", .cmd2 = CMD2_ETHERNET_PORT_CONFIG,
                         .kind = Cmd2Kind::Set, .callerStatus = true};

bool RequireLink() { return RequireOpenLink(); }

// OK/Cancel with Cancel preselected; only OK goes on.
bool Confirm(const std::string& question) {
    return AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

// Accepts upper-case digits only, so "0a" fails. Empty text passes, which is why the length needs
// a separate check before an address is sent.
bool AllHex(const std::string& text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Takes the list by value, so the additions go into a copy and the shared radio lists keep their
// contents.
std::vector<int> WithGroup(std::vector<int> ids, std::initializer_list<int> more) {
    ids.insert(ids.end(), more);
    return ids;
}

}  // namespace

CFlash::CFlash() : CPropertyPage(IDD_FLASH) {}
CFlash::~CFlash() = default;

void CFlash::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FLASH_MAC_ADDRESS, m_macEdit);
    // The limit is set only while values go to the controls, and it needs the edit control that
    // the line above attaches.
    if (!pDX->m_bSaveAndValidate) m_macEdit.LimitText(static_cast<int>(kMacDigits));
    DDX_Text(pDX, IDC_FLASH_MAC_ADDRESS, m_macAddress);
    DDV_MaxChars(pDX, m_macAddress, kMacDigits);
    // Each radio transfer names the first button of its group and yields a zero-based index, or -1
    // when none is checked.
    DDX_Radio(pDX, IDC_FLASH_PROCESSOR_TYPE, m_processorType);
    DDX_Radio(pDX, IDC_FLASH_MODULAR_TYPE, m_modularType);
    DDX_Radio(pDX, IDC_FLASH_MODULAR_COLOR, m_modularColor);
    DDX_Radio(pDX, IDC_FLASH_EFIB_TYPE, m_efibType);
    DDX_Radio(pDX, IDC_FLASH_FFIB_TYPE, m_ffibType);
}

bool CFlash::OnSetActive() {
    // Coming back to the page starts with nothing selected, so an earlier choice cannot be
    // installed by accident.
    m_processorType = m_modularType = m_modularColor = m_efibType = m_ffibType = -1;
    uint8_t board = 0;
    // Without an answer the groups stay as they are (all of them at first).
    if (g_pCmd2Protocol->GetFmtInterfaceBoardType(board) == kCmd2Ok) {
        // Shown for any board type other than none (0) and FFIB (3): type 2 shows this group, type
        // 3 hides it.
        ShowGroup(IDC_FLASH_MODULAR_GROUP,
                  WithGroup(kFlashModularTypeRadios,
                            {IDC_FLASH_MODULAR_COLOR_GROUP, kFlashModularColorRadios[0], kFlashModularColorRadios[1],
                             kFlashModularColorRadios[2], kFlashModularColorRadios[3]}),
                  IDC_FLASH_MODULAR_INSTALL, board != kBoardNone && board != kBoardFfib);
        ShowGroup(IDC_FLASH_EFIB_GROUP, kFlashEfibRadios, IDC_FLASH_EFIB_INSTALL, board == kBoardEfib);
        ShowGroup(IDC_FLASH_FFIB_GROUP, kFlashFfibRadios, IDC_FLASH_FFIB_INSTALL, board == kBoardFfib);
    }
    // Fills only the member; the UpdateData call after it puts the address and the cleared radios
    // on the page together.
    ReadMacAddress();
    UpdateData(false);
    return CPropertyPage::OnSetActive();
}

void CFlash::ShowGroup(int groupBox, const std::vector<int>& radios, int install, bool show) {
    // Identifiers without a control on the page are skipped. SW_SHOWNA shows a control without
    // activating it.
    for (int id : WithGroup(radios, {groupBox, install}))
        if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

// ---- MAC address ----------------------------------------------------------------------------

void CFlash::ReadMacAddress() {
    // Shown only from a reply that holds all six bytes: a failed read leaves the field empty
    // rather than showing an address read earlier, perhaps from another projector.
    m_macAddress.clear();
    CProjMsg msg;
    if (g_pCmd2Protocol->Execute(kMacQuery, kEthernetItemMacAddress, msg) != kCmd2Ok) return;
    // Two upper-case digits per byte give the 12 characters that the length check and AllHex
    // expect: bytes 0A 1B 2C 3D 4E 5F become "0A1B2C3D4E5F".
    m_macAddress = StrPrintf("%02X%02X%02X%02X%02X%02X", msg.m_data[0], msg.m_data[1], msg.m_data[2], msg.m_data[3],
                             msg.m_data[4], msg.m_data[5]);
}

void CFlash::OnKillfocusMacAddress() {
    // Has to be saved before UpdateData overwrites the member, since this is the text that is put
    // back after an illegal character.
    const std::string previous = m_macAddress;
    UpdateData(true);
    // Text of fewer than 12 digits is accepted here, so the user can leave the field half filled;
    // the full length is demanded only when the address is set.
    if (m_macAddress == previous || AllHex(m_macAddress)) return;
    AfxMessageBox(kMacCharacterText);
    m_macAddress = previous;
    UpdateData(false);
    m_macEdit.SetFocus();
}

void CFlash::OnSetMacAddress() {
    if (!RequireLink()) return;
    UpdateData(true);
    if (m_macAddress.size() != kMacDigits) {
        AfxMessageBox(kMacLengthText);
        return;
    }
    // Pairs that are not hexadecimal would go out as other bytes than the user typed.
    if (!AllHex(m_macAddress)) {
        AfxMessageBox(kMacCharacterText);
        return;
    }
    if (!Confirm(kMacQuestion)) return;
    const std::string text = m_macAddress;
    uint8_t mac[6];
    // Each pair of digits becomes one byte: for "0A1B2C3D4E5F", i = 1 takes "1B" and stores 27.
    // The checks above guarantee six full pairs, so stoul finds digits each time and does not
    // throw.
    for (size_t i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
    CProjMsg msg;
    const int result = g_pCmd2Protocol->Execute(kMacSet, kEthernetItemMacAddress, msg, mac, sizeof mac);
    if (result == kCmd2Ok) {
        const std::string changed = "MAC Address has been changed to " + text;
        LinkLog(LOG_PROGRAM_INFO, changed);
        MessageBox(changed, "SUCCESS", MB_OK | MB_ICONINFORMATION);
    } else if (result == kCmd2StatusToCaller) {
        // The refusing status is in m_cmd3 of the reply. A result that is neither success nor a
        // refusal gets no message from this method.
        const std::string failed = StrPrintf("Set MAC Address failed (%d) !!", msg.m_cmd3);
        LinkLog(LOG_ERROR, failed);
        MessageBox(failed, "ERROR", MB_OK | MB_ICONSTOP);
    }
    // The field then shows what the projector reports instead of what was typed, after a failure
    // too, and is empty if the address cannot be read.
    ReadMacAddress();
    UpdateData(false);
}

// ---- images ---------------------------------------------------------------------------------

bool CFlash::InstallImage(const std::string& component, const std::vector<Target>& targets) {
    // False means that nothing was sent, because the user cancelled or the file was unusable, and
    // the caller then keeps the selection. True means that a transfer was attempted, whether or
    // not it succeeded.
    CFileDialog dlg(true, std::string(), std::string(), kOpenFlags, std::string(), this);
    dlg.SetTitle("Select " + component + "...");
    if (dlg.DoModal() != IDOK) return false;
    UpdateData(false);
    pcfile::CSendFile in;
    if (!in.Open(dlg.GetPathName())) {
        AfxMessageBox(kOpenFailedText);
        return false;
    }
    // The whole image is read, and judged, before anything goes to the projector.
    std::vector<uint8_t> image;
    // The loader gets the size and a read callback and fills image. Empty and oversized files are
    // told in a box; a read failure goes to the log only.
    switch (flashimage::LoadImage(in.Size(), [&](void* data, size_t n) { return in.Read(data, n); }, image)) {
    case flashimage::Load::Ok: break;
    case flashimage::Load::Empty: AfxMessageBox(kEmptyText); return false;
    case flashimage::Load::TooLarge: AfxMessageBox(kTooLargeText); return false;
    default: LinkLog(LOG_ERROR, kReadFailedText); return false;
    }
    // The image is in memory from here on, so the file need not stay open while the user decides
    // or the transfer runs.
    in.Close();
    const std::string name = dlg.GetFileName();
    if (!Confirm("This command will overwrite the existing " + component + ".\nAre you sure you want to install " +
                 name + " ??"))
        return false;

    // The indicator stands from the first transfer to the last, and goes before the box.
    std::optional<CProgressIndicatorDlg> progress(std::in_place, this);
    std::string failed;
    // The same image goes out once per target, and the first failure ends the loop. If GREEN fails
    // out of three colours, RED has already been installed and BLUE is not tried.
    for (const Target& t : targets) {
        if (g_pCmd2Protocol->FlashComponent(t.code, name, image.data(), static_cast<uint32_t>(image.size()),
                                            &*progress) == kCmd2Ok)
            continue;
        // The colour appears only for targets that carry one, as in "... Main App (GREEN) !!"; a
        // null colour leaves the component name alone.
        failed = "Flash-Download failed for " + component + (t.colour ? std::string(" (") + t.colour + ")" : "") + " !!";
        break;
    }
    progress.reset();
    if (failed.empty())
        MessageBox("Finished installing " + name + " as new " + component, "SUCCESS", MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(failed, "ERROR", MB_OK | MB_ICONSTOP);
    return true;
}

// The parameter type refers to one of the page's index members, so UpdateData(true) refreshes it
// in place. Testing it earlier would judge the selection from before the user's last click.
void CFlash::InstallBoardImage(int& type, const FlashFileType* types, const char* noneText) {
    if (!RequireLink()) return;
    UpdateData(true);
    if (type < 0) {
        AfxMessageBox(noneText);
        return;
    }
    if (!InstallImage(types[type].component, {{types[type].code, nullptr}})) return;
    // Cleared after a failed transfer as well, so another attempt needs a fresh choice. The early
    // returns above leave the selection standing.
    type = -1;
    UpdateData(false);
}

void CFlash::OnInstallProcessor() {
    InstallBoardImage(m_processorType, kProcessorTypes, "Select a Flash File Type first !!");
}

void CFlash::OnInstallEfib() { InstallBoardImage(m_efibType, kEfibTypes, "Select an EFIB Flash File Type first !!"); }

void CFlash::OnInstallFfib() { InstallBoardImage(m_ffibType, kFfibTypes, "Select an FFIB Flash File Type first !!"); }

void CFlash::OnInstallModular() {
    if (!RequireLink()) return;
    UpdateData(true);
    if (m_modularType < 0) {
        AfxMessageBox("Select a Modular Formatter Flash File Type first !!");
        return;
    }
    // Type and colour are both needed for the code, and a colour left at -1 would produce a code
    // below the intended block.
    if (m_modularColor < 0) {
        AfxMessageBox("Select a Modular Formatter Color first !!");
        return;
    }
    std::vector<Target> targets;
    // Each colour has a block of five codes, one per type. Type 3 gives 0x43 for RED, 0x48 for
    // GREEN and 0x40 + 10 + 3 = 0x4D for BLUE.
    const auto code = [&](int colour) { return static_cast<uint8_t>(kModularFirstCode + 5 * colour + m_modularType); };
    if (m_modularColor == kAllColours) {
        // Choosing all colours gives three targets for one file, each with its colour word, so a
        // failure can say where the sequence stopped.
        for (int colour = 0; colour < kAllColours; ++colour) targets.push_back({code(colour), kColours[colour]});
    } else {
        targets.push_back({code(m_modularColor), nullptr});
    }
    // Both indices survive a false return, so a cancelled dialog does not make the user select
    // type and colour again.
    if (!InstallImage(kModularComponents[m_modularType], targets)) return;
    m_modularType = m_modularColor = -1;
    UpdateData(false);
}

// ---- DVI-EDID PROM --------------------------------------------------------------------------

void CFlash::OnInstallEdid() {
    if (!RequireLink()) return;
    // The jumper question comes before the file dialog, because the hardware has to be prepared
    // whichever file is chosen.
    if (!Confirm(kEdidJumperQuestion)) return;
    CFileDialog dlg(true, std::string(), std::string(), kOpenFlags, std::string(), this);
    dlg.SetTitle("Select DVI-EDID PROM File...");
    if (dlg.DoModal() != IDOK) return;
    UpdateData(false);
    pcfile::CSendFile in;
    if (!in.Open(dlg.GetPathName())) {
        AfxMessageBox(kOpenFailedText);
        return;
    }
    const std::string name = dlg.GetFileName();
    if (!Confirm("This command will overwrite the existing DVI-EDID PROM data.\nAre you sure you want to install " +
                 name + " ??"))
        return;
    // The size is judged before the indicator appears and before the contents are read, so a wrong
    // file ends here with nothing sent.
    if (!flashimage::EdidSize(in.Size())) {
        AfxMessageBox(kEdidSizeText);
        return;
    }
    const std::string text = "Sending " + name + " as new DVI-EDID PROM data to the projector...";
    LinkLog(LOG_PROGRAM_INFO, text);
    std::optional<CProgressIndicatorDlg> progress(std::in_place, this);
    progress->SetRange(kEdidProgressRange);
    progress->SetText(text);
    progress->SetPos(1);
    // A PROM image read short is not sent at all.
    std::vector<uint8_t> prom;
    if (flashimage::LoadEdid(in.Size(), [&](void* data, size_t n) { return in.Read(data, n); }, prom) !=
        flashimage::Load::Ok) {
        // The indicator is removed before each box that follows, so it does not stand behind a
        // message about a transfer that is over.
        progress.reset();
        AfxMessageBox(kEdidShortText);
        return;
    }
    // Gets the complete PROM data in memory and returns both the verdict and the text that the
    // error box shows.
    const flashimage::EdidOutcome outcome = flashimage::WriteEdidProm(*g_pCmd2Protocol, prom, name);
    progress.reset();
    if (outcome.ok)
        MessageBox("Finished installing " + name + " as new DVI-EDID PROM data", "SUCCESS", MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(outcome.text, "ERROR", MB_OK | MB_ICONSTOP);
}
