/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 texts and checks typed passwords against them,
 * with SHA-256 itself written out here. Sha256State hashes bytes in 64-byte blocks, Hmac keeps two
 * such states already fed with the key, and Pbkdf2HmacSha256 runs its many rounds on copies of
 * them. HashPassword joins scheme, count, salt and hash into one text; VerifyPassword splits it
 * again with ParseStored and repeats the derivation with the salt and count found there.
 */
#include "terminal/password_hash.h"

#include <cstring>

#include "platform/random.h"

namespace quillon {

namespace {

// One constant for each of the 64 rounds in Compress. A change to any of them changes the digests,
// and stored hashes would no longer verify.
constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Between calls used_ is below 64, because a full block is compressed at once. The object holds no
// pointers, so a plain copy forks the hash at that point, which Hmac relies on. Final feeds
// padding into the state, so call Reset before hashing another message with the same object.
class Sha256State {
public:
    Sha256State() { Reset(); }
    void Reset() {
        static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::memcpy(h_, kInit, sizeof h_);
        used_ = 0;
        total_ = 0;
    }
    void Update(const uint8_t* p, std::size_t n) {
        total_ += n;
        while (n > 0) {
            // Take what the block still has room for: with 60 bytes held and 10 given, 4 complete
            // the block and the other 6 start the next.
            const std::size_t take = std::min<std::size_t>(n, 64 - used_);
            std::memcpy(block_ + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ == 64) {
                Compress();
                used_ = 0;
            }
        }
    }
    Sha256Digest Final() {
        // Taken before the padding, since Update counts the padding bytes in total_ too.
        const uint64_t bits = total_ * 8;
        // The 0x80 byte and the zeros bring the block to 56 bytes, leaving 8 for the length. A
        // 3-byte message gets 52 zeros; with 60 bytes held, the zeros run through the end of this
        // block and on to byte 56 of the next.
        const uint8_t one = 0x80;
        Update(&one, 1);
        const uint8_t zero = 0;
        while (used_ != 56) Update(&zero, 1);
        uint8_t len[8];
        // The bit length goes in highest byte first; these 8 bytes fill the block, so Update runs
        // the last Compress.
        for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        Update(len, 8);
        Sha256Digest out{};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
        return out;
    }

private:
    void Compress() {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(block_[4 * i]) << 24) | (uint32_t(block_[4 * i + 1]) << 16) |
                   (uint32_t(block_[4 * i + 2]) << 8) | uint32_t(block_[4 * i + 3]);
        // Stretches the 16 big-endian words of the block to 64, one for each round; the unsigned
        // sums are meant to wrap at 32 bits.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The round results are added to the old state, not put in its place, so each block's
        // result depends on all blocks before it.
        h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d;
        h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
    }

    uint32_t h_[8];
    uint8_t block_[64];
    std::size_t used_;
    uint64_t total_;
};

// HMAC with the key's inner and outer pads hashed once, for the many rounds of PBKDF2.
class Hmac {
public:
    // A key over 64 bytes is replaced by its digest, a shorter one is filled up with zeros. An
    // empty key skips the copy, so its pointer is not used.
    Hmac(const void* key, std::size_t keyLength) {
        uint8_t k[64] = {};
        if (keyLength > 64) {
            const Sha256Digest d = Sha256(key, keyLength);
            std::memcpy(k, d.data(), d.size());
        } else if (keyLength > 0) {
            std::memcpy(k, key, keyLength);
        }
        uint8_t pad[64];
        for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
        inner_.Update(pad, 64);
        for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
        outer_.Update(pad, 64);
    }
    // Works on copies of the two keyed states, so one Hmac serves any number of calls. For 32
    // bytes of data this costs two compressions, where hashing the pads again would make it four.
    Sha256Digest Mac(const uint8_t* data, std::size_t length) const {
        Sha256State in = inner_;
        in.Update(data, length);
        const Sha256Digest inner = in.Final();
        Sha256State out = outer_;
        out.Update(inner.data(), inner.size());
        return out.Final();
    }

private:
    Sha256State inner_, outer_;
};

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string Hex(const uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Takes both letter cases and refuses empty or odd-length text. On a bad digit it returns false
// with out already partly filled.
bool Unhex(const std::string& s, std::vector<uint8_t>* out) {
    if (s.size() % 2 != 0 || s.empty()) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out->clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = value(s[i]), lo = value(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

struct Parsed {
    uint32_t iterations = 0;
    std::vector<uint8_t> salt, hash;
};

// Splits at the first three dollar signs. With "pbkdf2-sha256$200000$" in front, a is 13 and b is
// 20, so the count is the 6 characters from 14. On false, p may be partly filled.
bool ParseStored(const std::string& stored, Parsed* p) {
    const std::size_t a = stored.find('$');
    if (a == std::string::npos || stored.compare(0, a, kScheme) != 0) return false;
    const std::size_t b = stored.find('$', a + 1);
    if (b == std::string::npos) return false;
    const std::size_t c = stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    const std::string iter = stored.substr(a + 1, b - a - 1);
    // At most nine digits, so stoul cannot overflow and the value fits 32 bits.
    if (iter.empty() || iter.size() > 9 || iter.find_first_not_of("0123456789") != std::string::npos) return false;
    p->iterations = static_cast<uint32_t>(std::stoul(iter));
    // The upper limit bounds the time one check can take. A further dollar sign fails in Unhex,
    // and the hash must be exactly 32 bytes because VerifyPassword indexes that many.
    return p->iterations > 0 && p->iterations <= 10000000 && Unhex(stored.substr(b + 1, c - b - 1), &p->salt) &&
           Unhex(stored.substr(c + 1), &p->hash) && p->hash.size() == kHashBytes;
}

}  // namespace

Sha256Digest Sha256(const void* data, std::size_t length) {
    Sha256State s;
    s.Update(static_cast<const uint8_t*>(data), length);
    return s.Final();
}

Sha256Digest HmacSha256(const void* key, std::size_t keyLength, const void* data, std::size_t length) {
    return Hmac(key, keyLength).Mac(static_cast<const uint8_t*>(data), length);
}

void Pbkdf2HmacSha256(const std::string& password, const std::vector<uint8_t>& salt, uint32_t iterations,
                      uint8_t* out, std::size_t outLength) {
    const Hmac prf(password.data(), password.size());
    std::vector<uint8_t> first(salt);
    first.resize(salt.size() + 4);
    // Each block number yields 32 bytes: for an outLength of 40, block 1 gives 32 and block 2 the
    // remaining 8.
    for (uint32_t block = 1; outLength > 0; ++block) {
        for (int i = 0; i < 4; ++i) first[salt.size() + i] = static_cast<uint8_t>(block >> (24 - 8 * i));
        Sha256Digest u = prf.Mac(first.data(), first.size());
        Sha256Digest t = u;
        // Starts at 1 because the first round is done above, so a count of 0 works like 1.
        for (uint32_t n = 1; n < iterations; ++n) {
            u = prf.Mac(u.data(), u.size());
            for (std::size_t i = 0; i < t.size(); ++i) t[i] ^= u[i];
        }
        const std::size_t take = std::min(outLength, t.size());
        std::memcpy(out, t.data(), take);
        out += take;
        outLength -= take;
    }
}

// A count of 0 becomes 1, since ParseStored refuses 0. Keep the count at 10000000 or less, the
// most ParseStored accepts.
std::string HashPassword(const std::string& password, uint32_t iterations) {
    if (iterations == 0) iterations = 1;
    std::vector<uint8_t> salt(kSaltBytes);
    if (!plat::SecureRandom(salt.data(), salt.size())) return std::string();
    uint8_t hash[kHashBytes];
    Pbkdf2HmacSha256(password, salt, iterations, hash, sizeof hash);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
           Hex(hash, sizeof hash);
}

bool IsPasswordHash(const std::string& stored) {
    Parsed p;
    return ParseStored(stored, &p);
}

// Uses the count stored in the text, not kPasswordIterations, so hashes made with another count
// still verify after that constant changes.
bool VerifyPassword(const std::string& stored, const std::string& typed) {
    Parsed p;
    if (!ParseStored(stored, &p)) return false;
    uint8_t hash[kHashBytes];
    Pbkdf2HmacSha256(typed, p.salt, p.iterations, hash, sizeof hash);
    uint8_t diff = 0;  // every byte compared, whatever the first difference
    for (std::size_t i = 0; i < kHashBytes; ++i) diff |= static_cast<uint8_t>(hash[i] ^ p.hash[i]);
    return diff == 0;
}

}  // namespace quillon
