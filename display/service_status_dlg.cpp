// The special status sections. Every row is read within the reply's length and within its own
// section or block, so a short reply or an odd section length never shows bytes of the next.
#include "display/service_status_dlg.h"

#include <cmath>
#include <cstring>

#include "link/cmd2_codes.h"
#include "link/cmd2_protocol.h"
#include "link/log_levels.h"
#include "link/proj_msg.h"
#include "platform/file_io.h"
#include "platform/format.h"
#include "resources/kinetra/service_status_resources.h"

namespace {

// Turns one raw system-status section into text, shows it in the dialog and saves it on request.
// ReadSpecialStatus sends the selector as Cmd3, checks the reply, and passes its bytes to
// SpecialStatusBody, which picks a decoder by that Cmd3. The decoders walk the bytes through Span,
// whose getters do no checking, so a Has test must come before a U16 or U32. The header and body
// strings filled by the last good read are what DumpToFile writes.
constexpr uint8_t kSelectorBase = 0x80;
constexpr uint8_t kTask = 0x80;
constexpr uint8_t kDspInterface = 0x81;
constexpr uint8_t kAts = 0x82;
constexpr int kStatusTimeoutMs = 4000;
// Compared with the first four bytes of the reply. A match selects the 28-byte record and moves
// the first record past those four bytes.
constexpr uint32_t kTaskFormA = 28;
constexpr size_t kTaskRecordA = 28;
constexpr size_t kTaskRecordB = 20;

// The bytes [at, at + n) of a span of `length` bytes, read only when they lie inside it.
struct Span {
    const uint8_t* data;
    size_t length;
    // Testing `at` first keeps length - at from wrapping, and at + n is never formed, so huge
    // offsets cannot overflow. With length 10, Has(8, 4) fails because 4 > 2.
    bool Has(size_t at, size_t n) const { return at <= length && n <= length - at; }
    // Low byte first: 34 12 reads as 0x1234. The caller must have tested the range with Has.
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
    uint32_t U32(size_t at) const {
        // The bytes are widened before the shift, so a top byte of 0x80 or more never lands in the
        // sign bit of an int.
        return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
               uint32_t{data[at + 3]} << 24;
    }
    // Clips instead of failing: with length 10, Sub(8, 5) holds two bytes and Sub(11, 5) none.
    // Loops over the result then end early without tests of their own.
    Span Sub(size_t at, size_t n) const {
        if (at > length) return {data, 0};
        return {data + at, n < length - at ? n : length - at};
    }
};

// Takes exactly eight bytes, with no terminator expected. Zero bytes become spaces, which keeps
// the columns aligned and stray terminators out of the text.
std::string Name8(const uint8_t* p) {
    std::string name(reinterpret_cast<const char*>(p), 8);
    for (char& c : name)
        if (c == '\0') c = ' ';
    return name;
}

std::string TaskBody(Span d) {
    std::string body;
    const bool formA = d.Has(0, 4) && d.U32(0) == kTaskFormA;
    const size_t first = formA ? 4 : 0;
    const size_t size = formA ? kTaskRecordA : kTaskRecordB;
    // A trailing part of a record is dropped: 60 bytes in form A are 4 + 28 + 28, two rows, while
    // 50 bytes in the other form give two rows and leave ten bytes unshown.
    for (size_t at = first; d.Has(at, size); at += size) {
        body += Name8(d.data + at) + " -";
        for (size_t v = 8; v < 20; v += 4) body += StrPrintf("  0x%05X", d.U32(at + v));
        // Bytes 20 to 27 exist only in the longer record. The last value goes through int32_t
        // first, so 0xFFFFFFFF prints as -1 even where long has 64 bits.
        if (formA)
            body += StrPrintf("  (%d)  %02X %02X %02X  (%ld)", d.data[at + 20], d.data[at + 21], d.data[at + 22],
                              d.data[at + 23], static_cast<long>(static_cast<int32_t>(d.U32(at + 24))));
        body += "\r\n";
    }
    return body;
}

// A block in rows of four bytes; a last row shorter than four shows the bytes the block has.
std::string BlockRows(Span block) {
    std::string rows;
    // The label is the byte offset, not the row number: six bytes give [ 0] with four values and [
    // 4] with two.
    for (size_t at = 0; at < block.length; at += 4) {
        rows += StrPrintf("[%2d] -", static_cast<int>(at));
        for (size_t i = at; i < at + 4 && i < block.length; ++i) rows += StrPrintf(" %02X", block.data[i]);
        rows += "\r\n";
    }
    return rows;
}

std::string DspBody(Span d) {
    if (!d.Has(0, 4)) return std::string();
    const size_t n = d.data[0], s1 = d.data[2], s2 = d.data[3];
    std::string body;
    for (size_t i = 0; i < n; ++i) {
        // The table is stored column by column: n 32-bit values, then three runs of n 16-bit
        // values. For n = 2 the first row reads at 4, 12, 16 and 20, and the table ends at 4 + 10
        // * 2 = 24, where the first block starts.
        const size_t a = 4 + 4 * i, b = 4 + 4 * n + 2 * i, c = 4 + 6 * n + 2 * i, e = 4 + 8 * n + 2 * i;
        // A row needs its part of all four columns. As the columns follow one another, a reply cut
        // in the last one loses rows whose earlier values did arrive.
        if (!d.Has(a, 4) || !d.Has(b, 2) || !d.Has(c, 2) || !d.Has(e, 2)) break;
        body += StrPrintf("[%2d] - %08X  %04X  %04X  %04X\r\n", static_cast<int>(i), d.U32(a), d.U16(b), d.U16(c),
                          d.U16(e));
    }
    body += "\r\n";
    body += BlockRows(d.Sub(4 + 10 * n, s1));
    body += "\r\n";
    body += BlockRows(d.Sub(4 + 10 * n + s1, s2));
    return body;
}

// The low half is printed first: 0x12345678 at offset 4 becomes "[01] - 5678  1234". The caller
// has already checked the four bytes.
std::string Word(Span s, size_t k) {
    const uint32_t v = s.U32(k);
    return StrPrintf("[%02d] - %04X  %04X    ", static_cast<int>(k / 4), v & 0xFFFFu, v >> 16);
}

std::string AtsBody(Span d) {
    if (!d.Has(0, 1)) return std::string();
    const size_t n = d.data[0];
    std::string body;
    // The section data starts after the table of lengths, padded to a multiple of four: five
    // sections take 8 bytes, so the data begins at 12.
    size_t at = 4 + (n + 3) / 4 * 4;
    for (size_t s = 0; s < n && d.Has(4 + s, 1); ++s) {
        const size_t length = d.data[4 + s];
        const Span section = d.Sub(at, length);
        body += StrPrintf("Section %d:\r\n", static_cast<int>(s));
        // A row is two words and the same eight bytes read as a double. A 12-byte section gives
        // one full row and then word 2 alone; fewer than four bytes left over are not shown.
        for (size_t k = 0; section.Has(k, 4); k += 8) {
            body += Word(section, k);
            if (section.Has(k + 4, 4)) {
                body += Word(section, k + 4);
                double x;
                // Copied because the bytes may not be aligned for a double. They are taken in the
                // host's byte order, unlike those U32 assembles.
                std::memcpy(&x, section.data + k, sizeof x);
                // Fixed notation of a huge double would run to hundreds of digits. NaN fails the
                // comparison too and takes the exponent form.
                body += std::fabs(x) < 1e9 ? StrPrintf("  (%f)\r\n", x) : StrPrintf("  (%e)\r\n", x);
            } else {
                body += "\r\n";
            }
        }
        // Moves by the stated length even when the section was clipped, so later sections show
        // only their heading instead of misplaced bytes.
        at += length;
    }
    return body;
}

}  // namespace

std::string SpecialStatusHeader(uint8_t cmd3) {
    std::string header = StrPrintf("0x%02X: ", cmd3);
    if (cmd3 == kTask) header += "Task";
    if (cmd3 == kDspInterface) header += "Dsp Interface";
    if (cmd3 == kAts) header += "A-T-S";
    return header;
}

std::string SpecialStatusBody(uint8_t cmd3, const uint8_t* data, size_t length) {
    const Span d{data, length};
    switch (cmd3) {
    case kTask: return TaskBody(d);
    case kDspInterface: return DspBody(d);
    case kAts: return AtsBody(d);
    default: return std::string();
    }
}

BEGIN_MESSAGE_MAP(CSpecialStatusDlg, CDialog)
    ON_BN_CLICKED(IDC_SPECIAL_REFRESH, &CSpecialStatusDlg::ReadSpecialStatus)
    ON_BN_CLICKED(IDC_SPECIAL_DUMP, &CSpecialStatusDlg::DumpToFile)
END_MESSAGE_MAP()

CSpecialStatusDlg::CSpecialStatusDlg(CWnd* parent) : CDialog(IDD_SPECIAL_STATUS, parent) {}

CSpecialStatusDlg::~CSpecialStatusDlg() = default;

void CSpecialStatusDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPECIAL_BODY, m_bodyEdit);
    DDX_Text(pDX, IDC_SPECIAL_HEADER, m_headerText);
    DDX_Text(pDX, IDC_SPECIAL_BODY, m_bodyText);
}

bool CSpecialStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Comes after the base call because the read uses m_bodyEdit, which DoDataExchange binds.
    ReadSpecialStatus();
    return true;
}

void CSpecialStatusDlg::OnOK() { CDialog::OnOK(); }

void CSpecialStatusDlg::ReadSpecialStatus() {
    CCmd2Protocol* lib = g_pCmd2Protocol;
    if (lib == nullptr) return;
    CProjMsg msg;
    msg.m_type = MSG_TYPE_QUERY;
    msg.m_cmd2 = CMD2_SYSTEM_STATUS;
    msg.m_cmd3 = static_cast<uint8_t>(kSelectorBase + m_selector);
    msg.SetLength(0);
    // The reply arrives in the same message object, so the Cmd3 that was asked for is kept apart
    // to compare with the one returned.
    const uint8_t sent = msg.m_cmd3;
    const int result = lib->Transact(&msg, kStatusTimeoutMs);
    if (result == -1) {
        AfxMessageBox("ERROR: Could not send STATUS command !!");
        lib->Log(LOG_ERROR, "ERROR: Could not send CMD2_SYSTEM_STATUS command !!");
        return;
    }
    if (result != 1) {
        AfxMessageBox("ERROR: Invalid (or no) response for STATUS command !!");
        lib->Log(LOG_ERROR, "ERROR: Invalid (or no) response for CMD2_SYSTEM_STATUS !!");
        return;
    }
    if (msg.m_type != MSG_TYPE_QUERY_REPLY || msg.m_cmd2 != CMD2_SYSTEM_STATUS || msg.m_cmd3 != sent) {
        AfxMessageBox("ERROR: Invalid response for STATUS command !!");
        lib->Log(LOG_ERROR, "ERROR: Invalid response for CMD2_SYSTEM_STATUS !!");
        return;
    }
    // Replacing the text can move the view, so the top line is noted here and the difference
    // scrolled back afterwards; a refresh then keeps the reader's place. The failure paths above
    // return earlier and leave the old text standing.
    const int first = m_bodyEdit.GetFirstVisibleLine();
    m_headerText = SpecialStatusHeader(sent);
    m_bodyText = SpecialStatusBody(sent, msg.m_data, static_cast<size_t>(msg.ClampedLength()));
    UpdateData(false);
    m_bodyEdit.LineScroll(first - m_bodyEdit.GetFirstVisibleLine());
}

void SaveStatusText(CWnd* parent, const char* title, const std::string& text) {
    CFileDialog dlg(false, std::string(), std::string(),
                    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR, std::string(), parent);
    dlg.SetTitle(title);
    if (dlg.DoModal() != IDOK) return;
    // Written beside the chosen file and put in its place only when complete.
    plat::AtomicFile file;
    if (!file.Open(dlg.GetPathName())) {
        AfxMessageBox("Output File could not be opened !!");
        return;
    }
    // A failed Commit is handled like a failed write: the partial output is discarded and the user
    // is told.
    if (!file.Write(text) || !file.Commit()) {
        file.Discard();
        AfxMessageBox("Output File could not be written !!");
    }
}

void CSpecialStatusDlg::DumpToFile() {
    // Saves the strings of the last successful read and sends no new query.
    SaveStatusText(this, "Enter filename to save status to...", m_headerText + "\r\n\r\n" + m_bodyText);
}
