#pragma once
// Projector paths as the install steps use them.
#include <string>

// The directory, up to and including the last backslash, and the name after it. A path without
// a leading backslash gets one; trailing backslashes are dropped first, so that a directory path
// ("\CONFIG\") names that directory. false, with both outputs unchanged, when no name is left
// (the root itself, an empty path): such a name would ask the projector for a whole listing.
bool SplitProjectorPath(const std::string& path, std::string& directory, std::string& name);
