#pragma once
// Bounds for texture graphs. A graph comes from project files, so its size,
// nesting and per-point work are capped before anything is built from it.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace Kelmora::Services {

// Most nodes an editable graph may hold (parsing and building both refuse more).
inline constexpr size_t MaxGraphNodes = 4096;
// Longest chain of built nodes from the root to a leaf, the root included.
// Evaluation recurses along such a chain, so this bounds its stack use.
inline constexpr size_t MaxGraphDepth = 256;
// Most node evaluations one point may cost once shared inputs are counted under
// every parent: any tree of MaxGraphNodes editable nodes fits (a node adds at
// most three built children), only sharing that multiplies the work is refused.
inline constexpr size_t MaxGraphEvaluationNodes = 4 * MaxGraphNodes + 1;
// Deepest JSON nesting the graph text may use.
inline constexpr size_t MaxGraphJsonDepth = 64;
// Most members of one JSON object in the graph text (no real node comes near).
inline constexpr size_t MaxGraphJsonMembers = 256;
// Most octaves a noise node sums; beyond this the octaves add nothing but work.
inline constexpr int MaxNoiseOctaves = 64;

// Raised by graph parsing and building on text or graphs that cannot be used.
class TextureGraphError : public std::runtime_error {
public:
    explicit TextureGraphError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Kelmora::Services
