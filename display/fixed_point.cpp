// One rounding for every encoding. The single-precision variants take the fine value from the
// exact x and the coarse value from x as a float, both stored as floats; the check value and
// every comparison are in double (the floats widened), so the result does not depend on how
// the compiler keeps intermediates.
#include "display/fixed_point.h"

#include <cmath>
#include <cstdint>

namespace {

struct Encoding {
    bool isSigned;
    double scale;      // x = code * scale + offset
    double offset;
    bool hasBound;
    uint16_t boundCode;
    double bound;
    double fine;
    double coarse;
    double halfStep;
};

// Half of the smallest fine step, 0.00001, so two roundings closer than this count as the same
// decimal.
constexpr double kTolerance = 0.000005;

// Halves go up, also below zero: -2.5 gives -2.
double Round(double v) { return std::floor(v + 0.5); }

double Exact(const Encoding& e, int code) {
    // The cast through int16_t makes 0xFFFF count as -1 in a signed encoding; in an unsigned one
    // it stays 65535.
    const int c = e.isSigned ? static_cast<int16_t>(code & 0xFFFF) : (code & 0xFFFF);
    return c * e.scale + e.offset;
}

// The coarse value wins only if it differs from the fine one, is also a multiple of ten fine
// steps, and lies within half a code step of x. Matrix code 836 is 0.10205: fine gives 0.1021,
// coarse and check 0.102, off by 0.00005 against a half step of 0.00006, so 0.102 is shown.
bool CoarseStandsForCode(double fine, double coarse, double check, double x, const Encoding& e) {
    return std::fabs(fine - coarse) >= kTolerance && std::fabs(coarse - check) <= kTolerance &&
           std::fabs(coarse - x) < e.halfStep;
}

float RoundSingle(const Encoding& e, int code) {
    // The largest code stands for the round upper limit: 0x7FFF in the matrix is 3.99988 but shows
    // as 4, which EncodeMatrix turns back into 0x7FFF.
    if (e.hasBound && (code & 0xFFFF) == e.boundCode) return static_cast<float>(e.bound);
    const double x = Exact(e, code);
    const float fine = static_cast<float>(Round(x / e.fine) * e.fine);
    const double xf = static_cast<float>(x);
    const float coarse = static_cast<float>(Round(xf / e.coarse) * e.coarse);
    const double check = Round(xf / (10 * e.fine)) * (10 * e.fine);
    return CoarseStandsForCode(fine, coarse, check, xf, e) ? coarse : fine;
}

double RoundDouble(const Encoding& e, int code) {
    const double x = Exact(e, code);
    const double fine = Round(x / e.fine) * e.fine;
    const double coarse = Round(x / e.coarse) * e.coarse;
    const double check = Round(x / (10 * e.fine)) * (10 * e.fine);
    return CoarseStandsForCode(fine, coarse, check, x, e) ? coarse : fine;
}

constexpr double kDegreesPerCode = 360.0 / 65536;

constexpr Encoding kMatrix{true, 1.0 / 8192, 0, true, 0x7FFF, 4.0, 0.0001, 0.0002, 1.0 / 16384};
constexpr Encoding kFraction{false, 1.0 / 65536, 0, true, 0xFFFF, 1.0, 0.00001, 0.00002, 1.0 / 131072};
constexpr Encoding kBrightness{true, 1.0 / 65536, 0, true, 0x7FFF, 0.5, 0.00001, 0.00002, 1.0 / 131072};
constexpr Encoding kGain{true, 1.0 / 32768, 1.0, true, 0x7FFF, 2.0, 0.00001, 0.00005, 1.0 / 65536};
constexpr Encoding kClipGain{false, 1.0 / 32768, 0, true, 0xFFFF, 2.0, 0.00001, 0.00002, 1.0 / 65536};
// Angles have no bound code: the signed codes run from -180 to just under 180 degrees, and 0x4000
// is 90.
constexpr Encoding kDegrees{true, kDegreesPerCode, 0, false, 0, 0, 0.001, 0.005, 360.0 / 131072};
constexpr Encoding kAspect{false, 1.0 / 8192, 0, true, 0xFFFF, 8.0, 0.0001, 0.0002, 1.0 / 16384};

}  // namespace

float RoundForDisplayMatrix(int code) { return RoundSingle(kMatrix, code); }
float RoundForDisplayFraction(int code) { return RoundSingle(kFraction, code); }
float RoundForDisplayBrightness(int code) { return RoundSingle(kBrightness, code); }
float RoundForDisplayGain(int code) { return RoundSingle(kGain, code); }
float RoundForDisplayClipGain(int code) { return RoundSingle(kClipGain, code); }
float RoundForDisplayHue(int code) { return RoundSingle(kDegrees, code); }
double RoundForDisplayPhase(int code) { return RoundDouble(kDegrees, code); }
float RoundForDisplayAspect(int code) { return RoundSingle(kAspect, code); }

uint16_t EncodeMatrix(float v) {
    // Without the threshold, 4.0 would become 32768, which reads back as -4. The step through
    // int32_t keeps negative values defined: -0.5 gives -4096, stored as 0xF000.
    return v > 3.9998f ? 0x7FFF : static_cast<uint16_t>(static_cast<int32_t>(Round(static_cast<double>(v) * 8192)));
}

uint16_t EncodeFraction(float v) {
    // The value must not be negative, as the conversion is unsigned. Without the threshold, 1.0
    // would give 65536 and wrap to 0.
    return v > 0.99998f ? 0xFFFF : static_cast<uint16_t>(static_cast<uint32_t>(static_cast<double>(v) * 65536 + 0.5));
}

uint16_t EncodeClipGain(float v) {
    return v > 1.9998f ? 0xFFFF : static_cast<uint16_t>(static_cast<int32_t>(Round(static_cast<double>(v) * 32768)));
}
