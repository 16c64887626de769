/*
 * Turns typed text into a number within a field's limits and words the outcome for the status
 * text. The parsers trim blanks, take off one sign, check the form themselves and leave the
 * unsigned rest to std::from_chars. ReadTypedValue picks the whole or the decimal parser by
 * limits.Integer and hands the number to KeepInLimits, whose Kept mark later decides whether
 * KeptText writes anything. Text that does not parse comes back as nullopt and never reaches the
 * limits.
 */
#include "model/TypedNumber.h"

#include "model/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Kelmora {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Only the characters the page's inputs may leave round a typed number.
std::string_view TrimTyped(std::string_view t) {
    auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && white(t.front())) t.remove_prefix(1);
    while (!t.empty() && white(t.back())) t.remove_suffix(1);
    return t;
}

// Takes one sign off the front: true when it was a minus.
bool TakeSign(std::string_view& t) {
    if (t.empty() || (t.front() != '+' && t.front() != '-')) return false;
    const bool negative = t.front() == '-';
    t.remove_prefix(1);
    return negative;
}

}  // namespace

std::optional<double> ParseTypedNumber(std::string_view text) {
    std::string_view s = TrimTyped(text);
    // The sign comes off first because from_chars accepts no leading plus; a second sign, as in
    // "+-5", stays in s and leaves the digit count at zero.
    const bool negative = TakeSign(s);
    size_t k = 0, digits = 0;
    while (k < s.size() && Digit(s[k])) ++k, ++digits;
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && Digit(s[k])) ++k, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." stops here.
    if (digits == 0) return std::nullopt;
    size_t exponent = std::string_view::npos;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        exponent = k++;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const size_t from = k;
        while (k < s.size() && Digit(s[k])) ++k;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (k == from) return std::nullopt;
    }
    if (k != s.size()) return std::nullopt;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars reports the same error for too large and too small and leaves v unchanged, so the
    // text has to decide: "1e-400" gives 0, "1e400" gives nothing.
    if (ec == std::errc::result_out_of_range) {
        // Too small reads as zero, too large is no number.
        bool nonZero = false;
        // Stops at the exponent, whose digits say nothing about whether the number itself is zero.
        for (size_t i = 0; i < s.size() && i != exponent; ++i) nonZero = nonZero || (s[i] >= '1' && s[i] <= '9');
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < s.size() && s[exponent + 1] == '-';
        if (nonZero && !tiny) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

std::optional<std::int64_t> ParseTypedWhole(std::string_view text) {
    std::string_view s = TrimTyped(text);
    const bool negative = TakeSign(s);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!Digit(c)) return std::nullopt;
    std::uint64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
    // The negative side reaches one further: 9223372036854775808 is accepted only with a minus.
    if (v > maxPositive + (negative ? 1 : 0)) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(v);
    // That one magnitude has no positive int64 to negate, so the minimum is returned directly.
    return v == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
}

std::optional<std::int32_t> ParseTypedInt32(std::string_view text) {
    const auto v = ParseTypedWhole(text);
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<TypedValue> ReadTypedValue(std::string_view text, const NumberLimits& limits) {
    double v = 0;
    if (limits.Integer) {
        const std::optional<std::int64_t> whole = ParseTypedWhole(text);
        if (!whole) return std::nullopt;
        // Beyond 2^53 a double cannot hold every whole number, so the value may round here.
        v = static_cast<double>(*whole);
    } else {
        const std::optional<double> typed = ParseTypedNumber(text);
        if (!typed) return std::nullopt;
        v = *typed;
    }
    return KeepInLimits(v, limits);
}

TypedValue KeepInLimits(double v, const NumberLimits& limits) {
    if (limits.Wraps) {
        // One step past Max is Min again: 0 to 359 by 1 makes a turn of 360.
        const double turn = limits.Max - limits.Min + limits.Step;
        double into = std::fmod(v - limits.Min, turn);
        // fmod keeps the sign of its first argument: -30 stays -30 and becomes 330 here, while 725
        // is already 5.
        if (into < 0) into += turn;
        // Kept stays Typed for a wrapped value, so KeptText returns an empty string for it.
        return {limits.Min + into + 0.0};  // + 0.0: no negative zero
    }
    if (v < limits.Min) return {limits.Min, KeptAt::Min};
    if (v > limits.Max) return {limits.Max, KeptAt::Max};
    return {v};
}

std::string ValueWithUnit(double v, std::string_view unit) {
    std::string text = FormatFixed(v, 0, 3);
    if (unit.empty()) return text;
    // Degrees and factors sit on the number; other units after a space.
    if (unit != "\xC2\xB0" && unit != "\xC3\x97") text += ' ';
    return text + std::string(unit);
}

std::string KeptText(const KeptWording& w, const TypedValue& v) {
    if (v.Kept == KeptAt::Typed) return {};
    const std::string value = ValueWithUnit(v.Value, w.Unit);
    return std::string(w.Name) + " kept at " + value + ": " + std::string(v.Kept == KeptAt::Min ? w.AtMin : w.AtMax) +
           " " + value;
}

}  // namespace Kelmora
