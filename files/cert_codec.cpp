/*
 * Reads DER without copying: each parse method takes the span in its argument's `input` and fills
 * in further spans that point into the same bytes, so the caller's buffer must outlive every
 * result. ParseTlv decodes a single element, Cursor steps through neighbouring ones, and the
 * structure parsers nest these from the outer SEQUENCE down to names and keys. A failed parse can
 * leave its result partly filled, so results count only after a return of 1. The base64 half works
 * on plain buffers and shares no state with the parsers.
 */
#include "files/cert_codec.h"

#include <cstring>

namespace {

constexpr uint8_t kInteger = 0x02, kBitString = 0x03, kOid = 0x06, kSequence = 0x30, kSet = 0x31,
                  kUtcTime = 0x17, kGeneralizedTime = 0x18, kVersionTag = 0xA0;
// Only the first two bytes are compared; the third varies and selects one of the attribute types
// below.
constexpr uint8_t kNameOid[3] = {0x55, 0x04, 0x00};
constexpr uint8_t kOrgName = 0x0A, kOrgUnitName = 0x0B, kCommonName = 0x03, kDnQualifier = 0x2E;

Asn1Span Span(const uint8_t* data, uint32_t len) { return Asn1Span{len, data}; }

// Walks the elements of one span in order.
struct Cursor {
    // A reference, so a cursor must not outlive the codec it was made with.
    const CAsn1Codec& codec;
    Asn1Span rest;

    bool Next(Asn1Tlv& e) {
        e = Asn1Tlv{};
        // The element's input runs to the end of the span, not to the end of the element. Whoever
        // wants the element's own bytes, header included, takes `total` bytes from input.data.
        e.input = rest;
        if (!codec.ParseTlv(e)) return false;
        // Cannot wrap, because ParseTlv has checked that the whole element lies inside the span.
        rest = Span(rest.data + e.total, rest.len - e.total);
        return true;
    }
    // The cursor moves on even when the tag differs, so a caller cannot try again with another
    // tag; the callers here give up instead.
    bool Next(Asn1Tlv& e, uint8_t tag) { return Next(e) && e.tag == tag; }
    bool AtEnd() const { return rest.len == 0; }
};

bool IsPkcs1(const Asn1Span& oid) {
    // Compares the leading bytes only, so the identifiers that differ in what follows them all
    // match.
    return oid.len >= sizeof asn1oid::kPkcs1 && std::memcmp(oid.data, asn1oid::kPkcs1, sizeof asn1oid::kPkcs1) == 0;
}

}  // namespace

// Decodes identifier, length and contents boundaries of the element at the start of the input;
// bytes after it are allowed. For example, 30 82 01 08 has a two-byte length of 0x0108 = 264,
// giving a total of 4 + 264 = 268. The result fields are written only once everything fits.
int CAsn1Codec::ParseTlv(Asn1Tlv& r) const {
    const uint8_t* d = r.input.data;
    const uint32_t n = r.input.len;
    if (d == nullptr || n < 2) return 0;
    uint32_t at = 1;
    if ((d[0] & 0x1F) == 0x1F) {
        // High tag number: its bytes run through the first with the top bit clear.
        for (;;) {
            if (at >= n) return 0;
            if ((d[at++] & 0x80) == 0) break;
        }
    }
    if (at >= n) return 0;
    const uint8_t first = d[at++];
    // Below 0x80 the byte is the length itself; otherwise its low seven bits count the length
    // bytes that follow.
    uint32_t length = first;
    if (first & 0x80) {
        const uint32_t count = first & 0x7F;
        // At most three length bytes keep the length within 24 bits, so neither the shift nor `at
        // + length` can overflow. `at` never exceeds n, so the subtraction cannot wrap.
        if (count > 3 || count > n - at) return 0;
        length = 0;
        for (uint32_t i = 0; i < count; ++i) length = length << 8 | d[at++];
    }
    if (length > n - at) return 0;
    r.tag = d[0];
    r.total = at + length;
    r.contents = Span(d + at, length);
    return 1;
}

int CAsn1Codec::ParseInteger(Asn1Tlv& r) const {
    // Unlike ParseTlv, demands that the element fill the input exactly.
    return ParseTlv(r) && r.tag == kInteger && r.total == r.input.len ? 1 : 0;
}

int CAsn1Codec::ParseAlgorithmIdentifier(Asn1AlgorithmIdentifier& r) const {
    Cursor c{*this, r.input};
    Asn1Tlv oid, parameters;
    // The parameters element is required but may have any tag; an identifier that leaves it out
    // fails.
    if (!c.Next(oid, kOid) || !c.Next(parameters) || !c.AtEnd()) return 0;
    r.oid = oid.contents;
    return 1;
}

int CAsn1Codec::ParseValidity(Asn1Validity& r) const {
    Cursor c{*this, r.input};
    Asn1Tlv t[2];
    // Either time form is accepted for each end, and the tag is kept beside the contents because
    // the two forms write the year with different numbers of digits.
    for (Asn1Tlv& time : t)
        if (!c.Next(time) || (time.tag != kUtcTime && time.tag != kGeneralizedTime)) return 0;
    if (!c.AtEnd()) return 0;
    r.notBeforeTag = t[0].tag;
    r.notBefore = t[0].contents;
    r.notAfterTag = t[1].tag;
    r.notAfter = t[1].contents;
    return 1;
}

int CAsn1Codec::ParseAttributeTypeAndValue(Asn1Attribute& r) const {
    Cursor c{*this, r.input};
    Asn1Tlv oid, value;
    if (!c.Next(oid, kOid) || !c.Next(value) || !c.AtEnd()) return 0;
    r.oid = oid.contents;
    r.valueTag = value.tag;
    r.value = value.contents;
    return 1;
}

int CAsn1Codec::ParseSubjectPublicKeyInfo(Asn1PublicKey& r) const {
    Cursor c{*this, r.input};
    Asn1Tlv algorithm, bits;
    if (!c.Next(algorithm, kSequence)) return 0;
    r.algorithm = Asn1AlgorithmIdentifier{};
    r.algorithm.input = algorithm.contents;
    if (!ParseAlgorithmIdentifier(r.algorithm)) return 0;
    if (!c.Next(bits, kBitString) || !c.AtEnd()) return 0;
    r.modulus = r.exponent = Asn1Span{};
    // Keys of other algorithms succeed with an empty modulus and exponent, so callers must check
    // the algorithm before they touch either span.
    if (!IsPkcs1(r.algorithm.oid)) return 1;
    // An RSA key: no unused bits, then SEQUENCE { modulus, exponent } filling the string.
    if (bits.contents.len < 1 || bits.contents.data[0] != 0) return 0;
    // The first content byte of a BIT STRING counts unused bits; the key's own DER starts after
    // it.
    Cursor key{*this, Span(bits.contents.data + 1, bits.contents.len - 1)};
    Asn1Tlv sequence, modulus, exponent;
    if (!key.Next(sequence, kSequence) || !key.AtEnd()) return 0;
    Cursor numbers{*this, sequence.contents};
    if (!numbers.Next(modulus, kInteger) || !numbers.Next(exponent, kInteger) || !numbers.AtEnd()) return 0;
    r.modulus = modulus.contents;
    r.exponent = exponent.contents;
    return 1;
}

// Walks a list of SETs and keeps the four attributes it knows. An attribute that is absent leaves
// an empty span, one that occurs twice keeps its last value, and an empty name succeeds.
int CAsn1Codec::ParseName(Asn1Name& r) const {
    r.orgName = r.orgUnitName = r.commonName = r.dnQualifier = Asn1Span{};
    Cursor c{*this, r.input};
    while (!c.AtEnd()) {
        Asn1Tlv set, sequence;
        if (!c.Next(set, kSet)) return 0;
        Cursor inSet{*this, set.contents};
        // Only the first attribute of a SET is read; others in the same SET are passed over.
        if (!inSet.Next(sequence, kSequence)) return 0;
        Asn1Attribute attribute;
        attribute.input = sequence.contents;
        if (!ParseAttributeTypeAndValue(attribute)) return 0;
        // The length test comes first, which makes reading data[2] below valid. Other identifiers
        // are skipped without failing the name.
        if (attribute.oid.len != 3 || std::memcmp(attribute.oid.data, kNameOid, 2) != 0) continue;
        switch (attribute.oid.data[2]) {
            case kOrgName: r.orgName = attribute.value; break;
            case kOrgUnitName: r.orgUnitName = attribute.value; break;
            case kCommonName: r.commonName = attribute.value; break;
            case kDnQualifier: r.dnQualifier = attribute.value; break;
            default: break;
        }
    }
    return 1;
}

int CAsn1Codec::ParseCertificationRequestInfo(Asn1RequestInfo& r) const {
    Cursor c{*this, r.input};
    Asn1Tlv version, attributes;
    if (!c.Next(version, kInteger)) return 0;
    r.version = version.contents;
    // The subject and key elements are kept whole besides being parsed, so that
    // BuildTestCertificate can copy their original encoding byte for byte.
    if (!c.Next(r.subjectElement, kSequence)) return 0;
    r.subject = Asn1Name{};
    r.subject.input = r.subjectElement.contents;
    if (!ParseName(r.subject)) return 0;
    if (!c.Next(r.publicKeyElement, kSequence)) return 0;
    r.publicKey = Asn1PublicKey{};
    r.publicKey.input = r.publicKeyElement.contents;
    if (!ParseSubjectPublicKeyInfo(r.publicKey)) return 0;
    // The attributes element must be there, even if empty, and must be the last one; its tag and
    // contents are not examined.
    return c.Next(attributes) && c.AtEnd() ? 1 : 0;
}

// SEQUENCE { body SEQUENCE, signature algorithm SEQUENCE, signature BIT STRING }, filling the input.
template <class Body>
static int ParseSigned(const CAsn1Codec& codec, const Asn1Span& input, Body& body, Asn1AlgorithmIdentifier& algorithm,
                       int (CAsn1Codec::*parseBody)(Body&) const) {
    Asn1Tlv outer;
    outer.input = input;
    if (!codec.ParseTlv(outer) || outer.tag != kSequence || outer.total != input.len) return 0;
    Cursor c{codec, outer.contents};
    Asn1Tlv inner, sequence, signature;
    if (!c.Next(inner, kSequence)) return 0;
    // Cleared first, so nothing from an earlier parse into the same object survives.
    body = Body{};
    body.input = inner.contents;
    if (!(codec.*parseBody)(body)) return 0;
    if (!c.Next(sequence, kSequence)) return 0;
    algorithm = Asn1AlgorithmIdentifier{};
    algorithm.input = sequence.contents;
    if (!codec.ParseAlgorithmIdentifier(algorithm)) return 0;
    // The signature must be present and last, but its bits are not handed to the caller.
    return c.Next(signature, kBitString) && c.AtEnd() ? 1 : 0;
}

int CAsn1Codec::ParseCertificateRequest(Asn1Request& r) const {
    return ParseSigned(*this, r.input, r.info, r.signatureAlgorithm, &CAsn1Codec::ParseCertificationRequestInfo);
}

int CAsn1Codec::ParseTbsCertificate(Asn1TbsCertificate& r) const {
    Cursor c{*this, r.input};
    Asn1Tlv tagged, version, serial, algorithm, issuer, validity, subject, key;
    // The version sits inside its own tagged wrapper and is required here, so a certificate that
    // relies on the default version fails. ParseInteger makes sure the wrapper holds nothing else.
    if (!c.Next(tagged, kVersionTag)) return 0;
    version.input = tagged.contents;
    if (!ParseInteger(version)) return 0;
    r.version = version.contents;
    if (!c.Next(serial, kInteger)) return 0;
    r.serial = serial.contents;
    if (!c.Next(algorithm, kSequence)) return 0;
    r.signatureAlgorithm = Asn1AlgorithmIdentifier{};
    r.signatureAlgorithm.input = algorithm.contents;
    if (!ParseAlgorithmIdentifier(r.signatureAlgorithm)) return 0;
    if (!c.Next(issuer, kSequence)) return 0;
    r.issuer = Asn1Name{};
    r.issuer.input = issuer.contents;
    if (!ParseName(r.issuer)) return 0;
    if (!c.Next(validity, kSequence)) return 0;
    r.validity = Asn1Validity{};
    r.validity.input = validity.contents;
    if (!ParseValidity(r.validity)) return 0;
    if (!c.Next(subject, kSequence)) return 0;
    r.subject = Asn1Name{};
    r.subject.input = subject.contents;
    if (!ParseName(r.subject)) return 0;
    if (!c.Next(key, kSequence)) return 0;
    r.publicKey = Asn1PublicKey{};
    r.publicKey.input = key.contents;
    if (!ParseSubjectPublicKeyInfo(r.publicKey)) return 0;
    // Unique identifiers and extensions: at most three more elements.
    for (int more = 0; more < 3 && !c.AtEnd(); ++more) {
        Asn1Tlv extra;
        if (!c.Next(extra)) return 0;
    }
    return c.AtEnd() ? 1 : 0;
}

int CAsn1Codec::ParseCertificate(Asn1Certificate& r) const {
    return ParseSigned(*this, r.input, r.body, r.signatureAlgorithm, &CAsn1Codec::ParseTbsCertificate);
}

int CAsn1Codec::GetBase64EncodedSize(uint32_t n, uint32_t& size) const {
    // Four characters per started group of three bytes, plus CR LF for every 16 groups. This is an
    // upper bound: 46 bytes give 64 + 2 = 66, but EncodeBase64 writes 64, since a padded last
    // group gets no line end.
    const uint64_t s = 4ull * ((uint64_t{n} + 2) / 3) + 2ull * ((uint64_t{n} + 2) / 48);
    if (s >= 65536) return 0;
    size = static_cast<uint32_t>(s);
    return 1;
}

uint32_t CAsn1Codec::GetBase64DecodedSize(uint32_t n) const {
    // Counts line ends and padding as if they were digits, so the result is room enough but often
    // more than is written: 4 characters give 14 / 4 = 3.
    return static_cast<uint32_t>((3ull * n + 2) / 4);
}

char CAsn1Codec::EncodeBase64Digit(uint8_t value) const {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The mask lets EncodeBase64 pass a shifted value whose upper bits still belong to the digit
    // before.
    return kDigits[value & 0x3F];
}

uint8_t CAsn1Codec::DecodeBase64Digit(char c) const {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return c == '=' ? 64 : 65;
}

int CAsn1Codec::EncodeBase64(uint32_t n, const uint8_t* data, uint32_t* length, char* out) const {
    uint32_t need = 0;
    // A null data pointer is accepted only with n = 0, which succeeds and writes nothing. No
    // terminating NUL is written either.
    if ((data == nullptr && n > 0) || length == nullptr || out == nullptr || !GetBase64EncodedSize(n, need) || *length < need)
        return 0;
    uint32_t at = 0, groups = 0, i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
        out[at++] = EncodeBase64Digit(static_cast<uint8_t>(v >> 18));
        out[at++] = EncodeBase64Digit(static_cast<uint8_t>(v >> 12));
        out[at++] = EncodeBase64Digit(static_cast<uint8_t>(v >> 6));
        out[at++] = EncodeBase64Digit(static_cast<uint8_t>(v));
        if (++groups % 16 == 0) {
            out[at++] = '\r';
            out[at++] = '\n';
        }
    }
    // One or two bytes remain: one gives two digits and "==", two give three digits and "=".
    if (i < n) {
        const bool two = n - i == 2;
        const uint32_t v = uint32_t{data[i]} << 16 | (two ? uint32_t{data[i + 1]} << 8 : 0);
        out[at++] = EncodeBase64Digit(static_cast<uint8_t>(v >> 18));
        out[at++] = EncodeBase64Digit(static_cast<uint8_t>(v >> 12));
        out[at++] = two ? EncodeBase64Digit(static_cast<uint8_t>(v >> 6)) : '=';
        out[at++] = '=';
    }
    *length = at;
    return 1;
}

int CAsn1Codec::DecodeBase64(uint32_t n, const char* text, uint32_t* length, uint8_t* out) const {
    if (text == nullptr || length == nullptr || out == nullptr || n >= 65536 || *length < GetBase64DecodedSize(n))
        return 0;
    const uint32_t room = *length;
    uint32_t at = 0, pending = 0, bits = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t d = DecodeBase64Digit(text[i]);
        // Characters outside the alphabet, line ends among them, are skipped, while the first '='
        // ends the text and whatever follows it is ignored.
        if (d == 65) continue;
        if (d == 64) break;
        bits = bits << 6 | d;
        if (++pending == 4) {
            if (room - at < 3) return 0;
            out[at++] = static_cast<uint8_t>(bits >> 16);
            out[at++] = static_cast<uint8_t>(bits >> 8);
            out[at++] = static_cast<uint8_t>(bits);
            pending = bits = 0;
        }
    }
    // A single digit holds six bits, too few for a byte.
    if (pending == 1) return -1;
    if (pending >= 2) {
        if (room - at < pending - 1) return 0;
        // Moves the leftover digits to where they would stand in a full group. "TWE=" leaves three
        // digits, 0x01 35 84 in 18 bits; shifted by 6 they become 0x4D6100, and the top two bytes
        // are 'M' and 'a'.
        bits <<= 6 * (4 - pending);
        out[at++] = static_cast<uint8_t>(bits >> 16);
        if (pending == 3) out[at++] = static_cast<uint8_t>(bits >> 8);
    }
    *length = at;
    return 1;
}
