#pragma once
// ProjectorFileType: the one-byte code (Cmd3 of every file command) that names a kind of
// projector data and where it is: in ACTIVE (the kind itself), inside a PCF file (0x40 + kind,
// read only) or a named file (0x80 + kind).
#include <cstdint>
#include <string>

using ProjectorFileType = uint8_t;

enum ProjectorFileKind : uint8_t {
    kKindCsc0 = 0x00,
    kKindCsc1 = 0x01,
    kKindTcgd = 0x02,
    kKindLutAl = 0x03,
    kKindLutDg = 0x04,
    kKindLutClut = 0x05,
    kKindCscNc = 0x06,
    kKindLutDgNc = 0x07,
    kKindSource = 0x08,
    kKindCsc = 0x09,
    kKindMisc = 0x0B,
    kKindPcf = 0x0C,
    kKindMcgd = 0x0D,
    kKindCscP7 = 0x0E,
    kKindScreen = 0x0F,
    kKindExtra = 0x11,
    kKindEntireActive = 0x12,  // ACTIVE as a whole, read only
    kKindMacro = 0x20,
    kKindTga = 0x21,
};

constexpr uint8_t kFileTypeInPcf = 0x40;
constexpr uint8_t kFileTypeNamed = 0x80;
// Colour offsets of the per-colour ACTIVE codes of LUT-AL, LUT-DG and LUT-DG-NC.
constexpr uint8_t kFileTypeGreen = 0x10;
constexpr uint8_t kFileTypeRed = 0x20;
constexpr uint8_t kFileTypeBlue = 0x30;

constexpr ProjectorFileType NamedFileType(uint8_t kind) { return static_cast<ProjectorFileType>(kFileTypeNamed | kind); }
constexpr ProjectorFileType PcfFileType(uint8_t kind) { return static_cast<ProjectorFileType>(kFileTypeInPcf | kind); }

// Colour index of the per-colour ACTIVE data: 0 all colours, 1 green, 2 red, 3 blue. The
// per-colour ACTIVE code of LUT-AL, LUT-DG and LUT-DG-NC is the kind plus 16 times the index.
constexpr ProjectorFileType ActiveColourCode(uint8_t kind, int colourIndex) {
    return static_cast<ProjectorFileType>(kind + 0x10 * colourIndex);
}

// The kind's name ("CSC-P7", "LUT-DG-NC"), nullptr for a number that names no kind (0x0A, 0x10,
// 0x12 and above except MACRO and TGA).
const char* ProjectorKindName(int kind);

// The name of the kind that a file-type code refers to, wherever the data are: a named file
// (0x80 + kind), a kind inside a PCF (0x40 + kind, up to MISC), an ACTIVE code, per-colour codes
// included (0x24 gives "LUT-DG"). nullptr for a code outside the table.
const char* FileTypeKindName(int fileType);

// An ACTIVE code as the texts show it: the kind's name, for the three per-colour kinds with the
// colour in brackets ("LUT-AL (ALL)", "LUT-DG (Red)", "LUT-DG-NC (Blue)"). Empty for a code that
// is not an ACTIVE code of a kind.
std::string ActiveCodeName(int code);

// A named file as the texts show it: the name, "." and the kind's name ("ABC.CSC-P7"). fileType
// is any code of the kind (named, PCF or ACTIVE); an unknown code leaves the name alone.
std::string ProjectorFileDisplayName(const std::string& name, int fileType);
