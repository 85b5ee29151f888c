#pragma once
// File-system commands: listings, disk space, change/create directory, delete, format
// (cmd2_filesys.cpp).
#include <cstdint>

#include "link/cmd2_family.h"

class Cmd2FileSysCommands : public Cmd2Family<Cmd2FileSysCommands> {
public:
    // Listings: the first request carries the start selector, every further one 0 (next
    // entry); replies may be pipelined. kind/selector out: the reply's Cmd3 (kListEnd at the
    // end of the list). dateTime: the entry's 7-byte wire time stamp. An entry too short for
    // its fixed fields is logged and gives kCmd2EntrySkipped (name empty, kind/selector set).
    int SendListDirectories(int selector, int flushInput);
    int ReadListDirectoriesReply(int& kind, CString& name, uint32_t& size, uint8_t dateTime[7],
                                 uint8_t& attributes);
    int SendListFiles(int selector, int flushInput);
    int ReadListFilesReply(int& selector, CString& name, uint32_t& size, uint8_t dateTime[7],
                           uint8_t& attributes);
    int SendDiskSpaceAvailable(int flushInput);
    int ReadDiskSpaceAvailableReply(uint32_t& available, uint32_t& total);
    int SetChangeDirectory(const CString& path);
    int SetCreateDirectory(const CString& path);
    int SetDeleteFile(const CString& path);  // kCmd2FileNotPresent, silently, for status 2
    int SetFormatFileSystem();
};

// Delete-File answered status 2.
constexpr int kCmd2FileNotPresent = -101;

// Listings of CMD2_LIST_DIRECTORIES and CMD2_LIST_FILES (Cmd3): the first request of a
// directory listing, every further request, the end of a list, a listing the login level does
// not allow, and the shortest entry (size, time stamp, attributes).
constexpr uint8_t kListDirectoriesFirst = 0x10;
constexpr uint8_t kListDirectoriesOther = 0x11;
constexpr uint8_t kListNext = 0x00;
constexpr uint8_t kListEnd = 0x01;
constexpr uint8_t kListFilesNoPrivilege = 0x03;
constexpr int kListEntryHeaderBytes = 12;
// A listing reader's result for an entry shorter than kListEntryHeaderBytes: logged, and the
// caller goes on with the next entry.
constexpr int kCmd2EntrySkipped = 3;

// One entry of a listing reply: size, time stamp, attributes, then the name up to the end of
// the data or its first NUL. false (outputs untouched but the name, emptied) when the data are
// too short to hold the fixed fields.
bool DecodeListingEntry(const CProjMsg& reply, CString& name, uint32_t& size, uint8_t dateTime[7],
                        uint8_t& attributes);

// A delete whose op leaves the status to its caller: 1 with the line successPrefix + path;
// kCmd2FileNotPresent, silently, for status 2; the op's status text and result otherwise.
int DeletePath(CCmd2Protocol& lib, const Cmd2Op& op, uint8_t cmd3, const CString& path,
               const CString& successPrefix);
