/*
 * Two tools over PEM files: one checks a certificate request and builds a test certificate from
 * it, the other checks a certificate and prints its fields. Both read the file, cut out and decode
 * the armoured text, parse it with CAsn1Codec and stop at the first check that fails, which the
 * message names. The checking functions only fill result structs; MakeTestCertificate and
 * ViewCertificate at the end drive them and do all talking to the user through ToolHost.
 */
#include "files/cert_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "platform/file_io.h"

namespace certtools {

namespace {

const char* Prefix(Kind kind) { return kind == Kind::Request ? "CSR" : "Certificate"; }

std::string Said(Kind kind, const char* what) { return std::string(Prefix(kind)) + what; }

// A name attribute that was not found has length 0 and a null pointer, and so comes out as empty
// text.
std::string Chars(const Asn1Span& s) { return s.len ? std::string(reinterpret_cast<const char*>(s.data), s.len) : ""; }

bool Is(const Asn1Span& s, std::initializer_list<uint8_t> bytes) {
    // The length is compared first, so the bytes are read only when the span has exactly as many
    // as the list.
    return s.len == bytes.size() && std::equal(bytes.begin(), bytes.end(), s.data);
}

bool IsRsaEncryption(const Asn1Span& oid) {
    return oid.len == 9 && std::memcmp(oid.data, asn1oid::kPkcs1, 8) == 0 && oid.data[8] == asn1oid::kRsaEncryption;
}

bool IsPkcs1Signature(const Asn1Span& oid) {
    // Accepts any last byte, unlike IsRsaEncryption; AlgorithmName then tells the algorithms
    // apart.
    return oid.len == 9 && std::memcmp(oid.data, asn1oid::kPkcs1, 8) == 0;
}

// Looks at the last byte alone, so the caller must have passed the identifier through
// IsPkcs1Signature, which also rules out an empty one. `lineEnd` affects only the fallback: a last
// byte of 0x0C gives "RSA Encryption (12)", with or without a line end.
std::string AlgorithmName(const Asn1Span& oid, bool lineEnd) {
    const uint8_t last = oid.data[oid.len - 1];
    if (last == asn1oid::kSha1WithRsa) return "sha1WithRSAEncryption";
    if (last == asn1oid::kSha256WithRsa) return "sha256WithRSAEncryption";
    char text[40];
    std::snprintf(text, sizeof text, "RSA Encryption (%u)%s", unsigned{last}, lineEnd ? "\r\n" : "");
    return text;
}

void AppendName(std::string& text, const Asn1Name& name) {
    text += "  OrgName: " + Chars(name.orgName) + "\r\n";
    text += "  OrgUnitName: " + Chars(name.orgUnitName) + "\r\n";
    text += "  CommonName: " + Chars(name.commonName) + "\r\n";
    text += "  dnQualifier: " + Chars(name.dnQualifier) + "\r\n";
}

// The size and the exponent are fixed text and 256 bytes are read unconditionally, so this may be
// called only after KeyFault has returned null for the key.
void AppendKey(std::string& text, const Asn1PublicKey& key) {
    text += "Subject Public Key Info:\r\n";
    text += "  Algorithm: RSA Encryption (PKCS1-v1_5 encoding scheme)\r\n";
    text += "  RSA Public Key:\r\n";
    text += "    Modulus (2048 bit):\r\n      ";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < 256; ++i) {
        if (i && i % 16 == 0) text += "\r\n      ";
        // The 1 skips the leading sign byte.
        const uint8_t b = key.modulus.data[1 + i];
        text += kHex[b >> 4];
        text += kHex[b & 15];
        text += ' ';
    }
    text += "\r\n    Exponent: 65537 (0x10001)\r\n\r\n";
}

// The RSA-2048 key with exponent 65537 that both tools demand; the failing check's name or null.
const char* KeyFault(const Asn1PublicKey& key, const char* modulusName) {
    // Must come first: the parser fills modulus and exponent only for keys of this family.
    if (!IsRsaEncryption(key.algorithm.oid)) return "SubjectPKI.Algorithm";
    // 2048 bits are 256 bytes, and the INTEGER carries a zero byte in front to stay positive,
    // which makes 257.
    if (key.modulus.len != 257 || key.modulus.data[0] != 0) return modulusName;
    // 0x010001 is 65537, the exponent that AppendKey prints as fixed text.
    if (!Is(key.exponent, {0x01, 0x00, 0x01})) return "RSA-Exponent";
    return nullptr;
}

std::string Invalid(Kind kind, const char* check) { return Said(kind, " Invalid (") + check + ")"; }

// The fixed issuer of every test certificate, a whole Name SEQUENCE of 158 content bytes.
std::vector<uint8_t> TestIssuer() {
    const std::pair<uint8_t, const char*> attributes[] = {{0x0A, "Test.Certificate.Organization"},
                                                          {0x0B, "Test.Certificate.OrganizationUnit"},
                                                          {0x03, "Root.CA.Test.Certificate"},
                                                          {0x2E, "123456789012345678901234567="}};
    std::vector<uint8_t> sets;
    for (const auto& [type, value] : attributes) {
        // Each attribute adds 11 bytes of headers to its text: SET 2, SEQUENCE 2, identifier 5,
        // string 2. So the SEQUENCE holds n + 7 bytes and the SET n + 9. With the 29 characters of
        // the first value these are 36 and 38. One-byte lengths like these must stay below 128.
        const auto n = static_cast<uint8_t>(std::strlen(value));
        sets.insert(sets.end(), {0x31, static_cast<uint8_t>(n + 9), 0x30, static_cast<uint8_t>(n + 7), 0x06, 0x03,
                                 0x55, 0x04, type, 0x13, n});
        sets.insert(sets.end(), value, value + n);
    }
    // The texts have 29 + 33 + 24 + 28 = 114 characters and the headers 4 * 11 = 44, together 158.
    // That needs the 0x81 length form, so the whole name is 161 bytes. BuildTestCertificate has
    // this size worked into its constants, so a changed text means changing those too.
    std::vector<uint8_t> name = {0x30, 0x81, static_cast<uint8_t>(sets.size())};
    name.insert(name.end(), sets.begin(), sets.end());
    return name;
}

// The two key identifiers: fixed, the same in every test certificate.
constexpr uint8_t kAuthorityKeyId[20] = {0x54, 0x45, 0x53, 0x54, 0x2D, 0x52, 0x4F, 0x4F, 0x54, 0x2D,
                                         0x43, 0x41, 0x2D, 0x4B, 0x45, 0x59, 0x2D, 0x49, 0x44, 0x31};
// Both identifiers must stay 20 bytes long, since the 0x14 written before each and the lengths
// around them are constants.
constexpr uint8_t kSubjectKeyId[20] = {0x54, 0x45, 0x53, 0x54, 0x2D, 0x43, 0x45, 0x52, 0x54, 0x2D,
                                       0x53, 0x55, 0x42, 0x4A, 0x2D, 0x4B, 0x45, 0x59, 0x49, 0x44};

// Appends 15 bytes: a SEQUENCE of 13 with the nine-byte identifier and a NULL as its parameters.
void AppendSha1WithRsa(std::vector<uint8_t>& out) {
    out.insert(out.end(), {0x30, 0x0D, 0x06, 0x09});
    out.insert(out.end(), asn1oid::kPkcs1, asn1oid::kPkcs1 + 8);
    out.insert(out.end(), {asn1oid::kSha1WithRsa, 0x05, 0x00});
}

// Writes the two bytes after 0x82, high byte first; a larger number would lose its upper bits.
void AppendLength16(std::vector<uint8_t>& out, uint32_t n) {
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
}

}  // namespace

// Reads the whole file or nothing: `bytes` is empty after every failure, and `error` is set only
// then. An empty file is read successfully and fails later, in ExtractPem, for want of a header.
bool ReadToolFile(const std::string& path, Kind kind, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    // Opened at the end so that tellg gives the size, which is checked before any memory is taken
    // for it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "File could not be opened !!";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = Said(kind, " File read error !!");
        return false;
    }
    if (static_cast<uint64_t>(size) > kMaxFile) {
        error = Said(kind, " File too big !!");
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // Catches a file that yields fewer bytes than its size promised.
    if (in.gcount() != size) {
        bytes.clear();
        error = Said(kind, " File read error !!");
        return false;
    }
    return true;
}

// Decodes what lies between the first BEGIN line of the wanted kind and the last END line after
// it, so text before and after the armour does no harm. `der` holds data only on success.
bool ExtractPem(const std::vector<uint8_t>& file, Kind kind, std::vector<uint8_t>& der, std::string& error) {
    const std::string begin = kind == Kind::Request ? "-----BEGIN CERTIFICATE REQUEST-----" : "-----BEGIN CERTIFICATE-----";
    const std::string end = kind == Kind::Request ? "-----END CERTIFICATE REQUEST-----" : "-----END CERTIFICATE-----";
    der.clear();
    const char* text = reinterpret_cast<const char*>(file.data());
    const size_t size = file.size();
    auto at = [&](size_t pos, const std::string& marker) { return std::memcmp(text + pos, marker.data(), marker.size()) == 0; };

    // `size` stands for "not found" here and for `last` below, as no marker can start there.
    size_t first = size;
    for (size_t pos = 0; pos + begin.size() < size; ++pos)
        if (at(pos, begin)) {
            first = pos;
            break;
        }
    if (first == size) {
        error = Said(kind, " Header missing");
        return false;
    }
    const size_t body = first + begin.size();
    size_t last = size;
    // The first test keeps the subtractions from wrapping when the file is shorter than the
    // marker. The loop then goes backwards from the last place where the marker fits down to
    // `body` inclusive: it compares first and decrements after, which is why it starts one too
    // high.
    if (size >= end.size() && size - end.size() >= body)
        for (size_t pos = size - end.size() + 1; pos-- > body;)
            if (at(pos, end)) {
                last = pos;
                break;
            }
    if (last == size) {
        error = Said(kind, " Trailer missing");
        return false;
    }
    const CAsn1Codec codec;
    const size_t textLength = last - body;
    if (textLength >= 65536) {
        error = Said(kind, " decode error (MaxDecodeSize)");
        return false;
    }
    uint32_t length = codec.GetBase64DecodedSize(static_cast<uint32_t>(textLength));
    // At least one byte, so that data() is not null when there is nothing between the markers;
    // DecodeBase64 refuses a null output.
    der.resize(length ? length : 1);
    // Compared with 1 because the decoder has two failure values, 0 and -1, and -1 would pass as
    // true.
    if (codec.DecodeBase64(static_cast<uint32_t>(textLength), text + body, &length, der.data()) != 1) {
        der.clear();
        error = Said(kind, " decode error (Decode)");
        return false;
    }
    // The room was reckoned from all characters, line ends included, so it is cut to what was
    // written.
    der.resize(length);
    return true;
}

// Turns a certificate time into readable text: UTCTime "060121235959Z" becomes "2006/01/21
// 23:59:59Z". The digits are rearranged, not checked, and the zone suffix is kept.
std::string TimeText(uint8_t tag, const Asn1Span& value) {
    const std::string v = Chars(value);
    const bool utc = tag == 0x17;
    const size_t yearDigits = utc ? 2 : 4;
    // A value too short for its fixed fields is shown as it stands.
    if (v.size() < yearDigits + 8) return v;
    std::string text;
    // Two-digit years from 50 on belong to the 1900s, those below to the 2000s.
    if (utc) text = v[0] < '5' ? "20" : "19";
    text += v.substr(0, yearDigits);
    size_t at = yearDigits;
    text += "/" + v.substr(at, 2) + "/" + v.substr(at + 2, 2) + " " + v.substr(at + 4, 2) + ":" + v.substr(at + 6, 2);
    // Eleven characters, as in "0601212359Z", mean that no seconds are given, so only the suffix
    // follows and no colon is wanted.
    if (!(utc && v.size() == 11)) text += ":";
    text += v.substr(at + 8);
    return text;
}

// Writes the certificate front to back with lengths reckoned beforehand; only the subject and the
// key vary in size. The request's spans must still point to live bytes. Returns an empty vector
// when the result would exceed kMaxFile.
std::vector<uint8_t> BuildTestCertificate(const Asn1Request& request) {
    const Asn1Tlv& subject = request.info.subjectElement;
    const Asn1Tlv& key = request.info.publicKeyElement;
    // Added up in 64 bits so that the limit check cannot wrap.
    const uint64_t s = subject.total, p = key.total;
    if (s + p + 772 > kMaxFile) return {};
    const auto sp = static_cast<uint32_t>(s + p);
    std::vector<uint8_t> out;
    out.reserve(sp + 772);
    out.insert(out.end(), {0x30, 0x82});
    // Four header bytes are not counted: 772 - 4 = 768. That is the body with its header (4 +
    // 488), the algorithm (15) and the signature (5 + 256 = 261), besides subject and key.
    AppendLength16(out, sp + 768);
    out.insert(out.end(), {0x30, 0x82});
    // The fixed part of the body is 8 for version and serial, 15 algorithm, 161 issuer, 32
    // validity and 272 extensions, 488 together. Any change to one of these must be carried into
    // 488, 768 and 772.
    AppendLength16(out, sp + 488);
    out.insert(out.end(), {0xA0, 0x03, 0x02, 0x01, 0x02, 0x02, 0x01, 0x01});
    AppendSha1WithRsa(out);
    const std::vector<uint8_t> issuer = TestIssuer();
    out.insert(out.end(), issuer.begin(), issuer.end());
    // The literals are split because a hex escape swallows every hex digit after it: joined, \x0D
    // would run on into the date. Only 32 bytes are copied, which leaves out the terminating NUL.
    static constexpr char kValidity[] = "\x30\x1E\x17\x0D" "060121235959Z" "\x17\x0D" "110121235959Z";
    out.insert(out.end(), kValidity, kValidity + 32);
    // Copies `total` bytes, header included; the input span itself reaches beyond the element.
    out.insert(out.end(), subject.input.data, subject.input.data + subject.total);
    out.insert(out.end(), key.input.data, key.input.data + key.total);

    // The inner length 0x0108 = 264 covers the four extensions below: 206 + 31 + 14 + 13 bytes.
    // The outer one is 4 more for the inner header.
    out.insert(out.end(), {0xA3, 0x82, 0x01, 0x0C, 0x30, 0x82, 0x01, 0x08});
    // Authority key identifier: key id, the issuer as directory name, serial 0.
    out.insert(out.end(), {0x30, 0x81, 0xCB, 0x06, 0x03, 0x55, 0x1D, 0x23, 0x04, 0x81, 0xC3, 0x30, 0x81, 0xC0, 0x80, 0x14});
    out.insert(out.end(), kAuthorityKeyId, kAuthorityKeyId + 20);
    // The issuer's 161 bytes (0xA1) sit in two wrappers, the outer holding 3 more, 164 (0xA4).
    out.insert(out.end(), {0xA1, 0x81, 0xA4, 0xA4, 0x81, 0xA1});
    out.insert(out.end(), issuer.begin(), issuer.end());
    out.insert(out.end(), {0x82, 0x01, 0x00});
    out.insert(out.end(), {0x30, 0x1D, 0x06, 0x03, 0x55, 0x1D, 0x0E, 0x04, 0x16, 0x04, 0x14});
    out.insert(out.end(), kSubjectKeyId, kSubjectKeyId + 20);
    out.insert(out.end(), {0x30, 0x0C, 0x06, 0x03, 0x55, 0x1D, 0x13, 0x01, 0x01, 0xFF, 0x04, 0x02, 0x30, 0x00});
    out.insert(out.end(), {0x30, 0x0B, 0x06, 0x03, 0x55, 0x1D, 0x0F, 0x04, 0x04, 0x03, 0x02, 0x04, 0xB0});

    AppendSha1WithRsa(out);
    // 0x0101 = 257 content bytes: the count of unused bits, then 256 bytes, the size of an
    // RSA-2048 signature.
    out.insert(out.end(), {0x03, 0x82, 0x01, 0x01, 0x00});
    out.insert(out.end(), 256, 0x00);
    return out;
}

bool ArmourCertificate(const std::vector<uint8_t>& der, std::string& pem, std::string& error) {
    const CAsn1Codec codec;
    uint32_t room = 0;
    // The size is tested before it is narrowed to 32 bits. The encoded length is the tighter
    // limit: 47661 bytes need 65532 characters and pass, 47662 would need 65538 and fail.
    if (der.size() >= 65536 || !codec.GetBase64EncodedSize(static_cast<uint32_t>(der.size()), room)) {
        error = "Certificate encode fail (max size)";
        return false;
    }
    std::string base64(room, '\0');
    uint32_t length = room;
    if (!codec.EncodeBase64(static_cast<uint32_t>(der.size()), der.data(), &length, base64.data())) {
        error = "Certificate encode fail";
        return false;
    }
    // Drops the two spare characters that the size reckoning can include.
    base64.resize(length);
    pem = "-----BEGIN CERTIFICATE-----\r\n" + base64 + "\r\n-----END CERTIFICATE-----\r\n";
    return true;
}

// `valid` and `built` are separate results: a request can pass every check and still yield no
// certificate, in which case `buildError` gives the reason and `message` keeps the success text.
RequestResult CheckRequest(const std::vector<uint8_t>& file) {
    RequestResult r;
    std::vector<uint8_t> der;
    if (!ExtractPem(file, Kind::Request, der, r.message)) return r;
    const CAsn1Codec codec;
    Asn1Request request;
    // All spans in `request` point into `der`, which therefore must stay unchanged until the
    // certificate is built.
    request.input = Asn1Span{static_cast<uint32_t>(der.size()), der.data()};
    if (!codec.ParseCertificateRequest(request)) {
        r.message = Invalid(Kind::Request, "ASN.1 Decode Failed");
        return r;
    }
    const Asn1RequestInfo& info = request.info;
    if (!Is(info.version, {0x00})) {
        r.message = Invalid(Kind::Request, "Version");
        return r;
    }
    std::string text = "Version: 0 (0x0)\r\nSubject:\r\n";
    AppendName(text, info.subject);
    text += "\r\n";
    if (const char* fault = KeyFault(info.publicKey, "RSA-Mod")) {
        r.message = Invalid(Kind::Request, fault);
        return r;
    }
    AppendKey(text, info.publicKey);
    // Has to precede AlgorithmName, which reads the identifier's last byte without looking at its
    // length.
    if (!IsPkcs1Signature(request.signatureAlgorithm.oid)) {
        r.message = Invalid(Kind::Request, "SignatureAlgorithm");
        return r;
    }
    text += "Signature Algorithm: " + AlgorithmName(request.signatureAlgorithm.oid, true);
    r.valid = true;
    r.message = "CSR Valid...\r\n\r\n" + text;

    const std::vector<uint8_t> certificate = BuildTestCertificate(request);
    if (certificate.empty()) {
        r.buildError = "Certificate too large";
        return r;
    }
    r.built = ArmourCertificate(certificate, r.pem, r.buildError);
    return r;
}

// Makes all its checks before it composes any text, so a refused certificate yields just the name
// of the failed check.
CertificateResult ShowCertificate(const std::vector<uint8_t>& file) {
    CertificateResult r;
    std::vector<uint8_t> der;
    if (!ExtractPem(file, Kind::Certificate, der, r.message)) return r;
    const CAsn1Codec codec;
    Asn1Certificate certificate;
    certificate.input = Asn1Span{static_cast<uint32_t>(der.size()), der.data()};
    if (!codec.ParseCertificate(certificate)) {
        r.message = Invalid(Kind::Certificate, "ASN.1 Decode Failed");
        return r;
    }
    const Asn1TbsCertificate& body = certificate.body;
    // The chain stops at the first fault. Its last condition also stores KeyFault's result: a key
    // fault makes the condition false and stays in `fault`, while null goes on to the outer
    // signature algorithm. Version 3 is encoded as 2.
    const char* fault = nullptr;
    if (!Is(body.version, {0x02}))
        fault = "Version";
    else if (!IsPkcs1Signature(body.signatureAlgorithm.oid))
        fault = "TbsCert.SignatureAlgorithm";
    else if (!(fault = KeyFault(body.publicKey, "RSA-Modulus")) && !IsPkcs1Signature(certificate.signatureAlgorithm.oid))
        fault = "SignatureAlgorithm";
    if (fault) {
        r.message = Invalid(Kind::Certificate, fault);
        return r;
    }
    std::string text = "Version: 3 (0x2)\r\nSerial Number: 0x";
    // Two digits and the terminating NUL. The serial is printed byte by byte, so its length is not
    // limited by an integer type.
    char hex[3];
    for (uint32_t i = 0; i < body.serial.len; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", body.serial.data[i]);
        text += hex;
    }
    // The line end is added here, so AlgorithmName is told not to add its own.
    text += "\r\nTBS Cert Signature Algorithm: " + AlgorithmName(body.signatureAlgorithm.oid, false) + "\r\n";
    text += "Issuer:\r\n";
    AppendName(text, body.issuer);
    text += "Validity:\r\n";
    text += "  Not Before: " + TimeText(body.validity.notBeforeTag, body.validity.notBefore) + "\r\n";
    text += "  Not After:  " + TimeText(body.validity.notAfterTag, body.validity.notAfter) + "\r\n\r\n";
    text += "Subject:\r\n";
    AppendName(text, body.subject);
    text += "\r\n";
    AppendKey(text, body.publicKey);
    text += "Signature Algorithm: " + AlgorithmName(certificate.signatureAlgorithm.oid, true);
    r.valid = true;
    r.message = "Certificate Valid...\r\n\r\n" + text;
    return r;
}

std::string CertificateName(const std::string& requestName) {
    // Tests for the prefix at the very start, case-sensitively: "CSR-unit.pem" gives
    // "Cert-unit.pem". Any other name gives an empty string, which makes MakeTestCertificate ask
    // for a file.
    return requestName.rfind("CSR-", 0) == 0 ? "Cert-" + requestName.substr(4) : std::string();
}

}  // namespace certtools

namespace certtools {

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Refuse(ToolHost& host, const std::string& text) { host.Box(text, "ERROR", true); }

// The file dialog and the read; false when cancelled or refused (with its box).
bool OpenToolFile(ToolHost& host, const char* title, Kind kind, std::string& path, std::vector<uint8_t>& bytes) {
    path = host.OpenFile(title, host.Folder());
    if (path.empty()) return false;
    // Saved before the read, so the folder is remembered even when the file is refused, and
    // MakeTestCertificate finds the request's folder through Folder().
    host.SaveFolder(path);
    std::string error;
    if (ReadToolFile(path, kind, bytes, error)) return true;
    Refuse(host, error);
    return false;
}

}  // namespace

std::string ReplaceQuestion(const std::string& path) { return path + " already exists.\r\nDo you want to replace it?"; }

void MakeTestCertificate(ToolHost& host) {
    std::string request;
    std::vector<uint8_t> bytes;
    if (!OpenToolFile(host, "Select CSR File...", Kind::Request, request, bytes)) return;
    const RequestResult checked = CheckRequest(bytes);
    if (!checked.valid) return Refuse(host, checked.message);
    // Shown before the build result is looked at, so a valid request that could not be turned into
    // a certificate brings up this box and then the error.
    host.Box(checked.message, "SUCCESS", false);
    if (!checked.built) return Refuse(host, checked.buildError);

    std::string path;
    const std::string name = CertificateName(BaseName(request));
    if (!name.empty()) {
        // Joined as it stands, so Folder() has to end with a separator.
        path = host.Folder() + name;
        std::error_code ec;
        // The error-code form does not throw; if the lookup fails, the file counts as absent and
        // no question is asked. Answering no ends the tool without writing.
        if (std::filesystem::exists(path, ec) && !host.Ask(ReplaceQuestion(path))) return;
    } else {
        path = host.SaveFile("Select Certificate File...", host.Folder(), "");
        if (path.empty()) return;
        host.SaveFolder(path);
    }
    // Written beside the target and renamed over it, so a failed write keeps the earlier file.
    plat::AtomicFile out;
    // Commit is reached only when opening and writing have succeeded; a failure at any of the
    // three gives the same message.
    if (!out.Open(path) || !out.Write(checked.pem.data(), checked.pem.size()) || !out.Commit())
        return Refuse(host, "File could not be opened !!");
    host.Box("Certificate file created:\r\n" + path, "SUCCESS", false);
}

void ViewCertificate(ToolHost& host) {
    std::string path;
    std::vector<uint8_t> bytes;
    // A cancelled dialog and an unreadable file both end here; the latter has already had its box.
    if (!OpenToolFile(host, "Select Certificate File...", Kind::Certificate, path, bytes)) return;
    const CertificateResult shown = ShowCertificate(bytes);
    if (!shown.valid) return Refuse(host, shown.message);
    host.Box(shown.message, "SUCCESS", false);
}

}  // namespace certtools
