/*
 * Checks the key exchange from the bottom up: field arithmetic, curve points, their byte form, the
 * derived key and the RC4 stream, and finally a whole agreement between two parties. Most checks
 * are algebraic laws or comparisons with a slower method or known output. Small wrappers return
 * results by value so that the laws read as equations. Numbers are five 32-bit words with word 0
 * most significant; field elements use 131 of the bits, while scalars may use all 160. The Rc4
 * calls without a state argument share one stream, so a test must set the key before using them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "link/curve_constants.h"
#include "link/secure_exchange.h"

namespace {

// The fixed seed makes a full run repeatable. The tests draw from it in turn, so one run alone
// sees other values than it does in the full run.
std::mt19937_64 g_rng(0x5EC0DE);

FieldElement RandomElement() {
    FieldElement a;
    for (uint32_t& w : a.w) w = static_cast<uint32_t>(g_rng());
    // Keeps bits 128 to 130 of the top word, so the value has at most 131 bits.
    a.w[0] &= 7u;
    return a;
}

// Addition in a field of characteristic two, and therefore subtraction as well.
FieldElement Xor(const FieldElement& a, const FieldElement& b) {
    FieldElement r;
    for (int i = 0; i < 5; ++i) r.w[i] = a.w[i] ^ b.w[i];
    return r;
}

FieldElement Mul(const FieldElement& a, const FieldElement& b) {
    FieldElement r;
    FieldMultiply(a, b, &r);
    return r;
}

FieldElement One() {
    FieldElement r;
    FieldOne(&r);
    return r;
}

FieldElement Scalar(uint64_t v) { return {{0, 0, 0, static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)}}; }

// Five-word sums and differences; the tests keep them within 160 bits and non-negative.
FieldElement ScalarAdd(const FieldElement& a, const FieldElement& b) {
    FieldElement r;
    uint64_t carry = 0;
    // Runs from the least significant word upwards and hands the carry on in the upper half of s.
    // A carry out of word 0 is dropped.
    for (int i = 4; i >= 0; --i) {
        const uint64_t s = uint64_t{a.w[i]} + b.w[i] + carry;
        r.w[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    return r;
}

FieldElement ScalarSub(const FieldElement& a, const FieldElement& b) {
    FieldElement r;
    int64_t borrow = 0;
    for (int i = 4; i >= 0; --i) {
        // Signed 64-bit, so a shortfall shows as a negative value. For example 0 - 1 gives -1,
        // which becomes 0xFFFFFFFF with a borrow of 1 for the next word.
        int64_t d = int64_t{a.w[i]} - b.w[i] - borrow;
        borrow = d < 0;
        if (d < 0) d += int64_t{1} << 32;
        r.w[i] = static_cast<uint32_t>(d);
    }
    return r;
}

const CurveParams& Params() { return kCurveParams; }

CurvePoint Mult(const FieldElement& k, const CurvePoint& p) {
    CurvePoint r;
    CurveMultiply(k, p, &r, Params());
    return r;
}

CurvePoint Add(const CurvePoint& p, const CurvePoint& q) {
    CurvePoint r;
    CurveAdd(p, q, &r, Params());
    return r;
}

// On a binary curve the negative of (x, y) is (x, x + y), not a change of sign.
CurvePoint Neg(const CurvePoint& p) { return {p.x, Xor(p.x, p.y)}; }

// Plain left-to-right double-and-add over all 160 bits, as the reference for the NAF.
CurvePoint DoubleAndAdd(const FieldElement& k, const CurvePoint& p) {
    // Starts at the zero point, so leading zero bits only double zero and the first set bit adds p
    // to it. The loop needs CurveDouble and CurveAdd to accept the same point as input and output.
    CurvePoint r{};
    for (int bit = 159; bit >= 0; --bit) {
        CurveDouble(r, &r, Params());
        if ((k.w[4 - bit / 32] >> (bit % 32)) & 1u) CurveAdd(r, p, &r, Params());
    }
    return r;
}

TEST(Field, SquaringIsTheRotationAndHasPeriod131) {
    // In a normal basis squaring moves each coefficient up by one, and the last wraps round: bit
    // 130 becomes bit 0. The square root moves it back.
    FieldElement top{{4u, 0, 0, 0, 0}}, sq;   // bit 130 only
    FieldSquare(top, &sq);
    EXPECT_EQ((FieldElement{{0, 0, 0, 0, 1u}}), sq);
    FieldSquareRoot(sq, &sq);
    EXPECT_EQ(top, sq);

    for (int n = 0; n < 8; ++n) {
        const FieldElement a = RandomElement();
        FieldElement s = a;
        FieldSquare(s, &s);
        EXPECT_EQ(Mul(a, a), s);
        // One squaring is done already, and these 129 bring the count to 130. The one after the
        // loop is the 131st, which must return to a.
        for (int i = 1; i < 130; ++i) {
            FieldSquare(s, &s);
            // A rotation across 131 bits must not leave anything in the unused upper 29 bits of
            // word 0.
            EXPECT_EQ(0u, s.w[0] & ~7u);
            EXPECT_NE(a, s) << i;   // only 0 and one have a shorter period
        }
        FieldSquare(s, &s);
        EXPECT_EQ(a, s);
    }
}

TEST(Field, RingLawsOnRandomValues) {
    FieldInitTables();
    FieldInitTables();   // a second build changes nothing
    for (int n = 0; n < 50; ++n) {
        const FieldElement a = RandomElement(), b = RandomElement(), c = RandomElement();
        EXPECT_EQ(a, Mul(One(), a));
        EXPECT_EQ(Mul(a, b), Mul(b, a));
        EXPECT_EQ(Mul(Mul(a, b), c), Mul(a, Mul(b, c)));
        // Multiplication distributes over the field's addition, which is XOR.
        EXPECT_EQ(Xor(Mul(a, b), Mul(a, c)), Mul(a, Xor(b, c)));
        EXPECT_EQ(FieldElement{}, Mul(a, FieldElement{}));
    }
}

TEST(Field, InverseOfRandomValuesAndOfZero) {
    for (int n = 0; n < 50; ++n) {
        const FieldElement a = RandomElement();
        FieldElement inv;
        FieldInvert(a, &inv);
        EXPECT_EQ(One(), Mul(a, inv));
        FieldElement x = a;
        FieldInvert(x, &x);   // in place
        EXPECT_EQ(inv, x);
    }
    // Starts as one so that an output left unwritten would fail. The inverse of zero is defined
    // here to be zero.
    FieldElement inv = One();
    FieldInvert(FieldElement{}, &inv);
    EXPECT_EQ(FieldElement{}, inv);
    FieldInvert(One(), &inv);
    EXPECT_EQ(One(), inv);
}

TEST(Field, RandomIsA131BitNumber) {
    FieldElement a, b;
    ASSERT_TRUE(FieldRandom(&a));
    ASSERT_TRUE(FieldRandom(&b));
    EXPECT_NE(a, b);
    // Collects the top words of 64 draws. A randomly drawn bit stays zero through all of them with
    // a chance of only 2^-64.
    uint32_t topWords = 0;
    for (int n = 0; n < 64; ++n) {
        ASSERT_TRUE(FieldRandom(&a));
        EXPECT_EQ(0u, a.w[0] & ~7u);
        topWords |= a.w[0];
    }
    EXPECT_EQ(7u, topWords);   // the three top bits are drawn, not cleared
}

TEST(Curve, BasePointAndMembership) {
    const CurvePoint g = kCurveBasePoint;
    EXPECT_TRUE(CurveIsOnCurve(g, Params()));
    EXPECT_FALSE(CurveIsZero(g));
    EXPECT_TRUE(CurveIsZero(CurvePoint{}));
    // Zero is written as (0, 0), which does not satisfy the curve equation. It therefore cannot be
    // confused with a real point, but it also fails the membership check.
    EXPECT_FALSE(CurveIsOnCurve(CurvePoint{}, Params()));
    EXPECT_TRUE(CurveIsOnCurve(Neg(g), Params()));
    EXPECT_TRUE(CurveIsOnCurve(Mult(Scalar(12345), g), Params()));

    CurvePoint off = g;
    // One x has at most two matching y values, y and x + y, so changing a single bit of y leaves
    // the curve here.
    off.y.w[4] ^= 1u;
    EXPECT_FALSE(CurveIsOnCurve(off, Params()));
    // A coordinate with bits above 130 is refused, even where its low 131 bits fit.
    for (uint32_t high : {0x08u, 0x80u}) {
        CurvePoint p = g;
        p.x.w[0] |= high;
        EXPECT_FALSE(CurveIsOnCurve(p, Params()));
        p = g;
        p.y.w[0] |= high;
        EXPECT_FALSE(CurveIsOnCurve(p, Params()));
    }
}

TEST(Curve, SpecialCasesOfAddition) {
    const CurvePoint g = kCurveBasePoint, zero{};
    const CurvePoint g3 = Mult(Scalar(3), g);
    EXPECT_EQ(g, Add(zero, g));
    EXPECT_EQ(g, Add(g, zero));
    EXPECT_EQ(zero, Add(zero, zero));
    // Both points have the same x, where the slope of the general addition would divide by zero.
    // Adding a point to itself has the same problem and must turn into a doubling.
    EXPECT_EQ(zero, Add(g, Neg(g)));
    CurvePoint d, s;
    CurveDouble(g, &d, Params());
    EXPECT_EQ(d, Add(g, g));
    // The chain checks 3G - 3G = 0, 3G - G = 2G and G + 2G = 3G, so subtraction and addition
    // confirm each other.
    CurveSubtract(g3, g3, &s, Params());
    EXPECT_EQ(zero, s);
    CurveSubtract(g3, g, &s, Params());
    EXPECT_EQ(d, s);
    CurveAdd(g, d, &s, Params());
    EXPECT_EQ(g3, s);
    // (0, 1) has order two on this curve: doubling it, and adding it to itself, give zero.
    const CurvePoint t{FieldElement{}, One()};
    // With x = 0 the point is its own negative, and the doubling formula would divide by x.
    ASSERT_TRUE(CurveIsOnCurve(t, Params()));
    CurveDouble(t, &d, Params());
    EXPECT_EQ(zero, d);
    EXPECT_EQ(zero, Add(t, t));
    CurveDouble(zero, &d, Params());
    EXPECT_EQ(zero, d);
}

TEST(Curve, MultiplicationLaws) {
    const CurvePoint g = kCurveBasePoint;
    // The largest five-word scalar. In NAF it is 2^160 - 1, which needs a digit one place beyond
    // the 160 bits.
    const FieldElement allOnes160{{~0u, ~0u, ~0u, ~0u, ~0u}};
    const FieldElement orderMinus1 = ScalarSub(kCurveOrder, Scalar(1));
    // The NAF against double-and-add, on small, structured and random scalars.
    std::vector<FieldElement> ks = {Scalar(0), Scalar(1),  Scalar(2), Scalar(3),  Scalar(5),
                                    Scalar(7), Scalar(11), allOnes160, One(), orderMinus1};
    for (int n = 0; n < 4; ++n) ks.push_back(RandomElement());
    // Small scalars such as 3 = 4 - 1 and 7 = 8 - 1 bring in negative digits, which the plain
    // reference never uses.
    for (const FieldElement& k : ks) {
        const CurvePoint r = Mult(k, g);
        EXPECT_EQ(DoubleAndAdd(k, g), r);
        EXPECT_TRUE(CurveIsZero(r) || CurveIsOnCurve(r, Params()));
    }
    EXPECT_EQ(CurvePoint{}, Mult(Scalar(0), g));
    EXPECT_EQ(g, Mult(Scalar(1), g));
    EXPECT_EQ(CurvePoint{}, Mult(kCurveOrder, g));
    // Just below the order the result is -G, and just above it G again, so scalars wrap round at
    // the order without being reduced first.
    EXPECT_EQ(Neg(g), Mult(orderMinus1, g));
    EXPECT_EQ(g, Mult(ScalarAdd(kCurveOrder, Scalar(1)), g));
    EXPECT_EQ(CurvePoint{}, Mult(Scalar(5), CurvePoint{}));
    // The point read is also the one written, so the multiplication must not overwrite it while it
    // still needs it.
    CurvePoint inPlace = g;
    CurveMultiply(Scalar(9), inPlace, &inPlace, Params());
    EXPECT_EQ(Mult(Scalar(9), g), inPlace);

    for (int n = 0; n < 4; ++n) {
        // The first round uses k1 twice, so the addition below gets two equal points and has to
        // double. The sum stays below 2^132, well within five words.
        const FieldElement k1 = RandomElement(), k2 = n == 0 ? k1 : RandomElement();
        EXPECT_EQ(Mult(ScalarAdd(k1, k2), g), Add(Mult(k1, g), Mult(k2, g))) << n;
        // The order of the two multiplications must not matter; the key agreement rests on this.
        EXPECT_EQ(Mult(k1, Mult(k2, g)), Mult(k2, Mult(k1, g))) << n;
    }
}

TEST(WireForm, ByteOrderAndRoundTrip) {
    // Each coordinate takes 17 bytes, least significant first. Word 4 of x, 0x01FFEE00, goes out
    // as 00 EE FF 01, and the 5 from word 0 lands in byte 16. The y coordinate follows from byte
    // 17.
    const CurvePoint p{{{0x00000005, 0x0D0C0B0A, 0x09080706, 0x05040302, 0x01FFEE00}},
                       {{0x00000002, 0x44434241, 0x34333231, 0x24232221, 0x14131211}}};
    uint8_t bytes[kCurvePointBytes];
    CurvePointToBytes(p, bytes);
    const std::array<uint8_t, kCurvePointBytes> expected = {
        0x00, 0xEE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
        0x0A, 0x0B, 0x0C, 0x0D, 0x05, 0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23,
        0x24, 0x31, 0x32, 0x33, 0x34, 0x41, 0x42, 0x43, 0x44, 0x02};
    EXPECT_EQ(0, std::memcmp(expected.data(), bytes, kCurvePointBytes));
    CurvePoint back;
    CurvePointFromBytes(bytes, &back);
    EXPECT_EQ(p, back);

    for (int n = 0; n < 8; ++n) {
        const CurvePoint q = Mult(RandomElement(), kCurveBasePoint);
        CurvePointToBytes(q, bytes);
        // Bytes 16 and 33 are the top bytes of x and y and may hold three bits each.
        EXPECT_EQ(0, bytes[16] & ~7);
        EXPECT_EQ(0, bytes[33] & ~7);
        CurvePointFromBytes(bytes, &back);
        EXPECT_EQ(q, back);
    }
    // Bits above 130 in a received coordinate survive reading and make the point refused.
    CurvePointToBytes(kCurveBasePoint, bytes);
    // Sets bit 132 of y. Masking it off while reading would turn the bytes back into the valid
    // base point and hide the change.
    bytes[33] |= 0x10;
    CurvePointFromBytes(bytes, &back);
    EXPECT_EQ(kCurveBasePoint.y.w[0] | 0x10u, back.y.w[0]);
    EXPECT_FALSE(CurveIsOnCurve(back, Params()));
}

TEST(WireForm, DerivedKeyIsTheLow56BitsOfX) {
    // Word 4 gives 01 02 03 04 and the lower three bytes of word 3 give EE FF C0. The 0x99 above
    // them is bits 56 to 63 and must not appear.
    const CurvePoint p{{{0x00000007, 0xAAAAAAAA, 0xBBBBBBBB, 0x99C0FFEE, 0x04030201}}, {}};
    uint8_t key[kExchangeKeyBytes];
    CurveDeriveKey(p, key);
    const uint8_t expected[kExchangeKeyBytes] = {0x01, 0x02, 0x03, 0x04, 0xEE, 0xFF, 0xC0};
    EXPECT_EQ(0, std::memcmp(expected, key, kExchangeKeyBytes));
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Rc4, PublishedVectorsAndStreamAcrossCalls) {
    const std::vector<uint8_t> key = Bytes("Key"), text = Bytes("Plaintext");
    std::vector<uint8_t> out(text.size());
    Rc4SetKey(key.data(), key.size());
    Rc4Crypt(text.data(), text.size(), out.data());
    EXPECT_EQ((std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}), out);

    // RFC 6229, 56-bit key: the first 16 keystream bytes, taken in pieces of 1, 6 and 9 bytes.
    const uint8_t key56[] = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<uint8_t> stream = {0x29, 0x3F, 0x02, 0xD4, 0x7F, 0x37, 0xC9, 0xB6,
                                         0x33, 0xF2, 0xAF, 0x52, 0x85, 0xFE, 0xB4, 0x6B};
    // Enciphering zeros yields the keystream itself. The output is filled with 0xAA, which does
    // not occur in the expected stream, so a byte left unwritten would show.
    std::vector<uint8_t> zeros(16, 0), ks(16, 0xAA);
    Rc4SetKey(key56, sizeof key56);
    Rc4Crypt(zeros.data(), 1, ks.data());
    // Each call must go on where the last one stopped, at byte 1 here and at byte 7 next.
    Rc4Crypt(zeros.data(), 6, ks.data() + 1);
    Rc4Crypt(zeros.data(), 9, ks.data() + 7);
    EXPECT_EQ(stream, ks);

    // A new key restarts the stream; an own state runs the same stream, in place.
    Rc4SetKey(key56, sizeof key56);
    Rc4State own;
    Rc4SetKey(&own, key56, sizeof key56);
    std::vector<uint8_t> buf(16, 0);
    Rc4Crypt(&own, buf.data(), buf.size(), buf.data());
    EXPECT_EQ(stream, buf);
    // The shared stream was keyed before the own state ran, so getting its first 16 bytes here
    // shows that the two do not disturb each other.
    Rc4Crypt(zeros.data(), 16, ks.data());
    EXPECT_EQ(stream, ks);
}

// Both sides of the exchange through the wire form: the PC's key enciphers, the other side's
// key (from its own scalar) deciphers.
TEST(KeyAgreement, BothPartiesDeriveTheSameKey) {
    for (int n = 0; n < 3; ++n) {
        uint8_t wire[kCurvePointBytes];
        CurvePointToBytes(kCurveBasePoint, wire);   // step 1 reply: the base point
        CurvePoint base;
        CurvePointFromBytes(wire, &base);
        ASSERT_TRUE(CurveIsOnCurve(base, Params()));

        FieldElement k, s;
        ASSERT_TRUE(FieldRandom(&k));
        ASSERT_TRUE(FieldRandom(&s));
        // Each side sends its scalar times the base point and checks the received point for
        // membership before multiplying it by its own scalar.
        CurvePoint q1, p2;
        CurveMultiply(k, base, &q1, Params());
        CurvePointToBytes(q1, wire);   // step 2 request
        CurvePoint q1Received;
        CurvePointFromBytes(wire, &q1Received);
        ASSERT_TRUE(CurveIsOnCurve(q1Received, Params()));
        CurveMultiply(s, base, &p2, Params());
        CurvePointToBytes(p2, wire);   // step 2 reply
        CurvePoint p2Received;
        CurvePointFromBytes(wire, &p2Received);
        ASSERT_TRUE(CurveIsOnCurve(p2Received, Params()));

        CurvePoint pcAgreed, otherAgreed;
        CurveMultiply(k, p2Received, &pcAgreed, Params());
        CurveMultiply(s, q1Received, &otherAgreed, Params());
        // Both hold the same point, since k·(s·G) = s·(k·G), although neither scalar was sent.
        ASSERT_EQ(pcAgreed, otherAgreed);
        uint8_t pcKey[kExchangeKeyBytes], otherKey[kExchangeKeyBytes];
        CurveDeriveKey(pcAgreed, pcKey);
        CurveDeriveKey(otherAgreed, otherKey);
        EXPECT_EQ(0, std::memcmp(pcKey, otherKey, kExchangeKeyBytes));

        std::vector<uint8_t> block(64), sent(64), read(64);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + n);
        // The PC side uses the shared state and the other side its own, so both streams start at
        // byte 0, as they would at two ends of a link. With one state for both, deciphering would
        // continue at byte 64 and fail.
        Rc4SetKey(pcKey, kExchangeKeyBytes);
        Rc4Crypt(block.data(), block.size(), sent.data());
        EXPECT_NE(block, sent);
        Rc4State other;
        Rc4SetKey(&other, otherKey, kExchangeKeyBytes);
        Rc4Crypt(&other, sent.data(), sent.size(), read.data());
        EXPECT_EQ(block, read);
    }
}

}  // namespace
