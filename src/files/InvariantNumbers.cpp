#include "files/InvariantNumbers.h"

#include "files/FileNames.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Kelmora::Services {

bool ParseFiniteInvariant(std::string_view text, double& value) {
    std::string_view s = TrimWhite(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Digits, at most one point, at least one digit before the exponent.
    size_t k = 0, digits = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
    }
    if (digits == 0) return false;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const size_t from = k;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        if (k == from) return false;
    }
    if (k != s.size()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not finite.
        bool nonZeroMantissa = false;
        for (char c : s) {
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') nonZeroMantissa = true;
        }
        const size_t e = s.find_first_of("eE");
        if (!nonZeroMantissa || (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-')) {
            value = negative ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

bool ParseInvariantInt32(std::string_view text, int32_t& value) {
    std::string_view s = TrimWhite(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    int64_t v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v < -2147483648LL || v > 2147483647LL) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace Kelmora::Services
