// The File-Sys replies read by the command library: directory and file listings, one entry per
// reply, and the select-active query's name and flag, each through the link's receive path.
// Input: one control byte (bits 0-2 the piece size, bit 3 serial, bits 4-5 the reader), one
// parameter byte (the listing's selector or the file type), then the projector's replies.
#include <memory>

#include "fuzz/fuzz_target.h"
#include "fuzz/scripted_link.h"
#include "link/cmd2_protocol.h"
#include "link/projector_file_type.h"

namespace {

bool Clean(const CString& name) { return name.find('\0') == CString::npos && name.size() <= kProjMsgMaxData; }

}  // namespace

LUMORA_FUZZ_TARGET(file_sys_replies) {
    if (size < 2) return 0;
    const uint8_t control = data[0], parameter = data[1];
    const bool serial = (control & 0x08) != 0;
    fuzz::ScriptSource source(data + 2, size - 2, fuzz::PieceSize(control));
    fuzz::ScriptedLink link(source);
    auto receive = [&](CProjMsg* m, int timeoutMs, int pollMs, int report) {
        return LinkReceiveFrom(source, serial, m, timeoutMs, pollMs, report != 0);
    };
    CCmd2Protocol lib([&](CProjMsg* m, int timeoutMs) { return receive(m, timeoutMs, 1, 1) == 1 ? 1 : -2; },
                      [](CProjMsg*, int) { return 1; }, receive, [](int, CString) {}, [serial] { return serial; });

    CString name;
    uint32_t bytes = 0;
    uint8_t dateTime[7] = {};
    uint8_t attributes = 0;
    switch ((control >> 4) & 3) {
    case 0:
    case 3: {
        // Reply after reply until the end mark or a failure, as the File-Sys page reads them.
        FUZZ_CHECK(lib.SendListDirectories(kListDirectoriesFirst, 1) == kCmd2Ok);
        for (;;) {
            int kind = -1;
            const int r = lib.ReadListDirectoriesReply(kind, name, bytes, dateTime, attributes);
            if (r == kCmd2EntrySkipped) continue;
            if (r != kCmd2Ok || kind == kListEnd) break;
            FUZZ_CHECK(kind == kListDirectoriesFirst || kind == kListDirectoriesOther);
            FUZZ_CHECK(Clean(name));
        }
        break;
    }
    case 1: {
        FUZZ_CHECK(lib.SendListFiles(parameter, 1) == kCmd2Ok);
        for (;;) {
            int selector = parameter;
            const int r = lib.ReadListFilesReply(selector, name, bytes, dateTime, attributes);
            if (r == kCmd2EntrySkipped) continue;
            if (r != kCmd2Ok || selector == kListEnd) break;
            FUZZ_CHECK(selector == parameter);
            FUZZ_CHECK(Clean(name));
        }
        break;
    }
    case 2: {
        // Types the query accepts, so that no box is shown.
        static const int kTypes[] = {kKindPcf, kKindExtra};
        for (int i = 0; i < 8 && !source.Drained(); ++i) {
            int flag = -1;
            name = "ACTIVE";
            const int r = lib.GetSelectActive(kTypes[parameter & 1], name, flag);
            if (r != kCmd2Ok) continue;
            FUZZ_CHECK(flag == 0 || flag == 1);
            FUZZ_CHECK(Clean(name));
        }
        break;
    }
    }
    return 0;
}
