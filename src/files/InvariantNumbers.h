#pragma once
// Number texts of outside files read the same in every interface language:
// surrounding white space, an optional sign, digits with a point and an
// exponent, no group separators. Every reader of such numbers lives here.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace Kelmora::Services {

// A finite double; false for anything else (also for values that overflow).
bool ParseFiniteInvariant(std::string_view text, double& value);
// A 32-bit integer: white space, an optional sign, decimal digits.
bool ParseInvariantInt32(std::string_view text, int32_t& value);

// The plain numbers writers produce, [-]digits[.digits][e[+-]digits], and nothing
// else (no white space, no "+"): the fast path of the mesh readers, inline for them.
inline bool ParsePlainDouble(std::string_view text, double& value) {
    if (text.empty()) return false;
    const size_t i = text[0] == '-' ? 1 : 0;
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
    double v;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}
// Invariant-culture decimal number: optional sign, digits with an optional
// point, optional exponent, surrounding white space; "Infinity" and "NaN" are
// read as such, an overflow as infinity. Returns false for anything else.
bool ParseInvariantDouble(std::string_view text, double& value);

// The line without leading and trailing white space: ASCII white space and the
// Unicode space characters in UTF-8 (no-break space, the U+2000 spaces, ...).
std::string_view TrimLine(std::string_view line);

}  // namespace Kelmora::Services
