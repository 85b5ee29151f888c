#pragma once
// Primitives of the projector's key agreement: GF(2^131) in the type-II optimal normal basis
// (from the prime 263), the curve y^2 + xy = x^3 + a2*x^2 + a6 over it in affine coordinates,
// the 34-byte wire form of a point, the 7-byte cipher key taken from the agreed point, and RC4.
//
// The field tables are built once and then only read, so any thread may do field and curve
// arithmetic (the simulator computes on its own thread). The program-wide RC4 state is for the
// user-interface thread only; Rc4State gives a party of its own state.
#include <cstddef>
#include <cstdint>

// 131 bits; bit p is the coefficient of beta^(2^p). w[0] is the most significant word and holds
// bits 128-130 in its three low bits (the others are 0); w[4] holds bits 0-31.
// Zero is all bits clear, one is all 131 bits set.
struct FieldElement {
    uint32_t w[5];
    bool operator==(const FieldElement&) const = default;
};

// The zero point (identity) is x = y = 0.
struct CurvePoint {
    FieldElement x;
    FieldElement y;
    bool operator==(const CurvePoint&) const = default;
};

// y^2 + xy = x^3 + a2*x^2 + a6; with formFlag 0 the a2 terms are left out.
struct CurveParams {
    uint16_t formFlag;
    FieldElement a2;
    FieldElement a6;
};

constexpr std::size_t kFieldElementBytes = 17;
constexpr std::size_t kCurvePointBytes = 34;     // x then y
constexpr std::size_t kExchangeKeyBytes = 7;     // low 56 bits of the agreed x

// Builds the product table (idempotent); field and curve arithmetic also builds it on first use.
void FieldInitTables();

void FieldZero(FieldElement* out);
void FieldOne(FieldElement* out);
void FieldSquare(const FieldElement& a, FieldElement* out);       // rotation left by one bit
void FieldSquareRoot(const FieldElement& a, FieldElement* out);   // rotation right by one bit
void FieldMultiply(const FieldElement& a, const FieldElement& b, FieldElement* out);
// a^(2^131 - 2); the inverse for a != 0, and 0 for a = 0.
void FieldInvert(const FieldElement& a, FieldElement* out);
// A uniform 131-bit private scalar from the kernel's secure source. On failure out is zero and
// the result false: the exchange must not go on with it.
[[nodiscard]] bool FieldRandom(FieldElement* out);

// Every output may be the same object as an input.
void CurveAdd(const CurvePoint& p, const CurvePoint& q, CurvePoint* out, const CurveParams& params);
void CurveDouble(const CurvePoint& p, CurvePoint* out, const CurveParams& params);
void CurveSubtract(const CurvePoint& p, const CurvePoint& q, CurvePoint* out, const CurveParams& params);
// k·P by the non-adjacent form of k (five words, w[0] most significant); k = 0 gives zero.
void CurveMultiply(const FieldElement& k, const CurvePoint& p, CurvePoint* out, const CurveParams& params);

bool CurveIsZero(const CurvePoint& p);
// True when both coordinates are 131-bit values (nothing above bit 130) and the point satisfies
// the curve equation. With a6 != 0 the zero point fails it, so a received point passing this
// check is a real point of the curve.
bool CurveIsOnCurve(const CurvePoint& p, const CurveParams& params);

// Wire form: each coordinate a 17-byte little-endian number (bytes 0-3 = w[4], ..., 12-15 =
// w[1], byte 16 = low byte of w[0]). Reading keeps all bits of byte 16, so that a coordinate
// above bit 130 stays visible to CurveIsOnCurve, which refuses it.
void CurvePointToBytes(const CurvePoint& p, uint8_t out[kCurvePointBytes]);
void CurvePointFromBytes(const uint8_t in[kCurvePointBytes], CurvePoint* out);

// The cipher key of an agreed point: the 56 low bits of x, least significant byte first.
void CurveDeriveKey(const CurvePoint& agreed, uint8_t key[kExchangeKeyBytes]);

struct Rc4State {
    uint8_t s[256];
    uint8_t i;
    uint8_t j;
};

// The program-wide state: each key set replaces it, the keystream runs on across Rc4Crypt calls.
void Rc4SetKey(const uint8_t* key, std::size_t keyLength);
void Rc4Crypt(const uint8_t* in, std::size_t length, uint8_t* out);   // in may equal out
// The same on a caller's own state.
void Rc4SetKey(Rc4State* state, const uint8_t* key, std::size_t keyLength);
void Rc4Crypt(Rc4State* state, const uint8_t* in, std::size_t length, uint8_t* out);
