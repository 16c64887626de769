/*
 * Compares the shared dropdown tables with the enumerations, default settings and printer presets
 * they stand for. Values turns a table into plain numbers so that content and order are checked in
 * one comparison, while LabelOf and Holds look rows up by value. Rows are also addressed by index
 * in several places, so inserting or moving a row can break these tests even when the old values
 * are still there. The tables come from DropdownTables::Get, whose printer table is the same
 * object on a second call.
 */
#include "main_window/common/DropdownTables.h"

#include "model/BuildPlate.h"
#include "model/RenderingSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Kelmora::Components::Layout {
namespace {

using namespace Models;

template <class T>
std::vector<int> Values(const DropdownItems<T>& items) {
    std::vector<int> out;
    // A heading becomes -1, a number that stands for no real row, because its own Value is a
    // filler: the heading in EffectTypeItems carries None, which would read like a second 0.
    for (const auto& i : *items) out.push_back(i.IsHeader ? -1 : static_cast<int>(i.Value));
    return out;
}
template <class T>
std::string LabelOf(const DropdownItems<T>& items, T value) {
    for (const auto& i : *items)
        if (!i.IsHeader && i.Value == value) return i.Label;
    return "?";
}
template <class T>
bool Holds(const DropdownItems<std::string>& items, const T& value) {
    return std::any_of(items->begin(), items->end(), [&](const auto& i) { return i.Value == value; });
}

TEST(DropdownTablesTest, EnumerationTablesHoldTheirValuesInOrder) {
    const auto& t = DropdownTables::Get();
    EXPECT_EQ(Values(t.ModeItems), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Values(t.ProfileShapeItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(Values(t.LoftingModeItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(Values(t.PatternDirectionItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(Values(t.SeedPatternItems), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Values(t.CellShapeItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(Values(t.CarveCurveItems), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Values(t.TruchetCutItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(Values(t.UnhollowAreaItems), (std::vector<int>{0, 1, 2, 3}));
    // Fourteen rows, the fifth a heading; the tessellations follow in their own order.
    EXPECT_EQ(Values(t.EffectTypeItems), (std::vector<int>{0, 1, 2, 3, -1, 4, 10, 6, 5, 9, 11, 12, 7, 8}));
    ASSERT_EQ(t.EffectTypeItems->size(), 14u);
    EXPECT_TRUE((*t.EffectTypeItems)[4].IsHeader);
    EXPECT_EQ((*t.EffectTypeItems)[4].Value, SurfaceEffectType::None);
    EXPECT_EQ(std::count_if(t.EffectTypeItems->begin(), t.EffectTypeItems->end(), [](auto& i) { return i.IsHeader; }), 1);
    // LabelOf passes over the heading, which also holds None, and must find the row at index 0.
    EXPECT_EQ(LabelOf(t.EffectTypeItems, SurfaceEffectType::None), (*t.EffectTypeItems)[0].Label);
    // Meshes: one row per member, named after it.
    ASSERT_EQ(t.MeshQualityItems->size(), 5u);
    for (int q = 0; q < 5; ++q) {
        EXPECT_EQ(static_cast<int>((*t.MeshQualityItems)[q].Value), q);
        EXPECT_EQ((*t.MeshQualityItems)[q].Label, EnumName(static_cast<MeshQuality>(q)));
    }
}

// Equal labels are compared between tables instead of with a literal, so the wording may change as
// long as it changes in both places.
TEST(DropdownTablesTest, SharedLabelsAreTheSameText) {
    const auto& t = DropdownTables::Get();
    EXPECT_EQ(LabelOf(t.ProfileShapeItems, ProfileMode::Chamfered), LabelOf(t.CellShapeItems, VoronoiCellShape::Hard));
    EXPECT_EQ(LabelOf(t.CellShapeItems, VoronoiCellShape::Smooth), LabelOf(t.CarveCurveItems, VoronoiCarveCurve::Quadratic));
    EXPECT_EQ(LabelOf(t.CarveCurveItems, VoronoiCarveCurve::Linear), (*t.ToneMappingItems)[1].Label);
    EXPECT_EQ(LabelOf(t.UnhollowAreaItems, VoronoiUnhollowArea::None), (*t.ToneMappingItems)[0].Label);
    EXPECT_EQ(LabelOf(t.EffectTypeItems, SurfaceEffectType::None), (*t.ToneMappingItems)[0].Label);
    EXPECT_EQ((*t.OutputColorSpaceItems)[1].Label, (*t.ToneMappingItems)[1].Label);
}

// The default of each of the five settings must be the value of some row. The first checks ask
// whether it is there at all, the next ones at which index, for example the default ToneMapping in
// the fifth row.
TEST(DropdownTablesTest, TextTablesHoldTheDefaultsTheirStateStartsWith) {
    const auto& t = DropdownTables::Get();
    const RenderingSettings fresh;
    EXPECT_TRUE(Holds(t.ToneMappingItems, fresh.ToneMapping));
    EXPECT_TRUE(Holds(t.OutputColorSpaceItems, fresh.OutputColorSpace));
    EXPECT_TRUE(Holds(t.ShadowTypeItems, fresh.ShadowType));
    EXPECT_TRUE(Holds(t.BackgroundModeItems, fresh.BackgroundMode));
    EXPECT_TRUE(Holds(t.MaterialSideItems, fresh.MaterialSide));
    EXPECT_EQ((*t.ToneMappingItems)[4].Value, fresh.ToneMapping);
    EXPECT_EQ((*t.OutputColorSpaceItems)[0].Value, fresh.OutputColorSpace);
    EXPECT_EQ((*t.ShadowTypeItems)[2].Value, fresh.ShadowType);
    EXPECT_EQ((*t.BackgroundModeItems)[1].Value, fresh.BackgroundMode);
    EXPECT_EQ((*t.MaterialSideItems)[2].Value, fresh.MaterialSide);
    // Every value is one the viewer accepts.
    for (auto* list : {&t.ToneMappingItems, &t.OutputColorSpaceItems, &t.ShadowTypeItems, &t.BackgroundModeItems,
                       &t.MaterialSideItems})
        for (const auto& i : **list) {
            using namespace RenderingValues;
            bool known = false;
            // The five lists of accepted names are searched together, because the loop over the
            // tables does not know which setting a table belongs to.
            for (auto names : {std::vector<std::string_view>(ToneMappings.begin(), ToneMappings.end()),
                               std::vector<std::string_view>(OutputColorSpaces.begin(), OutputColorSpaces.end()),
                               std::vector<std::string_view>(ShadowTypes.begin(), ShadowTypes.end()),
                               std::vector<std::string_view>(BackgroundModes.begin(), BackgroundModes.end()),
                               std::vector<std::string_view>(MaterialSides.begin(), MaterialSides.end())})
                known = known || std::find(names.begin(), names.end(), i.Value) != names.end();
            EXPECT_TRUE(known) << i.Value;
        }
    EXPECT_EQ((*t.TextureTabItems)[0].Value, TableKeys::TextureTab1D);
    EXPECT_EQ((*t.PerformanceLevelItems)[1].Value, TableKeys::PerformanceBalanced);
}

// Rows and presets must match one to one and in the same order, so the key at index i names the
// preset whose maker and model make up the label.
TEST(DropdownTablesTest, DefaultPrinterListsEveryPresetByMakerAndModel) {
    const auto& rows = *DropdownTables::Get().DefaultPrinterItems;
    const auto& presets = BuildPlatePresets::All();
    ASSERT_EQ(rows.size(), presets.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Value, presets[i].Key);
        EXPECT_EQ(rows[i].Label, presets[i].Manufacturer + TableKeys::PrinterSeparator + presets[i].Model);
        EXPECT_FALSE(rows[i].IsHeader);
    }
    // Built once and shared.
    EXPECT_EQ(DropdownTables::Get().DefaultPrinterItems.get(), &rows);
}

}  // namespace
}  // namespace Kelmora::Components::Layout
