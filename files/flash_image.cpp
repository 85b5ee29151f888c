/*
 * Checks a PC file's length against what its use allows, then reads it whole through the caller's
 * Reader, so that a caller holds either the complete image or an empty vector. LoadImage and
 * LoadEdid differ only in the length check and share ReadWhole. WriteEdidProm sends the bytes as
 * they are given, so LoadEdid belongs before it, and turns the result of the one message into an
 * outcome with a text.
 */
#include "files/flash_image.h"

#include <new>

#include "files/pc_file.h"
#include "link/cmd2_protocol.h"

namespace flashimage {

namespace {

// The page judges every outcome itself; the results tell the helper's texts apart.
constexpr int kSendFailed = -1;
constexpr int kNoReply = -2;
constexpr int kInvalid = -3;
constexpr Cmd2Op kUpdateDevice{.name = "CMD2_UPDATE_DEVICE", .cmd2 = CMD2_UPDATE_DEVICE, .kind = Cmd2Kind::Set,
                               .results = {kSendFailed, kNoReply, kInvalid, kInvalid}, .callerStatus = true};
constexpr uint8_t kStatusWrongSize = 4;

Load ReadWhole(uint64_t size, const Reader& read, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::vector<uint8_t> got;
    try {
        got.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return Load::ShortRead;  // as unreadable: nothing is sent
    }
    const long n = read ? read(got.data(), got.size()) : -1;
    // The sign is tested first, because -1 cast to uint64_t would be a huge count. With 255 of 256
    // bytes read, the partial data stays in got and the caller's vector stays empty.
    if (n < 0 || static_cast<uint64_t>(n) != size) return Load::ShortRead;
    bytes.swap(got);
    return Load::Ok;
}

}  // namespace

Load LoadImage(uint64_t size, const Reader& read, std::vector<uint8_t>& image) {
    image.clear();
    if (size == 0) return Load::Empty;
    if (size >= pcfile::kTooLargeSize) return Load::TooLarge;
    return ReadWhole(size, read, image);
}

Load LoadEdid(uint64_t size, const Reader& read, std::vector<uint8_t>& prom) {
    prom.clear();
    if (!EdidSize(size)) return Load::WrongSize;
    return ReadWhole(size, read, prom);
}

EdidOutcome WriteEdidProm(CCmd2Protocol& lib, const std::vector<uint8_t>& prom, const std::string& fileName) {
    CProjMsg msg;
    const int result = lib.Execute(kUpdateDevice, 0, msg, prom.data(), prom.size());
    EdidOutcome outcome;
    switch (result) {
    case kCmd2Ok:
        outcome.ok = true;
        lib.Log(LOG_PROGRAM_INFO, "Finished installing " + fileName + " as new DVI-EDID PROM data");
        return outcome;
    case kCmd2StatusToCaller:
        // Only this branch looks into msg: status 4 adds the wrong-size note, another status gets
        // the plain text.
        outcome.text = msg.m_cmd3 == kStatusWrongSize
                           ? "ERROR: CMD2_UPDATE_DEVICE command failed !! (Invalid Data -- Wrong Size)"
                           : "ERROR: CMD2_UPDATE_DEVICE command failed !!";
        lib.LogError(outcome.text);
        return outcome;
    case kSendFailed: outcome.text = Cmd2Text(kUpdateDevice, Cmd2Event::SendFailed); break;
    case kNoReply: outcome.text = Cmd2Text(kUpdateDevice, Cmd2Event::NoReply); break;
    default: outcome.text = Cmd2Text(kUpdateDevice, Cmd2Event::InvalidReply); break;
    }
    return outcome;  // logged by the helper
}

}  // namespace flashimage
