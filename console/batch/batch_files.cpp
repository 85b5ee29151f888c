// The file keywords that build their own messages: transfers both ways, rename and attributes.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "console/batch/batch_processor.h"
#include "link/link.h"
#include "platform/file_io.h"
#include "platform/format.h"

using namespace batch;

namespace {

constexpr int kReplyTimeoutMs = 4000;
constexpr uint8_t kCmd2FileSystem = 0x81;
constexpr uint8_t kFsRename = 0x02;
constexpr uint8_t kCmd2FileAttributes = 0x85;
constexpr uint8_t kCmd2DownloadFileSelect = 0x87;
constexpr uint8_t kCmd2DownloadData = 0x88;
constexpr uint8_t kCmd2UploadFileSelect = 0x89;
constexpr uint8_t kCmd2UploadData = 0x8A;
constexpr size_t kMaxAttributeName = 255;

constexpr const char* kNeedsAtLeastOne = "ERROR: This batch command needs at least 1 parameter !!";
constexpr const char* kNeedsTwo = "ERROR: This batch command needs at least 2 parameters !!";

// Serial links move small chunks so that one message does not hold the line for seconds.
int ChunkSize(const BatchLink& link) { return link.isSerial() ? 0x800 : 0xF800; }

// Sets the header and an empty length but leaves m_data alone; DoPutFile relies on that, as its
// chunk is already in the packet when it calls this.
void Build(CProjMsg* m, uint8_t type, uint8_t cmd2, uint8_t cmd3) {
    m->m_type = type;
    m->m_cmd2 = cmd2;
    m->m_cmd3 = cmd3;
    m->SetLength(0);
}

// Closes the file on every way out of DoPutFile, which returns from many places.
struct FileCloser {
    FILE* f;
    ~FileCloser() { if (f != nullptr) std::fclose(f); }
};

}  // namespace

// Sends the PC file in two stages: a select message with size, time, flags and name, then data
// messages, each of which must be answered before the next. Returns 1 once the whole size has gone
// out, otherwise 0.
int CBatchProcessor::DoPutFile(const Tokens& t) {
    if (!Needs(t, 1, kNeedsAtLeastOne)) return 0;
    const std::string& path = t[1];
    // Only the last part of the path is sent as the name; the PC folders mean nothing to the
    // projector.
    const std::string name = LastPart(path);
    if (name.empty()) return 0;
    uint32_t flags = 0;
    if (t.size() > 2 && !Number(t, 2, 16, &flags)) return 0;
    FileCloser file{std::fopen(PcPath(path).c_str(), "rb")};
    if (file.f == nullptr) return LogLine(LOG_ERROR, "File could not be opened !!\r\n" + path), 0;
    // Whole chunks are read straight into the packet.
    std::setvbuf(file.f, nullptr, _IONBF, 0);
    struct stat info;
    struct tm utc;
    // Opening a directory for reading can succeed on Linux, so the open handle is checked for a
    // regular file.
    if (::fstat(fileno(file.f), &info) != 0 || !S_ISREG(info.st_mode))
        return LogLine(LOG_ERROR, "File could not be opened !!\r\n" + path), 0;
    // Fills info again; the size and the time sent below both come from this call. The time is
    // converted to UTC, not local time.
    if (::stat(PcPath(path).c_str(), &info) != 0 || gmtime_r(&info.st_mtime, &utc) == nullptr)
        return LogLine(LOG_ERROR, "Could not get file date/time !!\r\n" + path), 0;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    // The select message holds the size in 32 bits.
    if (size > 0xFFFFFFFFull) return LogLine(LOG_ERROR, "ERROR: File larger than 4 GiB !!\r\n" + path), 0;
    CProjMsg& m = *packet_;
    Build(&m, MSG_TYPE_SET, kCmd2DownloadFileSelect, 0);
    const int year = utc.tm_year + 1900;
    // The size goes lowest byte first: 0x00012345 becomes 45 23 01 00. The month is counted from 0
    // in tm and from 1 here, and the year is split in two, 2024 into 24 and 20.
    const uint8_t select[13] = {0x01,
                                static_cast<uint8_t>(size),
                                static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size >> 16),
                                static_cast<uint8_t>(size >> 24),
                                static_cast<uint8_t>(utc.tm_sec),
                                static_cast<uint8_t>(utc.tm_min),
                                static_cast<uint8_t>(utc.tm_hour),
                                static_cast<uint8_t>(utc.tm_mday),
                                static_cast<uint8_t>(utc.tm_mon + 1),
                                static_cast<uint8_t>(year % 100),
                                static_cast<uint8_t>(year / 100),
                                static_cast<uint8_t>(flags)};
    // The name follows the 13 bytes directly, without a closing zero; its end is the message's
    // length.
    std::string data(reinterpret_cast<const char*>(select), sizeof select);
    data += name;
    m.SetData(data.data(), static_cast<uint16_t>(std::min<size_t>(data.size(), kProjMsgMaxData)));
    // The packet holds the request and then the reply, so it has to be built anew before each
    // exchange. The four texts are for the four ways it can fail.
    if (!Exchange(kReplyTimeoutMs, MSG_TYPE_SET_REPLY,
                  {"ERROR: Could not send Download-File-Select command !!",
                   "ERROR: Invalid (or no) response (Download-File-Select) !!",
                   "ERROR: Invalid response (Download-File-Select) !!",
                   "ERROR: Command failed (Download-File-Select) (%d) !!"}))
        return 0;
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    // The progress range is an int, so sizes and positions are capped at 0x7FFFFFFF; beyond 2 GiB
    // the bar is full before the transfer ends.
    progress->SetRange(static_cast<int>(std::min<uint64_t>(size, 0x7FFFFFFF)));
    progress->SetText("Sending " + name + " to the projector...");
    progress->SetPos(0);
    // Either chunk size fits the 16-bit length. With 0xF800, a file of 100000 bytes goes as 63488
    // and 36512.
    const int chunk = ChunkSize(*link_);
    uint64_t sent = 0;
    // An empty file sends no data message; the select message alone completes it.
    while (sent < size) {
        // Read into the packet only now, after the previous exchange is over, because the reply to
        // it used the same packet.
        const size_t got = std::fread(m.m_data, 1, static_cast<size_t>(chunk), file.f);
        // Zero means the end of the file or a read error; the comparison of sent with size after
        // the loop turns either into a failure.
        if (got == 0) break;
        Build(&m, MSG_TYPE_SET, kCmd2DownloadData, 0);
        m.SetLength(static_cast<uint16_t>(got));
        if (!Exchange(kReplyTimeoutMs, MSG_TYPE_SET_REPLY,
                      {"ERROR: Could not send Download-Data command !!",
                       "ERROR: Invalid (or no) response (Download-Data) !!", "ERROR: Invalid response (Download-Data) !!",
                       "ERROR: Command failed (Download-Data) (%d) !!"}))
            return 0;
        sent += got;
        progress->SetPos(static_cast<int>(std::min<uint64_t>(sent, 0x7FFFFFFF)));
        progress->PumpMessages();
        // A stop that comes with the last chunk is ignored, since the file has then been sent
        // completely.
        if (Stopped() && sent < size) return LogLine(LOG_ERROR, "ERROR: PUT_FILE stopped by user !!"), 0;
    }
    // A file that shrank or could not be read is no complete transfer.
    if (sent < size)
        return LogLine(LOG_ERROR, StrPrintf("ERROR: Only %llu of %llu bytes could be read !!\r\n",
                                            static_cast<unsigned long long>(sent),
                                            static_cast<unsigned long long>(size)) +
                                      path),
               0;
    LogLine(LOG_PROGRAM_INFO, "File sent to the projector: " + path);
    return 1;
}

// Selects the file on the projector, then asks for one chunk after another until an empty one
// comes. The PC file is opened before anything is sent, so a target that can't be written costs no
// transfer.
int CBatchProcessor::DoGetFile(const Tokens& t) {
    if (!Needs(t, 1, kNeedsAtLeastOne)) return 0;
    const std::string& name = t[1];
    // A projector name's folders are the projector's: by default the file lands here.
    const std::string pcPath = t.size() > 2 ? t[2] : LastPart(name);
    // Written beside the target and put in place only once complete, so that a refused or
    // broken transfer keeps the PC file as it was.
    plat::AtomicFile out;
    if (pcPath.empty() || !out.Open(PcPath(pcPath)))
        return LogLine(LOG_ERROR, "File could not be opened on PC (GET_FILE) !!"), 0;
    const std::string receiving = "Receiving " + name + " from the projector (writing to " + pcPath + ")...";
    LogLine(LOG_PROGRAM_INFO, receiving);
    CProjMsg& m = *packet_;
    Build(&m, MSG_TYPE_SET, kCmd2UploadFileSelect, 0);
    m.SetData(name.data(), static_cast<uint16_t>(std::min<size_t>(name.size(), kProjMsgMaxData)));
    if (!Exchange(kReplyTimeoutMs, MSG_TYPE_SET_REPLY,
                  {"ERROR: Could not send Upload-File-Select command !!",
                   "ERROR: Invalid (or no) response (Upload-File-Select) !!",
                   "ERROR: Invalid response (Upload-File-Select) !!",
                   "ERROR: Command failed (Upload-File-Select) (%d) !!"}))
        return 0;
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    // The size isn't known here, so the bar stands at 1 of 2 for the whole transfer.
    progress->SetRange(2);
    progress->SetText(receiving);
    progress->SetPos(1);
    const int chunk = ChunkSize(*link_);
    uint64_t received = 0;
    for (;;) {
        Build(&m, MSG_TYPE_QUERY, kCmd2UploadData, 0);
        // The wanted chunk size, low byte first: 0xF800 goes as 00 F8, and 0x800 on a serial link
        // as 00 08.
        const uint8_t ask[2] = {static_cast<uint8_t>(chunk), static_cast<uint8_t>(chunk >> 8)};
        m.SetData(ask, 2);
        if (!Exchange(kReplyTimeoutMs, MSG_TYPE_QUERY_REPLY,
                      {"ERROR: Could not send Upload-Data command !!", "ERROR: Invalid (or no) response (Upload-Data) !!",
                       "ERROR: Invalid response (Upload-Data) !!", "ERROR: Failure detected (Upload-Data) (%d)!!"}))
            return 0;
        const int length = m.ClampedLength();
        // Only an empty reply ends the file. A chunk shorter than asked for is written, and the
        // next one is requested.
        if (length == 0) break;
        received += static_cast<uint64_t>(length);
        // Checked before the write, so the chunk that passes the limit is not written. This also
        // ends a transfer whose empty reply never comes.
        if (received > getFileLimit_)
            return LogLine(LOG_ERROR, "ERROR: No end of the file after 4 GiB (GET_FILE) !!"), 0;
        if (!out.Write(m.m_data, static_cast<size_t>(length)))
            return LogLine(LOG_ERROR, "ERROR: Could not write the PC file (GET_FILE) !!\r\n" + pcPath), 0;
        progress->PumpMessages();
        // Asked after every chunk, even one that may be the last: the end shows only with the
        // next, empty reply, so a stop here always abandons the file.
        if (Stopped()) return LogLine(LOG_ERROR, "ERROR: GET_FILE stopped by user !!"), 0;
    }
    // The target is replaced only here; every earlier return leaves without a commit.
    if (!out.Commit()) return LogLine(LOG_ERROR, "ERROR: Could not write the PC file (GET_FILE) !!\r\n" + pcPath), 0;
    LogLine(LOG_PROGRAM_INFO, "Finished receiving " + name + " from the projector (placed into " + pcPath + ")");
    return 1;
}

int CBatchProcessor::DoRenameFile(const Tokens& t) {
    if (!Needs(t, 2, kNeedsTwo)) return 0;
    // Both names travel in one block with a zero byte between them and none at the end. A.BIN and
    // B.BIN make 11 bytes.
    std::string data = t[1];
    data += '\0';
    data += t[2];
    CProjMsg& m = *packet_;
    Build(&m, MSG_TYPE_SET, kCmd2FileSystem, kFsRename);
    m.SetData(data.data(), static_cast<uint16_t>(std::min<size_t>(data.size(), kProjMsgMaxData)));
    if (!Exchange(kReplyTimeoutMs, MSG_TYPE_SET_REPLY,
                  {"ERROR: Could not send Rename command !!", "ERROR: Invalid (or no) response (Rename) !!",
                   "ERROR: Invalid response (Rename) !!", "ERROR: Command failed (%d) (Rename) !!"}))
        return 0;
    LogLine(LOG_PROGRAM_INFO, "The object " + t[1] + " was renamed to " + t[2]);
    return 1;
}

// Turns the letters into one flag byte and sends it ahead of the name. A wrong letter or a name
// that is too long is refused before anything is sent.
int CBatchProcessor::DoFileAttributes(const Tokens& t) {
    if (!Needs(t, 2, kNeedsTwo)) return 0;
    uint8_t flags = 0;
    // A lone 0 skips the letters and sends flags of zero, with no attribute set.
    if (t[1] != "0") {
        // The letters add up in any order, and a repeated one changes nothing: RA gives 0x21. Only
        // capitals are accepted.
        for (char c : t[1]) {
            switch (c) {
            case 'R': flags |= 0x01; break;
            case 'H': flags |= 0x02; break;
            case 'S': flags |= 0x04; break;
            case 'A': flags |= 0x20; break;
            default: LogLine(LOG_ERROR, "ERROR: Invalid File Attributes specified !!"); return 0;
            }
        }
    }
    const std::string& name = t[2];
    // A long name is refused, not cut as in the other commands, so the data below is at most 256
    // bytes and its size fits 16 bits.
    if (name.size() > kMaxAttributeName)
        return LogLine(LOG_ERROR, StrPrintf("ERROR: File name longer than %zu characters !!", kMaxAttributeName)), 0;
    std::string data(1, static_cast<char>(flags));
    data += name;
    CProjMsg& m = *packet_;
    Build(&m, MSG_TYPE_SET, kCmd2FileAttributes, 0);
    m.SetData(data.data(), static_cast<uint16_t>(data.size()));
    if (!Exchange(kReplyTimeoutMs, MSG_TYPE_SET_REPLY,
                  {"ERROR: Could not send CMD2_FILE_ATTRIBUTE_MANAGEMENT command !!",
                   "ERROR: Invalid (or no) response (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!",
                   "ERROR: Invalid response (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!",
                   "ERROR: Command failed (%d) (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!"}))
        return 0;
    LogLine(LOG_PROGRAM_INFO, "Attributes changed for file: " + name);
    return 1;
}
