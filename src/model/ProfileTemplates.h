#pragma once
// The starter side profiles. Template names are stored in the settings (the set
// of enabled templates, the parameter values): never rename one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CeramicModel.h"
#include "model/StarterTemplate.h"

namespace Kelmora::Services {

// Texts shared by the polygon rows of the profile and cross-section templates.
inline constexpr std::string_view PolygonTemplateName = "Polygon";
inline constexpr std::string_view PolygonTemplateGlyph = "⬡";
inline constexpr std::string_view SidesParameterLabel = "Sides";

struct ProfileTemplates {
    using Template = StarterTemplate<Models::ProfilePoint>;
    using Builder = Template::Builder;

    // The nineteen rows, built once: the seventeen fixed shapes in the order of
    // the builders below, then Polygon (index 17) and Stepped (index 18).
    static const std::vector<Template>& All();

    // Every call returns a new list, ordered from the base to the rim.
    static std::vector<Models::ProfilePoint> Cylinder(int32_t parameter);
    static std::vector<Models::ProfilePoint> Cone(int32_t parameter);
    static std::vector<Models::ProfilePoint> Vase(int32_t parameter);
    static std::vector<Models::ProfilePoint> Bottle(int32_t parameter);
    static std::vector<Models::ProfilePoint> Bowl(int32_t parameter);
    static std::vector<Models::ProfilePoint> Goblet(int32_t parameter);
    static std::vector<Models::ProfilePoint> Egg(int32_t parameter);
    static std::vector<Models::ProfilePoint> Sphere(int32_t parameter);
    static std::vector<Models::ProfilePoint> Hourglass(int32_t parameter);
    static std::vector<Models::ProfilePoint> Tumbler(int32_t parameter);
    static std::vector<Models::ProfilePoint> Amphora(int32_t parameter);
    static std::vector<Models::ProfilePoint> Pitcher(int32_t parameter);
    static std::vector<Models::ProfilePoint> Bell(int32_t parameter);
    static std::vector<Models::ProfilePoint> OnionDome(int32_t parameter);
    static std::vector<Models::ProfilePoint> Carafe(int32_t parameter);
    static std::vector<Models::ProfilePoint> Lantern(int32_t parameter);
    static std::vector<Models::ProfilePoint> GenieBottle(int32_t parameter);
    // A staircase of 2..8 straight steps narrowing from radius 0.72 to 0.3.
    static std::vector<Models::ProfilePoint> Stepped(int32_t steps);
    // The right half of a regular polygon of 3..24 sides standing on a vertex.
    static std::vector<Models::ProfilePoint> Polygon(int32_t sides);
};

}  // namespace Kelmora::Services
