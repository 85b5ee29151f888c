#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "link/cmd2_protocol.h"

namespace {

struct ToFractionCase {
    float value;
    uint16_t raw;
};

TEST(Fraction16, FromFloat) {
    const ToFractionCase cases[] = {
        {1.0f, 0},           {0.99999f, 0xFFFF}, {0.99998f, 0xFFFF}, {0.9f, 58982},
        {0.5f, 32768},       {0.0f, 0},          {0.1f, 6554},       {0.00002f, 1},
        {0.25f, 16384},      {1.5f, 0xFFFF},     // above the top: the largest fraction
        {-0.1f, 0xE667},     // below zero: the low 16 bits of the truncated value
    };
    for (const ToFractionCase& c : cases)
        EXPECT_EQ(CCmd2Protocol::FloatToFraction16(c.value), c.raw) << "value " << c.value;
}

TEST(Fraction16, FromFloatNeverLeavesTheDefinedRange) {
    EXPECT_EQ(CCmd2Protocol::FloatToFraction16(std::numeric_limits<float>::infinity()), 0xFFFF);
    EXPECT_EQ(CCmd2Protocol::FloatToFraction16(-std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(CCmd2Protocol::FloatToFraction16(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(CCmd2Protocol::FloatToFraction16(-1.0e20f), 0);  // a multiple of 65536
}

struct ToFloatCase {
    uint16_t raw;
    float value;
};

TEST(Fraction16, ToFloat) {
    // Exact single-precision results: a value typed with four decimals reads back as typed.
    const ToFloatCase cases[] = {
        {0, 1.0f},       {0xFFFF, 0.99998f}, {58982, 0.9f},   {58983, 0.90001f}, {1, 0.00002f},
        {6554, 0.1f},    {6553, 0.09999f},   {32768, 0.5f},   {16384, 0.25f},    {2, 0.00003f},
        {0xFFFE, 0.99997f},
        {9, 0.00014f},   {25, 0.00038f},  // the single nearest to the grid value
    };
    for (const ToFloatCase& c : cases)
        EXPECT_EQ(CCmd2Protocol::Fraction16ToFloat(c.raw), c.value) << "raw " << c.raw;
}

// What the dialog reads back and sends again must be the same fraction.
TEST(Fraction16, EveryRawValueSurvivesReadAndWriteBack) {
    for (int raw = 0; raw <= 0xFFFF; ++raw) {
        const float shown = CCmd2Protocol::Fraction16ToFloat(static_cast<uint16_t>(raw));
        ASSERT_EQ(CCmd2Protocol::FloatToFraction16(shown), raw) << "raw " << raw << " shown " << shown;
    }
}

}  // namespace
