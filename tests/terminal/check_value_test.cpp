// The check value of the factory write and its settings; the factory password's hash; the
// settings of the remembered address.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "terminal/check_value.h"
#include "terminal/password_hash.h"
#include "terminal/terminal_settings.h"

namespace {

// Writes the high four bits of a byte before the low four, in lower case, so 0xBA becomes "ba" and
// the text can be compared with published digests. The inner += returns s, which lets the second
// digit follow in the same statement.
std::string Hex(const uint8_t* p, size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) (s += d[p[i] >> 4]) += d[p[i] & 15];
    return s;
}

// Gives a test its own empty settings directory. The variable is set in the constructor, before
// the test body runs, so a store created in the body finds the new directory and starts with
// nothing stored.
class SettingsDir : public ::testing::Test {
protected:
    SettingsDir() {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/quillon-settings-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
    }
    ~SettingsDir() override {
        // With an error code a failed removal is not thrown; an exception leaving a destructor
        // would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST(CheckValue, Crc16CcittVectorsAndByteOrders) {
    const quillon::CrcTable t = quillon::MakeCrcTable(0x1021);
    const std::string check = "123456789";
    // 0x29B1 is the well-known result for these nine digits with polynomial 0x1021, start value
    // 0xFFFF, no bit reflection and no final inversion.
    EXPECT_EQ(quillon::Crc16(t, 0xFFFF, reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x29B1);

    quillon::CheckValueParams p;  // the defaults: 0x1021, 0xFFFF, "AaBb"
    EXPECT_EQ(quillon::ComputeCheckValue(p, 0x1234, 0x5678), 0x30EC);  // bytes 12 34 56 78
    // A and a are the high and low byte of the first word, B and b those of the second; their
    // order in the string is the order in which the bytes enter the CRC.
    p.byteOrder = "aAbB";
    EXPECT_EQ(quillon::ComputeCheckValue(p, 0x1234, 0x5678), 0xF418);  // 34 12 78 56
    p.byteOrder = "BbAa";
    EXPECT_EQ(quillon::ComputeCheckValue(p, 0x1234, 0x5678), 0xB40D);  // 56 78 12 34
    p.byteOrder = "AAbb";                                               // not an arrangement
    EXPECT_EQ(quillon::ComputeCheckValue(p, 0x1234, 0x5678), 0x30EC);
    // Resetting also brings back "AaBb", so the bytes are 12 34 56 78 again and only the
    // polynomial and the start value differ from the first case.
    p = {};
    p.polynomial = 0x8005;
    p.initial = 0;
    EXPECT_EQ(quillon::ComputeCheckValue(p, 0x1234, 0x5678), 0x1E83);
}

TEST_F(SettingsDir, CheckValueParametersComeFromTheSettings) {
    plat::SettingsStore store(quillon::kSettingsProgram);
    quillon::CheckValueParams p = quillon::LoadCheckValueParams(store);
    EXPECT_EQ(p.polynomial, 0x1021);
    EXPECT_EQ(p.initial, 0xFFFF);
    EXPECT_FALSE(p.table.has_value());
    EXPECT_EQ(p.byteOrder, "AaBb");

    // A table given as 512 bytes, high byte first, is used as it stands.
    const quillon::CrcTable t = quillon::MakeCrcTable(0x8005);
    std::vector<uint8_t> bytes;
    for (uint16_t v : t) {
        // High byte first: an entry 0x8005 is stored as 80 05. The 256 entries make the 512 bytes.
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    ASSERT_TRUE(store.SetBinary(quillon::kFactoryKey, quillon::kCheckTableValue, bytes));
    ASSERT_TRUE(store.SetDword(quillon::kFactoryKey, quillon::kCheckInitialValue, 0));
    ASSERT_TRUE(store.SetString(quillon::kFactoryKey, quillon::kCheckByteOrderValue, "BbAa"));
    p = quillon::LoadCheckValueParams(store);
    ASSERT_TRUE(p.table.has_value());
    // The words are swapped here and "BbAa" takes the second one first, which restores 12 34 56
    // 78. No polynomial is stored at this point, so reaching the 0x8005 result shows that the
    // table is used in place of the default 0x1021.
    EXPECT_EQ(quillon::ComputeCheckValue(p, 0x5678, 0x1234), 0x1E83);  // bytes 12 34 56 78

    // Unusable values keep the defaults.
    ASSERT_TRUE(store.SetBinary(quillon::kFactoryKey, quillon::kCheckTableValue, {1, 2, 3}));
    ASSERT_TRUE(store.SetString(quillon::kFactoryKey, quillon::kCheckByteOrderValue, "ABCD"));
    // Unlike the other two values, this one is not replaced by its default: the low 16 bits of
    // 0x18005 are kept, giving 0x8005.
    ASSERT_TRUE(store.SetDword(quillon::kFactoryKey, quillon::kCheckPolynomialValue, 0x18005));
    p = quillon::LoadCheckValueParams(store);
    EXPECT_FALSE(p.table.has_value());
    EXPECT_EQ(p.byteOrder, "AaBb");
    EXPECT_EQ(p.polynomial, 0x8005);
}

TEST(PasswordHash, KnownVectors) {
    EXPECT_EQ(Hex(quillon::Sha256("abc", 3).data(), 32),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string thousand(1000, 'a');  // several blocks
    EXPECT_EQ(Hex(quillon::Sha256(thousand.data(), thousand.size()).data(), 32),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    const std::string longKey(100, 'k');  // longer than a block: hashed first
    EXPECT_EQ(Hex(quillon::HmacSha256(longKey.data(), longKey.size(), "msg", 3).data(), 32),
              "bd56a1782c2830e8abc6ed866a57a1230661e650b84c62f7ee3accc5fa5af491");
    // 64 bytes are two SHA-256 outputs, so the second derived block is checked as well as the
    // first.
    uint8_t out[64];
    quillon::Pbkdf2HmacSha256("passwd", {'s', 'a', 'l', 't'}, 1, out, sizeof out);
    EXPECT_EQ(Hex(out, 64),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(PasswordHash, StoredFormVerifiesOnlyTheExactText) {
    const std::string stored = quillon::HashPassword("Sesame12", 1000);
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("Sesame12"), std::string::npos);
    EXPECT_TRUE(quillon::VerifyPassword(stored, "Sesame12"));
    // Differences in case, a trailing space, a missing last character and an empty text must all
    // be refused.
    for (const char* wrong : {"sesame12", "Sesame12 ", "Sesame1", ""}) EXPECT_FALSE(quillon::VerifyPassword(stored, wrong)) << wrong;
    EXPECT_NE(quillon::HashPassword("Sesame12", 1000), stored);  // a fresh salt each time
    // Every byte of the stored hash counts: one differing in its first or its last byte refuses
    // the right password.
    for (const size_t at : {stored.rfind('$') + 1, stored.size() - 1}) {
        std::string altered = stored;
        // The replacement is another valid hex digit, so the text keeps its form and passes
        // IsPasswordHash. The refusal that follows therefore comes from comparing the hash, not
        // from failing to parse it.
        altered[at] = altered[at] == '0' ? '1' : '0';
        ASSERT_TRUE(quillon::IsPasswordHash(altered)) << altered;
        EXPECT_FALSE(quillon::VerifyPassword(altered, "Sesame12")) << altered;
    }
    // Among these are plain text, a zero iteration count, another scheme, and a salt that is not
    // hex in front of a hash of full length.
    for (const char* bad : {"", "Sesame12", "pbkdf2-sha256$0$00$00", "md5$1$00$" /*scheme*/,
                            "pbkdf2-sha256$10$zz$0000000000000000000000000000000000000000000000000000000000000000"})
        EXPECT_FALSE(quillon::IsPasswordHash(bad)) << bad;
}

TEST_F(SettingsDir, FactoryPasswordIsStoredAsAHashWithinTheLengthOfTheBox) {
    plat::SettingsStore store(quillon::kSettingsProgram);
    EXPECT_FALSE(quillon::FactoryPasswordHash(store).has_value());
    EXPECT_EQ(quillon::FactoryPasswordUnsetText(store),
              "No factory password is set.\n\nSet one with \"quillon --set-factory-password\"; it is kept as a "
              "salted hash in " + store.FilePath() + ".");
    std::string why;
    EXPECT_FALSE(quillon::SetFactoryPassword(store, "", &why, 10));
    EXPECT_EQ(why, "The factory password must not be empty.");
    // Thirteen characters, one over the limit; the twelve used further down are the longest
    // password accepted.
    EXPECT_FALSE(quillon::SetFactoryPassword(store, "1234567890123", &why, 10));
    EXPECT_EQ(why, "The factory password takes at most 12 characters.");
    ASSERT_TRUE(quillon::SetFactoryPassword(store, "123456789012", &why, 10));

    // A second store object, so the hash must be found through the settings and not just in the
    // object that wrote it.
    plat::SettingsStore again(quillon::kSettingsProgram);
    const std::optional<std::string> hash = quillon::FactoryPasswordHash(again);
    ASSERT_TRUE(hash.has_value());
    EXPECT_TRUE(quillon::VerifyPassword(*hash, "123456789012"));
}

TEST_F(SettingsDir, RememberedAddressKeepsItsBytesInOrder) {
    plat::SettingsStore store(quillon::kSettingsProgram);
    EXPECT_FALSE(quillon::ReadLastAddress(store).has_value());
    EXPECT_EQ(quillon::FactoryDefaultAddress(store), quillon::kFactoryDefaultAddress);
    quillon::WriteLastAddress(store, {10, 1, 2, 3});
    uint32_t dword = 0;
    ASSERT_TRUE(store.GetDword(quillon::kAddressKey, quillon::kLastAddressValue, &dword));
    EXPECT_EQ(dword, 0x0302010Au);  // the value's bytes, lowest first: 10, 1, 2, 3
    EXPECT_EQ(quillon::ReadLastAddress(store), (quillon::AddressBytes{10, 1, 2, 3}));
    // Same byte order as the remembered address: C0, A8, 01, 64 from the lowest byte up are 192,
    // 168, 1, 100. A stored value takes precedence over the built-in default seen above.
    ASSERT_TRUE(store.SetDword(quillon::kAddressKey, quillon::kFactoryDefaultAddressValue, 0x6401A8C0u));
    EXPECT_EQ(quillon::FactoryDefaultAddress(store), (quillon::AddressBytes{192, 168, 1, 100}));
}

}  // namespace
