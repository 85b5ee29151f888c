// The Flash page's PC files and what follows them: a firmware image or a DVI-EDID PROM image
// read whole (or short), then, when it was read, sent to a projector whose replies come from
// the script. Input: one control byte (bits 0-2 the piece size of the replies, bit 3 serial,
// bit 4 a PROM image, bit 5 the file ends before its length), one parameter byte (the flash
// type's choice; its high nibble how many bytes short the file is), the file's length
// (16-bit), the file, then the projector's replies.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "files/flash_image.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scripted_link.h"
#include "link/cmd2_protocol.h"

namespace {

constexpr int kFlashTypes[] = {0x00, 0x10, 0x12, 0x13, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
                               0x36, 0x37, 0x39, 0x40, 0x47, 0x4E, 0x38, 0x4F};

}  // namespace

LUMORA_FUZZ_TARGET(flash_images) {
    if (size < 4) return 0;
    const uint8_t control = data[0], parameter = data[1];
    const bool serial = (control & 0x08) != 0, edid = (control & 0x10) != 0, cut = (control & 0x20) != 0;
    const size_t length = std::min<size_t>(data[2] | data[3] << 8, size - 4);
    const uint8_t* file = data + 4;
    const size_t shortBy = cut ? 1 + (parameter >> 4) : 0;

    // The file as the reader finds it: `length` bytes, while its size says shortBy more.
    size_t at = 0;
    const flashimage::Reader read = [&](void* out, size_t n) -> long {
        const size_t take = std::min(n, length - at);
        std::memcpy(out, file + at, take);
        at += take;
        return static_cast<long>(take);
    };
    const uint64_t announced = length + shortBy;
    std::vector<uint8_t> bytes = {0xEE};
    const flashimage::Load load =
        edid ? flashimage::LoadEdid(announced, read, bytes) : flashimage::LoadImage(announced, read, bytes);
    if (load != flashimage::Load::Ok) {
        FUZZ_CHECK(bytes.empty());
        return 0;
    }
    FUZZ_CHECK(shortBy == 0 && bytes.size() == length && std::equal(bytes.begin(), bytes.end(), file));
    FUZZ_CHECK(edid ? flashimage::EdidSize(length) : length > 0);

    // What goes out: the data of every message, in order.
    fuzz::ScriptSource source(file + length, size - 4 - length, fuzz::PieceSize(control));
    fuzz::ScriptedLink link(source);
    std::vector<uint8_t> streamed, prom;
    size_t messages = 0;
    auto record = [&](const CProjMsg& m) {
        ++messages;
        const uint8_t* d = m.m_data;
        if (m.m_cmd2 == CMD2_FLASH_WRITE_DATA) streamed.insert(streamed.end(), d, d + m.Length());
        if (m.m_cmd2 == CMD2_UPDATE_DEVICE) prom.assign(d, d + m.Length());
    };
    auto receive = [&](CProjMsg* m, int timeoutMs, int pollMs, int report) {
        return LinkReceiveFrom(source, serial, m, timeoutMs, pollMs, report != 0);
    };
    CCmd2Protocol lib(
        [&](CProjMsg* m, int timeoutMs) {
            record(*m);
            return receive(m, timeoutMs, 1, 1) == 1 ? 1 : -2;
        },
        [&](CProjMsg* m, int) {
            record(*m);
            return 1;
        },
        receive, [](int, CString) {}, [serial] { return serial; });

    if (edid) {
        const flashimage::EdidOutcome outcome = flashimage::WriteEdidProm(lib, bytes, "edid.bin");
        FUZZ_CHECK(messages == 1 && prom == bytes);
        FUZZ_CHECK(outcome.ok == outcome.text.empty());
        return 0;
    }
    const int type = kFlashTypes[parameter % std::size(kFlashTypes)];
    const int result = lib.FlashComponent(type, "image.bin", bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
    FUZZ_CHECK(result == 0 || result == 1);
    // Never more than the image, always in its order; whole when installed.
    const size_t piece = serial ? kFlashPieceSerial : kFlashPieceTcp;
    FUZZ_CHECK(streamed.size() <= bytes.size() && std::equal(streamed.begin(), streamed.end(), bytes.begin()));
    // The board type (up to three questions with the fallbacks of older releases), the
    // announcement, the pieces and the install.
    FUZZ_CHECK(messages <= 5 + (bytes.size() + piece - 1) / piece);
    if (result == 1) FUZZ_CHECK(streamed == bytes);
    return 0;
}
