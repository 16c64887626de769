#pragma once
// Half-to-even rounding for the evaluation hot path. Same rule and results as
// RoundHalfEven / RoundToInt of model/Numeric.h, but without asking the FPU for
// its rounding mode on every call (that query was a sixth of the time of the
// bump grid and the noise). Truncation and the subtractions here are exact, so
// no rounding mode plays a part.
#include <cmath>
#include <cstdint>
#include <limits>

namespace Kelmora::Services {

// Nearest whole number, halves to even; NaN, infinities and values already whole
// (|x| >= 2^52) come back unchanged, and the sign of a zero result is kept.
inline double RoundEven(double x) {
    double a = std::fabs(x);
    if (!(a < 4503599627370496.0)) return x;
    int64_t t = static_cast<int64_t>(a);
    double rest = a - static_cast<double>(t);
    if (rest > 0.5 || (rest == 0.5 && (t & 1) != 0)) ++t;
    return std::copysign(static_cast<double>(t), x);
}

// RoundEven to a 32-bit integer, saturated at its range; NaN gives 0.
inline int32_t RoundEvenToInt(double x) {
    if (std::isnan(x)) return 0;
    double r = RoundEven(x);
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

}  // namespace Kelmora::Services
