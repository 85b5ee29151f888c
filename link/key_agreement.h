#pragma once
// The PC's side of the projector's key agreement, shared by the login and the key transfer:
// step 1 brings the projector's base point, the PC's point (a fresh secret scalar times it) goes
// out with step 2, which brings the projector's point; the cipher key is taken from the agreed
// point. Each point received must be usable (curve_constants.h). Progress moves from 1 to 4.
#include <cstdint>
#include <functional>

#include "link/cmd2_login.h"
#include "link/secure_exchange.h"

class ILinkProgress;

enum class AgreementResult { Agreed, Step1Failed, Step2Failed };

using AgreementStep1 = std::function<int(uint8_t point[kCmd2PointBlockBytes])>;
using AgreementStep2 =
    std::function<int(const uint8_t point[kCmd2PointBlockBytes], uint8_t reply[kCmd2PointBlockBytes])>;

// key gets the cipher key only when Agreed. tablesBuilt: the caller's own first-use flag of the
// field tables. Every secret of the exchange but the key is wiped before it returns.
AgreementResult AgreeCipherKey(const AgreementStep1& step1, const AgreementStep2& step2, const CurveParams& curve,
                               bool* tablesBuilt, ILinkProgress* progress, uint8_t key[kExchangeKeyBytes]);
