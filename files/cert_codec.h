#pragma once
// A DER walker for the two structures the projector's certificates come in (a PKCS #10 request
// and an X.509 certificate), and the base64 coder of their PEM armour. Stateless; every parse
// reads only inside the span it is given.
#include <cstddef>
#include <cstdint>

struct Asn1Span {
    uint32_t len = 0;
    const uint8_t* data = nullptr;
};

struct Asn1Tlv {
    Asn1Span input;
    uint32_t total = 0;  // identifier, length octets and contents
    uint8_t tag = 0;
    Asn1Span contents;
};

struct Asn1AlgorithmIdentifier {
    Asn1Span input;
    Asn1Span oid;
};

struct Asn1Validity {
    Asn1Span input;
    uint8_t notBeforeTag = 0;
    Asn1Span notBefore;
    uint8_t notAfterTag = 0;
    Asn1Span notAfter;
};

struct Asn1Attribute {
    Asn1Span input;
    Asn1Span oid;
    uint8_t valueTag = 0;
    Asn1Span value;
};

struct Asn1PublicKey {
    Asn1Span input;
    Asn1AlgorithmIdentifier algorithm;
    Asn1Span modulus;   // INTEGER contents, sign byte included
    Asn1Span exponent;
};

struct Asn1Name {
    Asn1Span input;
    Asn1Span orgName, orgUnitName, commonName, dnQualifier;
};

struct Asn1RequestInfo {
    Asn1Span input;
    Asn1Span version;
    Asn1Tlv subjectElement;
    Asn1Name subject;
    Asn1Tlv publicKeyElement;
    Asn1PublicKey publicKey;
};

struct Asn1Request {
    Asn1Span input;
    Asn1RequestInfo info;
    Asn1AlgorithmIdentifier signatureAlgorithm;
};

struct Asn1TbsCertificate {
    Asn1Span input;
    Asn1Span version;
    Asn1Span serial;
    Asn1AlgorithmIdentifier signatureAlgorithm;
    Asn1Name issuer;
    Asn1Validity validity;
    Asn1Name subject;
    Asn1PublicKey publicKey;
};

struct Asn1Certificate {
    Asn1Span input;
    Asn1TbsCertificate body;
    Asn1AlgorithmIdentifier signatureAlgorithm;
};

class CAsn1Codec {
public:
    // Each returns 1 on success and 0 on failure.
    int ParseTlv(Asn1Tlv& r) const;
    int ParseInteger(Asn1Tlv& r) const;
    int ParseAlgorithmIdentifier(Asn1AlgorithmIdentifier& r) const;
    int ParseValidity(Asn1Validity& r) const;
    int ParseAttributeTypeAndValue(Asn1Attribute& r) const;
    int ParseSubjectPublicKeyInfo(Asn1PublicKey& r) const;
    int ParseName(Asn1Name& r) const;
    int ParseCertificationRequestInfo(Asn1RequestInfo& r) const;
    int ParseCertificateRequest(Asn1Request& r) const;
    int ParseTbsCertificate(Asn1TbsCertificate& r) const;
    int ParseCertificate(Asn1Certificate& r) const;

    // 1 with the size in `size`, 0 when it would not fit in 16 bits.
    int GetBase64EncodedSize(uint32_t n, uint32_t& size) const;
    uint32_t GetBase64DecodedSize(uint32_t n) const;
    // `length` in: the room of `out`; out: the bytes written.
    int EncodeBase64(uint32_t n, const uint8_t* data, uint32_t* length, char* out) const;
    // 1 success, 0 bad arguments or too little room, -1 one character left over.
    int DecodeBase64(uint32_t n, const char* text, uint32_t* length, uint8_t* out) const;
    char EncodeBase64Digit(uint8_t value) const;
    uint8_t DecodeBase64Digit(char c) const;  // 64 for '=', 65 outside the alphabet
};

// The object identifiers the tools compare, as DER contents.
namespace asn1oid {
inline constexpr uint8_t kPkcs1[8] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01};
inline constexpr uint8_t kRsaEncryption = 0x01, kSha1WithRsa = 0x05, kSha256WithRsa = 0x0B;
}  // namespace asn1oid
