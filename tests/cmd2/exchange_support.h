#pragma once
// The PC's or the projector's side of the key agreement, computed in a test from the points on
// the wire and a known scalar, to check what the other side sent.
#include <cstdint>
#include <string>
#include <vector>

#include "link/curve_constants.h"
#include "link/secure_exchange.h"

namespace exchangetest {

using Bytes = std::vector<uint8_t>;

inline Bytes Wire(const CurvePoint& p) {
    uint8_t b[kCurvePointBytes];
    CurvePointToBytes(p, b);
    return Bytes(b, b + kCurvePointBytes);
}

inline CurvePoint Point(const uint8_t* wire) {
    CurvePoint p;
    CurvePointFromBytes(wire, &p);
    return p;
}

inline CurvePoint Times(const FieldElement& k, const CurvePoint& p) {
    CurvePoint out;
    CurveMultiply(k, p, &out, kCurveParams);
    return out;
}

// RC4 over data under the key of the agreed point, on a state of its own.
inline Bytes Cipher(const CurvePoint& agreed, const Bytes& data) {
    uint8_t key[kExchangeKeyBytes];
    CurveDeriveKey(agreed, key);
    Rc4State state;
    Rc4SetKey(&state, key, kExchangeKeyBytes);
    Bytes out(data.size());
    Rc4Crypt(&state, data.data(), data.size(), out.data());
    return out;
}

// The 64-byte login block as the projector expects it.
inline Bytes LoginBlock(const std::string& id, const std::string& password) {
    Bytes b(64, 0);
    for (size_t i = 0; i < id.size() && i < 32; ++i) b[i] = static_cast<uint8_t>(id[i]);
    for (size_t i = 0; i < password.size() && i < 32; ++i) b[32 + i] = static_cast<uint8_t>(password[i]);
    return b;
}

// A point of the curve that is not in the base point's group: (0, 1), of order two.
inline CurvePoint OrderTwoPoint() {
    CurvePoint p{};
    FieldOne(&p.y);
    return p;
}

}  // namespace exchangetest
