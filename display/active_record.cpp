/*
 * Moves records between a page and the projector through g_pCmd2Protocol. Reads fill a caller's
 * buffer and report success only for a finished transfer; writes go to a named file, which can
 * then be made active. The word helpers convert between a page's 16-bit values and record bytes.
 * With no protocol object, reads fail and the other transfers are skipped.
 */
#include "display/active_record.h"

#include "files/file_pickers.h"
#include "link/cmd2_protocol.h"
#include "linkui/progress_dlg.h"
#include "platform/clock.h"

namespace {
// The projector takes a moment to load a file made active before its ACTIVE data read back.
constexpr int kSelectSettleMs = 20;
}  // namespace

// 0x1234 is stored as 0x34, 0x12 whatever the machine's own byte order; `bytes` needs room for
// twice `count`.
void WordsToBytes(const uint16_t* words, size_t count, uint8_t* bytes) {
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(words[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
}

void BytesToWords(const uint8_t* bytes, size_t count, uint16_t* words) {
    for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

bool ReadActiveRecord(CWnd* page, int code, uint8_t* buffer, uint32_t size) {
    CProgressIndicatorDlg progress(page);
    // Goes in as the room in the buffer and comes back as the bytes received, hence the comparison
    // with `size` afterwards.
    uint32_t received = size;
    bool complete = false;
    return g_pCmd2Protocol != nullptr &&
           g_pCmd2Protocol->ReadProjectorFile(code, "", buffer, received, &progress, complete) == kCmd2Ok &&
           complete && received == size;
}

bool ReadActiveData(CWnd* page, int code, uint32_t capacity, std::vector<uint8_t>& data) {
    CProgressIndicatorDlg progress(page);
    data.assign(capacity, 0);
    uint32_t received = capacity;
    bool complete = false;
    const bool ok = g_pCmd2Protocol != nullptr &&
                    g_pCmd2Protocol->ReadProjectorFile(code, "", data.data(), received, &progress, complete) ==
                        kCmd2Ok &&
                    complete;
    // Trims to what arrived; after a failure `data` is empty, not full of zeros.
    data.resize(ok ? received : 0);
    return ok;
}

// The page's values are taken before the picker opens, so a refused value stops everything before
// a name is asked.
void CreateRecordFile(CWnd* page, const char* prompt, int directoryType, int fileType,
                      const std::function<std::vector<uint8_t>()>& build) {
    if (!page->UpdateData(true)) return;
    CCreateFileDlg dlg(page);
    dlg.SetPrompt(prompt);
    dlg.SetDirectoryType(directoryType);
    if (dlg.DoModal() != IDOK) return;
    page->UpdateData(false);
    if (dlg.GetFileName().empty()) {
        AfxMessageBox("Must enter a filename !!");
        return;
    }
    // The projector takes no longer name: say so rather than store nothing without a word.
    if (dlg.GetFileName().size() > kProjectorFileNameMax) {
        AfxMessageBox("File name is too long !!");
        return;
    }
    // Built only once the name has passed its checks.
    const std::vector<uint8_t> bytes = build();
    const uint8_t timeStamp[7] = {};
    CProgressIndicatorDlg progress(page);
    if (g_pCmd2Protocol != nullptr)
        g_pCmd2Protocol->WriteProjectorFile(fileType, dlg.GetFileName(), timeStamp, bytes.data(),
                                            static_cast<uint32_t>(bytes.size()), &progress);
}

// On cancel `name` is left untouched.
bool PickProjectorFile(CWnd* page, const char* prompt, int directoryType, std::string& name) {
    CSelectFileDlg dlg(page);
    dlg.SetPrompt(prompt);
    dlg.SetDirectoryType(directoryType);
    if (dlg.DoModal() != IDOK) return false;
    page->UpdateData(false);
    name = dlg.GetFileName();
    return true;
}

void MakeFileActive(CWnd* page, int code, const std::string& name) {
    {
        // The inner block takes the indicator down before the settling wait starts.
        CProgressIndicatorDlg progress(page);
        if (g_pCmd2Protocol != nullptr) g_pCmd2Protocol->SetSelectActive(code, name, &progress);
    }
    plat::SleepMs(kSelectSettleMs);
}
