// Built-in answers: the certificate signing request, the certificate's installation and query,
// and the arming of the security enclosure.
#include "simulator/commands_security.h"

#include <algorithm>
#include <cctype>

#include "simulator/commands.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

// The one layout of the CSR and certificate replies: each text with its 16-bit length, then
// the identifier.
std::vector<uint8_t> TwoTexts(const std::string& first, const std::string& second, const std::array<uint8_t, 8>* id) {
    // Each text must be at most 65535 bytes, as its length field has 16 bits. "AB" and "C" with an
    // identifier give 2 + 2 + 2 + 1 + 8 = 15 bytes.
    std::vector<uint8_t> out = Le16(static_cast<uint16_t>(first.size()));
    out.insert(out.end(), first.begin(), first.end());
    const std::vector<uint8_t> n = Le16(static_cast<uint16_t>(second.size()));
    out.insert(out.end(), n.begin(), n.end());
    out.insert(out.end(), second.begin(), second.end());
    // The identifier has no length field and is left out when id is null.
    if (id != nullptr) out.insert(out.end(), id->begin(), id->end());
    return out;
}

// Checks characters only, not the BEGIN and END lines or the encoding between them; an empty text
// passes. The parameter is unsigned char because std::isalnum is undefined for negative values.
bool PemText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '/' || c == '=' || c == '-' || c == ' ' || c == '\r' || c == '\n';
    });
}

}  // namespace

// The literals join into one string with CRLF line ends, the last line included; the reply carries
// those bytes as they are.
std::string DefaultCsr() {
    return "-----BEGIN CERTIFICATE REQUEST-----\r\n"
           "MIIBizCB9QIBADBMMQswCQYDVQQGEwJVUzEWMBQGA1UECgwNTHVtb3JhIENpbmVt\r\n"
           "YTESMBAGA1UECwwJUHJvamVjdG9yMREwDwYDVQQDDAhMTUlCMDQxNzCBnzANBgkq\r\n"
           "hkiG9w0BAQEFAAOBjQAwgYkCgYEA2w5bDmRAsZE9T/jIn0Qt7zw/88hs+m9DtMuG\r\n"
           "79Dv4grFP+5Q07Q0psOyOZ94Q8s+cLpxUaTuAo9r0b6wUUbauM9+N/IkngDsw8NJ\r\n"
           "m1IZKjZyG6uYk9fWqA/i6nJljAmlIaD0ieZbTiFEM7AGdxbCv1Nih1pqt/3qfgjA\r\n"
           "gJd2oDECAwEAAaAAMA0GCSqGSIb3DQEBCwUAA4GBAGTTgq5UNlDf911x/MZAX5vj\r\n"
           "/DvRKTBWb/nGX8mDvVQeCWHPqn5nbTcF3i2k93BkQbmWqCWHd9X6W3PtY/CIdPNl\r\n"
           "KzTP8LHP0K+XxEFuAAb9INoVk/a7686dmALbhifPJJItSqsDe7HgYiW2B/n7j9WT\r\n"
           "eBDCqwhdRdvKhcB7EJgM\r\n"
           "-----END CERTIFICATE REQUEST-----\r\n";
}

std::string DefaultCsrKey() {
    return "-----BEGIN PUBLIC KEY-----\r\n"
           "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDbDlsOZECxkT1P+MifRC3vPD/z\r\n"
           "yGz6b0O0y4bv0O/iCsU/7lDTtDSmw7I5n3hDyz5wunFRpO4Cj2vRvrBRRtq4z343\r\n"
           "8iSeAOzDw0mbUhkqNnIbq5iT19aoD+LqcmWMCaUhoPSJ5ltOIUQzsAZ3FsK/U2KH\r\n"
           "Wmq3/ep+CMCAl3agMQIDAQAB\r\n"
           "-----END PUBLIC KEY-----\r\n";
}

// The handlers that simulate long work read the time in ms together with the state, then pass it
// to DelayReplies after leaving the state and before adding the reply.
void SecurityCommands::Install() {
    SetHandler(kCmd2GenerateCsr, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeQuery) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        int ms = 0;
        std::vector<uint8_t> data = WithState([&](Config& c) {
            ms = LongOperationMs(c, c.csrMs);
            return TwoTexts(c.csr, c.csrKey, &c.certificateId);
        });
        DelayReplies(ms);
        replies->push_back(QueryReply(rq, 0, std::move(data)));
        return true;
    });

    SetHandler(kCmd2Certificate, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeQuery) {
            // Answers with the same identifier as the CSR query, and without a delay, unlike the
            // set.
            std::vector<uint8_t> data = WithState(
                [&](Config& c) { return TwoTexts(c.certificate, c.certificateKey, &c.certificateId); });
            replies->push_back(QueryReply(rq, 0, std::move(data)));
            return true;
        }
        if (rq.type != kTypeSet) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        // cLen, the certificate, kLen, the key: the lengths must fill L exactly.
        const std::vector<uint8_t>& d = rq.data;
        std::string certificate, key;
        bool wellFormed = false;
        // Four bytes are the two length fields alone, the least the layout can hold.
        if (d.size() >= 4) {
            const size_t cLen = d[0] | static_cast<size_t>(d[1]) << 8;
            // Makes sure the second length field lies inside the data before it is read.
            if (2 + cLen + 2 <= d.size()) {
                const size_t kLen = d[2 + cLen] | static_cast<size_t>(d[3 + cLen]) << 8;
                // An exact match, so trailing bytes are refused as well as missing ones. With cLen
                // 3 and kLen 2 the data must be 9 bytes: certificate at 2 to 4, kLen at 5 and 6,
                // key at 7 and 8.
                if (4 + cLen + kLen == d.size()) {
                    certificate.assign(d.begin() + 2, d.begin() + 2 + static_cast<std::ptrdiff_t>(cLen));
                    key.assign(d.begin() + 4 + static_cast<std::ptrdiff_t>(cLen), d.end());
                    wellFormed = PemText(certificate) && PemText(key);
                }
            }
        }
        int ms = 0;
        const uint8_t status = WithState([&](Config& c) {
            // Taken before the checks, so a refused installation has its delay too.
            ms = LongOperationMs(c, c.certificateMs);
            // A configured failure comes first: it is answered even when the request is malformed,
            // and nothing is stored.
            if (c.certificateStatus != kStatusOk) return c.certificateStatus;
            if (!wellFormed || rq.cmd3 != 0) return kStatusRefused;
            // Certificate and key are replaced together, and only an accepted set counts as an
            // installation.
            c.certificate = certificate;
            c.certificateKey = key;
            ++c.certificateInstalls;
            return kStatusOk;
        });
        DelayReplies(ms);
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2ArmTamperSystem, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        // The helper is handed replies, so nothing more is added here once it reports a refusal.
        if (RefusedUnlessSet(rq, replies)) return true;
        int ms = 0;
        const uint8_t status = WithState([&](Config& c) {
            ms = LongOperationMs(c, c.armMs);
            // A configured failure leaves the flag as it was, so a system armed earlier stays
            // armed.
            if (c.armStatus == kStatusOk) c.tamperArmed = true;
            return c.armStatus;
        });
        DelayReplies(ms);
        replies->push_back(SetReply(rq, status));
        return true;
    });
}

}  // namespace sim
