// The flash procedure.
#include "link/cmd2_flash.h"

#include <algorithm>
#include <climits>

#include "link/cmd2_protocol.h"
#include "link/link_host.h"

namespace {

constexpr char kInvalidFlashType[] = "Invalid Flash Type !!";
constexpr char kAborted[] = "ERROR: Flash ROM Procedure Aborted !!";
constexpr uint8_t kBoardEfib = 2;
constexpr uint8_t kBoardFfib = 3;

const char* const kModularParts[] = {"Boot App", "Config Data", "Degamma Data", "Main App", "Sequence Data"};
const char* const kModularColours[] = {"RED", "GREEN", "BLUE"};

bool NeedsBoard(int flashType) { return flashType >= 0x30 && flashType <= 0x39; }

}  // namespace

CString FlashComponentName(int flashType, int boardType) {
    const CString boardPrefix = boardType == kBoardEfib ? "EFIB " : boardType == kBoardFfib ? "FFIB " : "Interface Board ";
    const bool ffib = boardType == kBoardFfib;
    switch (flashType) {
    case 0x00: return "ARM Boot App";
    case 0x10: return "DSP Boot App";
    case 0x12: return "DSP Diagnostic App";
    case 0x13: return "Processor Board FPGA Code";
    case 0x30: return boardPrefix + "Main App";
    case 0x31: return boardPrefix + "FPGA-Main";
    case 0x32: return boardPrefix + "Boot App";
    case 0x33: return boardPrefix + (ffib ? "Boot FPGA" : "FPGA-Backup");
    case 0x34: return boardPrefix + "Degamma Data";
    case 0x35: return boardPrefix + "Sequence Data";
    case 0x36: return boardPrefix + "Satellite FPGA";
    case 0x37: return boardPrefix + "Board Vanto Data";
    case 0x39: return boardPrefix + "OEM Data";
    default: break;
    }
    if (flashType >= 0x40 && flashType <= 0x4E) {
        const int n = flashType - 0x40;
        return CString("Modular-Formatter ") + kModularParts[n % 5] + " [" + kModularColours[n / 5] + "]";
    }
    return {};
}

int Cmd2FlashCommands::FlashComponent(int flashType, const CString& fileName, const uint8_t* image, uint32_t size,
                                      ILinkProgress* progress) {
    if (FlashComponentName(flashType, -1).empty()) {
        Log(LOG_ERROR, kInvalidFlashType);
        return kCmd2Failed;
    }
    // Only the board types are named after the board: the others need not ask.
    uint8_t board = 0;
    const bool boardKnown = NeedsBoard(flashType) && Lib().GetFmtInterfaceBoardType(board) == kCmd2Ok;
    const CString component = FlashComponentName(flashType, boardKnown ? board : -1);
    if (image == nullptr || size == 0) return Refuse();
    Log(LOG_PROGRAM_INFO, "Sending " + fileName + " as new " + component + " to the projector...");
    if (Lib().SetFlashDataType(flashType, size) != kCmd2Ok) return kCmd2Failed;

    // The indicator's range is a signed 32-bit number: images of 2 GiB and more move it in
    // halved steps.
    int shift = 0;
    while ((size >> shift) > static_cast<uint32_t>(INT_MAX)) ++shift;
    if (progress != nullptr) {
        progress->SetRange(static_cast<int>(size >> shift));
        progress->SetText("Sending " + fileName + "\r\nas new " + component + " to the projector...");
        progress->SetPos(0);
    }

    // One piece always in flight: piece n + 1 goes out before the acknowledgement of piece n is
    // read (and without a flush, which would discard that acknowledgement), so the link stays
    // busy while the projector stores a piece.
    const uint32_t piece = IsSerialLink() ? kFlashPieceSerial : kFlashPieceTcp;
    uint32_t sent = std::min(size, piece);
    if (Lib().SendFlashWriteData(flashType, image, static_cast<int>(sent), 1) != kCmd2Ok) {
        LogError(kAborted);
        return kCmd2Failed;
    }
    if (progress != nullptr) progress->SetPos(static_cast<int>(sent >> shift));
    bool aborted = false;
    while (sent < size) {
        const uint32_t length = std::min(size - sent, piece);
        if (Lib().SendFlashWriteData(flashType, image + sent, static_cast<int>(length), 0) != kCmd2Ok ||
            Lib().ReadFlashWriteDataReply() != kCmd2Ok) {
            aborted = true;
            break;
        }
        sent += length;
        if (progress != nullptr) progress->SetPos(static_cast<int>(sent >> shift));
    }
    // The last piece's acknowledgement; after an abort, whichever one is waiting.
    if (Lib().ReadFlashWriteDataReply() != kCmd2Ok || aborted) {
        LogError(kAborted);
        return kCmd2Failed;
    }
    Log(LOG_PROGRAM_INFO, "Finished sending " + fileName + " as new " + component + " to the projector");

    const CString text = "Installing " + fileName + "\r\nas new " + component + "\r\nWait while the projector updates flash...\r\n";
    if (Lib().RunFlashInstall(flashType, text, size, progress) != kCmd2Ok) return kCmd2Failed;
    Log(LOG_PROGRAM_INFO, "Finished installing " + fileName + " as new " + component);
    return kCmd2Ok;
}
