/*
 * Checks and reads hex colour texts. IsHexColor accepts one exact form, while ParseHexColor first
 * trims and expands its input, then gathers the digits four bits at a time and gives the fallback
 * for what it cannot read.
 */
#include "viewer_bridge/Colors.h"

#include <string>

namespace Kelmora::Services {

namespace {
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Requires a character that passed IsHexDigit; the comparisons rely on digits sorting before upper
// case and upper case before lower case.
int HexValue(char c) {
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
} // namespace

bool IsHexColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!IsHexDigit(text[i])) return false;
    return true;
}

int32_t ParseHexColor(std::string_view text, int32_t fallback) {
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    if (text.empty()) return fallback;
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::string digits;
    if (text.size() == 3) {
        // Each digit is doubled, so "1af" becomes "11aaff".
        for (char c : text) digits.append(2, c);
    } else {
        digits.assign(text);
    }
    // Leading zeros do not count towards the 32 bits.
    size_t start = 0;
    while (start + 1 < digits.size() && digits[start] == '0') ++start;
    // A text of only '#' passes the blank test above but leaves no digits here.
    if (digits.empty() || digits.size() - start > 8) return fallback;
    // Unsigned, so that eight digits can fill the top bit by shifting.
    uint32_t value = 0;
    for (char c : digits) {
        if (!IsHexDigit(c)) return fallback;
        value = (value << 4) | static_cast<uint32_t>(HexValue(c));
    }
    return static_cast<int32_t>(value);
}

} // namespace Kelmora::Services
