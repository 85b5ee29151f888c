#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/strings.h"

namespace {

// ASCII rules whatever the locale: other bytes pass through, and the order folds to lower case
// (so "_" sorts before letters, as the registry's key order and the command history have it).
TEST(Strings, CaseAndWhiteSpaceFollowAsciiWhateverTheLocale) {
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(plat::Upper(std::string("fct? \xC3\xA9z")), "FCT? \xC3\xA9Z");
    EXPECT_EQ(plat::Trim(" \t\r\n\v\fOPEN 5000 \r\n"), "OPEN 5000");
    EXPECT_EQ(plat::Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break spaces are text
    EXPECT_EQ(plat::Trim(" \t "), "");

    EXPECT_TRUE(plat::EqualNoCase("Software\\Zentarix", "SOFTWARE\\zentarix"));
    EXPECT_FALSE(plat::EqualNoCase("Ab", "Abc"));
    EXPECT_FALSE(plat::EqualNoCase("\xC3\xA9", "\xC3\x89"));

    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"_x", "Ax", -1}, {"ab", "abc", -1}, {"b", "Abc", 1}, {"\xC3\xA9", "z", 1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        const int order = plat::CompareNoCase(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " ~ " << c.b;
        EXPECT_EQ(plat::CompareNoCase(c.b, c.a), -order) << c.b << " ~ " << c.a;
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace
