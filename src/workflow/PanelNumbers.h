#pragma once
// The plain number inputs of the texture and surface-effect tabs: their limits and how a typed
// text becomes a stored value. Texts are read invariantly and strictly ("0,5" is refused, not
// read as 5); a value past a limit is brought to it, so no input asks the mesher for more
// cells, strips or facets than it can build.
#include "model/TypedNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Kelmora::Services {

struct NumberLimits {
    double Min;
    double Max;
    double Step;
    bool Integer = false;
};

namespace PanelLimits {
// Texture tab.
inline constexpr NumberLimits RotateGroup{0, 360, 1, true};
inline constexpr NumberLimits Layers{0, 1000, 1, true};  // spacing and texture layers
inline constexpr NumberLimits PatternSize{0.1, 10, 0.1};  // row and column pattern size
inline constexpr NumberLimits SpacingMm{0, 100, 0.5};
inline constexpr NumberLimits ContourGap{0, 50, 0.1};
inline constexpr NumberLimits BandFadeMm{0, 200, 0.1};
// Surface-effect tab.
inline constexpr NumberLimits RandomSeed{0, 999999, 1, true};
inline constexpr NumberLimits StripSize{0.5, 50, 0.5};  // strip width and gap
inline constexpr NumberLimits FacetSegments{3, 256, 1, true};
inline constexpr NumberLimits FacetRings{1, 256, 1, true};
}  // namespace PanelLimits

// The value to store for a typed text, or nothing when the text is no finite invariant number
// (or, for an integer input, no whole number).
inline std::optional<double> ConvertNumberInput(std::string_view text, const NumberLimits& limits) {
    if (limits.Integer) {
        const std::optional<std::int64_t> whole = ParseTypedWhole(text);
        if (!whole) return std::nullopt;
        return std::clamp(static_cast<double>(*whole), limits.Min, limits.Max);
    }
    const std::optional<double> v = ParseTypedNumber(text);
    if (!v) return std::nullopt;
    return std::clamp(*v, limits.Min, limits.Max);
}

}  // namespace Kelmora::Services
