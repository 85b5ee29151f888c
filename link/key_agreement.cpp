/*
 * Runs the key agreement in one function: the caller's two callbacks carry the messages, and the
 * curve arithmetic runs between them. Failures up to the check of the first point give
 * Step1Failed, later ones Step2Failed. The key is written only at the very end.
 */
#include "link/key_agreement.h"

#include <cstring>

#include "link/cmd2_family.h"
#include "link/curve_constants.h"
#include "link/link_host.h"

namespace {

struct AgreementSecrets {
    FieldElement scalar{};
    CurvePoint agreed{};
    AgreementSecrets() = default;
    AgreementSecrets(const AgreementSecrets&) = delete;
    AgreementSecrets& operator=(const AgreementSecrets&) = delete;
    // Runs on every return path. A plain memset on a dying object could be optimized away;
    // explicit_bzero is not.
    ~AgreementSecrets() { explicit_bzero(this, sizeof *this); }
};

}  // namespace

AgreementResult AgreeCipherKey(const AgreementStep1& step1, const AgreementStep2& step2, const CurveParams& curve,
                               bool* tablesBuilt, ILinkProgress* progress, uint8_t key[kExchangeKeyBytes]) {
    auto at = [progress](int pos) {
        if (progress != nullptr) progress->SetPos(pos);
    };
    uint8_t wire[kCmd2PointBlockBytes];
    if (step1(wire) != kCmd2Ok) return AgreementResult::Step1Failed;
    CurvePoint base;
    CurvePointFromBytes(wire, &base);
    // The check below multiplies on the curve and needs these tables. The flag spares later calls
    // the work.
    if (!*tablesBuilt) {
        FieldInitTables();
        *tablesBuilt = true;
    }
    if (!CurvePointUsable(base, curve)) return AgreementResult::Step1Failed;
    at(1);

    AgreementSecrets secrets;
    CurvePoint own;
    // Without a secure random scalar the exchange does not go on.
    if (!FieldRandom(&secrets.scalar)) return AgreementResult::Step2Failed;
    CurveMultiply(secrets.scalar, base, &own, curve);
    if (CurveIsZero(own)) return AgreementResult::Step2Failed;
    at(2);

    CurvePointToBytes(own, wire);
    uint8_t theirsWire[kCmd2PointBlockBytes];
    if (step2(wire, theirsWire) != kCmd2Ok) return AgreementResult::Step2Failed;
    CurvePoint theirs;
    CurvePointFromBytes(theirsWire, &theirs);
    if (!CurvePointUsable(theirs, curve)) return AgreementResult::Step2Failed;
    at(3);

    // Reuses the scalar behind the point sent, so both sides reach the same point.
    CurveMultiply(secrets.scalar, theirs, &secrets.agreed, curve);
    if (CurveIsZero(secrets.agreed)) return AgreementResult::Step2Failed;
    at(4);
    CurveDeriveKey(secrets.agreed, key);
    return AgreementResult::Agreed;
}
