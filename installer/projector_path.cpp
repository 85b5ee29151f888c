/*
 * Splits a projector path at its last backslash once both ends are put in order: "CONFIG\NET\"
 * gives "\CONFIG\" and "NET".
 */
#include "installer/projector_path.h"

bool SplitProjectorPath(const std::string& path, std::string& directory, std::string& name) {
    std::string full = path.empty() || path.front() != '\\' ? "\\" + path : path;
    while (full.size() > 1 && full.back() == '\\') full.pop_back();
    // Always found, since full begins with a backslash.
    const size_t last = full.find_last_of('\\');
    if (last + 1 >= full.size()) return false;
    directory = full.substr(0, last + 1);
    name = full.substr(last + 1);
    return true;
}
