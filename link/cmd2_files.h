#pragma once
// Projector file transfers: read a file or ACTIVE data, write a named file, write ACTIVE data
// directly, and set or query the active file of a kind (cmd2_files.cpp).
#include <cstddef>
#include <cstdint>

#include "link/cmd2_family.h"

class ILinkProgress;

// The longest name WriteProjectorFile sends; a longer one is refused before anything is sent.
constexpr size_t kProjectorFileNameMax = 118;

class Cmd2FileCommands : public Cmd2Family<Cmd2FileCommands> {
public:
    // fileType is a ProjectorFileType code (link/projector_file_type.h). size: the bytes
    // expected on entry, the bytes received on return. 1 after a successful select, also when
    // a later piece failed (size tells the caller it is short; the failure is logged, not the
    // "Finished" line); 0 otherwise. Invalid codes show a box (also in the other procedures).
    int ReadProjectorFile(int fileType, const CString& name, uint8_t* buffer, uint32_t& size,
                          ILinkProgress* progress);
    // The same; complete: the transfer ran to its end (an empty piece or the size expected).
    int ReadProjectorFile(int fileType, const CString& name, uint8_t* buffer, uint32_t& size,
                          ILinkProgress* progress, bool& complete);
    // A named file; timeStamp is the 7-byte wire time stamp of the PC file.
    int WriteProjectorFile(int fileType, const CString& name, const uint8_t timeStamp[7],
                           const uint8_t* data, uint32_t size, ILinkProgress* progress);
    int WriteActiveDirect(int fileType, const uint8_t* data, uint32_t size, ILinkProgress* progress);
    int SetSelectActive(int fileType, const CString& name, ILinkProgress* progress);
    // name in and out; flag: the active file's flag byte is not 0. 1 ok; -1 invalid reply or
    // command failed; -2 not sent or no reply; 0 type not accepted.
    int GetSelectActive(int fileType, CString& name, int& flag);
};
