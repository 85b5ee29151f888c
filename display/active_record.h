#pragma once
// What the colour pages share in reaching the projector: a record read from ACTIVE that counts
// only when it arrived whole, a record stored as a new named file, and a stored file made
// active. Each shows the progress indicator over the page while it runs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/framework.h"

// Little-endian 16-bit words to and from the bytes of a record.
void WordsToBytes(const uint16_t* words, size_t count, uint8_t* bytes);
void BytesToWords(const uint8_t* bytes, size_t count, uint16_t* words);

// True when ACTIVE `code` gave all `size` bytes; a short or broken read is a failed read, so
// that a page never shows (or writes back) words it did not receive.
bool ReadActiveRecord(CWnd* page, int code, uint8_t* buffer, uint32_t size);
// ACTIVE data whose length tells what they hold: at most `capacity` bytes into `data`. True
// when the transfer ran to its end; a transfer broken off by a failure is a failed read.
bool ReadActiveData(CWnd* page, int code, uint32_t capacity, std::vector<uint8_t>& data);

// The page's values taken (stop on a refused value), a name asked with `prompt` in the picker of
// `directoryType`, then `build`'s record stored as a new file of `fileType` with a time stamp
// of zeros. Cancel, an empty name ("Must enter a filename !!") and a name longer than the
// projector takes ("File name is too long !!") store nothing.
void CreateRecordFile(CWnd* page, const char* prompt, int directoryType, int fileType,
                      const std::function<std::vector<uint8_t>()>& build);

// An existing file of `directoryType` picked with `prompt`; false when cancelled. The page is
// shown again from its members before anything else happens.
bool PickProjectorFile(CWnd* page, const char* prompt, int directoryType, std::string& name);
// `name` made the active file of ACTIVE `code`, then the projector's settling time.
void MakeFileActive(CWnd* page, int code, const std::string& name);
