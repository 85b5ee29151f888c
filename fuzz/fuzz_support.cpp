#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

namespace fuzz {

std::map<std::string, Entry>& Targets() {
    static std::map<std::string, Entry> targets;
    return targets;
}

bool Register(const char* name, Entry entry) {
    Targets()[name] = entry;
    return true;
}

void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz
