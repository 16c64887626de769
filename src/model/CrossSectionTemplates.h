#pragma once
// The starter outlines of drawn loft layers, closed loops around the origin with
// base radius 0.7. Template names are stored in the settings: never rename one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CeramicModel.h"
#include "model/StarterTemplate.h"

namespace Kelmora::Services {

struct CrossSectionTemplates {
    using Template = StarterTemplate<Models::DrawnPoint>;
    using Builder = Template::Builder;

    // The sixteen rows, built once, in this order: Circle, Square, Ellipse,
    // Polygon, Squircle, Diamond, Reuleaux, Star, Heart, Cross, Crescent, Flower,
    // Trefoil, Gear, Leaf, Lens.
    static const std::vector<Template>& All();

    // Every call returns a new list; each builder clamps its own parameter.
    static std::vector<Models::DrawnPoint> Circle(int32_t parameter);
    static std::vector<Models::DrawnPoint> Heart(int32_t parameter);
    static std::vector<Models::DrawnPoint> Crescent(int32_t parameter);
    static std::vector<Models::DrawnPoint> Square(int32_t parameter);
    static std::vector<Models::DrawnPoint> Polygon(int32_t sides);
    static std::vector<Models::DrawnPoint> Star(int32_t points);
    static std::vector<Models::DrawnPoint> Cross(int32_t arms);
    static std::vector<Models::DrawnPoint> Flower(int32_t petals);
    static std::vector<Models::DrawnPoint> Squircle(int32_t exponent);
    static std::vector<Models::DrawnPoint> Ellipse(int32_t ratio);
    static std::vector<Models::DrawnPoint> Diamond(int32_t ratio);
    static std::vector<Models::DrawnPoint> Reuleaux(int32_t sides);
    static std::vector<Models::DrawnPoint> Leaf(int32_t parameter);
    static std::vector<Models::DrawnPoint> Lens(int32_t parameter);
    static std::vector<Models::DrawnPoint> Gear(int32_t teeth);
    static std::vector<Models::DrawnPoint> Trefoil(int32_t lobes);

    // The regular polygon of 3..24 sides used by Circle and Polygon.
    static std::vector<Models::DrawnPoint> MakePolygon(int32_t sides);
};

}  // namespace Kelmora::Services
