#pragma once
// The installer's own version (product version 3.1.0.28): its window title and the check of
// the version a release-installation file requires.
constexpr int TAVRINE_VERSION_MAJOR = 3;
constexpr int TAVRINE_VERSION_MINOR = 1;
constexpr int TAVRINE_VERSION_BUILD = 28;
