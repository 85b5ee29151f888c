#pragma once
// A fuzz target is one entry that takes any bytes. Built for libFuzzer (LUMORA_LIBFUZZER) the
// entry is the fuzzer's; in the test suite it is registered by name, and the replay test runs
// it over the kept inputs (fuzz/corpus/<name>/ and fuzz/regressions/<name>/).
//
//   LUMORA_FUZZ_TARGET(reply_framer) {
//       ... data, size ...
//       FUZZ_CHECK(invariant);
//       return 0;
//   }
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// The targets linked into this program, by name.
std::map<std::string, Entry>& Targets();
bool Register(const char* name, Entry entry);

// A folder of this process's own for the files a target writes (in memory where the machine
// has such a file system), one per name, removed at exit.
const std::string& ScratchFolder(const std::string& name);
// The bytes as the whole content of the file.
void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);

// A broken invariant: says which and aborts, so that the fuzzer and the replay both see a crash.
[[noreturn]] void Fail(const char* file, int line, const char* what);

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                               \
    do {                                                               \
        if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond);          \
    } while (0)

#ifdef LUMORA_LIBFUZZER
#define LUMORA_FUZZ_TARGET(name)                                                                  \
    static int FuzzEntry_##name(const uint8_t* data, size_t size);                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                     \
        return FuzzEntry_##name(data, size);                                                      \
    }                                                                                             \
    static int FuzzEntry_##name(const uint8_t* data, size_t size)
#else
#define LUMORA_FUZZ_TARGET(name)                                                                  \
    static int FuzzEntry_##name(const uint8_t* data, size_t size);                                \
    [[maybe_unused]] static const bool kFuzzRegistered_##name = ::fuzz::Register(#name, &FuzzEntry_##name); \
    static int FuzzEntry_##name(const uint8_t* data, size_t size)
#endif
