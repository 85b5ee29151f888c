/*
 * Copies the product version and four strings from a version resource into plain fields. The first
 * resource that is not null sets m_read, which makes later calls do nothing; a null one leaves it
 * clear, so a later Read can still fill the fields.
 */
#include "installer/program_version_info.h"

#include "resources/tavrine/tavrine_resources.h"

CProgramVersionInfo* g_pProgramVersionInfo = nullptr;

namespace {
constexpr char kLanguageBlock[] = "040904B0";
}

CProgramVersionInfo::CProgramVersionInfo(const VersionResource* resource) { Read(resource); }

CProgramVersionInfo::CProgramVersionInfo() : CProgramVersionInfo(&TavrineVersionResource()) {}

void CProgramVersionInfo::Read(const VersionResource* resource) {
    if (m_read || resource == nullptr) return;
    m_read = true;
    // Example: productVersionMs 0x00020005 and productVersionLs 0x00010007 give major 2, minor 5
    // and build 7. The upper half of productVersionLs is not used.
    build = static_cast<uint16_t>(resource->productVersionLs & 0xFFFF);
    minor = static_cast<uint8_t>(resource->productVersionMs & 0xFF);
    major = static_cast<uint8_t>((resource->productVersionMs >> 16) & 0xFF);
    for (const VersionResource::StringBlock& block : resource->blocks) {
        if (block.language != kLanguageBlock) continue;
        for (const auto& [name, value] : block.strings) {
            if (name == "LegalCopyright") copyright = value;
            else if (name == "FileDescription") fileDescription = value;
            else if (name == "SpecialBuild") specialBuild = value;
            else if (name == "CompanyName") companyName = value;
        }
    }
}

std::string CProgramVersionInfo::ProgramName() const {
    return specialBuild.empty() ? fileDescription : fileDescription + " -- " + specialBuild;
}
