// The bracket-command parser: plain forms, parameter kinds, strings, limits, the checksum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/command_message.h"

namespace {

// Checks the bracket-command parser against a table of texts, then its limits, its checksum, the
// parameter setters and the list nodes. A row pairs a text and an optional override with the
// expected result, command code, flags, leading numbers and parameters; one loop parses the text
// into a fresh CCommandMessage and compares field by field. The later tests build their own
// objects and do not use the table.
struct P {
    uint32_t kind;
    uint16_t value;
    uint8_t letter;
    // In a row of kind S, nullptr skips the comparison of the text, but the string must still be
    // present.
    const char* string;  // nullptr: none
};

struct Case {
    std::string text;
    // Unless it is kNone, this takes the place of the second leading number: 9 turns (1005 7 SST?)
    // into 1005 and 9.
    uint16_t override_;
    // 0 is a parsed command, 2 a text without a command word where one is needed, 3 a closing
    // bracket after the checksum and 4 a checksum that does not match.
    int result;
    uint32_t code;
    // In the rows below, ? gives 0x02, ! gives 0x01, $ gives 0x10 and & gives 0x40.
    uint8_t flags;
    uint16_t first, second;
    std::vector<P> params;
};

// G marks a number that is negative, longer than five digits or above 65535. Its value keeps the
// low 16 bits, so 70000 gives 70000 - 65536 = 4464 and -1 gives 0xFFFF.
constexpr uint32_t E = CCommandMessage::kKindNumber, G = CCommandMessage::kKindLarge,
                   C = CCommandMessage::kKindLetter, O = CCommandMessage::kKindOther, S = CCommandMessage::kKindString;
constexpr uint16_t kNone = CCommandMessage::kNoOverride;
const uint32_t SST = MakeCommandCode("SST"), XYZ = MakeCommandCode("XYZ"), ABC = MakeCommandCode("ABC");

std::string Sixteen() {
    std::string s = "(XYZ";
    for (int i = 1; i <= 16; ++i) s += " " + std::to_string(i);
    return s + ")";
}

TEST(ParserTable, FieldsFromEachForm) {
    // Strings hold at most 254 characters: one of 255 ends the list, so the 1 after it is lost
    // too. The checksum is compared as a 16-bit value with an 8-bit sum, so 65743 passes (65743 -
    // 65536 = 207) while 65249 fails against 225.
    const std::vector<Case> cases = {
        {"(SST?)", kNone, 0, SST, 0x02, 1002, 0xFFFF, {}},
        {"(sst!)", kNone, 0, SST, 0x01, 1002, 0xFFFF, {}},
        {"(1005 SST?)", kNone, 0, SST, 0x02, 1005, 0xFFFF, {}},
        {"(1005 7 SST?)", kNone, 0, SST, 0x02, 1005, 7, {}},
        {"(1005 SST?)", 9, 0, SST, 0x02, 1005, 9, {}},
        {"(1005 7 SST?)", 9, 0, SST, 0x02, 1005, 9, {}},
        {"($ 1 2 3 SST)", kNone, 0, SST, 0x10, 1, 2, {}},
        {"(70000 SST)", kNone, 0, SST, 0, 4464, 0xFFFF, {}},  // 16 bits kept
        {"(FCT? 7 32)", kNone, 0, kCodeFCT, 0x02, 1002, 0xFFFF, {{E, 7, 0, nullptr}, {E, 32, 0, nullptr}}},
        {"(FCT 0 2008 7 4 13 45 30 \"Halden\" \"SN0001\" \" \" 0)", kNone, 0, kCodeFCT, 0, 1002, 0xFFFF,
         {{E, 0, 0, nullptr}, {E, 2008, 0, nullptr}, {E, 7, 0, nullptr}, {E, 4, 0, nullptr}, {E, 13, 0, nullptr},
          {E, 45, 0, nullptr}, {E, 30, 0, nullptr}, {S, 0, 0, "Halden"}, {S, 0, 0, "SN0001"}, {S, 0, 0, " "},
          {E, 0, 0, nullptr}}},
        {"(XYZ 70000)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{G, 4464, 0, nullptr}}},
        {"(XYZ 123456)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{G, 57920, 0, nullptr}}},
        {"(XYZ 000001)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{G, 1, 0, nullptr}}},  // six digits
        {"(XYZ 00001)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{E, 1, 0, nullptr}}},
        {"(XYZ -1)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{G, 0xFFFF, 0, nullptr}}},
        {"(XYZ 65535)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{E, 65535, 0, nullptr}}},
        {"(XYZ M5 K S-2 #)", kNone, 0, XYZ, 0, 1002, 0xFFFF,
         {{E, 5, 'M', nullptr}, {C, 'K', 'K', nullptr}, {G, 0xFFFE, 'S', nullptr}, {O, 0, '#', nullptr}}},
        {"(XYZ km7)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{C, 'k', 'k', nullptr}, {E, 7, 'm', nullptr}}},
        {"(XYZ \"a(b)c\" 1)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {{S, 0, 0, "a(b)c"}, {E, 1, 0, nullptr}}},
        {"(XYZ \"abc)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {}},  // an unclosed quote ends the list
        {"(XYZ \"" + std::string(254, 'x') + "\" 1)", kNone, 0, XYZ, 0, 1002, 0xFFFF,
         {{S, 0, 0, nullptr}, {E, 1, 0, nullptr}}},
        {"(XYZ \"" + std::string(255, 'x') + "\" 1)", kNone, 0, XYZ, 0, 1002, 0xFFFF, {}},
        {"(AB)", kNone, 2, 0, 0, 1002, 0xFFFF, {}},
        {"(X1Y SST)", kNone, 2, 0, 0, 1002, 0xFFFF, {}},
        {"(123)", kNone, 2, 0, 0, 123, 0xFFFF, {}},
        {"", kNone, 2, 0, 0, 1002, 0xFFFF, {}},
        // The checksum: 207 is the 8-bit sum of "& ABC 1 2 ".
        {"(& ABC 1 2 207", kNone, 0, ABC, 0x40, 1002, 0xFFFF, {{E, 1, 0, nullptr}, {E, 2, 0, nullptr}, {E, 207, 0, nullptr}}},
        {"(& ABC 1 2 207  ", kNone, 0, ABC, 0x40, 1002, 0xFFFF, {{E, 1, 0, nullptr}, {E, 2, 0, nullptr}, {E, 207, 0, nullptr}}},
        {"(& ABC 1 2 65743", kNone, 0, ABC, 0x40, 1002, 0xFFFF, {{E, 1, 0, nullptr}, {E, 2, 0, nullptr}, {G, 207, 0, nullptr}}},
        {"(& ABC 1 2 208", kNone, 4, ABC, 0x40, 1002, 0xFFFF, {{E, 1, 0, nullptr}, {E, 2, 0, nullptr}, {E, 208, 0, nullptr}}},
        {"(& ABC 1 2 207)", kNone, 3, ABC, 0x40, 1002, 0xFFFF, {{E, 1, 0, nullptr}, {E, 2, 0, nullptr}, {E, 207, 0, nullptr}}},
        // Bytes from 0x80 count as negative: the sum of "& ABC \"", six 0x80 and "\" 1 " is -287,
        // 225 in 8 bits (65249 in 16).
        {"(& ABC \"" + std::string(6, '\x80') + "\" 1 225", kNone, 0, ABC, 0x40, 1002, 0xFFFF,
         {{S, 0, 0, nullptr}, {E, 1, 0, nullptr}, {E, 225, 0, nullptr}}},
        {"(& ABC \"" + std::string(6, '\x80') + "\" 1 65249", kNone, 4, ABC, 0x40, 1002, 0xFFFF,
         {{S, 0, 0, nullptr}, {E, 1, 0, nullptr}, {E, 65249, 0, nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text " + c.text.substr(0, 40) + " override " + std::to_string(c.override_));
        CCommandMessage m;
        EXPECT_EQ(m.Parse(c.text, c.override_), c.result);
        // With result 2 there is no command, so code and flags are not compared. The numbers below
        // still are, since (123) leaves 123 in the first.
        if (c.result == 0 || c.result >= 3) {
            EXPECT_EQ(m.Code(), c.code);
            EXPECT_EQ(m.Flags(), c.flags);
        }
        EXPECT_EQ(m.FirstNumber(), c.first);
        EXPECT_EQ(m.SecondNumber(), c.second);
        // A wrong count stops the test here, because the loop takes its indices from the expected
        // list.
        ASSERT_EQ(m.ParameterCount(), static_cast<int>(c.params.size()));
        for (size_t i = 0; i < c.params.size(); ++i) {
            SCOPED_TRACE("parameter " + std::to_string(i + 1));
            const CCommandMessage::Parameter& p = m.Param(static_cast<int>(i));
            EXPECT_EQ(p.kind, c.params[i].kind);
            EXPECT_EQ(p.value, c.params[i].value);
            EXPECT_EQ(p.letter, c.params[i].letter);
            if (c.params[i].kind == S) {
                ASSERT_TRUE(p.string.has_value());
                if (c.params[i].string) {
                    EXPECT_EQ(*p.string, c.params[i].string);
                }
            } else {
                EXPECT_FALSE(p.string.has_value());
            }
        }
    }
}

TEST(ParserTable, SixteenParametersKeepFifteenAndTheTextEndsAtAZeroByte) {
    CCommandMessage m;
    EXPECT_EQ(m.Parse(Sixteen()), 0);
    ASSERT_EQ(m.ParameterCount(), 15);
    EXPECT_EQ(m.Param(14).value, 15);
    EXPECT_EQ(m.Param(15).value, 0);  // past the table: a zero entry

    CCommandMessage z;
    // The explicit length 10 keeps the bytes after the zero in the string; the parser stops at the
    // zero and accepts the command without its closing bracket.
    EXPECT_EQ(z.Parse(std::string("(XYZ 1\0 2)", 10)), 0);
    EXPECT_EQ(z.ParameterCount(), 1);
}

TEST(ParserTable, ChecksumIsTheSignedByteSumReducedTo8Bits) {
    const char bytes[] = {'\x80', '\x81', '\x7f'};  // -128 - 127 + 127
    EXPECT_EQ(CCommandMessage::Checksum(bytes, 3), 0x80);
    // The ten bytes add up to 463, and 463 - 256 = 207.
    EXPECT_EQ(CCommandMessage::Checksum("& ABC 1 2 ", 10), 207);
}

TEST(ParserTable, SettersGrowTheCountAndIgnoreIndicesPast14) {
    const long before = CMessage::LiveCount();
    {
        CCommandMessage m;
        EXPECT_EQ(CMessage::LiveCount(), before + 1);
        EXPECT_EQ(m.Kind(), CMessage::kCommand);
        // Setting index 3 on an empty message makes the count 4, so entries 0 to 2 count although
        // nothing set them.
        m.SetStringParameter(3, "abc");
        EXPECT_EQ(m.ParameterCount(), 4);
        m.SetParameter(1, 7, CCommandMessage::kKindNumber, 'M');
        EXPECT_EQ(m.ParameterCount(), 4);
        m.SetLargeParameter(14, 0x12345);
        EXPECT_EQ(m.ParameterCount(), 15);
        EXPECT_EQ(m.Param(14).value, 0x2345);
        m.SetParameter(15, 1, CCommandMessage::kKindNumber);
        EXPECT_EQ(m.ParameterCount(), 15);
        m.Clear();
        EXPECT_EQ(m.ParameterCount(), 0);
        EXPECT_FALSE(m.Param(3).string.has_value());
    }
    EXPECT_EQ(CMessage::LiveCount(), before);
}

TEST(ParserTable, ListNodePositionCodes) {
    CListNode a, b, c, d;
    ASSERT_TRUE(b.Insert(&a, CListNode::kAfter));       // a b
    ASSERT_TRUE(c.Insert(&a, CListNode::kAfterLast));   // a b c
    // The node passed in only identifies the list here: d goes to the head although c is the last
    // node.
    ASSERT_TRUE(d.Insert(&c, CListNode::kBeforeFirst)); // d a b c
    EXPECT_EQ(c.Find(CListNode::kBeforeFirst), &d);
    EXPECT_EQ(d.Find(CListNode::kAfterLast), &c);
    EXPECT_EQ(a.Find(CListNode::kBefore), &d);
    // d is already in the list, so Insert moves it: it leaves the head, and a becomes the first
    // node.
    ASSERT_TRUE(d.Insert(&c, CListNode::kBefore));      // a b d c
    EXPECT_EQ(b.Find(CListNode::kAfter), &d);
    EXPECT_EQ(a.Find(CListNode::kBefore), nullptr);
    EXPECT_FALSE(a.Insert(&b, -5));
    {
        CListNode e;
        e.Insert(&b, CListNode::kAfter);  // a b e d c, then e goes
    }
    // The destructor of e unlinked it and joined its neighbours b and d again.
    EXPECT_EQ(b.Find(CListNode::kAfter), &d);
    EXPECT_EQ(d.Find(CListNode::kBefore), &b);
}

}  // namespace
