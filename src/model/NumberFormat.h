#pragma once
// Number texts. Files that other programs read (G-code, STL, OBJ, JSON) use the
// invariant form; texts shown to the user use the interface language's decimal
// separator. Fixed-pattern formats never group digits.
#include <string>
#include <string_view>

namespace Kelmora {

struct NumberCulture {
    char DecimalSeparator = '.';

    static NumberCulture Invariant() { return NumberCulture{}; }
    // The culture of an interface language code ("de", "fr-CA", ...); unknown codes are invariant.
    static NumberCulture ForLanguage(std::string_view code);
};

// value with at least minDecimals and at most maxDecimals digits after the
// separator (like the pattern "0.##" for 0, 2). Negative zero prints as zero.
std::string FormatFixed(double value, int minDecimals, int maxDecimals,
                        const NumberCulture& culture = NumberCulture::Invariant());

// The shortest text that reads back as the same double.
std::string FormatShortest(double value, const NumberCulture& culture = NumberCulture::Invariant());

}  // namespace Kelmora
