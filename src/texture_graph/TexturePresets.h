#pragma once
// The seven ready-made texture graphs.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "texture_graph/TextureNode.h"

namespace Kelmora::Services {

// (key, display name, summary); the display name is also the graph's Name and
// the texture picker's label.
using TexturePresetEntry = std::tuple<std::string, std::string, std::string>;

class TexturePresets {
public:
    using Factory = std::function<TextureGraph()>;

    // Key -> factory of a new graph; seven entries, filled once, read-only after.
    // Keys compare exactly (std::map with std::less<> allows look-up by string_view).
    static const std::map<std::string, Factory, std::less<>>& Factories();
    // A new list of the seven (key, display name, summary) in catalogue order.
    static std::vector<TexturePresetEntry> Catalog();
    // The factory of the preset with exactly this key, or null.
    static const Factory* Find(std::string_view key);

    static TextureGraph TwistedSpike();
    static TextureGraph HelixRibbon();
    static TextureGraph ScatteredKnobs();
    static TextureGraph OnionSpire();
    static TextureGraph SoftFlutes();
    static TextureGraph DrapedFolds();
    static TextureGraph WaveFlutes();
};

}  // namespace Kelmora::Services
