// The fixed-point codes of the colour and geometry records as the pages show them: the
// rounding and the text of the edit, codes from every band of each encoding.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "display/fixed_point.h"
#include "framework/wnd.h"

namespace {

struct Shown {
    const char* kind;
    int code;
    const char* text;
};

std::string Show(const Shown& s) {
    const std::string k = s.kind;
    if (k == "Phase") return DecimalText(RoundForDisplayPhase(s.code), 15);
    float v = 0;
    if (k == "Matrix") v = RoundForDisplayMatrix(s.code);
    else if (k == "Fraction") v = RoundForDisplayFraction(s.code);
    else if (k == "Brightness") v = RoundForDisplayBrightness(s.code);
    else if (k == "Gain") v = RoundForDisplayGain(s.code);
    else if (k == "ClipGain") v = RoundForDisplayClipGain(s.code);
    else if (k == "Hue") v = RoundForDisplayHue(s.code);
    else if (k == "Aspect") v = RoundForDisplayAspect(s.code);
    return DecimalText(v, 6);
}

TEST(FixedPointDisplay, CodesShowTheShortestTextThatStandsForThem) {
    const Shown table[] = {
        // Bounds written for any value at or above the top of the range.
        {"Matrix", 0x7FFF, "4"}, {"Fraction", 0xFFFF, "1"}, {"Brightness", 0x7FFF, "0.5"},
        {"Gain", 0x7FFF, "2"}, {"ClipGain", 0xFFFF, "2"}, {"Aspect", 0xFFFF, "8"},
        // Only the low 16 bits count.
        {"Matrix", 0x17FFF, "4"}, {"Gain", 0x18000, "0"},
        // Coarse on the check grid and within half a step; fine otherwise.
        {"Matrix", 8193, "1.0001"}, {"Matrix", -32743, "-3.997"}, {"Matrix", -32768, "-4"},
        {"Matrix", 8192, "1"}, {"Matrix", 0, "0"},
        {"Fraction", 7, "0.0001"}, {"Fraction", 6, "0.00009"}, {"Fraction", 1, "0.00002"},
        {"Fraction", 16568, "0.25281"}, {"Fraction", 32768, "0.5"},
        {"Brightness", -1, "-0.00002"}, {"Brightness", -32768, "-0.5"}, {"Brightness", 6554, "0.1"},
        {"Gain", 0, "1"}, {"Gain", 0x8000, "0"}, {"Gain", 3277, "1.1"}, {"Gain", 1, "1.00003"},
        {"ClipGain", 5603, "0.17099"}, {"ClipGain", 32768, "1"},
        // Hue below 64 degrees, and above it where a float's step exceeds the tolerance.
        {"Hue", 8194, "45.01"}, {"Hue", 0x7FFF, "179.995"}, {"Hue", -32766, "-179.989"},
        {"Hue", -32768, "-180"}, {"Hue", 1, "0.005"}, {"Hue", 11651, "64"},
        {"Phase", 8194, "45.01"}, {"Phase", -32766, "-179.99"}, {"Phase", 32767, "179.995"},
        {"Aspect", 8192, "1"}, {"Aspect", 10923, "1.3334"}, {"Aspect", 19456, "2.375"},
    };
    for (const Shown& s : table) EXPECT_EQ(Show(s), s.text) << s.kind << " " << s.code;
}

TEST(FixedPointDisplay, TextsAndParsingIgnoreTheLocale) {
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before != nullptr ? before : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(DecimalText(RoundForDisplayMatrix(8193), 6), "1.0001");
    EXPECT_EQ(DecimalText(123456.7, 6), "123457");
    EXPECT_EQ(DecimalText(0.000012345678, 6), "0.0000123457");
    double v = 0;
    EXPECT_TRUE(ParseDecimal(" -1.5 ", v));
    EXPECT_EQ(v, -1.5);
    EXPECT_FALSE(ParseDecimal("1,5", v));
    EXPECT_FALSE(ParseDecimal("", v));
    EXPECT_FALSE(ParseDecimal("nan", v));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
