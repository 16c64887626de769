/*
 * Turns doubles into text with std::to_chars, which ignores the C locale and always writes a
 * point. Both formatters deal with non-finite values first, then tidy the text, and swap in the
 * culture's separator last, because the trimming and the zero test look for '.'.
 */
#include "model/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace Kelmora {

namespace {

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

void ApplyCulture(std::string& text, const NumberCulture& culture) {
    if (culture.DecimalSeparator == '.') return;
    std::replace(text.begin(), text.end(), '.', culture.DecimalSeparator);
}

}  // namespace

// Only the part before the first '-' or '_' counts, in lower case, so "FR-ca" is looked up as
// "fr".
NumberCulture NumberCulture::ForLanguage(std::string_view code) {
    std::string lang;
    for (char c : code) {
        if (c == '-' || c == '_') break;
        lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // Languages that write a decimal comma.
    static constexpr std::array<std::string_view, 16> comma = {"de", "fr", "es", "it", "nl", "pt", "ru", "pl",
                                                               "cs", "sv", "da", "nb", "fi", "tr", "uk", "el"};
    NumberCulture c;
    if (std::find(comma.begin(), comma.end(), lang) != comma.end()) c.DecimalSeparator = ',';
    return c;
}

std::string FormatFixed(double value, int minDecimals, int maxDecimals, const NumberCulture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    // maxDecimals is clamped first because it is the upper bound of the next clamp. With 17
    // decimals the largest double needs 309 digits, a point, 17 decimals and perhaps a sign, 328
    // characters, so the buffer always suffices.
    maxDecimals = std::clamp(maxDecimals, 0, 17);
    minDecimals = std::clamp(minDecimals, 0, maxDecimals);
    std::array<char, 400> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, maxDecimals);
    std::string text(buf.data(), res.ptr);
    if (maxDecimals > minDecimals) {
        size_t dot = text.find('.');
        if (dot != std::string::npos) {
            // For 0 and 2, "2.50" becomes "2.5" and "3.00" becomes "3". Without a point nothing is
            // trimmed, so "100" keeps its zeros.
            size_t keep = dot + 1 + static_cast<size_t>(minDecimals);
            while (text.size() > keep && text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
    }
    // "-0", "-0.0": a rounded-away sign reads as noise.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    ApplyCulture(text, culture);
    return text;
}

std::string FormatShortest(double value, const NumberCulture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    std::string text(buf.data(), res.ptr);
    if (text == "-0") text = "0";
    ApplyCulture(text, culture);
    return text;
}

}  // namespace Kelmora
