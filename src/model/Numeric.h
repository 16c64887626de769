#pragma once
// Numeric conventions shared by every subsystem: one rounding rule, explicit
// 32-bit wrapping, sign-of-dividend remainders and the angle reduction.
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace Kelmora {

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4). std::round and
// lround round halves away from zero, which is not our rule. Truncation and the
// subtraction below are exact, so the result does not depend on the floating-
// point rounding mode, and it is cheap enough for per-texel use. NaN,
// infinities and values already whole (|x| >= 2^52) come back unchanged; the
// sign of a zero result is kept.
inline double RoundHalfEven(double value) {
    double a = std::fabs(value);
    if (!(a < 4503599627370496.0)) return value;
    int64_t t = static_cast<int64_t>(a);
    double rest = a - static_cast<double>(t);
    if (rest > 0.5 || (rest == 0.5 && (t & 1) != 0)) ++t;
    return std::copysign(static_cast<double>(t), value);
}

// RoundHalfEven to an int, saturated at the int range; NaN gives 0.
inline int RoundToInt(double value) {
    if (std::isnan(value)) return 0;
    double r = RoundHalfEven(value);
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

inline int64_t RoundToInt64(double value) {
    if (std::isnan(value)) return 0;
    double r = RoundHalfEven(value);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// Truncation toward zero of a double to int, saturated (the cast is undefined out of range).
inline int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// 32-bit wrapping arithmetic is done on uint32_t and reinterpreted explicitly.
inline int32_t AsInt32(uint32_t bits) { return static_cast<int32_t>(bits); }
inline uint32_t AsUInt32(int32_t value) { return static_cast<uint32_t>(value); }
inline int32_t WrapAdd(int32_t a, int32_t b) { return AsInt32(AsUInt32(a) + AsUInt32(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return AsInt32(AsUInt32(a) * AsUInt32(b)); }

// Floating-point remainder with the sign of the dividend.
inline double Remainder(double dividend, double divisor) { return std::fmod(dividend, divisor); }

// Integer remainder with the sign of the dividend (what C++ '%' does), safe for INT_MIN % -1.
inline int32_t Remainder(int32_t dividend, int32_t divisor) {
    if (divisor == -1) return 0;
    return dividend % divisor;
}

inline constexpr double Pi = std::numbers::pi;
inline constexpr double TwoPi = 2.0 * std::numbers::pi;
inline constexpr double DegToRad = std::numbers::pi / 180.0;

// Brings an angle into [-pi, pi] by whole turns; pi and -pi stay as they are.
// Large angles are first reduced with fmod so the loops always end; NaN and
// infinities are returned unchanged.
inline double NormalizeAngle(double angle) {
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > 64.0 * Pi) angle = std::fmod(angle, TwoPi);
    while (angle > Pi) angle -= TwoPi;
    while (angle < -Pi) angle += TwoPi;
    return angle;
}

// A new random GUID in its 36-character lowercase hyphenated form.
std::string NewGuid();

}  // namespace Kelmora
