// The texts built from the model: the projector's state line, the projector report and the
// release report.
#include <cstdio>

#include "installer/projector_state.h"

namespace {

// Turns the projector model and a release's versions into CRLF text, without changing either. The
// version lines of both reports run through AddVersion or AddModular, which leave out a component
// without a valid version, so a label does not appear with nothing behind it.
// FormatProjectorReport follows the operating flags and stops early where the projector cannot
// have told more; FormatReleaseReport has no such stops and walks fixed groups of slots. The state
// must have been filled by a read first, because a state that was only reset yields the error text
// or a lone separator.
const char kSeparator[] = "---------------------------------------------------------\r\n";
const char* const kColourNames[kColourCount] = {"RED", "GREEN", "BLUE"};

// A component's line: its label and its version, only when the version is valid.
struct Line {
    // The blanks that set off the version belong to the label; nothing is put between the two.
    const char* label;
    // Indexes the 44 version slots without a range check, so a new entry must stay within 0 to 43.
    int slot;
};

// The flag decides, not the number: a valid version of 0 is still printed.
void AddVersion(std::string& out, const char* label, const CVersionValue& v) {
    if (v.valid) out += label + FormatVersion(v.value) + "\r\n";
}

// Lines come out in the order of the list, not by slot number, which is how slot 22 can stand
// before slot 21.
void AddLines(std::string& out, const std::span<const CVersionValue, kVersionSlotCount> slots,
              std::initializer_list<Line> lines) {
    for (const Line& l : lines) AddVersion(out, l.label, slots[l.slot]);
}

// A modular formatter's part: "%s ModFmtr ...   %d.%02d (%d)", then the slave's version or
// nothing, and the line end.
void AddModular(std::string& out, const ProjectorState& s, int colour, int part, const char* label) {
    // The master decides for both units: without a valid master version, a valid slave version is
    // not shown either.
    const CVersionValue& master = s.modular[colour][part][0];
    if (!master.valid) return;
    const CVersionValue& slave = s.modular[colour][part][1];
    // The label starts with a blank because the colour name goes straight before it: colour 1
    // gives "GREEN ModFmtr Boot App   " and then the version.
    out += std::string(kColourNames[colour]) + label + FormatVersion(master.value);
    if (slave.valid) out += "  " + FormatVersion(slave.value);
    out += "\r\n";
}

std::string BoardLine(const char* head, int type, std::initializer_list<const char*> names) {
    if (type >= 0 && type < static_cast<int>(names.size())) return std::string(head) + names.begin()[type];
    char text[64];
    std::snprintf(text, sizeof text, "%s[%d] ??\r\n", head, type);
    return text;
}

// Types 1 to 3 have versions per colour in the modular table; types 4 to 6 have theirs in plain
// slots.
bool Modular(int formatterType) { return formatterType >= 1 && formatterType <= 3; }
bool Satellite(int formatterType) { return formatterType >= 4 && formatterType <= 6; }

}  // namespace

// The tests run from the least knowledge to the most: after a failed read the other flags mean
// nothing, and while the boot application runs there is no main application to report on.
std::string FormatProjectorState(const ProjectorState& s) {
    if (!s.stateRead) return "ERROR: Cannot determine projector state !!";
    if (s.bootAppRunning) return "ARM-Boot-App currently running";
    const bool normal = s.mainAppComm && s.dspComm;
    std::string text = !s.mainAppComm ? "Unknown State\r\n"
                       : normal       ? "Normal operating mode"
                                      : "ARM-Main-App with no DSP-Communication";
    if (!s.mainAppComm) return text;
    // Added lines begin with the line break, since the texts they follow have none at their end.
    if (!s.fmtInterfaceComm) text += "\r\nNo Formatter-Interface communication !!";
    // Missing colours are reported for FIB and EFIB boards (1 and 2) only.
    if (s.fmtInterfaceBoardType != 1 && s.fmtInterfaceBoardType != 2) return text;
    std::string silent;
    for (int c = 0; c < kColourCount; ++c)
        if (!s.colourPresent[c]) silent += std::string("\r\nNo ") + kColourNames[c] + " Formatter communication !!";
    if (silent.empty()) return text;
    // A silent colour narrows the good news to the cinema boards. With blue missing, the text is
    // "Cinema-boards: Normal operating mode" and below it "No BLUE Formatter communication !!".
    return (normal ? std::string("Cinema-boards: Normal operating mode") : text) + silent;
}

std::string FormatProjectorReport(const ProjectorState& s) {
    std::string out = kSeparator;
    if (!s.stateRead) return out;
    const auto& v = s.slots;
    out += BoardLine("Interface Board Type = ", s.interfaceBoardType,
                     {"Tier-0)\r\n", "Tier-1 (Type 1)\r\n", "Tier-1A (Type 2)\r\n", "Tier-1S (Type 3)\r\n",
                      "Tier-1S[HDCP] (Type 4)\r\n", "Tier-1S[HDCP w/ Security] (Type 5)\r\n",
                      "Tier-1S[Security] (Type 6)\r\n"});
    AddLines(out, v, {{"ARM Boot App   ", 0}});
    // Slot 0 is the one version shown while the boot application runs.
    if (s.bootAppRunning) return out;
    AddLines(out, v, {{"ARM Main App   ", 1}, {"Intf FPGA [0]    ", 2}, {"Intf FPGA [1]    ", 3}, {"Intf A/D PIC     ", 9}});
    out += kSeparator;
    // Without the processor board the report ends here. When the main application does not answer
    // either, it goes on, and the valid flags decide which version lines appear.
    if (s.mainAppComm && !s.dspComm) return out;

    out += BoardLine("Processor Board Type = ", s.processorBoardType, {"Tier-0\r\n", "Tier-1\r\n"});
    AddLines(out, v,
             {{"DSP Boot App   ", 4}, {"DSP Diag App   ", 5}, {"DSP Main App   ", 6}, {"Proc FPGA [0]    ", 7},
              {"Proc FPGA [1]    ", 8}});
    out += kSeparator;

    switch (s.fmtInterfaceBoardType) {
    case 0:
        out += "E2 Formatter\r\n";
        AddLines(out, v, {{"E2 Hitachi   ", 10}, {"E2 FPGA   ", 11}, {"E2 PROM   ", 12}});
        break;
    case 1:
        out += "Fmt-Intf Board Type = FIB\r\n";
        AddLines(out, v, {{"FIB Hitachi   ", 13}, {"FIB FPGA   ", 14}});
        break;
    case 2:
        out += "Fmt-Intf Board Type = EFIB\r\n";
        AddLines(out, v,
                 {{"EFIB Boot App   ", 15}, {"EFIB Main App   ", 16}, {"EFIB FPGA       ", 17},
                  {"EFIB Seq [Korrin]   ", 19}, {"EFIB Seq [SXGA+]   ", 20}});
        break;
    case 3:
        out += "Fmt-Intf Board Type = FFIB\r\n";
        AddLines(out, v,
                 {{"FFIB Main App   ", 22}, {"FFIB Boot App   ", 21}, {"FFIB Main FPGA   ", 23},
                  {"FFIB Boot FPGA   ", 24}, {"FFIB Start CPLD/FPGA   ", 27}, {"FFIB OEM Degamma   ", 28},
                  {"FFIB Vanto Data   ", 31}});
        break;
    default: break;
    }
    out += kSeparator;

    const int f = s.formatterType;
    // Type 0 gets no formatter line at all, while -1 reads "Unknown" and -2 names the boot mode.
    if (f != 0) {
        out += "Formatter Type = ";
        out += f == 1 || f == 2 ? "RVC4400\r\n"
               : f == 3         ? "RVC4411\r\n"
               : Satellite(f)   ? "FPGA Satellite\r\n"
               : f == -2        ? "Unknown (Boot-mode)\r\n"
                                : "Unknown\r\n";
    }
    if (Satellite(f)) AddLines(out, v, {{"FFIB LVDS Sat   ", 29}, {"FFIB DDR Sat   ", 30}});
    if (Modular(f))
        for (int c = 0; c < kColourCount; ++c) {
            // Parts 0 to 2 are listed here; part 3, the sequences, follows below the Vanto type.
            AddModular(out, s, c, 0, " ModFmtr Boot App   ");
            AddModular(out, s, c, 1, " ModFmtr Config     ");
            AddModular(out, s, c, 2, " ModFmtr Main App   ");
        }

    out += kSeparator;
    static const char* const kVanto[] = {"SXGA\r\n", "Korrin\r\n", "SXGA+\r\n", ".98 Korrin\r\n", "1.2 Korrin\r\n",
                                         ".95 1080p\r\n"};
    out += "Vanto Type = ";
    // The table starts at type 1, hence the minus one: type 3 reads entry 2, "SXGA+". Types 0, -1
    // and -2 fail the range test and do not reach the table.
    out += f >= 1 && f <= 6 ? kVanto[f - 1] : "Unknown\r\n";
    // The sequence slot follows the formatter type: 25 for type 5, 26 for types 4 and 6, the same
    // pairing BuildFormatterComponentList uses.
    if (f == 5) AddLines(out, v, {{"FFIB 1.2 Korrin Seq   ", 25}});
    if (f == 4 || f == 6) AddLines(out, v, {{"FFIB .98 Korrin Seq   ", 26}});
    if (Modular(f))
        for (int c = 0; c < kColourCount; ++c) AddModular(out, s, c, 3, " ModFmtr Sequences   ");
    return out;
}

// Separators are written even between groups that hold no valid slot, so the layout does not
// depend on what the release names.
std::string FormatReleaseReport(const CVersionValue& newRelease, const std::string& description,
                                std::span<const CVersionValue, kVersionSlotCount> v) {
    std::string out;
    if (newRelease.valid) {
        char head[64];
        std::snprintf(head, sizeof head, "Release %d.%d (%d)", VersionMajor(newRelease.value),
                      VersionMinor(newRelease.value), VersionBuild(newRelease.value));
        out += head;
    }
    // The description continues the release's line after three blanks; without a valid version the
    // text begins with those blanks.
    out += "   " + description + "\r\n" + kSeparator;
    AddLines(out, v,
             {{"ARM Boot App   ", 0}, {"ARM Main App   ", 1}, {"Intf FPGA [0]    ", 2}, {"Intf FPGA [1]    ", 3},
              {"Intf A/D PIC     ", 9}});
    out += kSeparator;
    AddLines(out, v,
             {{"DSP Boot App   ", 4}, {"DSP Diag App   ", 5}, {"DSP Main App   ", 6}, {"Proc FPGA [0]    ", 7},
              {"Proc FPGA [1]    ", 8}});
    out += kSeparator;
    AddLines(out, v, {{"E2 Hitachi   ", 10}, {"E2 FPGA   ", 11}, {"E2 PROM   ", 12}});
    out += kSeparator;
    AddLines(out, v, {{"FIB Hitachi   ", 13}, {"FIB FPGA   ", 14}});
    out += kSeparator;
    AddLines(out, v,
             {{"EFIB Boot App   ", 15}, {"EFIB Main App   ", 16}, {"EFIB FPGA [Primary]    ", 17},
              {"EFIB FPGA [Backup]    ", 18}, {"EFIB Seq [Korrin]    ", 19}, {"EFIB Seq [SXGA+]    ", 20}});
    out += kSeparator;
    AddLines(out, v, {{"Korrin Boot     ", 32}, {"Korrin Config    ", 33}, {"Korrin Main     ", 34}, {"Korrin Seq     ", 35}});
    out += kSeparator;
    AddLines(out, v, {{"SXGA+ Boot     ", 36}, {"SXGA+ Config    ", 37}, {"SXGA+ Main     ", 38}, {"SXGA+ Seq     ", 39}});
    out += kSeparator;
    AddLines(out, v, {{"SXGA Boot     ", 40}, {"SXGA Config    ", 41}, {"SXGA Main     ", 42}, {"SXGA Seq     ", 43}});
    out += kSeparator;
    AddLines(out, v,
             {{"FFIB Main App  ", 22}, {"FFIB Boot App  ", 21}, {"FFIB Main FPGA ", 23}, {"FFIB Boot FPGA ", 24},
              {"FFIB Start CPLD/FPGA ", 27}, {"FFIB Vanto Data  ", 31}, {"FFIB LVDS Sat   ", 29},
              {"FFIB DDR Sat   ", 30}, {"FFIB Seq 1.2 Korrin  ", 25}, {"FFIB Seq .98 Korrin ", 26}});
    return out;
}
