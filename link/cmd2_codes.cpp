/*
 * Turns a command code into the text shown for it, using the message type where two commands share
 * one code. Cmd2Name and Cmd2PageName follow the same path: 0x81 goes to the sub-command table by
 * Cmd3, any other code goes through Find over kCodes. They differ only in the last step, where the
 * page variant prefers a row's pageName. The tables are constant and have static lifetime, so
 * returned pointers stay valid and the lookups need no set-up.
 */
#include "link/cmd2_codes.h"

namespace {

constexpr uint8_t kSet = CMD2_KIND_SET;
constexpr uint8_t kQuery = CMD2_KIND_QUERY;
// Covers types 2 to 5 only; the bridge types 6 and 7 need CMD2_KIND_BRIDGE, which is how the two
// rows of 0x00 stay distinct.
constexpr uint8_t kBoth = CMD2_KIND_SET | CMD2_KIND_QUERY;

// Rows with the same code stand in the order of preference for a message of unknown kind.
constexpr Cmd2CodeInfo kCodes[] = {
    {0x00, "CMD2_ACTIVE_DATA_PORT_SELECT", nullptr, kBoth},
    {0x00, "CMD2_BRIDGE_IN", nullptr, CMD2_KIND_BRIDGE},
    {0x01, "CMD2_PORT_292_A_SOURCE", nullptr, kBoth},
    {0x02, "CMD2_PORT_292_B_SOURCE", nullptr, kBoth},
    {0x03, "CMD2_PORT_292_DUAL_SOURCE", nullptr, kBoth},
    {0x04, "CMD2_DVI_A_SOURCE_TYPE_AND_PACKING", nullptr, kBoth},
    {0x05, "CMD2_DVI_B_SOURCE_TYPE_AND_PACKING", nullptr, kBoth},
    {0x06, "CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING", nullptr, kBoth},
    {0x07, "CMD2_PROCESSING_PATH_SELECT", nullptr, kBoth},
    {0x08, "CMD2_IMAGE_SCALER_BYPASS", nullptr, kBoth},
    {0x09, "CMD2_SMPTE_FIELD_BIT", nullptr, kBoth},
    {0x0B, "CMD2_PULL_DOWN_3_2_ENABLE", nullptr, kBoth},
    {0x0C, "CMD2_PULL_DOWN_OFFSET", nullptr, kBoth},
    {0x0D, "CMD2_PULL_DOWN_RESYNCHRONIZATION", nullptr, kBoth},
    {0x0E, "CMD2_IMAGE_FREEZE_ENABLE", nullptr, kBoth},
    {0x0F, "CMD2_LUT_BYPASS", nullptr, kBoth},
    {0x11, "CMD2_TEST_PATTERN_ENABLE", nullptr, kBoth},
    {0x12, "CMD2_IMAGE_ORIENTATION_SELECT", nullptr, kBoth},
    {0x13, "CMD2_VERTICAL_FREQUENCY", nullptr, kBoth},
    {0x14, "IIC-Write", nullptr, kSet},
    {0x14, "IIC-Read", nullptr, kQuery},
    {0x15, "CMD2_NATIVE_ARRAY_SIZE", nullptr, kQuery},
    {0x16, "CMD2_MIRROR_PARK", nullptr, kBoth},
    {0x17, "CMD2_EXECUTE_MACRO_FILE", nullptr, kSet},
    {0x18, "CMD2_BLANK_IMAGE", nullptr, kBoth},
    {0x19, "CMD2_VERTICAL_FREQUENCY_OFFSET", nullptr, kBoth},
    {0x1A, "CMD2_IMAGE_FILTER_DISABLE", nullptr, kBoth},
    {0x1C, "CMD2_FRAME_RATE_MULTIPLICATION", nullptr, kBoth},
    {0x20, "CMD2_LIST_FILES", nullptr, kQuery},
    {0x21, "CMD2_SELECT_ACTIVE", nullptr, kBoth},
    {0x22, "CMD2_SAVE_FROM_ACTIVE", nullptr, kSet},
    {0x23, "CMD2_WRITE_FILE_SELECT", "Write-File-Select", kSet},
    {0x25, "CMD2_WRITE_DATA", "Write-Data", kSet},
    {0x26, "CMD2_READ_FILE_SELECT", "Read-File-Select", kSet},
    {0x28, "CMD2_READ_DATA", "Read-Data", kQuery},
    {0x29, "CMD2_LOG_FILES", nullptr, kBoth},
    {0x2A, "CMD2_COPY_TO_PCF", nullptr, kSet},
    {0x2B, "CMD2_SAVE_FROM_PCF", nullptr, kSet},
    {0x2E, "Delete-File", nullptr, kSet},
    {0x2F, "File-Attributes", nullptr, kSet},
    {0x30, "CMD2_WRITE_ACTIVE_DIRECT", nullptr, kSet},
    {0x31, "CMD2_DISK_SPACE_AVAILABLE", nullptr, kQuery},
    {0x40, "CMD2_ETHERNET_PORT_CONFIG", nullptr, kBoth},
    {0x41, "CMD2_RS232_PORT_ID", nullptr, kQuery},
    {0x42, "CMD2_RS232_PORT_CONFIG", nullptr, kSet},
    {0x43, "CMD2_OPTO_ISOLATED_GPI_CONFIG", nullptr, kQuery},
    {0x44, "CMD2_OPTO_ISOLATED_GPO_CONFIG", nullptr, kBoth},
    {0x48, "Ping", nullptr, kSet},
    {0x49, "CMD2_BRIDGE_CONTROL", nullptr, kSet},
    {0x4A, "CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS", nullptr, kQuery},
    {0x50, "CMD2_COMPOSITE_CONTROL", nullptr, kBoth},
    {0x51, "CMD2_FADE_A", nullptr, kBoth},
    {0x52, "CMD2_FADE_B", nullptr, kBoth},
    {0x55, "CMD2_DISPLAY_RECTANGLE", nullptr, kSet},
    {0x57, "CMD2_TIMELINE_CONTROL", nullptr, kBoth},
    {0x58, "CMD2_SUBTITLE_CONTROL", nullptr, kBoth},
    {0x59, "CMD2_SUBTITLE_STATUS", nullptr, kQuery},
    {0x5A, "CMD2_METADATA_CONTROL", nullptr, kBoth},
    {0x5B, "CMD2_METADATA_STATUS", nullptr, kQuery},
    {0x60, "CMD2_SYSTEM_STATUS", nullptr, kQuery},
    {0x61, "CMD2_SYSTEM_SELF_TEST", nullptr, kSet},
    {0x62, "CMD2_VERSION", nullptr, kQuery},
    {0x63, "CMD2_TIMERS", nullptr, kBoth},
    {0x64, "CMD2_SET_RTC_TIME", nullptr, kBoth},
    {0x65, "CMD2_LOGIN", nullptr, kBoth},
    {0x66, "CMD2_LOGOUT", nullptr, kSet},
    {0x67, "CMD2_SERIAL_NUMBER", nullptr, kQuery},
    {0x68, "CMD2_SYSTEM_CONFIG", nullptr, kQuery},
    {0x6A, "CMD2_KEY_TRANSFER", nullptr, kSet},
    {0x6B, "CMD2_KEY_QUERY", nullptr, kQuery},
    {0x6C, "CMD2_DESTROY_KEY", nullptr, kSet},
    {0x70, "CMD2_3D_CONTROL", nullptr, kBoth},
    {0x71, "CMD2_3D_DARK_TIME_ADJUSTMENT", nullptr, kBoth},
    {0x72, "CMD2_3D_LR_OUTPUT_REFERENCE_DELAY", nullptr, kBoth},
    {0x80, "CMD2_LIST_DIRECTORIES", nullptr, kQuery},
    {0x82, "CMD2_FLASH_DATA_TYPE", nullptr, kSet},
    {0x83, "CMD2_FLASH_WRITE_DATA", nullptr, kSet},
    {0x84, "CMD2_FLASH_INSTALL", nullptr, kSet},
    {0x85, "CMD2_FILE_ATTRIBUTE_MANAGEMENT", nullptr, kSet},
    {0x86, "CMD2_FPGA_REGISTER_MANAGEMENT", nullptr, kBoth},
    {0x87, "Download-File-Select", nullptr, kSet},
    {0x88, "Download-Data", nullptr, kSet},
    {0x89, "Upload-File-Select", nullptr, kSet},
    {0x8A, "Upload-Data", nullptr, kQuery},
    {0x8D, "CMD2_VIEW_PORT_CONTROL", nullptr, kBoth},
    {0x8E, "CMD2_OVERLAY_FRAME_BUFFER_CONTROL", nullptr, kBoth},
    {0x8F, "CMD2_UPDATE_DEVICE", nullptr, kSet},
    {0x90, "CMD2_SCALAR_CALIBRATION", nullptr, kBoth},
    {0x91, "CMD2_SYSTEM_RESET", nullptr, kSet},
    {0x92, "CMD2_PORT_SECURITY", nullptr, kBoth},
    {0x93, "CMD2_FORMATTER_TYPE_SELECT", nullptr, kQuery},
    {0x94, "CMD2_MODULAR_FORMATTER_CONFIGURATION", nullptr, kBoth},
    {0x95, "CMD2_SEQUENCE_SET_SELECT", nullptr, kBoth},
    {0x96, "CMD2_SEQUENCE_SETS_AVAILABLE", nullptr, kQuery},
    {0x97, "CMD2_SEQUENCE_SET_DATA", nullptr, kQuery},
    {0x98, "CMD2_CLEAR_SMPTE_ERROR_COUNTS", nullptr, kSet},
    {0x99, "RawDspMessage", nullptr, kSet},
    {0x9A, "CMD2_GENERATE_CSR", nullptr, kQuery},
    {0x9B, "Set-Certificate", nullptr, kSet},
    {0x9B, "GetCertificate", nullptr, kQuery},
    {0x9D, "CMD2_ARM_TAMPER_SYSTEM", nullptr, kSet},
};

struct SubCommand {
    uint8_t cmd3;
    const char* name;
};

// Names for 0x81, which has no row in kCodes. The Cmd3 values are sparse (0x00 to 0x03, 0x40,
// 0x41, 0xFF), so the table is searched, not indexed. "Delete-File" is also the name of code 0x2E,
// so that text alone does not identify the command.
constexpr SubCommand kFileSystemSubCommands[] = {
    {CMD3_CHANGE_DIRECTORY, "Change-Directory"},
    {CMD3_COPY_FILE, "Copy-File"},
    {CMD3_RENAME, "Rename"},
    {CMD3_CREATE_DIRECTORY, "Create-Directory"},
    {CMD3_DELETE_DIRECTORY, "Delete-Directory"},
    {CMD3_DELETE_FILE, "Delete-File"},
    {CMD3_FORMAT_FILE_SYSTEM, "Format-File-System"},
};

// Folds a pair of message types into one CMD2_KIND_* bit, ready to be tested against a row's kinds
// with a single AND. Any type outside 2 to 7 gives 0, which matches no row and leaves the choice
// to the fallback in Find.
uint8_t KindOfType(uint8_t type) {
    switch (type) {
    case 2: case 3: return CMD2_KIND_SET;
    case 4: case 5: return CMD2_KIND_QUERY;
    case 6: case 7: return CMD2_KIND_BRIDGE;
    default: return 0;  // a NACK says nothing of the request's kind
    }
}

// Returns the first row whose code and kind both match, so row order matters only among rows of
// the same code. For 0x9B, type 4 yields the query bit, passes over "Set-Certificate" and returns
// "GetCertificate"; type 2 stops at the first of the two.
const Cmd2CodeInfo* Find(uint8_t cmd2, uint8_t type) {
    const uint8_t kind = KindOfType(type);
    const Cmd2CodeInfo* first = nullptr;
    for (const Cmd2CodeInfo& info : kCodes) {
        if (info.code != cmd2) continue;
        if (info.kinds & kind) return &info;
        // Kept for a type that fits no row of the code: 0x14 with type 1 still gives "IIC-Write",
        // and the set-only 0x17 is still named when it comes as a query. A non-null result
        // therefore does not prove that the code may travel in that type.
        if (!first) first = &info;
    }
    // Still null when no row carries the code, as for 0x0A.
    return first;
}

}  // namespace

// The span views kCodes itself, so callers see the rows in the order that Find relies on.
std::span<const Cmd2CodeInfo> Cmd2Codes() { return kCodes; }

const char* FileSystemSubCommandName(uint8_t cmd3) {
    for (const SubCommand& sub : kFileSystemSubCommands)
        if (sub.cmd3 == cmd3) return sub.name;
    return nullptr;
}

const char* Cmd2Name(uint8_t cmd2, uint8_t type, uint8_t cmd3) {
    // Settled before the table search, and the type plays no part. A caller that leaves cmd3 at
    // its default of 0 gets "Change-Directory", so the real Cmd3 must be passed for 0x81.
    if (cmd2 == CMD2_FILE_SYSTEM) return FileSystemSubCommandName(cmd3);
    const Cmd2CodeInfo* info = Find(cmd2, type);
    return info ? info->name : nullptr;
}

const char* Cmd2PageName(uint8_t cmd2, uint8_t type, uint8_t cmd3) {
    if (cmd2 == CMD2_FILE_SYSTEM) return FileSystemSubCommandName(cmd3);
    const Cmd2CodeInfo* info = Find(cmd2, type);
    // An unknown code must leave here, because the next line reads the row.
    if (!info) return nullptr;
    // A null pageName means that the log name serves both uses: 0x23 becomes "Write-File-Select",
    // while 0x20 stays "CMD2_LIST_FILES".
    return info->pageName ? info->pageName : info->name;
}
