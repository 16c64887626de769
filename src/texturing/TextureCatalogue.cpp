// The texture catalogue of the pickers and the rules that tie graph types to preset graphs.
#include <array>

#include "texturing/TextureGraphLink.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

using Models::Texture1DType;
using Models::Texture2DType;

namespace {

// One picker row. Type holds the numeric value of the texture enum and is cast back when the list
// is built, so the order on screen comes from the position in the array and not from the number:
// Sine (3) leads the one-dimensional list.
struct Entry {
    int Type;
    const char* Label;
};

// Display order of the one-dimensional profiles.
constexpr std::array<Entry, 21> Catalogue1D{{
    {3, "Sine"},          {16, "Semicircle"},    {7, "Square"},      {6, "Ramp"},         {17, "Sinc"},
    {18, "Sigmoid"},      {19, "Gaussian"},      {4, "Triangle"},    {1, "Fine Sine"},    {2, "Helix"},
    {5, "Scallop"},       {8, "Travelling Weave"}, {9, "Fluted Swell"}, {10, "Bamboo"},   {11, "Cable"},
    {12, "Pleated"},      {13, "Saw Teeth"},     {14, "Double Sine"}, {15, "Knurl"},      {20, "Coil Wrap"},
    {21, "Vertical Flute"},
}};

// Display order of the cell patterns; the graph types 30..37 follow them.
constexpr std::array<Entry, 29> Catalogue2DCells{{
    {4, "Round Studs"},   {8, "Scales"},        {6, "Round Dots"},     {5, "Square Studs"},   {7, "Square Tiles"},
    {1, "Diamond"},       {2, "Hexagons"},      {3, "Organic"},        {9, "Brick"},          {10, "Chevron"},
    {11, "Quilted"},      {12, "Cobblestone"},  {13, "Knurl"},         {14, "Honeycomb"},     {15, "Waffle Grid"},
    {16, "Dragon Scale"}, {17, "Rhombus"},      {18, "Hemisphere"},    {19, "Trench"},        {20, "Concave"},
    {21, "Voronoi Cells"}, {22, "Crackle"},     {23, "Basket Weave"},  {24, "Herringbone"},   {25, "Leather Grain"},
    {26, "Cross Hatch"},  {27, "Reaction Diffusion"}, {28, "Carved Noise"}, {29, "Beaded Chevron"},
}};

// Preset keys of the graph types 30..36, in catalogue order.
constexpr std::array<const char*, 7> PresetKeys{
    "TwistedSpike", "HelixRibbon", "ScatteredKnobs", "OnionSpire", "SoftFlutes", "DrapedFolds", "WaveFlutes"};

}  // namespace

// Copies the table entry by entry, so callers get labels of their own and the static table stays
// untouched.
std::vector<std::pair<Texture1DType, std::string>> TextureService::Get1DTextures() const {
    std::vector<std::pair<Texture1DType, std::string>> list;
    list.reserve(Catalogue1D.size());
    for (const auto& e : Catalogue1D) list.emplace_back(static_cast<Texture1DType>(e.Type), e.Label);
    return list;
}

// Joins three sources in display order: the cell table, the seven preset graphs and the user
// graph. The extra 8 in the reserve is those seven presets plus the user entry.
std::vector<std::pair<Texture2DType, std::string>> TextureService::Get2DTextures() const {
    std::vector<std::pair<Texture2DType, std::string>> list;
    list.reserve(Catalogue2DCells.size() + 8);
    for (const auto& e : Catalogue2DCells) list.emplace_back(static_cast<Texture2DType>(e.Type), e.Label);
    std::vector<std::string> names = PresetGraphDisplayNames();
    // Names are matched by position alone: k = 2 pairs the third display name with type 32, whose
    // key is ScatteredKnobs. The preset catalogue and PresetKeys must therefore keep the same
    // order, or a label would stand for another graph.
    for (int k = 0; k < 7; ++k) {
        // The preset catalogue supplies the names; its key stands in should it ever be short.
        std::string label = k < static_cast<int>(names.size()) ? names[k] : PresetKeys[k];
        list.emplace_back(static_cast<Texture2DType>(30 + k), std::move(label));
    }
    list.emplace_back(static_cast<Texture2DType>(37), UserGraphName);
    return list;
}

// Includes 37, the user graph, which has no preset key; GraphKeyFor stops at 36.
bool TextureService::IsGraphPreset(Texture2DType type) {
    int t = static_cast<int>(type);
    return t >= 30 && t <= 37;
}

std::optional<std::string> TextureService::GraphKeyFor(Texture2DType type) {
    int t = static_cast<int>(type);
    // The range check also guards the array index below: 30 maps to slot 0 and 36 to slot 6.
    if (t < 30 || t > 36) return std::nullopt;
    return std::string(PresetKeys[static_cast<size_t>(t - 30)]);
}

// Dimension 0 selects the one-dimensional family and type 0 means no texture. As Is2DActive asks
// for Dimension 1, the two can't both be true.
bool TextureService::Is1DActive(const Models::TextureSettings& texture) {
    return static_cast<int>(texture.Dimension) == 0 && static_cast<int>(texture.Type1D) != 0;
}

bool TextureService::Is2DActive(const Models::TextureSettings& texture) {
    return static_cast<int>(texture.Dimension) == 1 && static_cast<int>(texture.Type2D) != 0;
}

// A negative or NaN amplitude fails the comparison and gives 0.
double TextureService::BumpHeightMmFor(double amplitude) { return amplitude > 0 ? amplitude : 0.0; }

}  // namespace Kelmora::Services
