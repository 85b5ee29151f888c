// Built-in answers: system logs, real-time clock, self-test, reset, SMPTE error counters, FPGA
// registers, the flash update and the ping from the projector.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "simulator/commands.h"
#include "simulator/commands_maintenance.h"
#include "simulator/install_images.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

constexpr uint8_t kLogNext = 0x00;       // query Cmd3: the next batch of the log being read
constexpr uint8_t kLogEnd = 0x01;        // reply Cmd3: the log has no more entries
constexpr uint8_t kLogEntrySet = 0x10;   // set Cmd3: an entry for the system log
// Same value as kLogEntrySet but another role: this one is a key into the logs map, the other a
// Cmd3 value. Entries sent by a set are stored under this key whatever else is being read.
constexpr uint8_t kSystemLog = 0x10;
constexpr size_t kLogEntryBytes = 64;
constexpr uint8_t kBoard32 = 0x03;
constexpr uint8_t kBoard16 = 0x13;
constexpr uint8_t kNackAccess = 0x20;
constexpr size_t kEdidSmall = 128;
constexpr size_t kEdidLarge = 256;

// Where a channel stands in the log it reads.
struct LogCursor {
    // Type 0 means that no log is open. A default-built cursor therefore reads as finished, and
    // kLogNext, which is also 0, can never select a log.
    uint8_t type = 0;
    size_t next = 0;
};

// An entry as it travels inside a batch: cut to 64 bytes; padded to 64 with blanks before
// its line end unless it is the batch's last.
std::vector<uint8_t> EntryBytes(std::string entry, bool last) {
    // The cut comes from the tail, so an entry longer than 64 bytes loses its line end.
    if (entry.size() > kLogEntryBytes) entry.resize(kLogEntryBytes);
    if (!last && entry.size() < kLogEntryBytes) {
        // Finds where the trailing CR and LF begin, so that the blanks go in front of them.
        // "2025-06-15 08:01:30 Lamp on" plus CR LF is 29 bytes: end stops at 27, 35 blanks are
        // inserted there, and the line end lands in bytes 62 and 63.
        size_t end = entry.size();
        while (end > 0 && (entry[end - 1] == '\r' || entry[end - 1] == '\n')) --end;
        entry.insert(end, kLogEntryBytes - entry.size(), ' ');
    }
    return std::vector<uint8_t>(entry.begin(), entry.end());
}

// Types outside these ranges, such as 0x11, 0x38 or 0x4F, are refused at the announcement, before
// the protection and size checks run.
bool KnownFlashType(uint8_t t) {
    return t == 0x00 || t == 0x10 || t == 0x12 || t == 0x13 || (t >= 0x30 && t <= 0x37) || t == 0x39 ||
           (t >= 0x40 && t <= 0x4E);
}

// Reads four bytes, lowest first: 00 00 01 00 gives 65536. There is no bounds check, so callers
// compare the data size first. The casts come before the shifts so that a high top byte is not
// shifted into the sign bit of an int.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
           static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

}  // namespace

// Each entry carries its own CR LF; EntryBytes relies on that to keep the line end in the last
// bytes of a padded slot.
std::map<uint8_t, std::vector<std::string>> DefaultLogs() {
    return {{0x10,
             {"2025-06-15 08:00:02 System power on\r\n", "2025-06-15 08:00:09 System-init complete\r\n",
              "2025-06-15 08:01:30 Lamp on\r\n"}},
            {0x12, {"2025-06-15 08:00:09 Interface board: no errors\r\n"}},
            {0x20, {"2025-06-15 08:00:05 Security: enclosure closed\r\n"}}};
}

// Registers one handler per command. The handlers work on the shared Config inside WithState, copy
// out what they need and build the reply from the copies. What must survive between requests but
// is not part of Config, the log cursors and the held acknowledgements, lives in shared pointers
// that the handlers capture by value, so it outlasts this call.
void MaintenanceCommands::Install() {
    // Handlers run on the service thread only, so the cursors need no lock.
    auto cursors = std::make_shared<std::map<Channel, LogCursor>>();
    SetHandler(kCmd2LogFiles, [this, cursors](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeSet) {
            if (rq.cmd3 != kLogEntrySet) {
                replies->push_back(SetReply(rq, kStatusRefused));
                return true;
            }
            std::string text(rq.data.begin(), rq.data.end());
            // Cut before storing, so that a stored entry fits its 64-byte slot. No line end is
            // added; the text is kept as it was sent.
            if (text.size() > kLogEntryBytes) text.resize(kLogEntryBytes);
            // A cursor is only an index into this list, so a reader that has not yet been told the
            // log ended still receives the entry appended here.
            WithState([&](Config& c) { c.logs[kSystemLog].push_back(text); });
            replies->push_back(SetReply(rq, kStatusOk));
            return true;
        }
        // The single data byte of a query is the number of entries the caller wants at most.
        if (rq.type != kTypeQuery || rq.data.size() != 1) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        // Creates a closed cursor for a channel that has none, so asking for the next batch
        // without opening a log ends in kLogEnd. The reference must not be used after the erase
        // calls below.
        LogCursor& cursor = (*cursors)[request.channel];
        if (rq.cmd3 != kLogNext) {
            const bool known = WithState([&](Config& c) { return c.logs.count(rq.cmd3) != 0; });
            if (!known) {
                cursors->erase(request.channel);
                replies->push_back(NotAvailable(rq));
                return true;
            }
            // Naming a log starts it from its first entry, even when the same log was partly read.
            cursor = {rq.cmd3, 0};
        }
        // Left unset when no entries remain. That differs from a batch that is set but empty,
        // which happens when the limit is 0: the reply then still names the log and the cursor
        // stays where it is.
        std::optional<std::vector<uint8_t>> batch;
        WithState([&](Config& c) {
            auto log = c.logs.find(cursor.type);
            if (cursor.type == 0 || log == c.logs.end() || cursor.next >= log->second.size()) return;
            // The smallest of the configured batch size, the count asked for and what fits in one
            // frame. A negative batch size is raised to 0 first, since converting it to size_t
            // would give a huge limit.
            const size_t limit = std::min<size_t>({static_cast<size_t>(std::max(0, c.logBatchEntries)), rq.data[0],
                                                   kMaxFrameData / kLogEntryBytes});
            // With three entries and a request for two, the first batch takes two, the next takes
            // one, and the query after that finds next at 3 and gets kLogEnd.
            const size_t n = std::min(limit, log->second.size() - cursor.next);
            batch.emplace();
            for (size_t i = 0; i < n; ++i) {
                // The last entry of the batch, not of the log, goes unpadded. The others fill 64
                // bytes each, so entry i starts at byte 64 * i.
                const std::vector<uint8_t> e = EntryBytes(log->second[cursor.next + i], i + 1 == n);
                batch->insert(batch->end(), e.begin(), e.end());
            }
            cursor.next += n;
        });
        if (batch) {
            replies->push_back(QueryReply(rq, cursor.type, *batch));
        } else {
            // With the position forgotten, further kLogNext queries keep answering kLogEnd until a
            // log is named again.
            cursors->erase(request.channel);
            replies->push_back(QueryReply(rq, kLogEnd));
        }
        return true;
    });

    SetHandler(kCmd2SetRtcTime, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeQuery) {
            const std::array<uint8_t, 7> rtc = WithState([](Config& c) { return c.rtc; });
            replies->push_back(QueryReply(rq, 0, std::vector<uint8_t>(rtc.begin(), rtc.end())));
        } else if (rq.type == kTypeSet) {
            // The size is checked before the copy because the destination holds exactly seven
            // bytes. The values themselves are stored as sent.
            const bool ok = rq.cmd3 == 0 && rq.data.size() == 7;
            if (ok) WithState([&](Config& c) { std::copy(rq.data.begin(), rq.data.end(), c.rtc.begin()); });
            replies->push_back(SetReply(rq, ok ? kStatusOk : kStatusRefused));
        } else {
            replies->push_back(NotAvailable(rq));
        }
        return true;
    });

    SetHandler(kCmd2SystemSelfTest, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        int ms = 0;
        const uint8_t status = WithState([&](Config& c) {
            // The delay is read together with the status, so both belong to the same
            // configuration, and is applied only after WithState has returned.
            ms = c.selfTestMs;
            auto it = c.selfTestStatus.find(rq.cmd3);
            return it == c.selfTestStatus.end() ? kStatusOk : it->second;
        });
        DelayReplies(ms);
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2SystemReset, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        int delayMs = 0;
        bool acceptAndDrop = false;
        const uint8_t status = WithState([&](Config& c) {
            // Copied out here because the reboot runs after the reply; it then uses the settings
            // that were in force when the reset was accepted.
            delayMs = c.resetDelayMs;
            acceptAndDrop = c.rebootAcceptsAndDrops;
            return c.resetStatus;
        });
        replies->push_back(SetReply(rq, status));
        // The boards come back with what was installed: the flash images taken and the
        // executables in the file system.
        if (status == kStatusOk) {
            std::map<uint8_t, uint32_t> carried;
            {
                // The inner block ends the file system access before WithState is entered, so the
                // two are not held at once.
                const FsAccess fs = Fs();
                carried = FileSystemVersions(*fs);
            }
            WithState([&](Config& c) {
                // Staged flash versions overwrite those found in the file system: if component
                // 0x30 has version 5 there and 7 staged, 7 is reported. Clearing the staged map
                // keeps a later reset from applying them again. Components in neither source keep
                // their present version.
                for (const auto& [component, version] : c.stagedVersions) carried[component] = version;
                c.stagedVersions.clear();
                for (const auto& [component, version] : carried) c.versions[component] = version;
                return 0;
            });
        }
        // The reply goes out first; then every connection drops.
        if (status == kStatusOk) AfterReply([this, delayMs, acceptAndDrop] { Reboot(delayMs, acceptAndDrop); });
        return true;
    });

    SetHandler(kCmd2ClearSmpteErrorCounts, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        WithState([](Config& c) {
            ++c.smpteErrorClears;
            c.smpteCounters = {};
        });
        replies->push_back(SetReply(rq, kStatusOk));
        return true;
    });

    SetHandler(kCmd2FpgaRegisterManagement, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        const bool wide = rq.cmd3 == kBoard32;
        // Checked before any indexing by board, so that the operator[] lookups below find an
        // existing board and do not add an unknown one.
        const bool known = WithState([&](Config& c) { return c.fpgaRegisters.count(rq.cmd3) != 0; });
        if (!known || (rq.type != kTypeQuery && rq.type != kTypeSet)) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        if (rq.type == kTypeQuery) {
            if (rq.data.size() != 2) {
                replies->push_back(NotAvailable(rq));
                return true;
            }
            // The address travels low byte first: 34 12 is register 0x1234.
            const uint16_t address = static_cast<uint16_t>(rq.data[0] | rq.data[1] << 8);
            const uint32_t value = WithState([&](Config& c) {
                const auto& regs = c.fpgaRegisters[rq.cmd3];
                auto it = regs.find(address);
                // A lookup with find leaves the map unchanged, so reading an unwritten register
                // does not create it.
                return it == regs.end() ? 0u : it->second;
            });
            std::vector<uint8_t> data;
            // The reply width follows the board: four bytes for kBoard32, otherwise the low 16
            // bits in two bytes.
            if (wide) AppendLe32(&data, value);
            else data = Le16(static_cast<uint16_t>(value));
            replies->push_back(QueryReply(rq, rq.cmd3, data));
            return true;
        }
        // Two address bytes plus a value of four or two bytes. The exact match also guards the
        // indexing below.
        const size_t size = wide ? 6 : 4;
        if (rq.data.size() != size) {
            replies->push_back(SetReply(rq, kStatusRefused));
            return true;
        }
        const uint16_t address = static_cast<uint16_t>(rq.data[0] | rq.data[1] << 8);
        const uint32_t value = wide ? Le32(rq.data, 2) : static_cast<uint32_t>(rq.data[2] | rq.data[3] << 8);
        WithState([&](Config& c) { c.fpgaRegisters[rq.cmd3][address] = value; });
        replies->push_back(SetReply(rq, kStatusOk));
        return true;
    });

    // The flash commands need a login level of at most flashLoginLevel.
    auto flashRefused = [this](const Frame& rq, std::vector<Frame>* replies) {
        // True means the request has been dealt with and the calling handler must stop; false lets
        // it go on.
        if (RefusedUnlessSet(rq, replies)) return true;
        // Lower levels are more privileged. With flashLoginLevel 1, levels 0 and 1 pass and 15
        // gets the NACK.
        if (WithState([](Config& c) { return c.loginLevel <= c.flashLoginLevel; })) return false;
        replies->push_back(MakeNack(rq.cmd2, rq.cmd3, kNackAccess));
        return true;
    };
    // Acknowledgements held back per channel (flashAckAfterNext); service thread only.
    auto heldAcks = std::make_shared<std::map<Channel, Frame>>();

    SetHandler(kCmd2FlashDataType, [this, flashRefused, heldAcks](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (flashRefused(rq, replies)) return true;
        // A held acknowledgement belongs to the previous image; left in place, it would go out
        // with the first data message of the new one.
        heldAcks->erase(request.channel);
        uint8_t status = kStatusRefused;
        if (rq.data.size() == 4 && KnownFlashType(rq.cmd3)) {
            const uint32_t size = Le32(rq.data, 0);
            status = WithState([&](Config& c) {
                // Protection is tested before size, so a protected type reports
                // kStatusFlashProtected even with a bad size. A refused announcement returns
                // before the assignments and leaves the earlier image as it was.
                if (c.flashProtected.count(rq.cmd3) != 0) return kStatusFlashProtected;
                if (size == 0 || size > c.flashMaxSize) return kStatusInvalidSize;
                c.flashType = rq.cmd3;  // a new announcement restarts the image
                c.flashSize = size;
                c.flashData.clear();
                c.flashPieces = 0;
                return kStatusOk;
            });
        }
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2FlashWriteData, [this, flashRefused, heldAcks](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (flashRefused(rq, replies)) return true;
        bool answer = true, complete = false, hold = false;
        const uint8_t status = WithState([&](Config& c) {
            hold = c.flashAckAfterNext;
            const FsTransferBreak& brk = c.flashBreak;
            // A negative afterPieces switches the break off. With 2, two pieces are taken and the
            // third gets the break status. Pieces are not counted during the break, so it lasts
            // until a new announcement resets flashPieces.
            if (brk.afterPieces >= 0 && c.flashPieces >= brk.afterPieces) {
                // A break status of 0 means silence, which the status alone could not tell from
                // success, hence the separate flag.
                answer = brk.status != 0;
                return brk.status;
            }
            // Before any announcement flashType is -1, which no Cmd3 equals. A piece that would
            // pass the announced size is refused whole: with 60 of 100 bytes held, 40 more are
            // taken but 41 are not.
            if (c.flashType != rq.cmd3 || c.flashData.size() + rq.data.size() > c.flashSize) return kStatusRefused;
            c.flashData.insert(c.flashData.end(), rq.data.begin(), rq.data.end());
            ++c.flashPieces;
            complete = c.flashData.size() == c.flashSize;
            return kStatusOk;
        });
        // The acknowledgement of the previous piece goes out first, even when the present piece is
        // refused or left unanswered, so replies keep the order of the pieces.
        auto held = heldAcks->find(request.channel);
        if (held != heldAcks->end()) {
            replies->push_back(held->second);
            heldAcks->erase(held);
        }
        if (!answer) return !replies->empty();
        // Only a success that does not complete the image is held. For an image in three pieces,
        // the first gets nothing, the second brings the first acknowledgement, and the third
        // brings the second and its own.
        if (hold && status == kStatusOk && !complete)
            (*heldAcks)[request.channel] = SetReply(rq, status);
        else
            replies->push_back(SetReply(rq, status));
        return !replies->empty();
    });

    SetHandler(kCmd2FlashInstall, [this, flashRefused](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (flashRefused(rq, replies)) return true;
        int ms = 0;
        const uint8_t status = WithState([&](Config& c) {
            // Worked out before the checks, so refusals are delayed too. A base of 1000 ms, 500 ms
            // per MiB and an announced size of 2097152 bytes give 2000 ms to pass to
            // LongOperationMs.
            ms = LongOperationMs(c, c.flashInstallMs + c.flashInstallMsPerMiB * c.flashSize / (1024.0 * 1024.0));
            // A configured failure wins over the state of the image, and nothing is recorded.
            if (c.flashInstallStatus != kStatusOk) return c.flashInstallStatus;
            if (c.flashType != rq.cmd3 || c.flashData.size() != c.flashSize) return kStatusRefused;
            // The image data is kept, so a repeated install of the same type succeeds again. An
            // image without a readable version still installs; it just stages nothing for the next
            // reset.
            c.flashInstalled[rq.cmd3] = c.flashSize;
            uint8_t component = 0;
            uint32_t version = 0;
            // The flash code names the component (and a modular formatter's colour).
            if (ImageVersion(c.flashData.data(), c.flashData.size(), component, version))
                c.stagedVersions[rq.cmd3] = version;
            return kStatusOk;
        });
        DelayReplies(ms);
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2UpdateDevice, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const uint8_t status = WithState([&](Config& c) {
            // Tested before the size, so with the jumpers off a wrong size is also answered with
            // kStatusRefused.
            if (!c.edidJumpers || rq.cmd3 != 0) return kStatusRefused;
            if (rq.data.size() != kEdidSmall && rq.data.size() != kEdidLarge) return kStatusInvalidSize;
            c.edidProm = rq.data;
            ++c.edidWrites;
            return kStatusOk;
        });
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2Ping, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        // The answer is the configured one: the simulator never sends anything to the address.
        uint8_t status = kPingFailed;
        // Any other data length skips the lookup and keeps kPingFailed.
        if (rq.data.size() == 4) {
            // The first byte goes to the top, unlike the low-byte-first numbers elsewhere: 01 02
            // 03 04 becomes 0x01020304, the key form of pingStatus.
            const uint32_t address = static_cast<uint32_t>(rq.data[0]) << 24 | static_cast<uint32_t>(rq.data[1]) << 16 |
                                     static_cast<uint32_t>(rq.data[2]) << 8 | rq.data[3];
            status = WithState([&](Config& c) {
                auto it = c.pingStatus.find(address);
                return it == c.pingStatus.end() ? c.pingDefaultStatus : it->second;
            });
        }
        replies->push_back(SetReply(rq, status));
        return true;
    });
}

}  // namespace sim
