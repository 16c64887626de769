#pragma once
// Small SVG drawings of the stamp and roller patterns: one outline for a stamp,
// a row of three for a roller, and a user pattern's polygon. They are built
// from numbers only (integer coordinates, fixed texts), so no text of a user's
// SVG file ever reaches the page as markup.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/CeramicModel.h"
#include "pottery/StampPatterns.h"

namespace Kelmora::Components {

struct PatternPreviewTexts {
    static constexpr std::string_view ShapeStyle =
        "fill=\"currentColor\" fill-opacity=\"0.25\" stroke=\"currentColor\" stroke-width=\"1.5\" "
        "stroke-linejoin=\"round\"";
    static constexpr std::string_view LineStyle =
        "fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linejoin=\"round\" "
        "stroke-linecap=\"round\"";
    static constexpr std::string_view UserStyle =
        "fill=\"currentColor\" fill-opacity=\"0.35\" stroke=\"currentColor\" stroke-width=\"1\" "
        "stroke-linejoin=\"round\"";
    static constexpr std::string_view Separator = " ";
    static constexpr std::string_view Placeholder =
        "<text x=\"48\" y=\"22\" text-anchor=\"middle\" font-size=\"10\" fill=\"currentColor\">no outline</text>";
};

// One SVG element drawing the outline of that member name around (cx, cy).
std::string PatternShapeSvg(std::string_view name, int cx, int cy, int r);
// The 96 by 36 preview of a built-in pattern chosen by member name.
std::string BuildPatternPreviewSvg(std::string_view name, bool roller);
std::string StampPatternPreview(StampPattern p);
std::string RollerPatternPreview(RollerPattern p);

// "x,y x,y ...": each unit-box point placed at (cx, cy) with scale r, y turned
// downward. Points that are not finite are left out.
std::string UserPolyPoints(const std::vector<std::pair<double, double>>& polygon, int cx, int cy, int r);
// The preview of a user pattern, drawn as a stamp; a placeholder for fewer than three points.
std::string BuildUserPatternPreviewSvg(const Models::UserPattern& p);
std::string UserPatternPreview(const Models::UserPattern& p);

}  // namespace Kelmora::Components
