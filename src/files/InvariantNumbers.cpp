/*
 * Turns number texts into doubles and 32-bit integers independently of the user's locale, and
 * trims white space from UTF-8 lines. The parsers work alike: trim, take one sign off the front,
 * read the rest as an unsigned magnitude, then put the sign back. The output argument is written
 * only on success, so the caller's old value survives a false return. The two double parsers part
 * ways at the edges: one also takes infinity, NaN and overflow, the other gives only finite
 * results.
 */
#include "files/InvariantNumbers.h"

#include "files/FileNames.h"
#include "model/AsciiCase.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <string>
#include <system_error>

namespace Kelmora::Services {
namespace {

bool IsAsciiWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of a UTF-8 encoded Unicode white-space character at s[i], or 0.
size_t UnicodeWhiteAt(std::string_view s, size_t i) {
    // Reading past the end gives 0, which fits none of the byte patterns below, so a sequence cut
    // off at the end of s simply does not match.
    auto b = [&](size_t k) { return i + k < s.size() ? static_cast<uint8_t>(s[i + k]) : 0; };
    uint8_t b0 = b(0);
    if (b0 < 0x80) return IsAsciiWhite(static_cast<char>(b0)) ? 1 : 0;
    // U+0085 (next line) and U+00A0 (no-break space).
    if (b0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (b0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;                                               // U+2000..200A, 2028, 2029, 202F
    if (b0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;   // U+205F
    if (b0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;   // U+3000
    return 0;
}

// Length of a UTF-8 white-space character ending at s[e-1], or 0.
size_t UnicodeWhiteBefore(std::string_view s, size_t e) {
    if (e == 0) return 0;
    if (IsAsciiWhite(s[e - 1])) return 1;
    // The last byte does not tell where a character starts, so both lengths are tried. The length
    // found must equal the distance to e: in " xy" the start at e - 3 is a one-byte space, which
    // returns 1 and not 3.
    for (size_t len = 2; len <= 3 && len <= e; ++len)
        if (UnicodeWhiteAt(s, e - len) == len) return len;
    return 0;
}

// Made on first use and kept for the life of the process.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::string_view TrimLine(std::string_view line) {
    size_t b = 0, e = line.size();
    while (b < e) {
        size_t n = UnicodeWhiteAt(line, b);
        if (n == 0) break;
        b += n;
    }
    while (e > b) {
        size_t n = UnicodeWhiteBefore(line, e);
        // Without the second test e could fall below b, and e - b would wrap around to a huge
        // length.
        if (n == 0 || e - n < b) break;
        e -= n;
    }
    return line.substr(b, e - b);
}

bool ParseInvariantDouble(std::string_view text, double& value) {
    // A failure here decides nothing yet: leading white space, a "+", the words and out-of-range
    // values are all handled below.
    if (ParsePlainDouble(text, value)) return true;
    std::string_view s = TrimLine(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    if (EqualsIgnoreCase(s, "infinity") || s == "\xE2\x88\x9E") {
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (EqualsIgnoreCase(s, "nan")) {
        // A sign before "nan" is accepted but has no effect.
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // Only digits, one point, and an exponent: from_chars alone would also take "inf" and "nan(...)".
    char c0 = s[0];
    // This also stops a second sign, as in "+-5", which from_chars would read as a negative
    // number.
    if (!((c0 >= '0' && c0 <= '9') || c0 == '.')) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ptr != s.data() + s.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Overflow gives infinity and underflow zero or a subnormal, as strtod does.
        std::string copy(s);
        // from_chars leaves v unchanged when the value is out of range, so the text is read a
        // second time. strtod_l needs a terminated string, which a view does not promise, hence
        // the copy. "1e400" gives infinity and "1e-400" gives 0.
        char* end = nullptr;
        v = strtod_l(copy.c_str(), &end, CLocale());
        if (end != copy.c_str() + copy.size()) return false;
    } else if (ec != std::errc()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}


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
    // "." and "e5" end here with no digit, while ".5" and "5." pass with one.
    if (digits == 0) return false;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const size_t from = k;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        // "1e" and "1e+" have no exponent digit, so k has not moved.
        if (k == from) return false;
    }
    if (k != s.size()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not finite.
        bool nonZeroMantissa = false;
        // from_chars reports overflow and underflow with the same error, so the text has to tell
        // them apart. A minus after the exponent mark means underflow: "1e-400" gives 0, while
        // "1e400" returns false.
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
        // The check after each digit keeps v below 2^35, so it cannot overflow however long the
        // text is. 2147483648 passes at this point because it is valid after a minus; the range
        // check below refuses it without one.
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v < -2147483648LL || v > 2147483647LL) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace Kelmora::Services
