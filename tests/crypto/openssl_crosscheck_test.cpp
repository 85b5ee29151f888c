// The normal-basis arithmetic against OpenSSL's polynomial-basis GF(2^m) and binary curves.
// The normal basis {beta^(2^i)} maps onto a polynomial basis by sum c_i beta^(2^i), given an
// element beta of the polynomial field with the minimal polynomial of the type-II generator.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <bitset>
#include <memory>
#include <random>
#include <vector>

#include "link/curve_constants.h"
#include "link/secure_exchange.h"

namespace {

// These deleters let unique_ptr release the OpenSSL objects even when a failed ASSERT leaves a
// test early.
struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct GroupFree {
    void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct PointFree {
    void operator()(EC_POINT* p) const { EC_POINT_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Group = std::unique_ptr<EC_GROUP, GroupFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;

Bn NewBn() { return Bn(BN_new()); }

// Builds a polynomial over GF(2) as a BIGNUM in which bit e is the coefficient of x^e. For example
// {131, 8, 3, 2, 0} is x^131 + x^8 + x^3 + x^2 + 1.
Bn Poly(std::initializer_list<int> exponents) {
    Bn p = NewBn();
    for (int e : exponents) BN_set_bit(p.get(), e);
    return p;
}

using Bits = std::bitset<131>;

// Coefficient i is bit i % 32 of word 4 - i / 32, so 0 is the lowest bit of word 4 and 130 is bit
// 2 of word 0.
Bits BitsOf(const FieldElement& a) {
    Bits b;
    for (int i = 0; i < 131; ++i) b[i] = (a.w[4 - i / 32] >> (i % 32)) & 1u;
    return b;
}

FieldElement ElementOf(const Bits& b) {
    // Must start at zero, because the loop only sets bits.
    FieldElement a{};
    for (int i = 0; i < 131; ++i)
        if (b[i]) a.w[4 - i / 32] |= 1u << (i % 32);
    return a;
}

Bits BitsOf(const BIGNUM* p) {
    // A polynomial of degree 131 or more was not reduced, and the loop below would silently drop
    // its upper bits.
    EXPECT_LE(BN_num_bits(p), 131);
    Bits b;
    for (int i = 0; i < 131; ++i) b[i] = BN_is_bit_set(p, i);
    return b;
}

// Scalars: five words, word 0 most significant.
Bn BnOfScalar(const FieldElement& k) {
    uint8_t be[20];
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) be[4 * i + j] = static_cast<uint8_t>(k.w[i] >> (24 - 8 * j));
    return Bn(BN_bin2bn(be, sizeof be, nullptr));
}

FieldElement ScalarOfBn(const BIGNUM* n) {
    uint8_t be[20];
    // Pads with leading zeros to the full 20 bytes. A number that does not fit returns -1 and so
    // fails here.
    EXPECT_EQ(20, BN_bn2binpad(n, be, sizeof be));
    FieldElement k;
    for (int i = 0; i < 5; ++i)
        k.w[i] = uint32_t{be[4 * i]} << 24 | uint32_t{be[4 * i + 1]} << 16 | uint32_t{be[4 * i + 2]} << 8 | be[4 * i + 3];
    return k;
}

// Converts between the two bases. Both directions are linear over GF(2): ToPoly adds up the images
// of the set coefficients, and FromPoly undoes that with the pivot rows prepared once in the
// constructor.
class BasisMap {
public:
    BasisMap(const BIGNUM* modulus, const BIGNUM* beta, BN_CTX* ctx) : m_modulus(BN_dup(modulus)), m_ctx(ctx) {
        Bn power(BN_dup(beta));
        // Squaring in place steps from beta^(2^i) to beta^(2^(i+1)), so image i belongs to
        // coefficient i. After 131 squarings the value must be back at beta.
        for (int i = 0; i < 131; ++i) {
            m_images.emplace_back(BN_dup(power.get()));
            BN_GF2m_mod_sqr(power.get(), power.get(), m_modulus.get(), ctx);
        }
        EXPECT_EQ(0, BN_cmp(power.get(), beta)) << "beta^(2^131) must be beta";
        // Pivot rows for the way back, by Gaussian elimination over GF(2).
        for (int i = 0; i < 131; ++i) {
            // Throughout the reduction v stays the sum of the images marked in tag. It starts as
            // image i alone.
            Bits v = BitsOf(m_images[i].get()), tag;
            tag[i] = true;
            for (int bit = 130; bit >= 0; --bit) {
                if (!v[bit]) continue;
                if (!m_hasPivot[bit]) {
                    // The highest set bit of this row is its pivot bit. Adding the row later
                    // therefore clears that bit and changes only lower ones, which is why one pass
                    // from 130 down is enough.
                    m_pivot[bit] = v;
                    m_pivotTag[bit] = tag;
                    m_hasPivot[bit] = true;
                    break;
                }
                v ^= m_pivot[bit];
                tag ^= m_pivotTag[bit];
            }
        }
        // An image that depends on earlier ones reduces to zero and stores no row, so some pivot
        // stays empty. FromPoly relies on all 131 being present.
        EXPECT_TRUE(m_hasPivot.all()) << "the images are not a basis";
    }

    Bn ToPoly(const FieldElement& a) const {
        const Bits b = BitsOf(a);
        Bn r = NewBn();
        BN_zero(r.get());
        for (int i = 0; i < 131; ++i)
            if (b[i]) BN_GF2m_add(r.get(), r.get(), m_images[i].get());
        return r;
    }

    // Clears the set bits from the top with the pivot rows and collects their tags. Once nothing
    // is left of v, tag names the images whose sum is p, which are the normal-basis coefficients.
    FieldElement FromPoly(const BIGNUM* p) const {
        Bits v = BitsOf(p), tag;
        for (int bit = 130; bit >= 0; --bit) {
            if (!v[bit]) continue;
            v ^= m_pivot[bit];
            tag ^= m_pivotTag[bit];
        }
        EXPECT_TRUE(v.none());
        return ElementOf(tag);
    }

private:
    Bn m_modulus;
    BN_CTX* m_ctx;
    std::vector<Bn> m_images;
    // m_pivotTag[bit] records which images add up to m_pivot[bit].
    Bits m_pivot[131], m_pivotTag[131];
    Bits m_hasPivot;
};

FieldElement RandomScalar(std::mt19937_64& rng) {
    FieldElement a;
    for (uint32_t& w : a.w) w = static_cast<uint32_t>(rng());
    // Leaves three bits in the top word, 131 in all, so the value serves both as a field element
    // and as a scalar.
    a.w[0] &= 7u;
    return a;
}

class OpenSslCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctx.reset(BN_CTX_new());
        BN_hex2bn(&m_minimal, "d1d0d000d0000000d000000000000000d");
        m_pentanomial = Poly({131, 8, 3, 2, 0});
    }
    void TearDown() override { BN_free(m_minimal); }

    // An element of order 263 of the pentanomial field, gamma, gives beta = gamma + 1/gamma.
    Bn PentanomialBeta() {
        Bn e = NewBn(), gamma = NewBn(), beta = NewBn(), r = NewBn();
        BN_set_bit(e.get(), 131);
        BN_sub_word(e.get(), 1);
        // BN_div_word divides e in place and returns the remainder, so this check also turns e
        // from 2^131 - 1 into (2^131 - 1) / 263.
        EXPECT_EQ(0u, BN_div_word(e.get(), 263));
        // Raising to e gives an element whose order divides 263. As 263 is prime, that order is
        // 263 unless the result is 1. Seed 1 would always give 1, hence the start at 2.
        for (BN_ULONG seed = 2;; ++seed) {
            BN_set_word(r.get(), seed);
            BN_GF2m_mod_exp(gamma.get(), r.get(), e.get(), m_pentanomial.get(), m_ctx.get());
            if (!BN_is_one(gamma.get())) break;
        }
        BN_GF2m_mod_inv(beta.get(), gamma.get(), m_pentanomial.get(), m_ctx.get());
        BN_GF2m_add(beta.get(), beta.get(), gamma.get());
        // The minimal polynomial of the normal basis vanishes at beta (Horner).
        Bn acc = NewBn();
        BN_zero(acc.get());
        // Without this root the images could still form a basis, but products would not carry over
        // from one basis to the other.
        for (int bit = BN_num_bits(m_minimal) - 1; bit >= 0; --bit) {
            BN_GF2m_mod_mul(acc.get(), acc.get(), beta.get(), m_pentanomial.get(), m_ctx.get());
            if (BN_is_bit_set(m_minimal, bit)) BN_GF2m_add(acc.get(), acc.get(), BN_value_one());
        }
        EXPECT_TRUE(BN_is_zero(acc.get()));
        return beta;
    }

    // k·G by our arithmetic, mapped to the polynomial basis, against OpenSSL's k·G.
    void ExpectSameMultiples(const EC_GROUP* group, const EC_POINT* g, const BasisMap& map, const CurvePoint& ours,
                             const CurveParams& params, const std::vector<FieldElement>& scalars) {
        Point r(EC_POINT_new(group));
        Bn x = NewBn(), y = NewBn();
        for (const FieldElement& k : scalars) {
            CurvePoint p;
            CurveMultiply(k, ours, &p, params);
            Bn kb = BnOfScalar(k);
            // The null argument is the scalar of the group's own generator. Leaving it out
            // computes k·g alone and also works for a group that has no generator set.
            ASSERT_EQ(1, EC_POINT_mul(group, r.get(), nullptr, g, kb.get(), m_ctx.get()));
            // Infinity has no affine coordinates, so it is compared through CurveIsZero before
            // they are asked for.
            if (EC_POINT_is_at_infinity(group, r.get())) {
                EXPECT_TRUE(CurveIsZero(p));
                continue;
            }
            ASSERT_EQ(1, EC_POINT_get_affine_coordinates(group, r.get(), x.get(), y.get(), m_ctx.get()));
            EXPECT_EQ(0, BN_cmp(x.get(), map.ToPoly(p.x).get()));
            EXPECT_EQ(0, BN_cmp(y.get(), map.ToPoly(p.y).get()));
        }
    }

    std::unique_ptr<BN_CTX, CtxFree> m_ctx;
    // A plain pointer because BN_hex2bn takes its address. It must be null beforehand for the call
    // to allocate the number, which TearDown frees.
    BIGNUM* m_minimal = nullptr;
    Bn m_pentanomial;
};

TEST_F(OpenSslCrossCheck, FieldMultiplyMatchesThePolynomialBasis) {
    // Modulo its own minimal polynomial, x itself is a root, so beta is simply x here and no
    // search is needed.
    Bn x = Poly({1});
    const BasisMap map(m_minimal, x.get(), m_ctx.get());
    FieldElement one;
    FieldOne(&one);
    EXPECT_TRUE(BN_is_one(map.ToPoly(one).get()));

    std::mt19937_64 rng(131);
    Bn expected = NewBn();
    for (int n = 0; n < 200; ++n) {
        const FieldElement a = RandomScalar(rng), b = RandomScalar(rng);
        FieldElement c;
        FieldMultiply(a, b, &c);
        // The map must respect products: multiplying the two images has to give the image of our
        // product.
        BN_GF2m_mod_mul(expected.get(), map.ToPoly(a).get(), map.ToPoly(b).get(), m_minimal, m_ctx.get());
        ASSERT_EQ(0, BN_cmp(expected.get(), map.ToPoly(c).get())) << n;
    }
    // OpenSSL reduces (and so inverts) only modulo trinomials and pentanomials; inversion is
    // checked against it through the curve tests below, in the pentanomial basis.
}

TEST_F(OpenSslCrossCheck, SuiteCurveAndBasePointOrder) {
    Bn beta = PentanomialBeta();
    const BasisMap map(m_pentanomial.get(), beta.get(), m_ctx.get());
    Bn a = map.ToPoly(kCurveA2), b = map.ToPoly(kCurveA6);
    EXPECT_TRUE(BN_is_zero(a.get()));
    EXPECT_TRUE(BN_is_one(b.get()));
    Group group(EC_GROUP_new_curve_GF2m(m_pentanomial.get(), a.get(), b.get(), m_ctx.get()));
    ASSERT_TRUE(group);
    Point g(EC_POINT_new(group.get()));
    ASSERT_EQ(1, EC_POINT_set_affine_coordinates(group.get(), g.get(), map.ToPoly(kCurveBasePoint.x).get(),
                                                 map.ToPoly(kCurveBasePoint.y).get(), m_ctx.get()));
    EXPECT_EQ(1, EC_POINT_is_on_curve(group.get(), g.get(), m_ctx.get()));

    Bn order = BnOfScalar(kCurveOrder);
    // A prime order together with order·G at infinity means that G, itself a finite point, has
    // exactly this order and not a divisor of it.
    EXPECT_EQ(1, BN_check_prime(order.get(), m_ctx.get(), nullptr));
    Point r(EC_POINT_new(group.get()));
    ASSERT_EQ(1, EC_POINT_mul(group.get(), r.get(), nullptr, g.get(), order.get(), m_ctx.get()));
    EXPECT_TRUE(EC_POINT_is_at_infinity(group.get(), r.get()));

    std::mt19937_64 rng(263);
    // The scalars 2 and 3 need little more than a doubling and an addition, and the order takes
    // the infinity branch of the comparison.
    std::vector<FieldElement> scalars = {{{0, 0, 0, 0, 2}}, {{0, 0, 0, 0, 3}}, kCurveOrder};
    for (int n = 0; n < 6; ++n) scalars.push_back(RandomScalar(rng));
    ExpectSameMultiples(group.get(), g.get(), map, kCurveBasePoint, kCurveParams, scalars);
}

// sect131r1 has a2 != 0, so this covers the formulas with the form flag set.
TEST_F(OpenSslCrossCheck, Sect131r1WithTheFormFlag) {
    Bn beta = PentanomialBeta();
    const BasisMap map(m_pentanomial.get(), beta.get(), m_ctx.get());
    Group group(EC_GROUP_new_by_curve_name(NID_sect131r1));
    ASSERT_TRUE(group);
    Bn p = NewBn(), a = NewBn(), b = NewBn(), gx = NewBn(), gy = NewBn();
    ASSERT_EQ(1, EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), m_ctx.get()));
    // The map was built for our pentanomial, so it applies to this curve only if OpenSSL uses the
    // same one.
    ASSERT_EQ(0, BN_cmp(p.get(), m_pentanomial.get()));
    const EC_POINT* g = EC_GROUP_get0_generator(group.get());
    ASSERT_EQ(1, EC_POINT_get_affine_coordinates(group.get(), g, gx.get(), gy.get(), m_ctx.get()));

    const CurveParams params{1, map.FromPoly(a.get()), map.FromPoly(b.get())};
    const CurvePoint ourG{map.FromPoly(gx.get()), map.FromPoly(gy.get())};
    EXPECT_TRUE(CurveIsOnCurve(ourG, params));
    // Only the flag changes and a2 keeps its value, so the failing check shows that the flag
    // decides whether the a2 term counts.
    CurveParams withoutA2 = params;
    withoutA2.formFlag = 0;
    EXPECT_FALSE(CurveIsOnCurve(ourG, withoutA2));

    // Converted to our word layout so that our multiplication alone has to reach zero at the order
    // OpenSSL gives.
    const FieldElement order = ScalarOfBn(EC_GROUP_get0_order(group.get()));
    CurvePoint r;
    CurveMultiply(order, ourG, &r, params);
    EXPECT_TRUE(CurveIsZero(r));

    std::mt19937_64 rng(8);
    std::vector<FieldElement> scalars = {{{0, 0, 0, 0, 2}}, {{0, 0, 0, 0, 3}}};
    for (int n = 0; n < 6; ++n) scalars.push_back(RandomScalar(rng));
    ExpectSameMultiples(group.get(), g, map, ourG, params, scalars);
}

}  // namespace
