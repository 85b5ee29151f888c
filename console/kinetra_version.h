#pragma once
// The program's own version, shown in the title and the About box.
constexpr int KINETRA_VERSION_MAJOR = 8;
constexpr int KINETRA_VERSION_MINOR = 0;
constexpr int KINETRA_VERSION_BUILD = 92;
