#pragma once
// The starter shapes' symbols drawn from their own points as small SVG pictures, so no symbol
// depends on the fonts a machine has.
#include "model/CeramicModel.h"

#include <string>
#include <vector>

namespace Kelmora::Components {

// A profile (radius, height from base to rim) as the vessel's silhouette, both sides.
std::string ProfileIconSvg(const std::vector<Models::ProfilePoint>& points);
// A closed cross-section outline seen from above.
std::string OutlineIconSvg(const std::vector<Models::DrawnPoint>& points);

}  // namespace Kelmora::Components
