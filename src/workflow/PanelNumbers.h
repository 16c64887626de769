#pragma once
// The limits of the texture and surface-effect tabs' plain number inputs: a value past a limit is
// brought to it (ReadTypedValue), so no input asks the mesher for more cells, strips or facets
// than it can build.
#include "model/TypedNumber.h"

namespace Kelmora::Services {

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

}  // namespace Kelmora::Services
