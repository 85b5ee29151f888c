/*
 * Does the arithmetic of the key agreement and the RC4 cipher that uses the resulting key. Field
 * elements are loaded into 64-bit limbs, where addition is XOR, squaring is a rotation and the
 * product combines rotated copies picked by a table. The curve functions build on these, from
 * doubling and adding up to CurveMultiply. The low bytes of an agreed point's x become the key,
 * which Rc4SetKey must mix into a state before Rc4Crypt runs on it.
 */
#include "link/secure_exchange.h"

#include <cstring>

#include "platform/random.h"

namespace {

constexpr int kBits = 131;
constexpr int kPrime = 2 * kBits + 1;   // 263; 2 has order 131 modulo it

// The 131 bits in three 64-bit limbs, limb 0 least significant; limb 2 holds bits 128-130.
struct Vec {
    uint64_t l[3];
};

Vec Load(const FieldElement& a) {
    // The word order is reversed: w[4] and w[3] form limb 0. The mask drops bits above 130, so a
    // range check has to look at the FieldElement before it is loaded.
    return {{uint64_t{a.w[4]} | uint64_t{a.w[3]} << 32, uint64_t{a.w[2]} | uint64_t{a.w[1]} << 32,
             uint64_t{a.w[0] & 7u}}};
}

FieldElement Store(const Vec& v) {
    return {{static_cast<uint32_t>(v.l[2] & 7u), static_cast<uint32_t>(v.l[1] >> 32),
             static_cast<uint32_t>(v.l[1]), static_cast<uint32_t>(v.l[0] >> 32),
             static_cast<uint32_t>(v.l[0])}};
}

Vec Xor(const Vec& a, const Vec& b) { return {{a.l[0] ^ b.l[0], a.l[1] ^ b.l[1], a.l[2] ^ b.l[2]}}; }
Vec And(const Vec& a, const Vec& b) { return {{a.l[0] & b.l[0], a.l[1] & b.l[1], a.l[2] & b.l[2]}}; }

// Limbs outside 0 to 2 read as zero, which lets the shifts below index past both ends.
uint64_t Limb(const Vec& v, int i) { return i >= 0 && i < 3 ? v.l[i] : 0; }

// Logical shifts of the 131-bit number, 0 <= s <= 131.
Vec Shl(const Vec& v, int s) {
    // A shift by 70 gives q = 1 and b = 6: limb 2 takes limb 1 << 6 and the top 6 bits of limb 0.
    // With b = 0 the second part is skipped, because shifting a 64-bit value by 64 is undefined.
    const int q = s / 64, b = s % 64;
    Vec r;
    for (int i = 0; i < 3; ++i)
        r.l[i] = (Limb(v, i - q) << b) | (b ? Limb(v, i - q - 1) >> (64 - b) : 0);
    r.l[2] &= 7u;
    return r;
}

Vec Shr(const Vec& v, int s) {
    const int q = s / 64, b = s % 64;
    Vec r;
    for (int i = 0; i < 3; ++i)
        r.l[i] = (Limb(v, i + q) >> b) | (b ? Limb(v, i + q + 1) << (64 - b) : 0);
    return r;
}

// Rotation left by r bits is squaring r times.
Vec Rotl(const Vec& v, int r) {
    // A full turn of 131 becomes 0 here, which is what Rotr passes for a rotation by 0.
    r %= kBits;
    if (r == 0) return v;
    const Vec a = Shl(v, r), b = Shr(v, kBits - r);
    return {{a.l[0] | b.l[0], a.l[1] | b.l[1], a.l[2] | b.l[2]}};
}

Vec Rotr(const Vec& v, int r) { return Rotl(v, kBits - r % kBits); }

// The inner step of the product: bit 0 moves to bit 130.
Vec Rotr1(const Vec& v) {
    return {{(v.l[0] >> 1) | (v.l[1] << 63), (v.l[1] >> 1) | (v.l[2] << 63), (v.l[2] >> 1) | ((v.l[0] & 1u) << 2)}};
}

bool IsZero(const Vec& v) { return (v.l[0] | v.l[1] | v.l[2]) == 0; }

struct Tables {
    int t1[kBits];   // t1[j]: 2^t1 = ±(1 - 2^j) mod 263, j = 1..130
    int t2[kBits];   // t2[j]: 2^t2 = ±(1 + 2^j) mod 263
    int invTopBit;   // top bit of 130, where inversion starts
};

// The powers of 2 and their negatives cover the 262 nonzero residues once, so logTable has an
// entry for every index but 0. Example: 2^8 = 256 and 1 - 256 + 263 = 8 = 2^3, so t1[8] = 3.
Tables BuildTables() {
    Tables t{};
    int logTable[kPrime] = {};   // residue -> i with residue = ±2^i
    int pow2[kBits];
    int p = 1;
    for (int i = 0; i < kBits; ++i) {
        pow2[i] = p;
        logTable[p] = i;
        logTable[kPrime - p] = i;
        p = p * 2 % kPrime;
    }
    // j = 0 is left out because 1 - 2^0 = 0 has no logarithm; Mul handles that term separately.
    for (int j = 1; j < kBits; ++j) {
        t.t1[j] = logTable[(1 - pow2[j] + kPrime) % kPrime];
        t.t2[j] = logTable[(1 + pow2[j]) % kPrime];
    }
    t.invTopBit = 0;
    // 130 is 10000010 in binary, so this ends at 7.
    for (int b = 0; (kBits - 1) >> b; ++b) t.invTopBit = b;
    return t;
}

// Built on first use; the static's initialisation is thread-safe and the table is never written
// again, so the simulator's thread and the user-interface thread can share it.
const Tables& GetTables() {
    static const Tables tables = BuildTables();
    return tables;
}

// Bit p of the product is the XOR over j of b[p+j] & (a[p+t1[j]] ^ a[p+t2[j]]), indices modulo
// 131. Working on whole rotated vectors yields the 131 result bits together. b is taken by value
// because the loop rotates it.
Vec Mul(const Vec& a, Vec b) {
    const Tables& t = GetTables();
    Vec r[kBits];   // r[s] = a rotated right by s
    r[0] = a;
    for (int s = 1; s < kBits; ++s) r[s] = Rotr1(r[s - 1]);
    // The term for j = 0: 1 + 1 = 2^1 selects rotation 1, and 1 - 1 = 0 selects nothing.
    Vec c = And(b, r[1]);
    for (int j = 1; j < kBits; ++j) {
        b = Rotr1(b);
        c = Xor(c, And(b, Xor(r[t.t1[j]], r[t.t2[j]])));
    }
    return c;
}

// a^(2^131 - 2) by Itoh-Tsujii: b = a^(2^r - 1) while walking the bits of 130 from the top.
Vec Inv(const Vec& a) {
    const int top = GetTables().invTopBit;
    Vec b = a;
    int r = 1;
    for (int bit = top - 1; bit >= 0; --bit) {
        // Squaring b r times and multiplying by b doubles the run of ones in the exponent: (2^r -
        // 1) * 2^r + (2^r - 1) = 2^(2r) - 1.
        b = Mul(b, Rotl(b, r));
        r *= 2;
        // A set bit of 130 lengthens the run by one. Over the loop r goes 1, 2, 4, 8, 16, 32, 65,
        // 130.
        if (((kBits - 1) >> bit) & 1) {
            b = Mul(Rotl(b, 1), a);
            r += 1;
        }
    }
    // The last squaring turns the exponent 2^130 - 1 into 2^131 - 2.
    return Rotl(b, 1);
}

bool IsZero(const FieldElement& a) { return IsZero(Load(a)); }
FieldElement Add(const FieldElement& a, const FieldElement& b) { return Store(Xor(Load(a), Load(b))); }
FieldElement Mul(const FieldElement& a, const FieldElement& b) { return Store(Mul(Load(a), Load(b))); }
FieldElement Sqr(const FieldElement& a) { return Store(Rotl(Load(a), 1)); }
// A zero divisor gives 0 instead of an error, since Inv(0) is 0; the curve functions test for
// their special cases before dividing.
FieldElement Div(const FieldElement& a, const FieldElement& b) { return Store(Mul(Load(a), Inv(Load(b)))); }

constexpr CurvePoint kZeroPoint{};

// Coordinates with bits above 130 are not field elements.
bool InField(const FieldElement& a) { return (a.w[0] & ~7u) == 0; }

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void ElementToBytes(const FieldElement& a, uint8_t* out) {
    for (int k = 0; k < 4; ++k) PutLe32(out + 4 * k, a.w[4 - k]);
    out[16] = static_cast<uint8_t>(a.w[0]);
}

FieldElement ElementFromBytes(const uint8_t* in) {
    FieldElement a{};
    for (int k = 0; k < 4; ++k) a.w[4 - k] = GetLe32(in + 4 * k);
    a.w[0] = in[16];
    return a;
}

// Starts zeroed, and only Rc4SetKey makes s a permutation, so a key has to be set before the first
// Rc4Crypt.
Rc4State g_rc4{};

}  // namespace

void FieldInitTables() { GetTables(); }

void FieldZero(FieldElement* out) { *out = FieldElement{}; }

void FieldOne(FieldElement* out) { *out = FieldElement{{7u, ~0u, ~0u, ~0u, ~0u}}; }

void FieldSquare(const FieldElement& a, FieldElement* out) { *out = Store(Rotl(Load(a), 1)); }

void FieldSquareRoot(const FieldElement& a, FieldElement* out) { *out = Store(Rotr(Load(a), 1)); }

void FieldMultiply(const FieldElement& a, const FieldElement& b, FieldElement* out) {
    *out = Store(Mul(Load(a), Load(b)));
}

void FieldInvert(const FieldElement& a, FieldElement* out) { *out = Store(Inv(Load(a))); }

bool FieldRandom(FieldElement* out) {
    FieldElement k;
    if (!plat::SecureRandom(k.w, sizeof k.w)) {
        FieldZero(out);
        return false;
    }
    // Of the 160 random bits the 29 above bit 130 are dropped, which leaves the 131-bit values
    // equally likely.
    k.w[0] &= 7u;
    *out = k;
    return true;
}

bool CurveIsZero(const CurvePoint& p) { return p == kZeroPoint; }

bool CurveIsOnCurve(const CurvePoint& p, const CurveParams& params) {
    // This must precede the arithmetic: Load masks the high bits away, so the equation alone would
    // not notice them.
    if (!InField(p.x) || !InField(p.y)) return false;
    const FieldElement x2 = Sqr(p.x);
    const FieldElement lhs = Add(Sqr(p.y), Mul(p.x, p.y));
    FieldElement rhs = Add(Mul(x2, p.x), params.a6);
    if (params.formFlag) rhs = Add(rhs, Mul(params.a2, x2));
    return lhs == rhs;
}

void CurveDouble(const CurvePoint& p, CurvePoint* out, const CurveParams& params) {
    // x = 0 is a point of order two (and the zero point): 2P is the zero point. The formula
    // below would divide by zero there.
    if (IsZero(p.x)) {
        *out = kZeroPoint;
        return;
    }
    // The tangent slope, x + y/x. Both result coordinates are finished in locals before out is
    // written, because CurveMultiply passes one object as input and output.
    const FieldElement lambda = Add(p.x, Div(p.y, p.x));
    FieldElement x3 = Add(Sqr(lambda), lambda);
    if (params.formFlag) x3 = Add(x3, params.a2);
    FieldElement lambda1;
    FieldOne(&lambda1);
    lambda1 = Add(lambda, lambda1);
    const FieldElement y3 = Add(Sqr(p.x), Mul(lambda1, x3));
    *out = {x3, y3};
}

void CurveAdd(const CurvePoint& p, const CurvePoint& q, CurvePoint* out, const CurveParams& params) {
    // The zero point (0, 0) is a marker that the slope formula cannot handle, so it is dealt with
    // first.
    if (CurveIsZero(p)) {
        *out = q;
        return;
    }
    if (CurveIsZero(q)) {
        *out = p;
        return;
    }
    // Equal x would make the divisor sx zero. On the curve the points sharing an x are P and -P =
    // (x, x + y), so the sum is either a doubling or the zero point.
    if (p.x == q.x) {
        if (p.y == q.y) {
            CurveDouble(p, out, params);
            return;
        }
        if (Add(p.x, p.y) == q.y) {   // q = -p
            *out = kZeroPoint;
            return;
        }
    }
    const FieldElement sx = Add(p.x, q.x);
    const FieldElement lambda = Div(Add(p.y, q.y), sx);
    FieldElement x3 = Add(Add(Sqr(lambda), lambda), sx);
    if (params.formFlag) x3 = Add(x3, params.a2);
    const FieldElement y3 = Add(Add(Mul(lambda, Add(p.x, x3)), x3), p.y);
    *out = {x3, y3};
}

void CurveSubtract(const CurvePoint& p, const CurvePoint& q, CurvePoint* out, const CurveParams& params) {
    // Negation keeps x and replaces y by x + y; the zero point stays (0, 0), which CurveAdd
    // recognises.
    const CurvePoint neg{q.x, Add(q.x, q.y)};
    CurveAdd(p, neg, out, params);
}

void CurveMultiply(const FieldElement& k, const CurvePoint& p, CurvePoint* out, const CurveParams& params) {
    // k as six 32-bit limbs, least significant first; the sixth takes the carry of k + 1.
    uint32_t n[6] = {k.w[4], k.w[3], k.w[2], k.w[1], k.w[0], 0};
    auto nonZero = [&n] {
        for (uint32_t v : n)
            if (v) return true;
        return false;
    };
    int8_t digits[6 * 32 + 1];
    int count = 0;
    // Produces digits -1, 0 and 1, lowest first. k = 7 gives -1, 0, 0, 1, that is 8 - 1; the loop
    // further down then computes P, 2P, 4P, 8P and subtracts P.
    while (nonZero()) {
        int8_t d = 0;
        if (n[0] & 1u) {
            // n mod 4 = 1 gives +1 and 3 gives -1. Taking the digit off leaves a multiple of 4, so
            // the next digit is 0 and fewer additions are needed.
            d = static_cast<int8_t>(2 - static_cast<int>(n[0] & 3u));
            if (d == 1) {
                n[0] -= 1;   // odd, so no borrow
            } else {
                // Subtracting -1 adds one; the carry moves up only while a limb wraps to 0.
                for (uint32_t& v : n)
                    if (++v != 0) break;
            }
        }
        digits[count++] = d;
        for (int i = 0; i < 6; ++i) n[i] = (n[i] >> 1) | (i < 5 ? n[i + 1] << 31 : 0);
    }
    if (count == 0) {
        *out = kZeroPoint;
        return;
    }
    const CurvePoint base = p;   // out may alias p
    CurvePoint r = base;         // the top digit is +1
    for (int i = count - 2; i >= 0; --i) {
        CurveDouble(r, &r, params);
        if (digits[i] == 1)
            CurveAdd(r, base, &r, params);
        else if (digits[i] == -1)
            CurveSubtract(r, base, &r, params);
    }
    *out = r;
}

void CurvePointToBytes(const CurvePoint& p, uint8_t out[kCurvePointBytes]) {
    ElementToBytes(p.x, out);
    ElementToBytes(p.y, out + kFieldElementBytes);
}

void CurvePointFromBytes(const uint8_t in[kCurvePointBytes], CurvePoint* out) {
    out->x = ElementFromBytes(in);
    out->y = ElementFromBytes(in + kFieldElementBytes);
}

void CurveDeriveKey(const CurvePoint& agreed, uint8_t key[kExchangeKeyBytes]) {
    uint8_t x[kFieldElementBytes];
    ElementToBytes(agreed.x, x);
    // The bytes are little-endian, so the first seven are w[4] and the low 24 bits of w[3].
    std::memcpy(key, x, kExchangeKeyBytes);
}

void Rc4SetKey(Rc4State* state, const uint8_t* key, std::size_t keyLength) {
    for (int i = 0; i < 256; ++i) state->s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // An empty key mixes in zeros rather than dividing by zero.
        const uint8_t kb = keyLength ? key[static_cast<std::size_t>(i) % keyLength] : 0;
        // The 8-bit type supplies RC4's modulo 256. The swaps keep s a permutation of 0 to 255.
        j = static_cast<uint8_t>(j + state->s[i] + kb);
        const uint8_t t = state->s[i];
        state->s[i] = state->s[j];
        state->s[j] = t;
    }
    state->i = 0;
    state->j = 0;
}

void Rc4Crypt(Rc4State* state, const uint8_t* in, std::size_t length, uint8_t* out) {
    uint8_t i = state->i, j = state->j;
    uint8_t* s = state->s;
    for (std::size_t n = 0; n < length; ++n) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + s[i]);
        const uint8_t t = s[i];
        s[i] = s[j];
        s[j] = t;
        // XOR with the keystream both encrypts and decrypts. in[n] is read before out[n] is
        // written, so working in place is fine.
        out[n] = static_cast<uint8_t>(in[n] ^ s[static_cast<uint8_t>(s[i] + s[j])]);
    }
    // Saving the indices lets the next call continue the keystream: 10 bytes and then 5 give the
    // same result as 15 at once. Both parties must therefore process the same bytes in the same
    // order.
    state->i = i;
    state->j = j;
}

void Rc4SetKey(const uint8_t* key, std::size_t keyLength) { Rc4SetKey(&g_rc4, key, keyLength); }

void Rc4Crypt(const uint8_t* in, std::size_t length, uint8_t* out) { Rc4Crypt(&g_rc4, in, length, out); }
