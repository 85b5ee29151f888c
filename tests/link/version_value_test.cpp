// The version value and its display form.
#include <gtest/gtest.h>

#include "link/version_value.h"

namespace {

TEST(VersionValue, DisplayForm) {
    struct Case {
        uint32_t packed;
        const char* shown;
    };
    const Case cases[] = {
        {PackVersion(8, 0, 92), "8.00 (92)"},
        {PackVersion(7, 2, 5), "7.02 (5)"},
        {PackVersion(7, 100, 5), "7.100 (5)"},
        {0xFFFFFFFF, "255.255 (65535)"},
        {0, "0.00 (0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatVersion(c.packed), c.shown) << std::hex << c.packed;
    EXPECT_EQ(FormatVersion(8, 0, 92), "8.00 (92)");
    EXPECT_EQ(PackVersion(8, 0, 92), 0x0800005Cu);
}

TEST(VersionValue, StartsNotReadAndComparesAsUnsigned) {
    CVersionValue v;
    EXPECT_EQ(v.valid, 0);
    // The major version decides first, then minor, then build; the top bit is no sign.
    EXPECT_LT(PackVersion(8, 0, 65535), PackVersion(8, 1, 0));
    EXPECT_LT(PackVersion(127, 255, 65535), PackVersion(128, 0, 0));
    EXPECT_EQ(VersionBuild(PackVersion(9, 1, 228)), 228);
}

}  // namespace
