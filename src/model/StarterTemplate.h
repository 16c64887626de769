#pragma once
// One row of a table of starter shapes: a builder of points from one whole-number
// parameter, with the parameter's label and range. Profiles and cross-sections
// each keep their own table of these.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Services {

template <class Point>
struct StarterTemplate {
    using Builder = std::vector<Point> (*)(int32_t);

    std::string Name;
    std::string Glyph;
    Builder Build = nullptr;
    std::optional<std::string> ParameterLabel;  // null: no parameter
    int32_t DefaultValue = 0;
    int32_t MinValue = 0;
    int32_t MaxValue = 0;

    // A row without a parameter.
    static StarterTemplate Fixed(const char* name, const char* glyph, Builder build) {
        return StarterTemplate{name, glyph, build, std::nullopt, 0, 0, 0};
    }

    friend bool operator==(const StarterTemplate&, const StarterTemplate&) = default;
};

}  // namespace Kelmora::Services
