/*
 * Pins the texture lists the service offers and its static answers about types and settings:
 * whether a type is a graph, under which key, and whether settings make a texture active. Types
 * appear as plain enum numbers, so renumbering or reordering a list entry fails here. The order
 * matters beyond display: the preset test finds types 30 to 36 by position and matches them to the
 * preset catalogue entry by entry.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "texture_graph/TexturePresets.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using Kelmora::Services::TextureService;
using Models::Texture1DType;
using Models::Texture2DType;

namespace {

template <class List>
std::vector<int> Values(const List& list) {
    std::vector<int> out;
    for (const auto& [type, label] : list) out.push_back(static_cast<int>(type));
    return out;
}

}  // namespace

TEST(TextureCatalogue, ListsInDisplayOrder) {
    TextureService service;
    EXPECT_EQ(Values(service.Get1DTextures()),
              (std::vector<int>{3, 16, 7, 6, 17, 18, 19, 4, 1, 2, 5, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21}));
    std::vector<int> twoD{4, 8, 6, 5, 7, 1, 2, 3};
    // Adds 29 entries after the first eight, so from 9 on type v sits at index v - 1.
    for (int v = 9; v <= 37; ++v) twoD.push_back(v);
    EXPECT_EQ(Values(service.Get2DTextures()), twoD);
}

TEST(TextureCatalogue, LabelsAreDistinctButKnurlIsShared) {
    TextureService service;
    auto oneD = service.Get1DTextures();
    auto twoD = service.Get2DTextures();
    std::set<std::string> labels;
    std::string knurl1D, knurl2D;
    for (const auto& [type, label] : oneD) {
        EXPECT_FALSE(label.empty());
        // insert reports false for a label already present. The set spans both dimensions, so a
        // name reused across them fails too.
        EXPECT_TRUE(labels.insert(label).second) << label;
        if (static_cast<int>(type) == 15) knurl1D = label;
    }
    for (const auto& [type, label] : twoD) {
        EXPECT_FALSE(label.empty());
        if (static_cast<int>(type) == 13) {
            knurl2D = label;
            // This label is already in the set from one-dimensional type 15, so inserting it would
            // fail.
            continue;
        }
        EXPECT_TRUE(labels.insert(label).second) << label;
    }
    EXPECT_EQ(knurl1D, knurl2D);
    // A new list on every call: changing one leaves the next alone.
    oneD.clear();
    EXPECT_EQ(service.Get1DTextures().size(), 21u);
}

TEST(TextureCatalogue, PresetGraphsCarryTheirDisplayNames) {
    TextureService service;
    auto twoD = service.Get2DTextures();
    auto catalog = Services::TexturePresets::Catalog();
    // Stops the test before the loop indexes a catalogue of another length.
    ASSERT_EQ(catalog.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        const auto& [type, label] = twoD[29 + k];
        EXPECT_EQ(static_cast<int>(type), 30 + k);
        EXPECT_EQ(label, std::get<1>(catalog[k]));
        EXPECT_EQ(*TextureService::GraphKeyFor(type), std::get<0>(catalog[k]));
    }
}

TEST(TextureCatalogue, GraphTypes) {
    struct Case {
        int type;
        bool graph;
        const char* key;
    };
    // Type 37 counts as a graph but has no key: its graph comes from UserGraphJson. 38 and -1 lie
    // outside the list.
    const Case cases[] = {{0, false, nullptr},          {5, false, nullptr},         {29, false, nullptr},
                          {30, true, "TwistedSpike"},   {31, true, "HelixRibbon"},   {32, true, "ScatteredKnobs"},
                          {33, true, "OnionSpire"},     {34, true, "SoftFlutes"},    {35, true, "DrapedFolds"},
                          {36, true, "WaveFlutes"},     {37, true, nullptr},         {38, false, nullptr},
                          {-1, false, nullptr}};
    for (const auto& c : cases) {
        auto type = static_cast<Texture2DType>(c.type);
        EXPECT_EQ(TextureService::IsGraphPreset(type), c.graph) << c.type;
        auto key = TextureService::GraphKeyFor(type);
        if (c.key) {
            ASSERT_TRUE(key.has_value()) << c.type;
            EXPECT_EQ(*key, c.key);
        } else {
            EXPECT_FALSE(key.has_value()) << c.type;
        }
    }
}

TEST(TextureCatalogue, ActiveOnlyForTheChosenDimension) {
    Models::TextureSettings t;
    EXPECT_FALSE(TextureService::IsActive(t));
    t.Dimension = Models::TextureDimension::TwoDimensional;
    t.Type1D = static_cast<Texture1DType>(5);
    // A one-dimensional type is set, but the chosen dimension has no type yet.
    EXPECT_FALSE(TextureService::IsActive(t));
    t.Type2D = static_cast<Texture2DType>(3);
    EXPECT_TRUE(TextureService::Is2DActive(t));
    EXPECT_FALSE(TextureService::Is1DActive(t));
    // Both types are set now, yet under dimension value 2 neither counts.
    t.Dimension = static_cast<Models::TextureDimension>(2);
    EXPECT_FALSE(TextureService::IsActive(t));
}
