#pragma once
// Commands only the firmware installer sends: the formatter sub-type, the listing of one name,
// deleting a directory, a file's attributes, the plain file transfer, the projector's identity,
// and the version and status reads that take a reply only when it holds every byte read
// (cmd2_installer.cpp).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/cmd2_family.h"

class Cmd2InstallerCommands : public Cmd2Family<Cmd2InstallerCommands> {
public:
    // CMD2_SYSTEM_CONFIG selector 0x40: 1 and the byte; 0 (the byte untouched) otherwise.
    int GetFormatterSubType(uint8_t& subType);

    // CMD2_LIST_DIRECTORIES for one name (Cmd3 0x11, the name without terminator), input
    // flushed: 1 sent, 0 not. An empty name is refused before anything is sent: the projector
    // would take the request for a listing of the whole directory.
    int SendListDirectoriesNamed(const CString& name);
    // The reply: 1 an entry (its fields stored); 0 the end of the list, nothing stored; -1 no
    // reply; -3 any other reply. Behind an entry the projector sends the end marker: it is read
    // here, within the reply's deadline, so that it is never taken for the next request's reply.
    int ReadListDirectoriesNamedReply(CString& name, uint32_t& size, uint8_t dateTime[7], uint8_t& attributes);

    // Delete-Directory: 1; kCmd2FileNotPresent (-101), silently, when there is none; 0 otherwise.
    int SetDeleteDirectory(const CString& name);
    // CMD2_FILE_ATTRIBUTE_MANAGEMENT: the attribute byte (listing bits) for the file.
    int SetFileAttributes(const CString& name, uint8_t attributes);
    // Download-File-Select: the header (0x01, size, time stamp, attributes) and the name.
    int SetDownloadFileSelect(const CString& name, const uint8_t dateTime[7], uint8_t attributes, uint32_t size);
    // 1; 0 refused (also a chunk above kInstallerChunkMax, before anything is sent); -1 invalid
    // reply; -2 not sent or no reply.
    int SetDownloadData(const uint8_t* data, uint16_t length);
    int SetUploadFileSelect(const CString& name);
    // count: in the bytes wanted (at most kInstallerChunkMax), out the bytes received, which
    // replace data. Results as SetDownloadData; more bytes than asked for is refused (0).
    int GetUploadData(uint16_t& count, std::vector<uint8_t>& data);

    // The projector's identity: the MAC address (Ethernet item 0x02), 1 and six bytes.
    int GetProjectorId(uint8_t id[6]);

    // CMD2_VERSION's reply, invalid (0) when it lacks any of the four version bytes.
    int ReadFullVersionReply(int component, uint32_t& version);
    // CMD2_SYSTEM_STATUS, invalid (0) when the reply holds fewer than count bytes; the first
    // count bytes into buffer.
    int GetSystemStatusBytes(uint8_t* buffer, uint16_t count);
};

// The largest chunk of Download-Data and Upload-Data.
constexpr uint16_t kInstallerChunkMax = 0xF800;

// The longest names the requests take: each request is built in a fixed area (272 bytes with
// the attribute byte or the 13-byte select header in front, 256 bytes for Upload-File-Select)
// that keeps a terminator after the name.
constexpr size_t kFileAttributesNameMax = 272 - 1 - 1;
constexpr size_t kDownloadSelectNameMax = 272 - 13 - 1;
constexpr size_t kUploadSelectNameMax = 256 - 1;

// CMD2_SYSTEM_CONFIG selector of the formatter sub-type.
constexpr uint8_t kSystemConfigFormatterSubType = 0x40;
