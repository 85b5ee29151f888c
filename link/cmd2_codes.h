#pragma once
// The command codes (Cmd2, the second header byte) of every message the suite sends, named as
// the log texts name them. Codes that the texts call by hyphenated words get a constant derived
// from those words (Download-File-Select -> CMD2_DOWNLOAD_FILE_SELECT); Cmd2Name gives the text.
#include <cstdint>
#include <span>

// 0x00 carries two commands: the ACTIVE data port in sets and queries, the bridge in types 6/7.
constexpr uint8_t CMD2_ACTIVE_DATA_PORT_SELECT = 0x00;
constexpr uint8_t CMD2_BRIDGE_IN = 0x00;
constexpr uint8_t CMD2_PORT_292_A_SOURCE = 0x01;
constexpr uint8_t CMD2_PORT_292_B_SOURCE = 0x02;
constexpr uint8_t CMD2_PORT_292_DUAL_SOURCE = 0x03;
constexpr uint8_t CMD2_DVI_A_SOURCE_TYPE_AND_PACKING = 0x04;
constexpr uint8_t CMD2_DVI_B_SOURCE_TYPE_AND_PACKING = 0x05;
constexpr uint8_t CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING = 0x06;
constexpr uint8_t CMD2_PROCESSING_PATH_SELECT = 0x07;
constexpr uint8_t CMD2_IMAGE_SCALER_BYPASS = 0x08;
constexpr uint8_t CMD2_SMPTE_FIELD_BIT = 0x09;
constexpr uint8_t CMD2_PULL_DOWN_3_2_ENABLE = 0x0B;
constexpr uint8_t CMD2_PULL_DOWN_OFFSET = 0x0C;
constexpr uint8_t CMD2_PULL_DOWN_RESYNCHRONIZATION = 0x0D;
constexpr uint8_t CMD2_IMAGE_FREEZE_ENABLE = 0x0E;
constexpr uint8_t CMD2_LUT_BYPASS = 0x0F;
constexpr uint8_t CMD2_TEST_PATTERN_ENABLE = 0x11;
constexpr uint8_t CMD2_IMAGE_ORIENTATION_SELECT = 0x12;
constexpr uint8_t CMD2_VERTICAL_FREQUENCY = 0x13;
// 0x14: "IIC-Write" as a set, "IIC-Read" as a query.
constexpr uint8_t CMD2_IIC_WRITE = 0x14;
constexpr uint8_t CMD2_IIC_READ = 0x14;
constexpr uint8_t CMD2_NATIVE_ARRAY_SIZE = 0x15;
constexpr uint8_t CMD2_MIRROR_PARK = 0x16;
constexpr uint8_t CMD2_EXECUTE_MACRO_FILE = 0x17;
constexpr uint8_t CMD2_BLANK_IMAGE = 0x18;
constexpr uint8_t CMD2_VERTICAL_FREQUENCY_OFFSET = 0x19;
constexpr uint8_t CMD2_IMAGE_FILTER_DISABLE = 0x1A;
constexpr uint8_t CMD2_FRAME_RATE_MULTIPLICATION = 0x1C;
constexpr uint8_t CMD2_LIST_FILES = 0x20;
constexpr uint8_t CMD2_SELECT_ACTIVE = 0x21;
constexpr uint8_t CMD2_SAVE_FROM_ACTIVE = 0x22;
constexpr uint8_t CMD2_WRITE_FILE_SELECT = 0x23;    // pages: "Write-File-Select"
constexpr uint8_t CMD2_WRITE_DATA = 0x25;           // pages: "Write-Data"
constexpr uint8_t CMD2_READ_FILE_SELECT = 0x26;     // pages: "Read-File-Select"
constexpr uint8_t CMD2_READ_DATA = 0x28;            // pages: "Read-Data"
constexpr uint8_t CMD2_LOG_FILES = 0x29;
constexpr uint8_t CMD2_COPY_TO_PCF = 0x2A;
constexpr uint8_t CMD2_SAVE_FROM_PCF = 0x2B;
constexpr uint8_t CMD2_DELETE_FILE = 0x2E;          // "Delete-File" of a typed file
constexpr uint8_t CMD2_FILE_ATTRIBUTES = 0x2F;      // "File-Attributes"
constexpr uint8_t CMD2_WRITE_ACTIVE_DIRECT = 0x30;
constexpr uint8_t CMD2_DISK_SPACE_AVAILABLE = 0x31;
constexpr uint8_t CMD2_ETHERNET_PORT_CONFIG = 0x40;
constexpr uint8_t CMD2_RS232_PORT_ID = 0x41;
constexpr uint8_t CMD2_RS232_PORT_CONFIG = 0x42;
constexpr uint8_t CMD2_OPTO_ISOLATED_GPI_CONFIG = 0x43;
constexpr uint8_t CMD2_OPTO_ISOLATED_GPO_CONFIG = 0x44;
constexpr uint8_t CMD2_PING = 0x48;                 // "Ping"
constexpr uint8_t CMD2_BRIDGE_CONTROL = 0x49;
constexpr uint8_t CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS = 0x4A;
constexpr uint8_t CMD2_COMPOSITE_CONTROL = 0x50;
constexpr uint8_t CMD2_FADE_A = 0x51;
constexpr uint8_t CMD2_FADE_B = 0x52;
constexpr uint8_t CMD2_DISPLAY_RECTANGLE = 0x55;
constexpr uint8_t CMD2_TIMELINE_CONTROL = 0x57;
constexpr uint8_t CMD2_SUBTITLE_CONTROL = 0x58;
constexpr uint8_t CMD2_SUBTITLE_STATUS = 0x59;
constexpr uint8_t CMD2_METADATA_CONTROL = 0x5A;
constexpr uint8_t CMD2_METADATA_STATUS = 0x5B;
constexpr uint8_t CMD2_SYSTEM_STATUS = 0x60;
constexpr uint8_t CMD2_SYSTEM_SELF_TEST = 0x61;
constexpr uint8_t CMD2_VERSION = 0x62;
constexpr uint8_t CMD2_TIMERS = 0x63;
constexpr uint8_t CMD2_SET_RTC_TIME = 0x64;
constexpr uint8_t CMD2_LOGIN = 0x65;
constexpr uint8_t CMD2_LOGOUT = 0x66;
constexpr uint8_t CMD2_SERIAL_NUMBER = 0x67;
constexpr uint8_t CMD2_SYSTEM_CONFIG = 0x68;
constexpr uint8_t CMD2_KEY_TRANSFER = 0x6A;
constexpr uint8_t CMD2_KEY_QUERY = 0x6B;
constexpr uint8_t CMD2_DESTROY_KEY = 0x6C;
constexpr uint8_t CMD2_3D_CONTROL = 0x70;
constexpr uint8_t CMD2_3D_DARK_TIME_ADJUSTMENT = 0x71;
constexpr uint8_t CMD2_3D_LR_OUTPUT_REFERENCE_DELAY = 0x72;
constexpr uint8_t CMD2_LIST_DIRECTORIES = 0x80;
// 0x81: the file-system command; the sub-command travels in Cmd3 (CMD3_* below).
constexpr uint8_t CMD2_FILE_SYSTEM = 0x81;
constexpr uint8_t CMD2_FLASH_DATA_TYPE = 0x82;
constexpr uint8_t CMD2_FLASH_WRITE_DATA = 0x83;
constexpr uint8_t CMD2_FLASH_INSTALL = 0x84;
constexpr uint8_t CMD2_FILE_ATTRIBUTE_MANAGEMENT = 0x85;
constexpr uint8_t CMD2_FPGA_REGISTER_MANAGEMENT = 0x86;
constexpr uint8_t CMD2_DOWNLOAD_FILE_SELECT = 0x87;  // "Download-File-Select"
constexpr uint8_t CMD2_DOWNLOAD_DATA = 0x88;         // "Download-Data"
constexpr uint8_t CMD2_UPLOAD_FILE_SELECT = 0x89;    // "Upload-File-Select"
constexpr uint8_t CMD2_UPLOAD_DATA = 0x8A;           // "Upload-Data"
constexpr uint8_t CMD2_VIEW_PORT_CONTROL = 0x8D;
constexpr uint8_t CMD2_OVERLAY_FRAME_BUFFER_CONTROL = 0x8E;
constexpr uint8_t CMD2_UPDATE_DEVICE = 0x8F;
constexpr uint8_t CMD2_SCALAR_CALIBRATION = 0x90;
constexpr uint8_t CMD2_SYSTEM_RESET = 0x91;
constexpr uint8_t CMD2_PORT_SECURITY = 0x92;
constexpr uint8_t CMD2_FORMATTER_TYPE_SELECT = 0x93;
constexpr uint8_t CMD2_MODULAR_FORMATTER_CONFIGURATION = 0x94;
constexpr uint8_t CMD2_SEQUENCE_SET_SELECT = 0x95;
constexpr uint8_t CMD2_SEQUENCE_SETS_AVAILABLE = 0x96;
constexpr uint8_t CMD2_SEQUENCE_SET_DATA = 0x97;
constexpr uint8_t CMD2_CLEAR_SMPTE_ERROR_COUNTS = 0x98;
constexpr uint8_t CMD2_RAW_DSP_MESSAGE = 0x99;       // "RawDspMessage"
constexpr uint8_t CMD2_GENERATE_CSR = 0x9A;
// 0x9B: "Set-Certificate" as a set, "GetCertificate" as a query.
constexpr uint8_t CMD2_SET_CERTIFICATE = 0x9B;
constexpr uint8_t CMD2_GET_CERTIFICATE = 0x9B;
constexpr uint8_t CMD2_ARM_TAMPER_SYSTEM = 0x9D;

// Sub-commands of CMD2_FILE_SYSTEM (Cmd3).
constexpr uint8_t CMD3_CHANGE_DIRECTORY = 0x00;
constexpr uint8_t CMD3_COPY_FILE = 0x01;
constexpr uint8_t CMD3_RENAME = 0x02;
constexpr uint8_t CMD3_CREATE_DIRECTORY = 0x03;
constexpr uint8_t CMD3_DELETE_DIRECTORY = 0x40;
constexpr uint8_t CMD3_DELETE_FILE = 0x41;
constexpr uint8_t CMD3_FORMAT_FILE_SYSTEM = 0xFF;

// Which message kinds a code travels in (bits of Cmd2CodeInfo::kinds).
constexpr uint8_t CMD2_KIND_SET = 0x01;     // types 2 and 3
constexpr uint8_t CMD2_KIND_QUERY = 0x02;   // types 4 and 5
constexpr uint8_t CMD2_KIND_BRIDGE = 0x04;  // types 6 and 7

struct Cmd2CodeInfo {
    uint8_t code;
    const char* name;      // the name of the log texts
    const char* pageName;  // the hyphenated name that the pages' own texts use, or nullptr
    uint8_t kinds;         // CMD2_KIND_* bits
};

// Every code of the table above; a code with two names has one row per name.
std::span<const Cmd2CodeInfo> Cmd2Codes();

// The name of the log texts for a message of this code, type (1 to 7) and Cmd3: picks between
// the two names of 0x00, 0x14 and 0x9B by the type (a NACK gets the first), and names the
// file-system sub-command of 0x81 by Cmd3. nullptr for a code (or sub-command) not in the set.
const char* Cmd2Name(uint8_t cmd2, uint8_t type = 2, uint8_t cmd3 = 0);

// The hyphenated name that the pages use for the transfer commands the library names CMD2_*
// ("Write-File-Select" for 0x23); for the others the same as Cmd2Name.
const char* Cmd2PageName(uint8_t cmd2, uint8_t type = 2, uint8_t cmd3 = 0);

// "Change-Directory", ..., "Format-File-System"; nullptr for an unknown sub-command.
const char* FileSystemSubCommandName(uint8_t cmd3);
