// Built-in answers: the login (three steps of the key agreement, then the enciphered user
// identifier and password), the login level, the logout, and the link-encryption keys (their
// transfer over the same agreement, the listing and the destruction).
//
// The projector's side of the agreement: step 1 answers the base point G of the curve, step 2
// takes the PC's point Q and answers s·G with the projector's secret s, and the key of s·Q
// deciphers step 3.
#include <cstring>
#include <optional>
#include <string>

#include "link/curve_constants.h"
#include "simulator/commands.h"
#include "simulator/commands_login.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

constexpr uint8_t kStep1 = 0x10;
constexpr uint8_t kStep2 = 0x40;
constexpr uint8_t kStep3 = 0x80;
constexpr size_t kLoginBlockBytes = 64;
constexpr size_t kLoginFieldBytes = 32;
constexpr size_t kKeyRecordBytes = 36;
constexpr size_t kKeyRecordIdOffset = 16;
constexpr uint8_t kKeyQueryList = 0x00;
constexpr uint8_t kKeyQueryPortKeys = 0x02;
constexpr uint8_t kDestroyAll = 0x00;
constexpr uint8_t kDestroyOne = 0x01;

std::vector<uint8_t> Wire(const CurvePoint& p) {
    uint8_t b[kCurvePointBytes];
    CurvePointToBytes(p, b);
    return std::vector<uint8_t>(b, b + kCurvePointBytes);
}

CurvePoint PublicPoint(const FieldElement& secret) {
    CurvePoint p;
    CurveMultiply(secret, kCurveBasePoint, &p, kCurveParams);
    return p;
}

// A point from the PC: on the curve (so not zero) and of the base point's order. A point of
// small order would give a key the sender could guess, and tell it something of our secret.
bool Usable(const CurvePoint& p) {
    if (!CurveIsOnCurve(p, kCurveParams)) return false;
    CurvePoint t;
    CurveMultiply(kCurveOrder, p, &t, kCurveParams);
    return CurveIsZero(t);
}

CurvePoint OffCurve(CurvePoint p) {
    p.y.w[4] ^= 1u;  // one bit of y changed: (x, y) and (x, y + 1) cannot both satisfy the equation
    return p;
}

// What step 1 (base) or step 2 (public) answers, with the fault if it concerns that step.
CurvePoint Answer(ExchangeFault fault, bool base, const CurvePoint& good) {
    switch (fault) {
    case ExchangeFault::ZeroBasePoint: return base ? CurvePoint{} : good;
    case ExchangeFault::OffCurveBasePoint: return base ? OffCurve(good) : good;
    case ExchangeFault::ZeroPublicPoint: return base ? good : CurvePoint{};
    case ExchangeFault::OffCurvePublicPoint: return base ? good : OffCurve(good);
    case ExchangeFault::SmallOrderPublicPoint: {
        CurvePoint two{};
        FieldOne(&two.y);  // y^2 = a6 = 1 at x = 0
        return base ? good : two;
    }
    case ExchangeFault::None: break;
    }
    return good;
}

// A text field of the login block: up to its first zero byte, all 32 bytes when it has none.
std::string Field(const std::vector<uint8_t>& block, size_t at) {
    size_t n = 0;
    while (n < kLoginFieldBytes && block[at + n] != 0) ++n;
    return std::string(block.begin() + static_cast<std::ptrdiff_t>(at),
                       block.begin() + static_cast<std::ptrdiff_t>(at + n));
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void Wipe(void* p, size_t n) {
    volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
    while (n--) *b++ = 0;
}

}  // namespace

bool LoginCommands::Start() {
    FieldElement secret;
    // A secret that is a multiple of the order would make every agreed point zero.
    do {
        if (!FieldRandom(&secret)) return false;
    } while (CurveIsZero(PublicPoint(secret)));
    WithState([&](Config& c) {
        c.exchangeSecret = secret;
        c.loginExchange = ExchangeSession();
        c.keyExchange = ExchangeSession();
    });
    Wipe(&secret, sizeof secret);
    return true;
}

void LoginCommands::Install() {
    // Steps 1 and 2 of either agreement; step 3 gives its deciphered data to `finish`, which
    // returns the status under the simulator's lock.
    auto exchange = [this](const Frame& rq, ExchangeSession Config::*session,
                           const std::function<uint8_t(Config&, const std::vector<uint8_t>&)>& finish,
                           std::vector<Frame>* replies) {
        const auto [secret, fault] = WithState([](Config& c) { return std::pair{c.exchangeSecret, c.exchangeFault}; });
        if (rq.cmd3 == kStep1 && rq.data.empty()) {
            ExchangeSession begun;
            begun.begun = true;
            WithState([&](Config& c) { c.*session = begun; });
            replies->push_back(Reply(kTypeSetReply, rq.cmd2, kStep1, Wire(Answer(fault, true, kCurveBasePoint))));
        } else if (rq.cmd3 == kStep2 && rq.data.size() == kCurvePointBytes) {
            CurvePoint theirs;
            CurvePointFromBytes(rq.data.data(), &theirs);
            // Step 2 answers only the step 1 just before it, and once.
            const bool begun = WithState([&](Config& c) {
                const bool was = (c.*session).begun && !(c.*session).agreed;
                c.*session = ExchangeSession();
                return was;
            });
            if (!begun || !Usable(theirs)) {
                replies->push_back(SetReply(rq, kStatusRefused));
                return;
            }
            CurvePoint agreed;
            CurveMultiply(secret, theirs, &agreed, kCurveParams);
            ExchangeSession next;
            next.begun = next.agreed = true;
            CurveDeriveKey(agreed, next.key);
            WithState([&](Config& c) { c.*session = next; });
            replies->push_back(Reply(kTypeSetReply, rq.cmd2, kStep2, Wire(Answer(fault, false, PublicPoint(secret)))));
            Wipe(&agreed, sizeof agreed);
            Wipe(&next, sizeof next);
        } else if (rq.cmd3 == kStep3) {
            // One attempt per agreement: the key is forgotten whatever step 3 brings.
            const ExchangeSession s = WithState([&](Config& c) {
                const ExchangeSession was = c.*session;
                c.*session = ExchangeSession();
                return was;
            });
            uint8_t status = kStatusRefused;
            if (s.agreed) {
                Rc4State rc4;
                Rc4SetKey(&rc4, s.key, kExchangeKeyBytes);
                std::vector<uint8_t> plain(rq.data.size());
                Rc4Crypt(&rc4, rq.data.data(), rq.data.size(), plain.data());
                status = WithState([&](Config& c) { return finish(c, plain); });
                Wipe(&rc4, sizeof rc4);
                Wipe(plain.data(), plain.size());
            }
            replies->push_back(SetReply(rq, status));
        } else {
            replies->push_back(SetReply(rq, kStatusRefused));
        }
    };

    SetHandler(kCmd2Login, [this, exchange](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeQuery) {
            if (rq.cmd3 != 0) {
                replies->push_back(NotAvailable(rq));
            } else {
                replies->push_back(QueryReply(rq, WithState([](Config& c) { return c.loginLevel; })));
            }
            return true;
        }
        if (RefusedUnlessSet(rq, replies)) return true;
        exchange(rq, &Config::loginExchange, [](Config& c, const std::vector<uint8_t>& block) -> uint8_t {
            if (block.size() != kLoginBlockBytes) return kStatusRefused;
            if (c.record) c.lastLoginBlock = block;
            const std::string id = Field(block, 0), password = Field(block, kLoginFieldBytes);
            for (const LoginUser& user : c.users) {
                if (user.id == id && user.password == password) {
                    c.loginLevel = user.level;
                    return kStatusOk;
                }
            }
            return kStatusRefused;
        }, replies);
        return true;
    });

    SetHandler(kCmd2Logout, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type != kTypeSet || rq.cmd3 != 0) {
            replies->push_back(NotAvailable(rq));
            return true;
        }
        WithState([](Config& c) { c.loginLevel = c.loggedOutLevel; });
        replies->push_back(SetReply(rq, kStatusOk));
        return true;
    });

    SetHandler(kCmd2PortSecurity, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        constexpr int kPorts = 5;
        if (rq.type == kTypeQuery && rq.cmd3 < kPorts) {
            const uint8_t level = WithState([&](Config& c) { return c.defaultLevels[rq.cmd3]; });
            replies->push_back(QueryReply(rq, rq.cmd3, std::vector<uint8_t>{level}));
        } else if (rq.type == kTypeSet) {
            const bool ok = rq.cmd3 < kPorts && rq.data.size() == 1 && rq.data[0] <= 15;
            if (ok) WithState([&](Config& c) { c.defaultLevels[rq.cmd3] = rq.data[0]; });
            replies->push_back(SetReply(rq, ok ? kStatusOk : kStatusRefused));
        } else {
            replies->push_back(NotAvailable(rq));
        }
        return true;
    });

    SetHandler(kCmd2KeyTransfer, [exchange](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        exchange(rq, &Config::keyExchange, [](Config& c, const std::vector<uint8_t>& records) -> uint8_t {
            // Whole records, each 00 00 | 0x0020 | expiry | attributes | id | key; all or none.
            if (records.size() % kKeyRecordBytes != 0) return kStatusRefused;
            for (size_t at = 0; at < records.size(); at += kKeyRecordBytes)
                if (records[at] != 0 || records[at + 1] != 0 || records[at + 2] != 0x20 || records[at + 3] != 0)
                    return kStatusRefused;
            for (size_t at = 0; at < records.size(); at += kKeyRecordBytes) {
                const auto first = records.begin() + static_cast<std::ptrdiff_t>(at);
                c.keys[Le32(&records[at + kKeyRecordIdOffset])] = std::vector<uint8_t>(first, first + kKeyRecordBytes);
            }
            return kStatusOk;
        }, replies);
        return true;
    });

    SetHandler(kCmd2KeyQuery, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        std::optional<std::vector<uint8_t>> data = WithState([&](Config& c) -> std::optional<std::vector<uint8_t>> {
            if (rq.type != kTypeQuery) return std::nullopt;
            std::vector<uint8_t> d;
            if (rq.cmd3 == kKeyQueryList) {
                for (const auto& key : c.keys) AppendLe32(&d, key.first);
            } else if (rq.cmd3 == kKeyQueryPortKeys) {
                for (const auto& input : c.portKeys) {
                    AppendLe32(&d, input[0]);
                    AppendLe32(&d, input[1]);
                }
            } else {
                return std::nullopt;
            }
            return d;
        });
        replies->push_back(data ? QueryReply(rq, rq.cmd3, *data) : NotAvailable(rq));
        return true;
    });

    SetHandler(kCmd2DestroyKey, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const uint8_t status = WithState([&](Config& c) -> uint8_t {
            auto forget = [&c](uint32_t id) {
                for (auto& input : c.portKeys)
                    for (uint32_t& k : input)
                        if (k == id) k = 0;
            };
            if (rq.cmd3 == kDestroyAll && rq.data.empty()) {
                for (const auto& key : c.keys) forget(key.first);
                c.keys.clear();
                return kStatusOk;
            }
            if (rq.cmd3 == kDestroyOne && rq.data.size() == 4) {
                const uint32_t id = Le32(rq.data.data());
                if (c.keys.erase(id) == 0) return kStatusRefused;
                forget(id);
                return kStatusOk;
            }
            return kStatusRefused;
        });
        replies->push_back(SetReply(rq, status));
        return true;
    });
}

}  // namespace sim
