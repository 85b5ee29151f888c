// The Connection page's information pass: what the projector is, read with pipelined
// requests (several sent before the first reply is read), and the three texts that show it.
#include "console/projector_info.h"

#include "platform/format.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "console/proj_comm.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"

namespace {

// Pause that ReadBoardVersions makes once the main application has refused its version request,
// before it gives up on the rest.
constexpr int kAfterBootOnlyMs = 200;
// The order is a contract: RefreshProjectorInfo sends one request for each item in this sequence
// and BuildEthernetText reads the replies in the same sequence. An item added, removed or moved
// here needs the same change there, or every later reply is taken for the wrong one.
constexpr uint8_t kEthernetItemsRead[] = {kEthernetItemCurrentHostName,   kEthernetItemCurrentIpAddress,
                                          kEthernetItemIpAddress,         kEthernetItemCurrentSubnetMask,
                                          kEthernetItemSubnetMask,        kEthernetItemCurrentDefaultGateway,
                                          kEthernetItemCurrentDnsServers, kEthernetItemMacAddress};

std::string Dotted(const uint8_t a[4]) { return StrPrintf("%d.%d.%d.%d", a[0], a[1], a[2], a[3]); }

// Built on the first call and shared afterwards; callers append it and must not expect a fresh
// string.
const std::string& VersionDashes() {
    static const std::string line = std::string(67, '-') + "\r\n";
    return line;
}

// The flag is kept apart from the value because a version of 0 is a real answer: Classify treats a
// DSP boot version that was read as 0 differently from one that was not read.
void Store(CVersionValue& v, uint32_t value) {
    v.value = value;
    v.valid = 1;
}

// The labels of the board-version entries that are shown as "label version\r\n".
const char* EntryLabel(int entry) {
    // The spaces around each label are part of the displayed layout. Entries without a case get an
    // empty label, which is why the EFIB lines pass their own text to AddEntry.
    switch (entry) {
    case kVerArmBoot: return "  ARM Boot App   ";
    case kVerArmMain: return "  ARM Main App   ";
    case kVerIntfFpga0: return "  Intf FPGA [0]    ";
    case kVerIntfFpga1: return "  Intf FPGA [1]      ";
    case kVerDspBoot: return "  DSP Boot App   ";
    case kVerDspDiag: return "  DSP Diag App   ";
    case kVerDspMain: return "  DSP Main App   ";
    case kVerProcFpga0: return "  Proc FPGA [0]    ";
    case kVerProcFpga1: return "  Proc FPGA [1]    ";
    case kVerIntfAdPic: return "  Intf A/D PIC       ";
    case kVerE2Hitachi: return "  E2 Hitachi   ";
    case kVerE2Fpga: return "  E2 FPGA   ";
    case kVerE2Prom: return "  E2 PROM   ";
    case kVerFibHitachi: return "  FIB Hitachi   ";
    case kVerFibFpga: return "  FIB FPGA   ";
    case kVerFfibSoftwareBoot: return "  Software (Boot)   ";
    case kVerFfibSoftwareMain: return "  Software (Main)  ";
    case kVerFfibFpgaMain: return "  FPGA (Main)  ";
    case kVerFfibFpgaBoot: return "  FPGA (Boot)  ";
    case kVerFfibSequence: return "  Sequence  ";
    case kVerFfibDegamma: return "  Degamma  ";
    case kVerFfibSatellites: return "  Satellites  ";
    case kVerFfibStartupFpga: return "  Startup FPGA  ";
    case kVerFfibVantoData: return "  Vanto Data  ";
    case kVerFfibOemData: return "  OEM Data  ";
    default: return "";
    }
}

// One version line: label, version, tail; nothing when the entry was not read.
void AddEntry(std::string& text, const CProjectorInfo& info, int entry, const char* label, const char* tail) {
    // The tail goes with the version, so an entry that was not read adds no line break either and
    // leaves no blank line.
    const CVersionValue& v = info.boardVersions[entry];
    if (v.valid) text += label + FormatVersion(v.value) + tail;
}
// Shorthand for entries whose label comes from EntryLabel; by default each one ends its own line.
void AddEntry(std::string& text, const CProjectorInfo& info, int entry, const char* tail = "\r\n") {
    AddEntry(text, info, entry, EntryLabel(entry), tail);
}

// The entry a cinema-board component is stored in (-1: the reply is read but not kept).
int BoardEntry(int component, const CProjectorInfo& info) {
    // Components 0x03 and 0x13 go to a slot chosen by board type, so both types must be in info
    // before the replies are read. Any interface board type above 0 selects FPGA [1], but only
    // processor board type 1 does; a type of -1 (not read) or processor type 2 gives -1 and the
    // version is dropped.
    switch (component) {
    case 0x00: return kVerArmBoot;
    case 0x01: return kVerArmMain;
    case 0x03:
        if (info.interfaceBoardType == 0) return kVerIntfFpga0;
        return info.interfaceBoardType > 0 ? kVerIntfFpga1 : -1;
    case 0x04: return kVerIntfAdPic;
    case 0x10: return kVerDspBoot;
    case 0x12: return kVerDspDiag;
    case 0x11: return kVerDspMain;
    case 0x13:
        if (info.processorBoardType == 0) return kVerProcFpga0;
        return info.processorBoardType == 1 ? kVerProcFpga1 : -1;
    default: return -1;
    }
}

// The reads of ReadVersions, in order. Each returns false when the whole read ends there.

bool ReadBoardVersions(CCmd2Protocol& p, CProjectorInfo& info) {
    // One table drives both loops, which keeps replies matched to requests. All eight requests go
    // out before the first reply is read, and only the first passes 1 as its second argument, as
    // in the other version batches below.
    static const int kComponents[] = {0x00, 0x01, 0x03, 0x04, 0x10, 0x12, 0x11, 0x13};
    bool first = true;
    for (int c : kComponents) {
        if (p.SendVersionItem(c, first ? 1 : 0) != kCmd2Ok) return false;
        first = false;
    }
    for (int c : kComponents) {
        uint32_t version = 0;
        const int result = p.ReadVersionItemReply(c, version);
        // A failed reply ends the whole read, while a refused one only leaves its entry invalid,
        // with 0x01 as the exception handled next.
        if (result == kCmd2Failed) return false;
        if (c == 0x01 && result != kCmd2Ok) {
            // Refused: only the boot application is running.
            info.shown = 1;
            // Set here as well as in Classify, because Classify returns early when the ARM boot
            // version was not read and these flags must then stand by themselves. The six requests
            // after 0x01 are already out at this point, so the pause comes before the return that
            // leaves their replies unread.
            info.bootOnly = 1;
            LinkClock().Sleep(kAfterBootOnlyMs);
            return false;
        }
        // Even when the entry is -1 the reply has been consumed above, so the next one still lines
        // up with its component.
        const int entry = BoardEntry(c, info);
        if (result == kCmd2Ok && entry >= 0) Store(info.boardVersions[entry], version);
    }
    return true;
}

// Formatter byte 1 covers two kinds that only the array size separates: 1280x1024 is SXGA and
// 2048x1080 is Korrin, while 1 with 1400x1050 is unknown because that size belongs to byte 3.
// Bytes 4 and 5 are decided without the size.
int FormatterTypeOf(int formatterByte, uint16_t width, uint16_t height) {
    switch (formatterByte) {
    case 0: return kFormatterNone;
    case 1:
        if (width == 1280 && height == 1024) return kFormatterSxga;
        if (width == 2048 && height == 1080) return kFormatterKorrin;
        return kFormatterUnknown;
    case 3: return width == 1400 && height == 1050 ? kFormatterSxgaPlus : kFormatterUnknown;
    case 4: return kFormatterLx25Lvds;
    case 5: return kFormatterLx25Ddr;
    default: return kFormatterUnknown;
    }
}

// Settles the interface board and formatter type that the next two reads depend on. False ends the
// pass before any formatter version is asked for, and fields not yet set keep their values from
// Reset.
bool ReadFormatterKind(CCmd2Protocol& p, CProjectorInfo& info) {
    uint8_t type = 0;
    const int result = p.GetFmtInterfaceBoardType(type);
    // Type 0 is an E2, which has no separate formatter here; its array size is filled in as
    // 1280x1024 without asking the projector.
    if (result == kCmd2Ok && type == 0) {
        info.fmtInterfaceBoardType = kFmtInterfaceE2;
        info.formatterType = kFormatterNone;
        info.nativeWidth = 1280;
        info.nativeHeight = 1024;
        return true;
    }
    if (result != kCmd2Ok) {
        // An older release: only the formatter-type select tells an E2 from the others.
        if (p.SendFormatterTypeSelect(1) != kCmd2Ok) return false;
        // Any nonzero value means only "not an E2". The interface board then stays unknown, so
        // FormatterParts returns an empty list, but ReadModularVersions still runs because it does
        // not skip an unknown formatter. The native size stays 0 on this path.
        uint8_t value = 0;
        if (p.ReadFormatterTypeSelectReply(value) != kCmd2Ok) return false;
        info.fmtInterfaceBoardType = value != 0 ? kFmtInterfaceUnknown : kFmtInterfaceE2;
        info.formatterType = value != 0 ? kFormatterUnknown : kFormatterNone;
        return true;
    }
    // The raw byte is stored and later compared with the kFmtInterface constants, so those must
    // keep the values the projector sends.
    info.fmtInterfaceBoardType = type;
    uint8_t formatterByte = 0;
    // A missing formatter byte does not end the read: the array size is still fetched and the type
    // becomes unknown. A missing array size does end it, since byte 1 or 3 cannot be judged
    // without it.
    const bool haveFormatter = p.GetFormatterType(formatterByte) == kCmd2Ok;
    if (p.SendNativeArraySize(1) != kCmd2Ok) return false;
    uint16_t width = 0, height = 0;
    if (p.ReadNativeArraySizeReply(width, height) != kCmd2Ok) return false;
    info.nativeWidth = width;
    info.nativeHeight = height;
    info.formatterType = haveFormatter ? FormatterTypeOf(formatterByte, width, height) : kFormatterUnknown;
    return true;
}

// Pairs a component number to request with the boardVersions slot that its reply fills.
struct PartRead {
    int component;
    int entry;  // -1: read but not kept
};

// The same component number means different things on different boards: 0x30 fills the Hitachi
// entry on a FIB, the main entry on an EFIB and the main software entry on an FFIB. The interface
// board type must therefore be known before this is called; an unknown board yields an empty list
// and nothing is sent.
std::vector<PartRead> FormatterParts(const CProjectorInfo& info) {
    switch (info.fmtInterfaceBoardType) {
    case kFmtInterfaceE2: return {{0x20, kVerE2Hitachi}, {0x21, kVerE2Fpga}, {0x22, kVerE2Prom}};
    case kFmtInterfaceFib: return {{0x30, kVerFibHitachi}, {0x31, kVerFibFpga}};
    case kFmtInterfaceEfib: {
        // The EFIB has one sequence component but two slots, picked by formatter type. For any
        // other formatter it is still requested and its reply read, only not kept.
        const int seq = info.formatterType == kFormatterKorrin     ? kVerEfibSeqKorrin
                        : info.formatterType == kFormatterSxgaPlus ? kVerEfibSeqSxgaPlus
                                                                   : -1;
        return {{0x32, kVerEfibBoot}, {0x30, kVerEfibMain}, {0x31, kVerEfibFpga}, {0x35, seq}};
    }
    case kFmtInterfaceFfib:
        return {{0x32, kVerFfibSoftwareBoot}, {0x30, kVerFfibSoftwareMain}, {0x31, kVerFfibFpgaMain},
                {0x33, kVerFfibFpgaBoot},     {0x34, kVerFfibDegamma},      {0x35, kVerFfibSequence},
                {0x36, kVerFfibSatellites},   {0x37, kVerFfibVantoData},    {0x38, kVerFfibStartupFpga},
                {0x39, kVerFfibOemData}};
    default: return {};
    }
}

// False skips the modular read that follows in ReadVersions. A request that cannot be sent returns
// true instead, so the modular read is still tried.
bool ReadFormatterParts(CCmd2Protocol& p, CProjectorInfo& info) {
    const std::vector<PartRead> parts = FormatterParts(info);
    for (size_t i = 0; i < parts.size(); ++i)
        if (p.SendVersionItem(parts[i].component, i == 0 ? 1 : 0) != kCmd2Ok) return true;  // nothing to read
    for (const PartRead& part : parts) {
        uint32_t version = 0;
        const int result = p.ReadVersionItemReply(part.component, version);
        // An FFIB part that does not answer only stays unknown.
        if (result == kCmd2Failed && info.fmtInterfaceBoardType != kFmtInterfaceFfib) return false;
        if (result == kCmd2Ok && part.entry >= 0) Store(info.boardVersions[part.entry], version);
    }
    return true;
}

// Fills one version for each part of each colour. Formatters known to have no such parts are
// skipped, but an unknown or SXGA-type formatter is asked, because ClassifyColours needs the
// answers to judge FIB and EFIB boards.
bool ReadModularVersions(CCmd2Protocol& p, CProjectorInfo& info) {
    const int type = info.formatterType;
    if (type == kFormatterNone || type == kFormatterLx25Lvds || type == kFormatterLx25Ddr) return true;
    bool first = true;
    for (int colour = 0; colour < kModularColours; ++colour)
        for (int part = 0; part < kModularParts; ++part) {
            if (p.SendVersionItem(ModularComponent(colour, part), first ? 1 : 0) != kCmd2Ok) return true;
            first = false;
        }
    // The nesting must match the sending loops above, colour outside and part inside, since
    // replies arrive in request order.
    for (int colour = 0; colour < kModularColours; ++colour)
        for (int part = 0; part < kModularParts; ++part) {
            uint32_t version = 0, second = 0;
            int hasSecond = 0;
            const int result = p.ReadVersionItemReplyEx(ModularComponent(colour, part), version, second, hasSecond);
            if (result == kCmd2Failed) return false;
            // A refused part stays invalid and shows as question marks in the table; only a failed
            // reply ends the read, and the parts stored so far are kept.
            if (result != kCmd2Ok) continue;
            Store(info.modular[colour][part].version, version);
            // The second version is optional; AddModularTable shows it in the slave rows, and only
            // for a Korrin formatter.
            if (hasSecond) Store(info.modular[colour][part].second, second);
        }
    return true;
}

// Which sections the versions allow to be shown.
void Classify(CProjectorInfo& info) {
    // Without an ARM boot version nothing is changed, so what ReadBoardVersions set stands.
    const CVersionValue* v = info.boardVersions;
    if (!v[kVerArmBoot].valid) return;
    auto read = [v](int entry) { return v[entry].valid != 0; };
    // The complete case: every board version is read, with one FPGA slot of each pair being enough
    // because BoardEntry fills at most one of them. If the main version is there and the DSP boot
    // version is nonzero but, say, the DSP diag version is missing, no branch applies, shown stays
    // 0 and BuildVersionText yields an empty text.
    if (read(kVerArmMain) && read(kVerDspBoot) && v[kVerDspBoot].value != 0 && read(kVerDspDiag) && read(kVerDspMain) &&
        read(kVerIntfAdPic) && (read(kVerIntfFpga0) || read(kVerIntfFpga1)) &&
        (read(kVerProcFpga0) || read(kVerProcFpga1))) {
        info.shown = 1;
        info.bootOnly = 0;
        info.processorShown[0] = 1;
        info.processorShown[1] = 1;
    } else if (read(kVerArmMain) && read(kVerDspBoot) && v[kVerDspBoot].value == 0) {
        // No processor board answers: neither it nor the formatter behind it is shown.
        info.shown = 1;
        info.bootOnly = 0;
        info.processorShown[0] = 1;
        info.processorShown[1] = 0;
    } else if (!read(kVerArmMain)) {
        // Boot version read but main version not: the text ends after the ARM boot line.
        info.shown = 1;
        info.bootOnly = 1;
    }
}

// A modular formatter whose colours answer only from their boot parts is in boot mode.
void ClassifyColours(CProjectorInfo& info) {
    // Only FIB and EFIB boards are judged by their colours; others keep the type found by
    // ReadFormatterKind.
    if (info.fmtInterfaceBoardType != kFmtInterfaceFib && info.fmtInterfaceBoardType != kFmtInterfaceEfib) return;
    int present = 0, inBootMode = 0;
    for (int colour = 0; colour < kModularColours; ++colour) {
        const CVersionValue& boot = info.modular[colour][kModularBoot].version;
        const CVersionValue& main = info.modular[colour][kModularMain].version;
        // A colour counts as present when its boot or main version is nonzero. It counts as in
        // boot mode only when its main version was read as 0; a main version that was not read is
        // no proof.
        const bool bootRuns = boot.valid && boot.value != 0;
        info.colourPresent[colour] = bootRuns || (main.valid && main.value != 0) ? 1 : 0;
        present += info.colourPresent[colour];
        if (bootRuns && main.valid && main.value == 0) ++inBootMode;
    }
    // Zero present must be tested first, because inBootMode is then 0 too and the next test would
    // report boot mode. With two colours present, both must be in boot mode to change the type; if
    // one runs its main part, the type is kept and the table is shown.
    if (present == 0)
        info.formatterType = kFormatterUnknown;
    else if (inBootMode == present)
        info.formatterType = kFormatterBootMode;
}

std::string InterfaceBoardLine(int type) {
    switch (type) {
    case 0: return "Interface Board Type = Tier-0)\r\n";
    case 1: return "Interface Board Type = Tier-1 (Type 1)\r\n";
    case 2: return "Interface Board Type = Tier-1A (Type 2)\r\n";
    case 3: return "Interface Board Type = Tier-1S (Type 3)\r\n";
    case 4: return "Interface Board Type = Tier-1S[HDCP] (Type 4)\r\n";
    case 5: return "Interface Board Type = Tier-1SK[HDCP] (Type 5)\r\n";
    case 6: return "Interface Board Type = Tier-1SK (Type 6)\r\n";
    default: return StrPrintf("Interface Board Type = [%d] ??\r\n", type);
    }
}

std::string ProcessorBoardLine(int type) {
    switch (type) {
    case 0: return "Processor Board Type = Tier-0\r\n";
    case 1: return "Processor Board Type = Tier-1\r\n";
    default: return StrPrintf("Processor Board Type = [%d] ??\r\n", type);
    }
}

std::string FormatterTypeLine(int type) {
    switch (type) {
    case kFormatterSxga: return "Formatter Type = SXGA (RVC4400)  [RGB]\r\n";
    case kFormatterKorrin: return "Formatter Type = Korrin (RVC4400)  [RGB]\r\n";
    case kFormatterSxgaPlus: return "Formatter Type = SXGA+ (RVC4411)  [RGB]\r\n";
    case kFormatterLx25Lvds: return "Formatter Type = LX25/RLDRAM LVDS satellite\r\n";
    case kFormatterLx25Ddr: return "Formatter Type = LX25/RLDRAM DDR satellite\r\n";
    case kFormatterBootMode: return "Formatter Type = Unknown (Boot-mode)\r\n";
    default: return "Formatter Type = Unknown\r\n";
    }
}

// An unread part still takes up a cell, so the colours after it do not slide into its column.
std::string ModularCell(const CVersionValue& v) {
    return v.valid ? "  " + FormatVersion(v.value) : std::string("  ?????????");
}

// Each row is a part and each column a colour, the reverse of the reading order, though the index
// stays [colour][part]. The labels must follow the part indexes, as the row number selects both
// the label and the version.
void AddModularTable(std::string& text, const CProjectorInfo& info) {
    static const char* const kRows[kModularParts] = {"  Boot ", "  Cfg  ", "  Main ", "  Seq  "};
    static const char* const kSlaveRows[kModularParts] = {"  Slave Boot ", "  Slave Cfg  ", "  Slave Main ",
                                                          "  Slave Seq  "};
    for (int part = 0; part < kModularParts; ++part) {
        text += kRows[part];
        for (int colour = 0; colour < kModularColours; ++colour)
            text += ModularCell(info.modular[colour][part].version);
        text += "\r\n";
    }
    if (info.formatterType != kFormatterKorrin) return;
    for (int part = 0; part < kModularParts; ++part) {
        // The break goes before each slave row but the first, so the last one ends without a
        // break; this table is then the end of the whole version text.
        if (part > 0) text += "\r\n";
        text += kSlaveRows[part];
        for (int colour = 0; colour < kModularColours; ++colour) text += ModularCell(info.modular[colour][part].second);
    }
}

void AddFormatterSection(std::string& text, const CProjectorInfo& info) {
    switch (info.fmtInterfaceBoardType) {
    case kFmtInterfaceE2:
        text += "E2 Formatter\r\n";
        AddEntry(text, info, kVerE2Hitachi);
        AddEntry(text, info, kVerE2Fpga);
        AddEntry(text, info, kVerE2Prom);
        break;
    case kFmtInterfaceFib:
        text += "Fmt-Interface Board Type = FIB\r\n";
        AddEntry(text, info, kVerFibHitachi);
        AddEntry(text, info, kVerFibFpga);
        break;
    case kFmtInterfaceEfib:
        text += "Fmt-Interface Board Type = EFIB\r\n";
        // EFIB entries share lines through their tails: Boot ends in " --- " and Main follows on
        // the same line, then FPGA and Seq likewise. At most one of the two Seq entries is valid,
        // because FormatterParts requests one slot or none.
        AddEntry(text, info, kVerEfibBoot, "  Boot   ", " --- ");
        AddEntry(text, info, kVerEfibMain, "Main  ", "\r\n");
        AddEntry(text, info, kVerEfibFpga, "  FPGA  ", " --- ");
        AddEntry(text, info, kVerEfibSeqKorrin, "Seq  ", " [Korrin]\r\n");
        AddEntry(text, info, kVerEfibSeqSxgaPlus, "Seq  ", " [SXGA+]\r\n");
        break;
    case kFmtInterfaceFfib:
        text += "Fmt-Interface Board Type = FFIB\r\n";
        AddEntry(text, info, kVerFfibSoftwareBoot);
        AddEntry(text, info, kVerFfibSoftwareMain);
        for (int entry : {kVerFfibFpgaBoot, kVerFfibFpgaMain, kVerFfibStartupFpga, kVerFfibDegamma, kVerFfibOemData})
            AddEntry(text, info, entry, " \r\n");
        break;
    default: text += "Fmt-Interface Board Type = ??\r\n"; break;
    }
    const int type = info.formatterType;
    // An E2 ends here, as ReadFormatterKind gives it no formatter type.
    if (type == kFormatterNone) return;
    text += VersionDashes();
    text += FormatterTypeLine(type);
    if (type == kFormatterSxga || type == kFormatterKorrin || type == kFormatterSxgaPlus) AddModularTable(text, info);
    // The remaining FFIB parts, read together with those above, are shown only under an LX25
    // formatter, the kind for which no modular versions are read.
    if (type == kFormatterLx25Lvds || type == kFormatterLx25Ddr)
        for (int entry : {kVerFfibSatellites, kVerFfibSequence, kVerFfibVantoData})
            AddEntry(text, info, entry, " \r\n");
}

// Asks the projector directly because ReadVersions does not run when only the boot application
// answers, so m_info holds nothing from this pass. It sends its own request and must be called
// after all pipelined replies are consumed.
std::string BootInterfaceBoardLine(CCmd2Protocol& p) {
    uint8_t type = 0;
    if (p.GetInterfaceBoardType(type) != kCmd2Ok) return "Interface Board Type = <Error>\r\n";
    switch (type) {
    case 0: return "Interface Board Type = Tier-0\r\n";
    case 1: return "Interface Board Type = Tier-1\r\n";
    case 2: return "Interface Board Type = Tier-1A\r\n";
    default: return StrPrintf("Interface Board Type = ? (%d)\r\n", type);
    }
}

}  // namespace

// The board types use -1 for "not read", since 0 is a real type; versions use their valid flag for
// the same reason. Skipping this before a new read would mix in entries from the previous
// projector.
void CProjectorInfo::Reset() {
    interfaceBoardType = -1;
    processorBoardType = -1;
    fmtInterfaceBoardType = kFmtInterfaceUnknown;
    formatterType = kFormatterUnknown;
    nativeWidth = nativeHeight = 0;
    for (CVersionValue& v : boardVersions) {
        v.value = 0;
        v.valid = 0;
    }
    for (auto& colour : modular)
        for (CModularVersion& part : colour) {
            part.version.value = part.second.value = 0;
            part.version.valid = part.second.valid = 0;
        }
    shown = bootOnly = 0;
    processorShown[0] = processorShown[1] = 0;
    for (int& present : colourPresent) present = 0;
}

// ---- the pass -------------------------------------------------------------------------------

void CProjComm::RefreshProjectorInfo() {
    // These placeholders are what remains on the page if the pass stops with a communication error
    // before the replies are read.
    m_serialNumberText = "???";
    m_ethernetText = "???";
    CCmd2Protocol* p = g_pCmd2Protocol;
    // Everything is asked for at once; the replies are read in the same order below.
    bool sent = p != nullptr && p->SendVersionItem(1, 1) == kCmd2Ok && p->SendVersionItem(0, 0) == kCmd2Ok;
    // Each send depends on sent, so after the first failure nothing more is requested and the pass
    // ends below without reading a reply.
    for (uint8_t item : kEthernetItemsRead) sent = sent && p->SendEthernetPortConfig(item, 0) == kCmd2Ok;
    sent = sent && p->SendLoginLevel(0) == kCmd2Ok;
    sent = sent && p->SendSerialNumber(kSerialNumberInterfaceBoard, 0) == kCmd2Ok &&
           p->SendSerialNumber(kSerialNumberProcessorBoard, 0) == kCmd2Ok;

    uint32_t mainVersion = 0, bootVersion = 0;
    // The main application's reply decides the course of the pass: failed ends it, a function
    // refusal means the boot application is running, an access refusal means nobody is logged in,
    // and Ok allows the full version read.
    const int mainResult = sent ? p->ReadVersionItemReply(1, mainVersion) : kCmd2Failed;
    if (mainResult == kCmd2Failed) {
        m_versionText = "<Comm Error>";
        UpdateData(false);
        return;
    }
    // A missing boot version is tolerated only when access was refused.
    if (p->ReadVersionItemReply(0, bootVersion) != kCmd2Ok && mainResult != kCmd2NackAccess) {
        m_versionText = "<Comm Error>";
        UpdateData(false);
        return;
    }
    // Each of these three consumes its own replies, so they must run in the order of the requests
    // and before anything below sends a new one.
    BuildEthernetText();
    ReadLoginLevel();
    BuildSerialNumberText();

    if (mainResult == kCmd2NackFunction) {
        // Only the boot application answers.
        m_versionText = BootInterfaceBoardLine(*p) +
                        StrPrintf("ARM Boot App  %d.%02d (%d)", VersionMajor(bootVersion), VersionMinor(bootVersion),
                               VersionBuild(bootVersion)) +
                        "\r\n\r\nARM Boot App is\r\ncurrently running\r\n";
        m_serialNumberText = "Function not available";
        // Overrides whatever ReadLoginLevel stored a moment ago.
        m_loginLevel = 0;
        LinkLog(LOG_PROGRAM_INFO, "ARM Boot App is currently running.");
    } else if (mainResult == kCmd2NackAccess) {
        m_versionText = "ARM Main App is\r\ncurrently running\r\n\r\nUser not logged in";
        m_serialNumberText = "Function not available";
    } else if (mainResult == kCmd2Ok) {
        RefreshVersions();
    }
    UpdateData(false);
}

// Usable apart from the full pass: it sends and reads its own requests and touches neither the
// Ethernet nor the serial number text.
void CProjComm::RefreshVersions() {
    ReadVersions();
    BuildVersionText(m_versionText);
    UpdateData(false);
}

void CProjComm::ReadVersions() {
    // Cleared before the link check, so without a protocol object the page gets an empty version
    // text instead of the previous one.
    m_info.Reset();
    CCmd2Protocol* p = g_pCmd2Protocol;
    if (p == nullptr) return;
    uint8_t type = 0;
    // Both types must be stored before ReadBoardVersions, whose FPGA slots depend on them; a
    // failed read leaves -1.
    if (p->GetInterfaceBoardType(type) == kCmd2Ok) m_info.interfaceBoardType = type;
    if (p->GetProcessorBoardType(type) == kCmd2Ok) m_info.processorBoardType = type;
    // Each read runs only when the one before it was not cut short; what was read is judged.
    if (ReadBoardVersions(*p, m_info) && ReadFormatterKind(*p, m_info) && ReadFormatterParts(*p, m_info))
        ReadModularVersions(*p, m_info);
    // Runs even after a read that was cut short, since the entries read up to then may still show
    // a projector in its boot application.
    Classify(m_info);
    ClassifyColours(m_info);
}

// Works only from m_info and sends nothing. The text grows in stages: empty unless shown is 1,
// ending after the ARM boot line in boot mode, and ending after the first dashes when the
// processor section is hidden.
void CProjComm::BuildVersionText(std::string& text) {
    text.clear();
    const CProjectorInfo& info = m_info;
    if (info.shown != 1) return;
    text += InterfaceBoardLine(info.interfaceBoardType);
    AddEntry(text, info, kVerArmBoot);
    if (info.bootOnly == 1) return;
    for (int entry : {kVerArmMain, kVerIntfFpga0, kVerIntfFpga1, kVerIntfAdPic}) AddEntry(text, info, entry);
    text += VersionDashes();
    if (info.ProcessorSectionHidden()) return;
    text += ProcessorBoardLine(info.processorBoardType);
    for (int entry : {kVerDspBoot, kVerDspDiag, kVerDspMain, kVerProcFpga0, kVerProcFpga1}) AddEntry(text, info, entry);
    text += VersionDashes();
    AddFormatterSection(text, info);
}

// Expects the eight Ethernet requests to have been sent and the two version replies to have been
// read, and uses the protocol object without a null check of its own.
void CProjComm::BuildEthernetText() {
    CCmd2Protocol& p = *g_pCmd2Protocol;
    // All eight replies first, in the order they were asked for.
    std::string hostName;
    const bool haveHostName = p.ReadEthernetCurrentHostNameReply(hostName) == kCmd2Ok;
    uint8_t current[4] = {}, stored[4] = {}, currentMask[4] = {}, storedMask[4] = {}, gateway[4] = {}, mac[6] = {};
    int dhcp = 0;
    const bool haveCurrent = p.ReadEthernetCurrentIpAddressReply(current, dhcp) == kCmd2Ok;
    const bool haveStored = p.ReadEthernetIpAddressReply(stored) == kCmd2Ok;
    const bool haveCurrentMask = p.ReadEthernetCurrentSubnetMaskReply(currentMask) == kCmd2Ok;
    const bool haveStoredMask = p.ReadEthernetSubnetMaskReply(storedMask) == kCmd2Ok;
    const bool haveGateway = p.ReadEthernetCurrentDefaultGatewayReply(gateway) == kCmd2Ok;
    std::vector<uint8_t> dns;
    int dnsCount = 0;
    const bool haveDns = p.ReadEthernetDnsServerListReply(dns, dnsCount) == kCmd2Ok;
    const bool haveMac = p.ReadEthernetMacAddressReply(mac) == kCmd2Ok;

    std::string text;
    if (haveHostName) {
        text += "Host-Name:  " + hostName + "\r\n";
        // m_hostName is exchanged with its edit, so the closing UpdateData also puts the
        // projector's name there.
        m_hostName = hostName;
    }
    // The address in use is preferred and the stored one is the fallback; the mask is chosen
    // independently in the same way.
    const uint8_t* address = haveCurrent ? current : haveStored ? stored : nullptr;
    const uint8_t* mask = haveCurrentMask ? currentMask : haveStoredMask ? storedMask : nullptr;
    if (address == nullptr) {
        text += "<Comm Error>";
    } else {
        // The DHCP flag comes with the current address, so falling back to the stored address
        // always reads as static.
        text += haveCurrent && dhcp ? "DHCP enabled...\r\n" : "Static IP-Address...\r\n";
        // Written straight to the control because UpdateData does not exchange it.
        m_ipAddressCtrl.SetAddress(address[0], address[1], address[2], address[3]);
        text += "IP-Address:  " + Dotted(address) + "\r\n";
        if (mask == nullptr) {
            text += "<Comm Error>";
        } else {
            text += "Subnet-Mask:  " + Dotted(mask) + "\r\n";
            text += haveGateway ? "Default-Gateway:  " + Dotted(gateway) + "\r\n" : "Default-Gateway:  ???\r\n";
            if (haveDns) {
                text += "DNS-Servers:";
                for (int i = 0; i < dnsCount; ++i) {
                    if (i > 0) text += ";";
                    text += "  " + Dotted(&dns[static_cast<size_t>(i) * 4]);
                }
                if (dnsCount > 0) text += "\r\n";
            } else {
                text += "DNS-Servers:  ???\r\n";
            }
            text += haveMac ? StrPrintf("MAC-Address:  %02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3],
                                     mac[4], mac[5])
                            : std::string("MAC-Address:  ???\r\n");
        }
    }
    m_ethernetText = text;
    UpdateData(false);
}

// Consumes the one reply between the Ethernet and serial number replies. A refused or failed read
// counts as level 0.
void CProjComm::ReadLoginLevel() {
    int level = 0;
    m_loginLevel = g_pCmd2Protocol->ReadLoginLevelReply(level) == kCmd2Ok ? static_cast<unsigned>(level) : 0;
    UpdateData(false);
}

void CProjComm::BuildSerialNumberText() {
    CCmd2Protocol& p = *g_pCmd2Protocol;
    auto board = [&p](int which, const char* heading) {
        std::string text = heading;
        uint8_t serial[8] = {};
        if (p.ReadSerialNumberReply(which, serial) == kCmd2Ok) {
            // Printed from the last byte to the first: bytes 01 to 08 in the reply show as "08 07
            // 06 05 04 03 02 01".
            for (int i = 7; i >= 0; --i) text += StrPrintf("%02X ", serial[i]);
            text += "\r\n";
        } else {
            text += "????\r\n";
        }
        return text;
    };
    // The replies come in the order asked for: interface board first.
    std::string text = board(kSerialNumberInterfaceBoard, "Interface Board:  \r\n");
    text += std::string(44, '-') + "\r\n";
    text += board(kSerialNumberProcessorBoard, "Processor Board: \r\n");
    m_serialNumberText = text;
    UpdateData(false);
}
