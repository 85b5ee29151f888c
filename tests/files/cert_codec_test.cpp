// The certificate codec and the test-certificate tools, with OpenSSL as the independent reader
// and maker of the requests and certificates (keys are made at test time, never stored).
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/cert_codec.h"
#include "files/cert_tools.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Subject = std::vector<std::pair<std::string, std::string>>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string Hex(const uint8_t* d, size_t n) {
    std::string s;
    char h[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(h, sizeof h, "%02X", d[i]);
        s += h;
    }
    return s;
}

// ---- base64 ----

struct EncodeCase {
    size_t n;         // bytes 0, 1, 2, ... (mod 256)
    std::string text;  // expected, "" for a length only check
    uint32_t bound;
};

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

std::string OpenSslBase64(const Bytes& data) {
    // Four characters per started group of three bytes, plus one because EVP_EncodeBlock also
    // writes a terminating zero. Its return value leaves that zero out, and the resize cuts it
    // off.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Groups of the plain text with CR LF after every 64 characters of complete groups.
std::string Laid(const std::string& plain, size_t n) {
    std::string out;
    // Counts the characters of complete groups only. For 48 bytes it is 64 and a line end follows
    // them; for 47 bytes there are also 64 characters, but only 60 belong to complete groups, so
    // none does.
    const size_t full = n / 3 * 4;
    for (size_t i = 0; i < plain.size(); ++i) {
        out += plain[i];
        if (i < full && (i + 1) % 64 == 0) out += "\r\n";
    }
    return out;
}

TEST(Base64, EncodesWithLineEndsAfterEverySixteenCompleteGroups) {
    const CAsn1Codec codec;
    EXPECT_EQ(codec.EncodeBase64Digit(0), 'A');
    EXPECT_EQ(codec.EncodeBase64Digit(63), '/');
    // The sizes sit around multiples of 3 and 48, where padding and line ends change.
    for (size_t n : {0, 1, 2, 3, 4, 5, 45, 46, 47, 48, 49, 50, 95, 96, 97, 1152, 1153, 9999}) {
        SCOPED_TRACE(n);
        const Bytes data = Counting(n);
        uint32_t bound = 0;
        ASSERT_EQ(codec.GetBase64EncodedSize(static_cast<uint32_t>(n), bound), 1);
        // The first term is the padded text, the second two characters per line end, counted from
        // n + 2. For 46 bytes that is 64 + 2 * (48 / 48) = 66, although the text written has 64
        // characters.
        EXPECT_EQ(bound, 4 * ((n + 2) / 3) + 2 * ((n + 2) / 48));
        std::string text(bound, '?');
        // Goes in as the room available and comes back as the number of characters written.
        uint32_t length = bound;
        ASSERT_EQ(codec.EncodeBase64(static_cast<uint32_t>(n), data.data(), &length, text.data()), 1);
        text.resize(length);
        EXPECT_EQ(text, Laid(OpenSslBase64(data), n));
        // One character less room than the bound is refused.
        uint32_t tight = bound - 1;
        // For n = 0 the bound is 0 and the subtraction above has wrapped around, so there is no
        // smaller room to try.
        if (bound) {
            EXPECT_EQ(codec.EncodeBase64(static_cast<uint32_t>(n), data.data(), &tight, text.data()), 0);
        }
    }
    // Exact texts: a full 48-byte line ends in CR LF, a partial group never does.
    const Bytes line(48, 0xFF);
    std::string text(66, '\0');
    uint32_t length = 66;
    ASSERT_EQ(codec.EncodeBase64(48, line.data(), &length, text.data()), 1);
    EXPECT_EQ(text.substr(0, length), std::string(64, '/') + "\r\n");
    length = 66;
    // Sixteen one bits split into 63, 63 and 1111 padded with two zeros, which is 60: two slashes,
    // an 8 and one pad character.
    ASSERT_EQ(codec.EncodeBase64(2, line.data(), &length, text.data()), 1);
    EXPECT_EQ(text.substr(0, length), "//8=");
    // The bound is 2 above the output for 46 and 47 bytes, and fails from 65536 on.
    uint32_t bound = 0;
    EXPECT_EQ(codec.GetBase64EncodedSize(46, bound), 1);
    EXPECT_EQ(bound, 66u);
    EXPECT_EQ(codec.GetBase64EncodedSize(47616, bound), 1);
    EXPECT_EQ(bound, 65472u);
    // 47664 bytes are 993 lines, so the bound would be 63552 + 1986 = 65538. The size before,
    // 47616, is 992 lines and gives 65472, which still fits.
    EXPECT_EQ(codec.GetBase64EncodedSize(47664, bound), 0);
    EXPECT_EQ(codec.EncodeBase64(1, nullptr, &length, text.data()), 0);
    EXPECT_EQ(codec.EncodeBase64(1, line.data(), nullptr, text.data()), 0);
}

TEST(Base64, DecodesEitherLayoutSkippingStrangersAndStoppingAtPad) {
    const CAsn1Codec codec;
    struct Case {
        std::string text;
        // 1 is success and -1 a text that cannot be decoded. Two or three characters left at the
        // end are accepted without padding, but a single one holds just 6 bits, less than a byte,
        // and is refused.
        int result;
        std::string bytes;
    };
    const Case cases[] = {
        {"", 1, ""},
        {"TWFu", 1, "Man"},
        {"TWE=", 1, "Ma"},
        {"TQ==", 1, "M"},
        {"TWE", 1, "Ma"},
        {"TQ", 1, "M"},
        {"T", -1, ""},
        {"TWFuT", -1, ""},
        {"TWFuT=", -1, ""},
        {"TW\r\nF u-\t.", 1, "Man"},
        {"TWE=TWFu", 1, "Ma"},  // "=" ends the text
        {"====", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes out(codec.GetBase64DecodedSize(static_cast<uint32_t>(c.text.size())) + 1, 0xEE);
        // The room passed in leaves out the last byte of the buffer, which keeps 0xEE as a guard
        // against writing too far.
        uint32_t length = static_cast<uint32_t>(out.size()) - 1;
        ASSERT_EQ(codec.DecodeBase64(static_cast<uint32_t>(c.text.size()), c.text.data(), &length, out.data()), c.result);
        if (c.result == 1) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + length), c.bytes);
        }
        EXPECT_EQ(out.back(), 0xEE);  // nothing beyond the room
    }
    // 0 to 63 are digit values, so 64 marks the pad and 65 a character to be skipped.
    EXPECT_EQ(codec.DecodeBase64Digit('='), 64);
    for (char c : {'\r', '\n', ' ', '-', ':', '\0', '\x80'}) EXPECT_EQ(codec.DecodeBase64Digit(c), 65);
    // Room below the bound of the input length is refused before anything is written.
    uint8_t small[2] = {0xEE, 0xEE};
    uint32_t length = 2;
    // Four characters can give three bytes, one more than the room of two, and the untouched first
    // byte shows that nothing was written.
    EXPECT_EQ(codec.DecodeBase64(4, "TWFu", &length, small), 0);
    EXPECT_EQ(small[0], 0xEE);
    EXPECT_EQ(codec.DecodeBase64(4, nullptr, &length, small), 0);

    // 76-character lines (LF) and the 64-character CR LF layout read back to the same bytes.
    const Bytes data = Counting(1000);
    const std::string plain = OpenSslBase64(data);
    std::string wide;
    // 76 characters are 19 complete groups, so the lines end between groups. The last substr is
    // simply shorter.
    for (size_t i = 0; i < plain.size(); i += 76) wide += plain.substr(i, 76) + "\n";
    for (const std::string& text : {wide, Laid(plain, data.size())}) {
        // The room is computed from the text with its line ends, so it exceeds the data and is cut
        // to the length returned.
        Bytes out(codec.GetBase64DecodedSize(static_cast<uint32_t>(text.size())));
        uint32_t got = static_cast<uint32_t>(out.size());
        ASSERT_EQ(codec.DecodeBase64(static_cast<uint32_t>(text.size()), text.data(), &got, out.data()), 1);
        out.resize(got);
        EXPECT_EQ(out, data);
    }
}

// ---- DER elements ----

TEST(Asn1, ParseTlvReadsShortAndLongLengthsAndRefusesOverruns) {
    const CAsn1Codec codec;
    struct Case {
        Bytes der;
        int ok;
        uint32_t total;
        uint8_t tag;
        uint32_t contents;  // length
    };
    // 0x81 announces one length byte, here 0x80 = 128. The two below use two and three length
    // bytes for 256, the last with a leading zero that is accepted. The resize calls append zero
    // bytes as contents.
    Bytes long81 = {0x04, 0x81, 0x80};
    long81.resize(3 + 0x80);
    Bytes long82 = {0x30, 0x82, 0x01, 0x00};
    long82.resize(4 + 0x100);
    Bytes long83 = {0x30, 0x83, 0x00, 0x01, 0x00};
    long83.resize(5 + 0x100);
    // Up to three length bytes are read; four are refused even when they say zero. Bytes after the
    // element are left alone, but an element that reaches past the input is an error.
    const Case cases[] = {
        {{0x02, 0x01, 0x05}, 1, 3, 0x02, 1},
        {{0x02, 0x01, 0x05, 0xFF}, 1, 3, 0x02, 1},  // trailing bytes are not the element's
        {{0x05, 0x00}, 1, 2, 0x05, 0},
        {long81, 1, 3 + 0x80, 0x04, 0x80},
        {long82, 1, 4 + 0x100, 0x30, 0x100},
        {long83, 1, 5 + 0x100, 0x30, 0x100},
        {{0x30, 0x80, 0x00}, 1, 2, 0x30, 0},                     // no length bytes: 0
        {{0x1F, 0x81, 0x01, 0x01, 0xAA}, 1, 5, 0x1F, 1},         // high tag number
        {{0x30, 0x84, 0x00, 0x00, 0x00, 0x00}, 0, 0, 0, 0},      // four length bytes
        {{0x30, 0x82, 0x01}, 0, 0, 0, 0},                        // length bytes cut
        {{0x30, 0x03, 0x01, 0x02}, 0, 0, 0, 0},                  // contents cut
        {{0x30, 0x83, 0xFF, 0xFF, 0xFF, 0x00}, 0, 0, 0, 0},      // a length far past the end
        {{0x1F, 0x81, 0x82}, 0, 0, 0, 0},                        // tag bytes run off the end
        {{0x1F, 0x01}, 0, 0, 0, 0},                              // no length after the tag
        {{0x30}, 0, 0, 0, 0},
        {{}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.der.data(), std::min<size_t>(c.der.size(), 6)));
        Asn1Tlv t;
        // The caller fills in the input before parsing. The parsed spans point into that buffer
        // and are not copies, so the buffer must outlive them.
        t.input = Asn1Span{static_cast<uint32_t>(c.der.size()), c.der.data()};
        ASSERT_EQ(codec.ParseTlv(t), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(t.total, c.total);
        EXPECT_EQ(t.tag, c.tag);
        EXPECT_EQ(t.contents.len, c.contents);
        // The contents are the last part of the element, so they start at total minus contents:
        // 260 - 256 = 4 for the two-byte length.
        EXPECT_EQ(t.contents.data, c.der.data() + c.total - c.contents);
    }
    Asn1Tlv none;
    none.input = Asn1Span{4, nullptr};
    EXPECT_EQ(codec.ParseTlv(none), 0);
}

TEST(Asn1, StructuresMustEndWhereTheirElementsSay) {
    const CAsn1Codec codec;
    struct Case {
        Bytes contents;
        int ok;
    };
    // Algorithm identifier: OID and exactly one parameter element.
    const Case algorithms[] = {
        {{0x06, 0x01, 0x2A, 0x05, 0x00}, 1},
        {{0x06, 0x01, 0x2A}, 0},
        {{0x06, 0x01, 0x2A, 0x05, 0x00, 0x05, 0x00}, 0},
        {{0x04, 0x01, 0x2A, 0x05, 0x00}, 0},
    };
    for (const Case& c : algorithms) {
        Asn1AlgorithmIdentifier a;
        // The input is what stands inside the SEQUENCE, without its own tag and length.
        a.input = Asn1Span{static_cast<uint32_t>(c.contents.size()), c.contents.data()};
        EXPECT_EQ(codec.ParseAlgorithmIdentifier(a), c.ok) << Hex(c.contents.data(), c.contents.size());
    }
    // Two times are needed, each of them UTCTime (0x17) or GeneralizedTime (0x18) and not
    // necessarily the same kind, with nothing after the second.
    const Case validities[] = {
        {{0x17, 0x01, '1', 0x18, 0x01, '2'}, 1},
        {{0x17, 0x01, '1', 0x04, 0x01, '2'}, 0},
        {{0x17, 0x01, '1'}, 0},
        {{0x17, 0x01, '1', 0x17, 0x01, '2', 0x00}, 0},
    };
    for (const Case& c : validities) {
        Asn1Validity v;
        v.input = Asn1Span{static_cast<uint32_t>(c.contents.size()), c.contents.data()};
        EXPECT_EQ(codec.ParseValidity(v), c.ok) << Hex(c.contents.data(), c.contents.size());
    }
    // Public key: inside the BIT STRING only for an identifier under the PKCS #1 arc.
    const Bytes arc = {0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05, 0x00};
    // Differs from the identifier above in a single byte, 0x02 in place of 0x01 near the end of
    // the OID, which moves it out of the PKCS #1 arc.
    const Bytes other = {0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x02, 0x05, 0x00};
    // A BIT STRING of 9 bytes: the count of unused bits, 0, then a SEQUENCE of 6 bytes with the
    // INTEGERs 5 and 3 as modulus and exponent.
    const Bytes rsaKey = {0x03, 0x09, 0x00, 0x30, 0x06, 0x02, 0x01, 0x05, 0x02, 0x01, 0x03};
    const std::pair<Bytes, int> keys[] = {
        {rsaKey, 1},
        {{0x03, 0x02, 0x07, 0xFF}, 0},                                      // unused bits
        {{0x03, 0x00}, 0},                                                  // empty
        {{0x03, 0x0A, 0x00, 0x30, 0x06, 0x02, 0x01, 0x05, 0x02, 0x01, 0x03, 0x00}, 0},  // more than the SEQUENCE
        {{0x03, 0x09, 0x00, 0x30, 0x06, 0x02, 0x01, 0x05, 0x04, 0x01, 0x03}, 0},        // exponent not INTEGER
    };
    for (const auto& [bits, ok] : keys) {
        for (const Bytes* algorithm : {&arc, &other}) {
            Bytes spki = *algorithm;
            spki.insert(spki.end(), bits.begin(), bits.end());
            Asn1PublicKey k;
            k.input = Asn1Span{static_cast<uint32_t>(spki.size()), spki.data()};
            // Under the other arc the key bits are not opened, so even the broken ones are
            // accepted. Under the PKCS #1 arc the result is that of the key itself.
            EXPECT_EQ(codec.ParseSubjectPublicKeyInfo(k), algorithm == &arc ? ok : 1) << Hex(spki.data(), spki.size());
            if (algorithm == &arc && ok) {
                EXPECT_EQ(Hex(k.modulus.data, k.modulus.len) + "/" + Hex(k.exponent.data, k.exponent.len), "05/03");
            }
        }
    }
    // Name: two commonNames, the later wins; a second attribute in a SET is not looked at; an
    // unknown attribute is passed over.
    const Bytes name = {0x31, 0x0A, 0x30, 0x08, 0x06, 0x03, 0x55, 0x04, 0x03, 0x0C, 0x01, 'a',
                        0x31, 0x14, 0x30, 0x08, 0x06, 0x03, 0x55, 0x04, 0x03, 0x0C, 0x01, 'b',
                        0x30, 0x08, 0x06, 0x03, 0x55, 0x04, 0x0A, 0x0C, 0x01, 'x',
                        0x31, 0x0A, 0x30, 0x08, 0x06, 0x03, 0x55, 0x04, 0x07, 0x0C, 0x01, 'c'};
    Asn1Name n;
    // Name holds three SETs of 10, 20 and 10 bytes. The second contains two attributes, a
    // commonName "b" and an organization name "x", and the third a locality.
    n.input = Asn1Span{static_cast<uint32_t>(name.size()), name.data()};
    ASSERT_EQ(codec.ParseName(n), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.commonName.data), n.commonName.len), "b");
    // The organization name stands second in its SET, so it is not taken and the field stays
    // empty, without an error.
    EXPECT_EQ(n.orgName.len, 0u);
    const Bytes notSet = {0x30, 0x0A, 0x30, 0x08, 0x06, 0x03, 0x55, 0x04, 0x03, 0x0C, 0x01, 'a'};
    n.input = Asn1Span{static_cast<uint32_t>(notSet.size()), notSet.data()};
    EXPECT_EQ(codec.ParseName(n), 0);
}

// ---- OpenSSL-made requests and certificates ----

struct Free {
    // One overload per OpenSSL type lets a single deleter serve every Own pointer.
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509_REQ* p) const { X509_REQ_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
template <class T>
using Own = std::unique_ptr<T, Free>;

Own<EVP_PKEY> RsaKey(int bits, unsigned exponent) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits);
    Own<BIGNUM> e(BN_new());
    BN_set_word(e.get(), exponent);
    // A set1 call leaves ownership with the caller, so Own frees the exponent here and the context
    // keeps its own.
    EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, e.get());
    EVP_PKEY* key = nullptr;
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    return Own<EVP_PKEY>(key);
}

Bytes Modulus(EVP_PKEY* key) {
    BIGNUM* n = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    // 256 bytes is the size of a 2048-bit modulus, padded on the left with zeros if needed. The
    // helper suits keys up to that size.
    Bytes out(256);
    BN_bn2binpad(n, out.data(), 256);
    BN_free(n);
    return out;
}

// Entries are appended in the order given and each goes into a SET of its own. A field named twice
// gives two attributes, which the test of the later common name relies on.
void SetName(X509_NAME* name, const Subject& subject) {
    for (const auto& [field, value] : subject)
        X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
}

std::string BioText(BIO* bio) {
    char* p = nullptr;
    // The pointer belongs to the BIO, so the text is copied before the caller frees it.
    const long n = BIO_get_mem_data(bio, &p);
    return std::string(p, static_cast<size_t>(n));
}

std::string RequestPem(EVP_PKEY* key, const EVP_MD* md, const Subject& subject) {
    Own<X509_REQ> req(X509_REQ_new());
    X509_REQ_set_version(req.get(), 0);
    SetName(X509_REQ_get_subject_name(req.get()), subject);
    // The signature covers subject and key, so both must be in place before signing.
    X509_REQ_set_pubkey(req.get(), key);
    EXPECT_GT(X509_REQ_sign(req.get(), key, md), 0);
    Own<BIO> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509_REQ(bio.get(), req.get());
    return BioText(bio.get());
}

std::string CertificatePem(EVP_PKEY* key, const Subject& subject, long serial, const char* notBefore,
                           const char* notAfter) {
    Own<X509> x(X509_new());
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serial);
    SetName(X509_get_subject_name(x.get()), subject);
    // The issuer is a fixed name, although the certificate is signed with its own subject's key.
    // It leaves out the unit and dnQualifier, which must then show empty.
    SetName(X509_get_issuer_name(x.get()), {{"O", "Issuer Org"}, {"CN", "Issuer CN"}});
    // The length of the text decides the form: a two-digit year gives a UTCTime, a four-digit year
    // a GeneralizedTime.
    ASN1_TIME_set_string(X509_getm_notBefore(x.get()), notBefore);
    ASN1_TIME_set_string(X509_getm_notAfter(x.get()), notAfter);
    X509_set_pubkey(x.get(), key);
    EXPECT_GT(X509_sign(x.get(), key, EVP_sha256()), 0);
    Own<BIO> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), x.get());
    return BioText(bio.get());
}

std::string NameLines(const std::string& o, const std::string& ou, const std::string& cn, const std::string& dnq) {
    return "  OrgName: " + o + "\r\n  OrgUnitName: " + ou + "\r\n  CommonName: " + cn + "\r\n  dnQualifier: " + dnq +
           "\r\n";
}

std::string KeyLines(const Bytes& modulus) {
    std::string text =
        "Subject Public Key Info:\r\n  Algorithm: RSA Encryption (PKCS1-v1_5 encoding scheme)\r\n  RSA Public "
        "Key:\r\n    Modulus (2048 bit):\r\n";
    for (size_t row = 0; row < 16; ++row) {
        text += "      ";
        // A space follows each byte, also the last of a row. The line end is left off the last row
        // because the text returned below begins with it.
        for (size_t i = 0; i < 16; ++i) text += Hex(&modulus[row * 16 + i], 1) + " ";
        if (row < 15) text += "\r\n";
    }
    return text + "\r\n    Exponent: 65537 (0x10001)\r\n\r\n";
}

class CertTools : public ::testing::Test {
protected:
    // One key serves all tests of a suite, held as a raw pointer and freed at the end of the
    // suite. CertToolFlows inherits both functions, so that suite makes and frees a key of its
    // own.
    static void SetUpTestSuite() { key_ = RsaKey(2048, 65537).release(); }
    static void TearDownTestSuite() { EVP_PKEY_free(key_); }
    static EVP_PKEY* key_;
    const Subject subject_ = {{"O", "Org A"}, {"OU", "Unit B"}, {"CN", "Name C"}, {"dnQualifier", "abc="}};
};
EVP_PKEY* CertTools::key_ = nullptr;

TEST_F(CertTools, RequestShownWithItsSubjectKeyAndSignatureAlgorithm) {
    const std::string body = "Version: 0 (0x0)\r\nSubject:\r\n" + NameLines("Org A", "Unit B", "Name C", "abc=") +
                             "\r\n" + KeyLines(Modulus(key_)) + "Signature Algorithm: ";
    // SHA-1 and SHA-256 are shown by name. The SHA-384 identifier has no name in the tool and is
    // shown by its last OID number, 12, followed by a line end.
    const std::pair<const EVP_MD*, std::string> cases[] = {{EVP_sha1(), "sha1WithRSAEncryption"},
                                                           {EVP_sha256(), "sha256WithRSAEncryption"},
                                                           {EVP_sha384(), "RSA Encryption (12)\r\n"}};
    for (const auto& [md, algorithm] : cases) {
        SCOPED_TRACE(algorithm);
        // The text before the header line must be passed over and not counted as an error.
        const certtools::RequestResult r = certtools::CheckRequest(B("leading text\r\n" + RequestPem(key_, md, subject_)));
        EXPECT_TRUE(r.valid);
        EXPECT_EQ(r.message, "CSR Valid...\r\n\r\n" + body + algorithm);
        EXPECT_TRUE(r.built) << r.buildError;
    }
    // Missing attributes show empty; the later of two common names wins.
    const certtools::RequestResult r =
        certtools::CheckRequest(B(RequestPem(key_, EVP_sha256(), {{"CN", "first"}, {"CN", "second"}})));
    EXPECT_NE(r.message.find("Subject:\r\n" + NameLines("", "", "second", "") + "\r\n"), std::string::npos) << r.message;
}

TEST_F(CertTools, RequestRefusalsNameTheFirstFailingCheck) {
    const std::string good = RequestPem(key_, EVP_sha256(), subject_);
    std::vector<uint8_t> der;
    std::string error;
    ASSERT_TRUE(certtools::ExtractPem(B(good), certtools::Kind::Request, der, error));
    auto armour = [](const Bytes& d) {
        std::string pem;
        for (size_t i = 0; i < d.size(); i += 48) {
            // 48 bytes give exactly 64 characters without padding, so a pad character can only
            // occur on the last line and never in mid-text.
            const Bytes part(d.begin() + i, d.begin() + std::min(d.size(), i + 48));
            pem += OpenSslBase64(part) + "\n";
        }
        return "-----BEGIN CERTIFICATE REQUEST-----\n" + pem + "-----END CERTIFICATE REQUEST-----\n";
    };
    Bytes extra = der;
    // The outer SEQUENCE still gives the old length, so this byte lies behind its end.
    extra.push_back(0x00);
    Bytes version = der;
    // The outer and inner SEQUENCE headers take 4 bytes each, then the tag and length of the
    // version fill bytes 8 and 9. Its value is byte 10.
    version[10] = 0x01;  // 30 82 xx xx 30 82 xx xx 02 01 [00]
    // A single character after complete groups.
    const std::string badChar = "-----BEGIN CERTIFICATE REQUEST-----\r\nTWFu\r\nT\r\n-----END CERTIFICATE REQUEST-----\r\n";
    std::string newHeader = good;
    newHeader.replace(newHeader.find("BEGIN "), 6, "BEGIN NEW ");

    // Each input is a request with one thing wrong, and the message must name that check. The
    // elliptic curve request fails already in decoding: its signature algorithm identifier has no
    // parameters, a form the codec refuses.
    const std::pair<std::string, std::string> cases[] = {
        {armour(extra), "CSR Invalid (ASN.1 Decode Failed)"},
        {armour(version), "CSR Invalid (Version)"},
        {RequestPem(RsaKey(1024, 65537).get(), EVP_sha256(), subject_), "CSR Invalid (RSA-Mod)"},
        {RequestPem(RsaKey(2048, 3).get(), EVP_sha256(), subject_), "CSR Invalid (RSA-Exponent)"},
        {RequestPem(Own<EVP_PKEY>(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")).get(), EVP_sha256(), subject_),
         "CSR Invalid (ASN.1 Decode Failed)"},
        {badChar, "CSR decode error (Decode)"},
        {newHeader, "CSR Header missing"},
        {good.substr(0, good.find("-----END")), "CSR Trailer missing"},
        {"-----BEGIN CERTIFICATE REQUEST-----", "CSR Header missing"},
        {"-----BEGIN CERTIFICATE REQUEST-----x-----END CERTIFICATE REQUEST---", "CSR Trailer missing"},
        {"", "CSR Header missing"},
    };
    for (const auto& [file, text] : cases) {
        SCOPED_TRACE(text);
        const certtools::RequestResult r = certtools::CheckRequest(B(file));
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.message, text);
        EXPECT_FALSE(r.built);
    }
}

TEST_F(CertTools, TestCertificateIsLaidOutAsFixedAndReadByOpenSsl) {
    const certtools::RequestResult r = certtools::CheckRequest(B(RequestPem(key_, EVP_sha256(), subject_)));
    ASSERT_TRUE(r.built);
    // The BIO reads from the string without copying it, so the result must outlive it.
    Own<BIO> bio(BIO_new_mem_buf(r.pem.data(), static_cast<int>(r.pem.size())));
    Own<X509> x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(x);
    EXPECT_EQ(X509_get_version(x.get()), 2);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(x.get())), 1);
    char line[512];
    X509_NAME_oneline(X509_get_issuer_name(x.get()), line, sizeof line);
    EXPECT_STREQ(line,
                 "/O=Test.Certificate.Organization/OU=Test.Certificate.OrganizationUnit/CN=Root.CA.Test.Certificate/"
                 "dnQualifier=123456789012345678901234567=");
    X509_NAME_oneline(X509_get_subject_name(x.get()), line, sizeof line);
    EXPECT_STREQ(line, "/O=Org A/OU=Unit B/CN=Name C/dnQualifier=abc=");
    EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(x.get()), key_), 1);
    // The request was signed with SHA-256; the certificate names SHA-1 regardless, because that
    // part of it is fixed.
    EXPECT_EQ(X509_get_signature_nid(x.get()), NID_sha1WithRSAEncryption);
    Own<BIO> times(BIO_new(BIO_s_mem()));
    ASN1_TIME_print(times.get(), X509_get0_notBefore(x.get()));
    BIO_puts(times.get(), " / ");
    ASN1_TIME_print(times.get(), X509_get0_notAfter(x.get()));
    EXPECT_EQ(BioText(times.get()), "Jan 21 23:59:59 2006 GMT / Jan 21 23:59:59 2011 GMT");
    // Extensions: key usage, critical basic constraints (not a CA), both key identifiers.
    EXPECT_EQ(X509_get_key_usage(x.get()), uint32_t{KU_DIGITAL_SIGNATURE | KU_KEY_ENCIPHERMENT | KU_DATA_ENCIPHERMENT});
    const int bc = X509_get_ext_by_NID(x.get(), NID_basic_constraints, -1);
    ASSERT_GE(bc, 0);
    EXPECT_EQ(X509_EXTENSION_get_critical(X509_get_ext(x.get(), bc)), 1);
    EXPECT_EQ(X509_check_ca(x.get()), 0);
    ASSERT_TRUE(X509_get0_authority_key_id(x.get()));
    EXPECT_EQ(ASN1_STRING_length(X509_get0_authority_key_id(x.get())), 20);
    ASSERT_TRUE(X509_get0_authority_serial(x.get()));
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_authority_serial(x.get())), 0);
    ASSERT_TRUE(X509_get0_subject_key_id(x.get()));
    EXPECT_EQ(ASN1_STRING_length(X509_get0_subject_key_id(x.get())), 20);
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, x.get());
    // The signature field has the 256 bytes of a 2048-bit RSA signature, filled with zeros. The
    // checks here therefore read fields and do not verify it.
    EXPECT_EQ(Bytes(signature->data, signature->data + signature->length), Bytes(256, 0));

    // The fixed frame at its offsets: size S + P + 772, the subject and key copied whole.
    unsigned char* der = nullptr;
    // With a null pointer passed in, i2d_X509 allocates the buffer itself. It is copied into bytes
    // and then given back with OPENSSL_free.
    const int n = i2d_X509(x.get(), &der);
    const Bytes bytes(der, der + n);
    OPENSSL_free(der);
    const CAsn1Codec codec;
    Asn1Tlv subject, key;
    // The subject starts at 224 because what stands before it has a fixed size: 31 bytes up to the
    // issuer, 161 of issuer (30 81 9E and its 158 bytes) and 32 of validity.
    subject.input = Asn1Span{static_cast<uint32_t>(n - 224), &bytes[224]};
    ASSERT_EQ(codec.ParseTlv(subject), 1);
    const size_t s = subject.total;
    EXPECT_EQ(s, 67u);
    key.input = Asn1Span{static_cast<uint32_t>(n - 224 - s), &bytes[224 + s]};
    ASSERT_EQ(codec.ParseTlv(key), 1);
    const size_t p = key.total;
    EXPECT_EQ(p, 294u);
    // 224 bytes precede the subject. The extensions after the key take 272, the algorithm and BIT
    // STRING header 20 and the signature 256, together 772. Here the sum is 67 + 294 + 772 = 1133.
    ASSERT_EQ(bytes.size(), s + p + 772);
    char frame[40];
    // The outer length is the whole less its 4-byte header. The inner one runs from offset 8 to
    // the end of the extensions, 496 - 8 = 488 plus S and P. Here they are 1129 = 0x0469 and 849 =
    // 0x0351.
    std::snprintf(frame, sizeof frame, "3082%04X3082%04X", unsigned(s + p + 768), unsigned(s + p + 488));
    EXPECT_EQ(Hex(bytes.data(), 31), std::string(frame) + "A003020102020101300D06092A864886F70D0101050500");
    EXPECT_EQ(Hex(&bytes[31], 3), "30819E");
    EXPECT_EQ(Hex(&bytes[192], 4), "301E170D");
    EXPECT_EQ(Hex(&bytes[224 + s + p], 8), "A382010C30820108");
    EXPECT_EQ(Hex(&bytes[496 + s + p], 20), "300D06092A864886F70D010105050003820101" "00");
    EXPECT_EQ(r.pem.substr(0, 29), "-----BEGIN CERTIFICATE-----\r\n");

    // The viewer shows it.
    const certtools::CertificateResult shown = certtools::ShowCertificate(B(r.pem));
    EXPECT_EQ(shown.message,
              "Certificate Valid...\r\n\r\nVersion: 3 (0x2)\r\nSerial Number: 0x01\r\nTBS Cert Signature Algorithm: "
              "sha1WithRSAEncryption\r\nIssuer:\r\n" +
                  NameLines("Test.Certificate.Organization", "Test.Certificate.OrganizationUnit",
                            "Root.CA.Test.Certificate", "123456789012345678901234567=") +
                  "Validity:\r\n  Not Before: 2006/01/21 23:59:59Z\r\n  Not After:  2011/01/21 23:59:59Z\r\n\r\n"
                  "Subject:\r\n" +
                  NameLines("Org A", "Unit B", "Name C", "abc=") + "\r\n" + KeyLines(Modulus(key_)) +
                  "Signature Algorithm: sha1WithRSAEncryption");
}

TEST_F(CertTools, CertificateOfFortyEightTimesKBytesKeepsItsEmptyLineAndStillReadsBack) {
    // The common name is 19 characters longer than in subject_, which takes the certificate from
    // 1133 to 1152 bytes, exactly 24 lines of 48.
    const Subject subject = {{"O", "Org A"}, {"OU", "Unit B"}, {"CN", "Name C1234567890123456789"}, {"dnQualifier", "abc="}};
    const certtools::RequestResult r = certtools::CheckRequest(B(RequestPem(key_, EVP_sha256(), subject)));
    ASSERT_TRUE(r.built);
    // The last full line brings its own line end and the trailer is preceded by another, so an
    // empty line stands between them.
    EXPECT_EQ(r.pem.substr(r.pem.size() - 31), "\r\n\r\n-----END CERTIFICATE-----\r\n");
    // The header line is 29 characters. The text has 1536 and its 24 line ends 48; the line end
    // before the trailer, the trailer and its own line end make the final 29.
    EXPECT_EQ(r.pem.size(), 29 + 1152 / 3 * 4 + 24 * 2 + 29);
    EXPECT_TRUE(certtools::ShowCertificate(B(r.pem)).valid);
    // The same certificate in OpenSSL's own layout reads the same.
    std::vector<uint8_t> der;
    std::string error;
    ASSERT_TRUE(certtools::ExtractPem(B(r.pem), certtools::Kind::Certificate, der, error));
    // d2i_X509 moves the pointer it is given past what it read, so a copy is passed.
    const unsigned char* p = der.data();
    Own<X509> x(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ASSERT_TRUE(x);
    Own<BIO> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), x.get());
    EXPECT_EQ(certtools::ShowCertificate(B(BioText(bio.get()))).message, certtools::ShowCertificate(B(r.pem)).message);
}

TEST_F(CertTools, CertificateFromOpenSslShownWithSerialAndBothTimeForms) {
    // The serial's top byte has its high bit set, so DER puts a zero in front of it and the viewer
    // shows 0x008A01. The end date lies after 2049, beyond the reach of a UTCTime.
    const std::string pem = CertificatePem(key_, subject_, 0x8A01, "060121235959Z", "20610101000000Z");
    const certtools::CertificateResult r = certtools::ShowCertificate(B(pem));
    ASSERT_TRUE(r.valid) << r.message;
    EXPECT_EQ(r.message, "Certificate Valid...\r\n\r\nVersion: 3 (0x2)\r\nSerial Number: 0x008A01\r\n"
                         "TBS Cert Signature Algorithm: sha256WithRSAEncryption\r\nIssuer:\r\n" +
                             NameLines("Issuer Org", "", "Issuer CN", "") +
                             "Validity:\r\n  Not Before: 2006/01/21 23:59:59Z\r\n  Not After:  2061/01/01 00:00:00Z\r\n\r\n"
                             "Subject:\r\n" +
                             NameLines("Org A", "Unit B", "Name C", "abc=") + "\r\n" + KeyLines(Modulus(key_)) +
                             "Signature Algorithm: sha256WithRSAEncryption");
    // A request is no certificate, and a v1 certificate fails its version.
    EXPECT_EQ(certtools::ShowCertificate(B(RequestPem(key_, EVP_sha256(), subject_))).message, "Certificate Header missing");
    // CertificatePem sets the same version for this certificate as for the others; what the viewer
    // refuses is the 1024-bit modulus.
    const std::string small = CertificatePem(RsaKey(1024, 65537).get(), subject_, 1, "060121235959Z", "110121235959Z");
    EXPECT_EQ(certtools::ShowCertificate(B(small)).message, "Certificate Invalid (RSA-Modulus)");
}

TEST(CertTimes, UtcAndGeneralizedTimesShownWithTheirCentury) {
    // A two-digit year from 50 on belongs to the 1900s and one below to the 2000s, so 50 is 1950
    // and 49 is 2049. After the minutes the rest is copied as it stands, zone and fraction
    // included, which leaves a bare colon when seconds are missing.
    const std::pair<std::pair<uint8_t, std::string>, std::string> cases[] = {
        {{0x17, "060121235959Z"}, "2006/01/21 23:59:59Z"},
        {{0x17, "5001010000Z"}, "1950/01/01 00:00Z"},
        {{0x17, "491231235959+0100"}, "2049/12/31 23:59:59+0100"},
        {{0x18, "20060121235959Z"}, "2006/01/21 23:59:59Z"},
        {{0x18, "20060121235959.5+0100"}, "2006/01/21 23:59:59.5+0100"},
        {{0x17, "0601212359"}, "2006/01/21 23:59:"},
        {{0x17, "060121"}, "060121"},  // too short for its fields: as it stands
        {{0x18, "2006012123"}, "2006012123"},
        {{0x17, ""}, ""},
    };
    for (const auto& [in, shown] : cases) {
        const Asn1Span value{static_cast<uint32_t>(in.second.size()), reinterpret_cast<const uint8_t*>(in.second.data())};
        EXPECT_EQ(certtools::TimeText(in.first, value), shown) << in.second;
    }
}

TEST(CertFiles, ReadUpToTenThousandBytesAndNameTheCertificateAfterTheRequest) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("cert_files_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const size_t n : {size_t{10000}, size_t{10001}}) {
        const std::filesystem::path file = dir / ("f" + std::to_string(n));
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(file, std::ios::binary) << std::string(n, 'x');
        Bytes bytes;
        std::string error;
        const bool ok = certtools::ReadToolFile(file.string(), certtools::Kind::Request, bytes, error);
        EXPECT_EQ(ok, n == 10000);
        EXPECT_EQ(ok ? bytes.size() : 0, ok ? n : 0);
        if (!ok) {
            EXPECT_EQ(error, "CSR File too big !!");
        }
        if (n == 10001) {
            ASSERT_FALSE(certtools::ReadToolFile(file.string(), certtools::Kind::Certificate, bytes, error));
            EXPECT_EQ(error, "Certificate File too big !!");
        }
    }
    Bytes bytes;
    std::string error;
    EXPECT_FALSE(certtools::ReadToolFile((dir / "missing").string(), certtools::Kind::Request, bytes, error));
    EXPECT_EQ(error, "File could not be opened !!");
    std::filesystem::remove_all(dir);

    // The prefix CSR- becomes Cert- and the rest of the name is kept, even when nothing follows.
    // The match is exact in case and needs the hyphen; other names give an empty string.
    EXPECT_EQ(certtools::CertificateName("CSR-ABC.txt"), "Cert-ABC.txt");
    EXPECT_EQ(certtools::CertificateName("CSR-"), "Cert-");
    EXPECT_EQ(certtools::CertificateName("csr-ABC.txt"), "");
    EXPECT_EQ(certtools::CertificateName("CSR.txt"), "");
}

// ---- the two tools over a dialog that answers from a script ----

struct ScriptedHost : certtools::ToolHost {
    std::vector<std::string> opens, saves;  // answers, in order ("" cancels)
    // Used up from the front; once the list is empty, Ask answers No.
    std::vector<bool> answers;
    std::vector<std::string> seen;          // every dialog, question and box, in order
    std::string folder = ".";

    std::string OpenFile(const std::string& title, const std::string& in) override {
        seen.push_back("open " + title + " in " + in);
        return Take(opens);
    }
    std::string SaveFile(const std::string& title, const std::string& in, const std::string& proposed) override {
        seen.push_back("save " + title + " in " + in + " as '" + proposed + "'");
        return Take(saves);
    }
    bool Ask(const std::string& text) override {
        seen.push_back("ask " + text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return yes;
    }
    void Box(const std::string& text, const std::string& title, bool error) override {
        // Keeps the first line of the message, enough to tell the boxes apart without repeating
        // the whole listing. A text without a line end is kept whole.
        seen.push_back(title + (error ? " (stop) " : " (info) ") + text.substr(0, text.find("\r\n")));
    }
    std::string Folder() override { return folder; }
    // Cuts the path after its last slash, so "/a/CSR-x.txt" leaves "/a/". A path without a slash
    // leaves an empty folder, since npos + 1 is 0.
    void SaveFolder(const std::string& path) override { folder = path.substr(0, path.find_last_of('/') + 1); }

    static std::string Take(std::vector<std::string>& v) {
        if (v.empty()) return "";
        std::string s = v.front();
        v.erase(v.begin());
        return s;
    }
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CertToolFlows : public CertTools {
protected:
    void SetUp() override {
        // Tests run side by side: one folder each.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("cert_flows_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        // Clears anything left under the same name, so that no earlier certificate triggers the
        // replace question.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        request_ = RequestPem(key_, EVP_sha256(), subject_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Put(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    std::filesystem::path dir_;
    std::string request_;
};

TEST_F(CertToolFlows, RequestNamedCsrGivesCertBesideItAndAsksBeforeReplacingIt) {
    const std::string csr = Put("CSR-ABC.txt", request_);
    const std::string cert = (dir_ / "Cert-ABC.txt").string();
    const std::string folder = dir_.string() + "/";
    ScriptedHost host;
    host.opens = {csr};
    certtools::MakeTestCertificate(host);
    // There is no save dialog and no question, as the output name follows from the request's and
    // that file does not exist yet.
    EXPECT_EQ(host.seen, (std::vector<std::string>{"open Select CSR File... in .", "SUCCESS (info) CSR Valid...",
                                                   "SUCCESS (info) Certificate file created:"}));
    EXPECT_EQ(host.folder, folder);
    const std::string pem = ReadAll(cert);
    // A second run over the same request gives the same text, so the certificate holds nothing
    // random or time-dependent.
    EXPECT_EQ(pem, certtools::CheckRequest(B(request_)).pem);
    Own<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Own<X509> x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(x);
    EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(x.get()), key_), 1);

    // Again: the existing certificate is replaced only after a Yes.
    Put("Cert-ABC.txt", "kept");
    for (const bool yes : {false, true}) {
        host.seen.clear();
        host.opens = {csr};
        host.answers = {yes};
        certtools::MakeTestCertificate(host);
        // Both runs record the open dialog, the valid request and the question. Yes adds the box
        // about the created file; No ends there and leaves the file as it was.
        ASSERT_EQ(host.seen.size(), yes ? 4u : 3u);
        EXPECT_EQ(host.seen[2], "ask " + cert + " already exists.\r\nDo you want to replace it?");
        EXPECT_EQ(ReadAll(cert), yes ? pem : "kept");
    }
    // The viewer shows it; a request is no certificate.
    host.seen.clear();
    // One answer for each of the three calls; the empty last one cancels, so that call records its
    // dialog and no box.
    host.opens = {cert, csr, ""};
    certtools::ViewCertificate(host);
    certtools::ViewCertificate(host);
    certtools::ViewCertificate(host);
    EXPECT_EQ(host.seen, (std::vector<std::string>{"open Select Certificate File... in " + folder,
                                                   "SUCCESS (info) Certificate Valid...",
                                                   "open Select Certificate File... in " + folder,
                                                   "ERROR (stop) Certificate Header missing",
                                                   "open Select Certificate File... in " + folder}));
}

TEST_F(CertToolFlows, OtherRequestNamesChooseTheOutputWithASaveDialog) {
    const std::string csr = Put("csr-ABC.txt", request_);
    const std::string chosen = (dir_ / "new.pem").string();
    ScriptedHost host;
    host.opens = {csr, csr};
    host.saves = {"", chosen};
    certtools::MakeTestCertificate(host);  // cancelled: nothing written
    certtools::MakeTestCertificate(host);
    const std::string folder = dir_.string() + "/";
    // The lower-case prefix gives no output name, so the save dialog proposes an empty one. The
    // folder is stored before that dialog opens, which is why the second run starts in it although
    // the first was cancelled.
    EXPECT_EQ(host.seen, (std::vector<std::string>{
                             "open Select CSR File... in .", "SUCCESS (info) CSR Valid...",
                             "save Select Certificate File... in " + folder + " as ''",
                             "open Select CSR File... in " + folder, "SUCCESS (info) CSR Valid...",
                             "save Select Certificate File... in " + folder + " as ''",
                             "SUCCESS (info) Certificate file created:"}));
    EXPECT_EQ(ReadAll(chosen), certtools::CheckRequest(B(request_)).pem);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Cert-ABC.txt"));

    // A file that cannot be created.
    host.seen.clear();
    host.opens = {csr};
    // The parent folder does not exist, so creating the file fails after the request was accepted
    // and the name chosen.
    host.saves = {(dir_ / "no such folder" / "x.pem").string()};
    certtools::MakeTestCertificate(host);
    ASSERT_EQ(host.seen.size(), 4u);
    EXPECT_EQ(host.seen[3], "ERROR (stop) File could not be opened !!");
}

TEST_F(CertToolFlows, ARefusedRequestShowsOneErrorWritesNothingAndKeepsTheFolder) {
    const std::string bad = Put("CSR-bad.txt", "-----BEGIN CERTIFICATE REQUEST-----\r\nTWFu\r\n");
    const std::string big = Put("CSR-big.txt", std::string(10001, 'A'));
    ScriptedHost host;
    host.opens = {bad, big, (dir_ / "CSR-missing.txt").string(), ""};
    for (int i = 0; i < 4; ++i) certtools::MakeTestCertificate(host);
    const std::string folder = dir_.string() + "/";
    // From the second dialog on the folder is that of the request, so it is stored even when the
    // request is refused. The cancelled fourth run adds its dialog and no error.
    EXPECT_EQ(host.seen, (std::vector<std::string>{
                             "open Select CSR File... in .", "ERROR (stop) CSR Trailer missing",
                             "open Select CSR File... in " + folder, "ERROR (stop) CSR File too big !!",
                             "open Select CSR File... in " + folder, "ERROR (stop) File could not be opened !!",
                             "open Select CSR File... in " + folder}));
    EXPECT_EQ(host.folder, folder);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Cert-bad.txt"));
}

}  // namespace
