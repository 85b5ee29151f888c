/*
 * Checks the lookup that names a command from its Cmd2 code, its message type and its Cmd3. A
 * table of inputs goes through Cmd2Name and Cmd2PageName, which can give two different names for
 * one message. Codes outside the set must yield null rather than some general text. The last test
 * walks the rows of Cmd2Codes() themselves, because a lookup by code and kind is unambiguous only
 * while no two rows claim the same pair.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "link/cmd2_codes.h"

namespace {

// One lookup and its two expected answers. name and pageName differ only in the rows for 0x23,
// 0x25, 0x26 and 0x28, for example CMD2_WRITE_DATA against Write-Data.
struct NameCase {
    uint8_t cmd2;
    uint8_t type;
    uint8_t cmd3;
    const char* name;
    const char* pageName;
};

// The codes whose name depends on type or Cmd3, or that pages name otherwise.
const NameCase kNames[] = {
    {CMD2_VERSION, 4, 0x01, "CMD2_VERSION", "CMD2_VERSION"},
    {CMD2_VERSION, 1, 0x00, "CMD2_VERSION", "CMD2_VERSION"},
    {0x00, 2, 0, "CMD2_ACTIVE_DATA_PORT_SELECT", "CMD2_ACTIVE_DATA_PORT_SELECT"},
    {0x00, 5, 0, "CMD2_ACTIVE_DATA_PORT_SELECT", "CMD2_ACTIVE_DATA_PORT_SELECT"},
    {0x00, 6, 0, "CMD2_BRIDGE_IN", "CMD2_BRIDGE_IN"},
    {0x00, 7, 0, "CMD2_BRIDGE_IN", "CMD2_BRIDGE_IN"},
    {0x00, 1, 0, "CMD2_ACTIVE_DATA_PORT_SELECT", "CMD2_ACTIVE_DATA_PORT_SELECT"},
    {0x14, 2, 0, "IIC-Write", "IIC-Write"},
    {0x14, 3, 0, "IIC-Write", "IIC-Write"},
    {0x14, 4, 0, "IIC-Read", "IIC-Read"},
    {0x9B, 2, 0, "Set-Certificate", "Set-Certificate"},
    {0x9B, 5, 0, "GetCertificate", "GetCertificate"},
    {0x81, 2, 0x00, "Change-Directory", "Change-Directory"},
    {0x81, 2, 0x01, "Copy-File", "Copy-File"},
    {0x81, 2, 0x02, "Rename", "Rename"},
    {0x81, 2, 0x03, "Create-Directory", "Create-Directory"},
    {0x81, 2, 0x40, "Delete-Directory", "Delete-Directory"},
    {0x81, 3, 0x41, "Delete-File", "Delete-File"},
    {0x81, 2, 0xFF, "Format-File-System", "Format-File-System"},
    {0x2E, 2, 0x80, "Delete-File", "Delete-File"},
    {0x2F, 2, 0, "File-Attributes", "File-Attributes"},
    {0x23, 2, 0x83, "CMD2_WRITE_FILE_SELECT", "Write-File-Select"},
    {0x25, 2, 0, "CMD2_WRITE_DATA", "Write-Data"},
    {0x26, 2, 0, "CMD2_READ_FILE_SELECT", "Read-File-Select"},
    {0x28, 4, 0, "CMD2_READ_DATA", "Read-Data"},
    {0x48, 2, 0, "Ping", "Ping"},
    {0x87, 2, 0, "Download-File-Select", "Download-File-Select"},
    {0x88, 2, 0, "Download-Data", "Download-Data"},
    {0x89, 2, 0, "Upload-File-Select", "Upload-File-Select"},
    {0x8A, 4, 0, "Upload-Data", "Upload-Data"},
    {0x99, 2, 0, "RawDspMessage", "RawDspMessage"},
    {0x0B, 4, 0, "CMD2_PULL_DOWN_3_2_ENABLE", "CMD2_PULL_DOWN_3_2_ENABLE"},
    {0x70, 2, 0, "CMD2_3D_CONTROL", "CMD2_3D_CONTROL"},
    {0x9D, 2, 0, "CMD2_ARM_TAMPER_SYSTEM", "CMD2_ARM_TAMPER_SYSTEM"},
};

TEST(Cmd2Codes, NameByCodeTypeAndSubCommand) {
    for (const NameCase& c : kNames) {
        // The casts print the bytes as numbers instead of characters, and std::hex stays in force
        // for the values after it.
        SCOPED_TRACE(testing::Message() << "cmd2 0x" << std::hex << int(c.cmd2) << " type " << int(c.type)
                                        << " cmd3 0x" << int(c.cmd3));
        // A null name ends the whole test here, so the rows after it are not tried.
        ASSERT_NE(Cmd2Name(c.cmd2, c.type, c.cmd3), nullptr);
        EXPECT_STREQ(Cmd2Name(c.cmd2, c.type, c.cmd3), c.name);
        EXPECT_STREQ(Cmd2PageName(c.cmd2, c.type, c.cmd3), c.pageName);
    }
}

TEST(Cmd2Codes, CodesOutsideTheSetHaveNoName) {
    // Some of these sit right beside named codes: 0x0A before 0x0B, 0x9C and 0x9E around 0x9D.
    for (uint8_t code : {0x0A, 0x10, 0x1B, 0x24, 0x27, 0x8B, 0x9C, 0x9E, 0xFF}) {
        EXPECT_EQ(Cmd2Name(code, 4), nullptr) << int(code);
        EXPECT_EQ(Cmd2PageName(code, 4), nullptr) << int(code);
    }
    // Here the code is known and the sub-command is not, which must also give null.
    EXPECT_EQ(Cmd2Name(CMD2_FILE_SYSTEM, 2, 0x04), nullptr);
    EXPECT_EQ(FileSystemSubCommandName(0x42), nullptr);
}

// Two rows of one code and kind would make the lookup pick one of them silently; a row without
// a name, or two rows with one name, would log a message under the wrong command.
TEST(Cmd2Codes, EachCodeHasOneNamePerKindAndEachNameOneRow) {
    std::set<std::pair<int, int>> seen;
    std::set<std::string> names;
    for (const Cmd2CodeInfo& info : Cmd2Codes()) {
        // Must stop on null, since the insert below builds a std::string from the pointer.
        ASSERT_NE(info.name, nullptr) << "code 0x" << std::hex << int(info.code);
        EXPECT_STRNE(info.name, "") << "code 0x" << std::hex << int(info.code);
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        // A row without a kind bit would slip through the loop below unchecked.
        ASSERT_NE(info.kinds, 0) << info.name;
        for (int kind : {CMD2_KIND_SET, CMD2_KIND_QUERY, CMD2_KIND_BRIDGE}) {
            // kinds is a bit mask, so one row can cover several kinds, and one code can have
            // several rows while their bits do not overlap.
            if (!(info.kinds & kind)) continue;
            EXPECT_TRUE(seen.insert({info.code, kind}).second) << info.name;
        }
    }
}

}  // namespace
