// The LUT page. The ACTIVE data of LUT-DG and LUT-AL say by their length what they hold:
// parametric values (one, or one per colour) or tables (one for all colours, or one each).
#include "display/lut.h"

#include <iterator>

#include "display/active_record.h"
#include "display/color_selection_dlg.h"
#include "display/fixed_point.h"
#include "files/file_sys.h"
#include "link/cmd2_protocol.h"
#include "link/projector_file_type.h"
#include "platform/format.h"

namespace {

constexpr const char* kUnread = "<\?\?\?>";  // escaped: not a trigraph
constexpr int kParametricSize = 2;
constexpr int kParametricPerColourSize = 6;
// Sizes in bytes at two bytes an entry: 512 is 256 entries and 8192 is 4096. Each size in the next
// list is three times the one at the same place here.
constexpr uint32_t kOneTableSizes[] = {512, 1024, 2048, 4096, 8192};
constexpr uint32_t kThreeTableSizes[] = {1536, 3072, 6144, 12288, 24576};
constexpr uint32_t kLutAlOneTable = 8192;
constexpr uint32_t kLutAlThreeTables = 24576;
constexpr int kLutAlEntries = 4096;

// Low byte first: the bytes 34 12 give 0x1234. It reads two bytes without a length, so callers
// must have checked the size.
uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// A parametric word as value and hexadecimal; a negative word prints sign-extended.
std::string Parametric(const char* label, const uint8_t* at) {
    // The word is signed with 8192 standing for 1.0, which gives a range from -4 to just under 4.
    // 0x2000 prints as 1.0000, and 0xE000 as -1.0000 with [0xFFFFE000].
    const int16_t w = static_cast<int16_t>(Word(at));
    return StrPrintf("%s%6.4f [0x%04X]\r\n", label, w / 8192.0, static_cast<unsigned>(static_cast<int32_t>(w)));
}

bool OneOf(uint32_t size, const uint32_t* sizes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (sizes[i] == size) return true;
    return false;
}

std::string ThreeTables(const std::vector<uint8_t>& data, int entriesShown) {
    // The three tables lie back to back in the order green, red, blue. For 24576 bytes a table
    // takes 8192 bytes, so red starts at 8192 and blue at 16384.
    const uint32_t third = static_cast<uint32_t>(data.size()) / 3;
    const int entries = static_cast<int>(third / 2);
    std::string text = StrPrintf("3-Tables: %d elements per table\r\nGREEN TABLE:\r\n", entriesShown);
    text += DescribeLutTable(data.data(), entries);
    text += "RED TABLE:\r\n" + DescribeLutTable(data.data() + third, entries);
    text += "BLUE TABLE:\r\n" + DescribeLutTable(data.data() + 2 * third, entries);
    return text;
}

// The lines that follow the size line; one and three tables only of the sizes given.
std::string DescribeLut(const std::vector<uint8_t>& data, bool degamma) {
    // The size alone decides the layout. The accepted sizes do not overlap, so the order of the
    // tests does not matter, and empty data falls through to INVALID.
    const uint32_t size = static_cast<uint32_t>(data.size());
    if (size == kParametricSize) return Parametric("Parametric (ALL-3): ", data.data());
    if (size == kParametricPerColourSize)
        return Parametric("Parametric (GREEN): ", data.data()) + Parametric("Parametric (RED):   ", data.data() + 2) +
               Parametric("Parametric (BLUE):  ", data.data() + 4);
    // LUT-DG may come in five table lengths, LUT-AL in just one. A LUT-AL of 512 bytes is
    // therefore INVALID although the same size is a proper LUT-DG.
    const bool one = degamma ? OneOf(size, kOneTableSizes, std::size(kOneTableSizes)) : size == kLutAlOneTable;
    const bool three = degamma ? OneOf(size, kThreeTableSizes, std::size(kThreeTableSizes)) : size == kLutAlThreeTables;
    if (one) {
        const int entries = static_cast<int>(size / 2);
        return StrPrintf("ONE-Table for ALL-3: %d elements\r\n", degamma ? entries : kLutAlEntries) +
               DescribeLutTable(data.data(), entries);
    }
    if (three) return ThreeTables(data, degamma ? static_cast<int>(size / 6) : kLutAlEntries);
    return "INVALID";
}

}  // namespace

// Samples three entries instead of listing the table: 256 entries show 0, 128 and 255. At least
// one entry is required, since the last index is entries - 1.
std::string DescribeLutTable(const uint8_t* table, int entries) {
    std::string text;
    const struct {
        const char* format;
        int index;
    } lines[] = {{"[%4d] (first) - %7.5f [0x%04X]\r\n", 0},
                 {"[%4d] (middle) - %7.5f [0x%04X]\r\n", entries / 2},
                 {"[%4d] (last) - %7.5f [0x%04X]\r\n", entries - 1}};
    for (const auto& line : lines) {
        // Table entries are unsigned fractions of 65536, unlike the signed parametric words.
        // 0x8000 prints as 0.50000, and the largest entry, 0xFFFF, as 0.99998 and not 1.
        const uint16_t entry = Word(table + 2 * line.index);
        text += StrPrintf(line.format, line.index, entry / 65536.0, static_cast<unsigned>(entry));
    }
    return text;
}

std::string DescribeLutDg(const std::vector<uint8_t>& data) {
    return StrPrintf("LUT-DG Data Size = %d\r\n", static_cast<int>(data.size())) + DescribeLut(data, true);
}

std::string DescribeLutAl(const std::vector<uint8_t>& data) {
    return StrPrintf("LUT-AL Data Size = %d\r\n", static_cast<int>(data.size())) + DescribeLut(data, false);
}

// Reads fixed offsets up to byte 71, so the caller must supply the full kLutClutHeaderSize bytes.
std::string DescribeLutClut(const uint8_t* h) {
    std::string text = StrPrintf("LUT-CLUT Data (format version = %d):\r\n", Word(h + 64));
    // The I-LUT is told apart by its size in bytes, with the same two sizes as the LUT-AL tables;
    // 0 means that no table is stored and a straight line is used.
    switch (Word(h + 66)) {
    case 0: text += "  I-LUT = inferred table from 0 to C-LUT size\r\n    (a straight line) for all three colors\r\n"; break;
    case 8192: text += "  I-LUT = ONE-Table applied to all three colors\r\n"; break;
    case 24576: text += "  I-LUT = 3-Tables - one for each color\r\n"; break;
    default: text += "  I-LUT Size = INVALID\r\n"; break;
    }
    text += StrPrintf("  C-LUT Size (GxRxB) = (%dx%dx%d)\r\n", h[68], h[69], h[70]);
    text += h[71] == 0 ? "  Compression for C-LUT = Uncompressed" : "  Compression for C-LUT = INVALID";
    return text;
}

BEGIN_MESSAGE_MAP(CLut, CPropertyPage)
ON_BN_CLICKED(IDC_LUT_SET_PARAMETRIC, &CLut::OnSetParametric)
ON_BN_CLICKED(IDC_LUT_SELECT_DG, &CLut::OnSelectActiveLutDg)
ON_BN_CLICKED(IDC_LUT_SELECT_AL, &CLut::OnSelectActiveLutAl)
ON_BN_CLICKED(IDC_LUT_SELECT_CLUT, &CLut::OnSelectActiveLutClut)
END_MESSAGE_MAP()

CLut::CLut() : CPropertyPage(IDD_LUT) {}

void CLut::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_TextRange(pDX, IDC_LUT_PARAMETRIC, m_parametric, -4, 4);
    DDX_Text(pDX, IDC_LUT_DG_DATA, m_lutDg);
    DDX_Text(pDX, IDC_LUT_AL_DATA, m_lutAl);
    DDX_Text(pDX, IDC_LUT_CLUT_DATA, m_lutClut);
}

// The three reads are independent: one that fails marks its own box and the others are still read.
bool CLut::OnSetActive() {
    ShowLutDg();
    ShowLutAl();
    ShowLutClut();
    return CPropertyPage::OnSetActive();
}

// UpdateData(false) rewrites the whole page from the members, the parametric edit included. Typed
// input must therefore be taken with UpdateData(true) before this is called, as OnSetParametric
// does.
void CLut::ShowLutDg() {
    std::vector<uint8_t> data;
    m_lutDg = ReadActiveData(this, kKindLutDg, kLutDataMax, data) ? DescribeLutDg(data) : kUnread;
    UpdateData(false);
}

void CLut::ShowLutAl() {
    std::vector<uint8_t> data;
    m_lutAl = ReadActiveData(this, kKindLutAl, kLutDataMax, data) ? DescribeLutAl(data) : kUnread;
    UpdateData(false);
}

void CLut::ShowLutClut() {
    uint8_t header[kLutClutHeaderSize] = {};
    m_lutClut = ReadActiveRecord(this, kKindLutClut, header, kLutClutHeaderSize) ? DescribeLutClut(header) : kUnread;
    UpdateData(false);
}

// Callers test for a negative result and stop, so a cancelled dialog and a refused choice both
// leave ACTIVE as it was. The message box appears for the refused choice alone.
int CLut::AskColourCode(int kind, const char* prompt, const char* invalid) {
    CColorSelectionDlg dlg(this);
    dlg.SetPrompt(prompt);
    if (dlg.DoModal() != IDOK) return -1;
    const int colour = dlg.GetSelection();
    if (colour < kColorAll || colour > kColorBlue) {
        AfxMessageBox(invalid);
        return -1;
    }
    return ActiveColourCode(static_cast<uint8_t>(kind), colour);
}

void CLut::OnSetParametric() {
    // The value is checked against -4 to 4 before the colour is asked for, so a bad number does
    // not open the colour dialog.
    if (!UpdateData(true)) return;
    const int code = AskColourCode(kKindLutDg, "Select color to apply LUT-DG Parametric-Value to...",
                                   "Invalid selection -- LUT-DG Set Parametric aborted !!");
    if (code < 0) return;
    const uint16_t word = EncodeMatrix(m_parametric);
    // Low byte first, the order in which Word reads it back: 0x2000 goes out as 00 20.
    const uint8_t bytes[2] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->WriteActiveDirect(code, bytes, sizeof bytes, nullptr);
    // Read back whatever the write's outcome: the page shows what the projector holds.
    ShowLutDg();
}

// Asks for the file and then the colour; cancelling either one returns before MakeFileActive. The
// box is read again whether or not the file became active, so it shows the data now in ACTIVE.
void CLut::SelectActivePerColour(int kind, int directoryType, const char* pickPrompt, const char* colourPrompt,
                                 const char* invalid) {
    std::string name;
    if (!PickProjectorFile(this, pickPrompt, directoryType, name)) return;
    const int code = AskColourCode(kind, colourPrompt, invalid);
    if (code < 0) return;
    MakeFileActive(this, code, name);
    // Any kind other than kKindLutDg refreshes the LUT-AL box, so a further per-colour kind would
    // need its own branch here.
    if (kind == kKindLutDg) ShowLutDg();
    else ShowLutAl();
}

void CLut::OnSelectActiveLutDg() {
    SelectActivePerColour(kKindLutDg, kDirLutDg, "Select the LUT-DG file to be made Active...",
                          "Make LUT-DG file active.\r\nSelect color to apply data to...",
                          "Invalid selection -- Select Active LUT-DG aborted !!");
}

void CLut::OnSelectActiveLutAl() {
    SelectActivePerColour(kKindLutAl, kDirLutAl, "Select the LUT-AL file to be made Active...",
                          "Make LUT-AL file active.\r\nSelect color to apply data to...",
                          "Invalid selection -- Select Active LUT-AL aborted !!");
}

void CLut::OnSelectActiveLutClut() {
    std::string name;
    if (!PickProjectorFile(this, "Select the LUT-CLUT file to be made Active...", kDirLutClut, name)) return;
    // LUT-CLUT applies to all colours together, so its kind serves directly as the ACTIVE code and
    // no colour is asked for.
    MakeFileActive(this, kKindLutClut, name);
    ShowLutClut();
}
