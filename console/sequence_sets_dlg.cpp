/*
 * Shows the projector's sequence sets as text and writes back a changed choice of set. Refresh is
 * the centre: it runs when the dialog opens and again after a choice has been written, asks the
 * projector for the selection, the number of sets and one descriptor per set, and turns each
 * descriptor into a line with DescriptorLine. The two edits reach ChoiceChange through loss of
 * focus or Enter. The members hold the values last read or accepted, which is how a real change is
 * told from merely leaving an edit.
 */
#include "console/sequence_sets_dlg.h"

#include <iterator>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/format.h"

namespace {

// Stands alone when the selection or the count could not be read, and follows the existing text
// when a later step failed.
constexpr char kErrorText[] = "<ERROR>";

// Values of the low four bits of a descriptor's first byte.
constexpr uint8_t kPathNonCinema = 1, kPathCinema = 2, kPathEfib = 3;

// N comes from the array, so a text added to a table widens the accepted range by itself. With the
// seven chip texts, value 6 gives the last one and 7 gives ";  Vanto=Unknown(0x07)". The format
// must take exactly one integer.
template <size_t N>
std::string FieldText(const char* const (&texts)[N], const char* unknownFormat, uint8_t value) {
    return value < N ? texts[value] : StrPrintf(unknownFormat, value);
}

// In this table and the three below, the position is the descriptor byte's value, so the order
// must not change.
constexpr const char* kLamps[] = {
    ";  Lamp=Not-Defined", ";  Lamp=DC-NonPulsed", ";  Lamp=DC-Pulsed", ";  Lamp=AC-NonPulsed",
    ";  Lamp=AC-Pulsed(Type-I-Ballast)", ";  Lamp=AC-Pulsed(Type-II-Ballast)",
    ";  Lamp=AC-Pulsed(Type-I-Ballast/Type-II-Alg)", ";  Lamp=AC-Pulsed(Type-II-Ballast/Type-II-Alg)",
};
constexpr const char* kArchitectures[] = {
    ";  Arch=Not-Defined", ";  Arch=Odd/Even,RVC4400", ";  Arch=RGB,RVC4400", ";  Arch=Odd/Even,RVC4410",
    ";  Arch=RGB,RVC4410", ";  Arch=Odd/Even,RVC4411", ";  Arch=RGB,RVC4411",
};
constexpr const char* kSpecialFunctions[] = {
    ";  SpecialFunc=Not-Defined", ";  SpecialFunc=None", ";  SpecialFunc=Twinkler(test)",
    ";  SpecialFunc=3D-Type-1", ";  SpecialFunc=3D-Type-2", ";  SpecialFunc=Signature-Test",
    ";  SpecialFunc=FuseID-Test", ";  SpecialFunc=Special-Function-1",
};
constexpr const char* kChips[] = {
    ";  Vanto=Not-Defined", ";  Vanto=0.9-SXGA", ";  Vanto=0.7-XGA", ";  Vanto=1.2-Korrin(XB)",
    ";  Vanto=1.2-Korrin(FTP)", ";  Vanto=Pelle", ";  Vanto=0.95-SXGA+",
};

}  // namespace

CSequenceSetsDlg::CSequenceSetsDlg(CWnd* parent) : CDialog(IDD_SEQUENCE_SETS, parent) {}
CSequenceSetsDlg::~CSequenceSetsDlg() = default;

BEGIN_MESSAGE_MAP(CSequenceSetsDlg, CDialog)
ON_EN_KILLFOCUS(IDC_SEQUENCE_SETS_CINEMA, &CSequenceSetsDlg::OnCinemaChange)
ON_EN_KILLFOCUS(IDC_SEQUENCE_SETS_NON_CINEMA, &CSequenceSetsDlg::OnNonCinemaChange)
END_MESSAGE_MAP()

void CSequenceSetsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SEQUENCE_SETS_LIST, m_text);
    // The range matches the single bytes in which Refresh receives both choices.
    DDX_TextRange(pDX, IDC_SEQUENCE_SETS_NON_CINEMA, m_nonCinema, 0, 255);
    DDX_TextRange(pDX, IDC_SEQUENCE_SETS_CINEMA, m_cinema, 0, 255);
}

bool CSequenceSetsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The result is not needed: after a failure the dialog still opens, with the error text in its
    // list.
    Refresh();
    return true;
}

bool CSequenceSetsDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // Enter applies the edit it is pressed in and never closes the dialog.
        const int id = pMsg->hwnd != nullptr ? pMsg->hwnd->id : 0;
        // Enter does not move the focus, so the handlers are called directly instead of through
        // the message map.
        if (id == IDC_SEQUENCE_SETS_CINEMA) OnCinemaChange();
        else if (id == IDC_SEQUENCE_SETS_NON_CINEMA) OnNonCinemaChange();
        return true;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

std::string CSequenceSetsDlg::DescriptorLine(int set, const uint8_t d[16], int markedNonCinema, int markedCinema) {
    // The high four bits are left out: 0x12 is treated as path 2.
    const uint8_t path = d[0] & 0x0F;
    std::string line;
    if (path == kPathNonCinema || path == kPathCinema || path == kPathEfib) {
        line = StrPrintf("%d: ", set);
        // Each path has its own mark, and an EFIB set gets none. Set 3 on the cinema path with
        // markedCinema 3 starts "3: <#>Cinema".
        if ((path == kPathNonCinema && set == markedNonCinema) || (path == kPathCinema && set == markedCinema))
            line += "<#>";
        line += path == kPathNonCinema ? "Non-Cinema" : path == kPathCinema ? "Cinema" : "EFIB";
    } else {
        line = StrPrintf("%d: UnknownPath(0x%02X)", set, path);
    }
    line += FieldText(kLamps, ";  Lamp=Unknown(0x%02X)", d[1]);
    line += FieldText(kArchitectures, ";  Arch=Unknown(0x%02X)", d[2]);
    line += FieldText(kSpecialFunctions, ";  SpecialFunc=Unknown(0x%02X)", d[3]);
    line += FieldText(kChips, ";  Vanto=Unknown(0x%02X)", d[4]);
    // The five bytes decoded above are not repeated; the rest follow as raw hex, such as ";
    // [5]=0x0A".
    for (int i = 5; i < kSequenceSetDescriptorBytes; ++i) line += StrPrintf("; [%d]=0x%02X", i, d[i]);
    return line + "\r\n";
}

int CSequenceSetsDlg::Refresh() {
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    // After a failure the replies still due are dropped, so that the next exchange reads its own.
    auto fail = [this](bool append) {
        LinkFlushInput(false);
        m_text = append ? m_text + kErrorText : std::string(kErrorText);
        UpdateData(false);
        return 0;
    };
    uint8_t selection[5] = {};
    int count = 0;
    if (lib.SendSequenceSetSelect(1) != kCmd2Ok) return fail(false);
    // Both requests go out before either reply is read, and the replies are taken in the order of
    // the requests. The selection reply is read even if this send failed.
    const bool availableSent = lib.SendSequenceSetsAvailable(0) == kCmd2Ok;
    const bool selectionRead = lib.ReadSequenceSetSelectReply(selection) == kCmd2Ok;
    if (!availableSent || !selectionRead || lib.ReadSequenceSetsAvailableReply(count) != kCmd2Ok) return fail(false);
    m_nonCinema = selection[1];
    m_cinema = selection[2];

    // All descriptor requests are sent before the first reply is read. A count of 0 skips both
    // loops and leaves an empty list, which counts as success.
    for (int set = 1; set <= count; ++set)
        if (lib.SendSequenceSetData(set, set == 1 ? 1 : 0) != kCmd2Ok) return fail(true);
    // Cleared only now, so a failed send above leaves the previous list in place with the error
    // text behind it.
    m_text.clear();
    for (int set = 1; set <= count; ++set) {
        uint8_t descriptor[kSequenceSetDescriptorBytes] = {};
        // The lines already built stay: if set 3 of 5 fails, sets 1 and 2 are shown, then the
        // error text.
        if (lib.ReadSequenceSetDataReply(set, descriptor) != kCmd2Ok) return fail(true);
        m_text += DescriptorLine(set, descriptor, selection[3], selection[4]);
    }
    UpdateData(false);
    return 1;
}

void CSequenceSetsDlg::OnCinemaChange() { ChoiceChange(kSequenceSetCinema, m_cinema); }
void CSequenceSetsDlg::OnNonCinemaChange() { ChoiceChange(kSequenceSetNonCinema, m_nonCinema); }

void CSequenceSetsDlg::ChoiceChange(int kind, int& member) {
    // Taken before UpdateData(true), which overwrites the member with the edit's contents.
    const int shown = member;
    if (!UpdateData(true)) return;
    if (member == shown) return;
    g_pCmd2Protocol->SetSequenceSetSelect(kind, member);
    // Reads the selection back, so that after a successful read the edits show the projector's
    // answer and not just what was typed.
    Refresh();
}
