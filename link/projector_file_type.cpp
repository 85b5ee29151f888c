/*
 * Turns projector file-type codes into display names. The switch in ProjectorKindName knows the
 * bare kinds; the other functions first strip the place or colour part from a code and then look
 * the kind up there. No state is kept, and the C strings returned are literals that the caller
 * must not free.
 */
#include "link/projector_file_type.h"

namespace {

// The per-colour ACTIVE codes exist for these kinds only.
bool HasColours(int kind) { return kind == kKindLutAl || kind == kKindLutDg || kind == kKindLutDgNc; }

}  // namespace

const char* ProjectorKindName(int kind) {
    switch (kind) {
    case kKindCsc0: return "CSC-0";
    case kKindCsc1: return "CSC-1";
    case kKindTcgd: return "TCGD";
    case kKindLutAl: return "LUT-AL";
    case kKindLutDg: return "LUT-DG";
    case kKindLutClut: return "LUT-CLUT";
    case kKindCscNc: return "CSC-NC";
    case kKindLutDgNc: return "LUT-DG-NC";
    case kKindSource: return "SOURCE";
    case kKindCsc: return "CSC";
    case kKindMisc: return "MISC";
    case kKindPcf: return "PCF";
    case kKindMcgd: return "MCGD";
    case kKindCscP7: return "CSC-P7";
    case kKindScreen: return "SCREEN";
    case kKindExtra: return "EXTRA";
    case kKindMacro: return "MACRO";
    case kKindTga: return "TGA";
    default: return nullptr;
    }
}

const char* FileTypeKindName(int fileType) {
    // Taking off the offset leaves the kind: 0x8E - 0x80 = 0x0E, "CSC-P7". Codes above 0xFF drop
    // to the last line, where the switch finds no case.
    if (fileType >= kFileTypeNamed && fileType <= 0xFF) return ProjectorKindName(fileType - kFileTypeNamed);
    if (fileType >= kFileTypeInPcf && fileType < kFileTypeNamed) {
        const int kind = fileType - kFileTypeInPcf;
        return kind <= kKindMisc ? ProjectorKindName(kind) : nullptr;
    }
    // 0x24 & 0x0F = 4, "LUT-DG". EXTRA (0x11) has low digit 1, a kind without colours, so it
    // passes on to the plain lookup below.
    if (fileType >= 0x10 && fileType < kFileTypeInPcf && HasColours(fileType & 0x0F))
        return ProjectorKindName(fileType & 0x0F);
    if (fileType < 0 || fileType == kKindMacro || fileType == kKindTga) return nullptr;  // no ACTIVE data
    return ProjectorKindName(fileType);
}

std::string ActiveCodeName(int code) {
    if (code < 0 || code >= kFileTypeInPcf) return {};
    const int kind = code & 0x0F;
    if (code >= 0x10 && !HasColours(kind)) {
        if (code != kKindExtra) return {};
        return ProjectorKindName(code);
    }
    const char* name = ProjectorKindName(kind);
    if (name == nullptr) return {};
    if (!HasColours(kind)) return name;
    static const char* const kColours[] = {"ALL", "Green", "Red", "Blue"};
    // The range check at the top keeps code below 0x40, so the index is 0 to 3.
    return std::string(name) + " (" + kColours[code >> 4] + ")";
}

std::string ProjectorFileDisplayName(const std::string& name, int fileType) {
    const char* kind = FileTypeKindName(fileType);
    return kind ? name + "." + kind : name;
}
