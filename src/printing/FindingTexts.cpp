/*
 * Resolves finding texts and fills in their values. Text picks the interface language's pattern or
 * the English one, and FillPattern replaces the placeholders in a single pass.
 */
#include "printing/FindingTexts.h"

namespace Kelmora::Services {

// Values are not scanned again, so a value that itself contains "{1}" appears unchanged.
std::string FillPattern(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i + 1);
            // Accepts one or two characters between the braces: "{0}" spans 2 positions and "{12}"
            // spans 3. This also keeps n small.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 3) {
                size_t n = 0;
                bool digits = true;
                for (size_t j = i + 1; j < close; ++j) {
                    if (pattern[j] < '0' || pattern[j] > '9') digits = false;
                    else n = n * 10 + static_cast<size_t>(pattern[j] - '0');
                }
                // A placeholder without a matching value falls through and is copied as ordinary
                // text.
                if (digits && n < values.size()) {
                    out += *(values.begin() + n);
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string FindingTexts::Text(const FindingText& t) const {
    if (lookup_) {
        // An empty answer means the language lacks this key.
        std::string found = lookup_(t.Key);
        if (!found.empty()) return found;
    }
    return std::string(t.English);
}

// The noun goes through the lookup too, so it matches the language of the surrounding pattern.
std::string FindingTexts::Noun(Models::PrinterFamily family) const {
    switch (family) {
        case Models::PrinterFamily::SmallNozzle: return Text(FindingTextKeys::NounFilament);
        case Models::PrinterFamily::Fine: return Text(FindingTextKeys::NounResin);
        default: return Text(FindingTextKeys::NounClay);
    }
}

std::string FindingTexts::OverhangFailure(Models::PrinterFamily family) const {
    switch (family) {
        case Models::PrinterFamily::SmallNozzle: return Text(FindingTextKeys::OverhangFailsFilament);
        case Models::PrinterFamily::Fine: return Text(FindingTextKeys::OverhangFailsResin);
        default: return Text(FindingTextKeys::OverhangFailsClay);
    }
}

}  // namespace Kelmora::Services
