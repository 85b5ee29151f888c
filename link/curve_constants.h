#pragma once
// The curve of the key agreement, shared by the suite and the projector simulator.
//
// y^2 + xy = x^3 + 1 over GF(2^131): the binary Koblitz curve (a2 = 0, a6 = 1) of that field.
// With a2 = 0 the form flag changes no formula: the key transfer's record (form flag 0) and the
// login's compute on the same curve whatever flag they carry.
// Its order follows from the Frobenius trace: #E = 2^131 + 1 - V(131) with V(0) = 2,
// V(1) = -1, V(k+1) = -V(k) - 2V(k-1), which gives #E = 4n with n the 130-bit prime below.
// n prime and n·G = zero make n the order of G; 4n is the only multiple of n within the Hasse
// bound, so the cofactor is 4. The tests check that n is prime, that G lies on the curve and
// that n·G is the zero point, in our arithmetic and in OpenSSL's (through the map to the
// polynomial basis x^131 + x^8 + x^3 + x^2 + 1).
//
// Base point G = 4·P0, P0 = (x0, y0): x0 = beta + beta^2 (bits 0 and 1), y0 = x0·z with
// z^2 + z = x0 + 1/x0^2 and bit 0 of z clear.
#include <cstdint>

#include "link/secure_exchange.h"

constexpr uint16_t kCurveFormFlag = 0;
constexpr FieldElement kCurveA2 = {{0, 0, 0, 0, 0}};
constexpr FieldElement kCurveA6 = {{0x00000007, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};   // one

constexpr CurveParams kCurveParams = {kCurveFormFlag, kCurveA2, kCurveA6};

constexpr CurvePoint kCurveBasePoint = {
    {{0x00000005, 0xEFAD47F9, 0x66011BB2, 0x34781CA8, 0x6A226B34}},
    {{0x00000001, 0x6F56DA5C, 0x2FB9EBB5, 0xCB323006, 0x8A3A69A5}},
};

// n = 680564733841876926932320129493409985129 (0x2 00000000 00000000 4D4FDD57 03A3F269).
constexpr FieldElement kCurveOrder = {{0x00000002, 0x00000000, 0x00000000, 0x4D4FDD57, 0x03A3F269}};

// A point from the other party that an agreement may run on: on the curve (which the zero point
// is not) and of the base point's prime order. A point of small order would make the agreed
// point, and with it the cipher key, one of a handful that anyone can try.
inline bool CurvePointUsable(const CurvePoint& p, const CurveParams& curve) {
    if (!CurveIsOnCurve(p, curve)) return false;
    CurvePoint t;
    CurveMultiply(kCurveOrder, p, &t, curve);
    return CurveIsZero(t);
}
