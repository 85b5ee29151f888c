#pragma once
// The program's version as its version resource gives it: the product version's major, minor
// and build, and four strings of the U.S. English block. Read once; what the resource lacks
// stays 0 or empty.
#include <cstdint>
#include <string>

struct VersionResource;

class CProgramVersionInfo {
public:
    // Reads the program's own resource (nullptr: there is none).
    explicit CProgramVersionInfo(const VersionResource* resource);
    CProgramVersionInfo();

    // Once only: later calls keep what the first one read.
    void Read(const VersionResource* resource);

    uint16_t build = 0;
    uint8_t minor = 0;
    uint8_t major = 0;
    std::string copyright;
    std::string fileDescription;
    std::string specialBuild;
    std::string companyName;

    // "<FileDescription>" or "<FileDescription> -- <SpecialBuild>".
    std::string ProgramName() const;

private:
    bool m_read = false;
};

// The one record, made by the main dialog's start-up (nullptr before and after it).
extern CProgramVersionInfo* g_pProgramVersionInfo;
