// The certificate tools' readers: PEM files of signing requests and certificates, and the
// base64 and DER layers under them. Input: one control byte (bit 0 a certificate rather than a
// request), then the file. Whatever is read must stay inside it; a request that passes must
// give a test certificate that the certificate tool accepts, and base64 must read back what it
// wrote.
#include <cstring>
#include <string>
#include <vector>

#include "files/cert_codec.h"
#include "files/cert_tools.h"
#include "fuzz/fuzz_target.h"

LUMORA_FUZZ_TARGET(cert_codec) {
    if (size < 1) return 0;
    const bool certificate = (data[0] & 1) != 0;
    // A copy of exactly the file's size, so that a read past it is seen by the sanitizers.
    const std::vector<uint8_t> file(data + 1, data + size);
    const CAsn1Codec codec;

    if (certificate) {
        const certtools::CertificateResult shown = certtools::ShowCertificate(file);
        FUZZ_CHECK(shown.valid == (shown.message.rfind("Certificate Valid...\r\n\r\n", 0) == 0));
    } else {
        const certtools::RequestResult checked = certtools::CheckRequest(file);
        FUZZ_CHECK(checked.valid == (checked.message.rfind("CSR Valid...\r\n\r\n", 0) == 0));
        if (checked.built) {
            const std::vector<uint8_t> pem(checked.pem.begin(), checked.pem.end());
            FUZZ_CHECK(certtools::ShowCertificate(pem).valid);
        }
    }

    // The raw walker over the same bytes.
    Asn1Tlv tlv;
    tlv.input = Asn1Span{static_cast<uint32_t>(file.size()), file.data()};
    if (codec.ParseTlv(tlv)) FUZZ_CHECK(tlv.total <= file.size() && tlv.contents.data + tlv.contents.len <= file.data() + file.size());

    // base64: encode the bytes, decode them again.
    if (file.size() < 40000) {
        uint32_t room = 0;
        FUZZ_CHECK(codec.GetBase64EncodedSize(static_cast<uint32_t>(file.size()), room));
        std::string text(room + 1, '\0');
        uint32_t length = room;
        FUZZ_CHECK(codec.EncodeBase64(static_cast<uint32_t>(file.size()), file.data(), &length, text.data()) == 1);
        FUZZ_CHECK(length <= room);
        std::vector<uint8_t> back(codec.GetBase64DecodedSize(length) + 1);
        uint32_t got = static_cast<uint32_t>(back.size());
        FUZZ_CHECK(codec.DecodeBase64(length, text.data(), &got, back.data()) == 1);
        FUZZ_CHECK(got == file.size() && (got == 0 || std::memcmp(back.data(), file.data(), got) == 0));
    }
    // The bytes as base64 text, into a buffer of exactly the bound.
    if (file.size() < 65536) {
        std::vector<uint8_t> out(codec.GetBase64DecodedSize(static_cast<uint32_t>(file.size())));
        uint32_t got = static_cast<uint32_t>(out.size());
        const int r = codec.DecodeBase64(static_cast<uint32_t>(file.size()), reinterpret_cast<const char*>(file.data()),
                                         &got, out.empty() ? nullptr : out.data());
        FUZZ_CHECK(r != 1 || got <= out.size());
    }
    return 0;
}
