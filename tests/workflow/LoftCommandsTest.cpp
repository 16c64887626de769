/*
 * Runs the loft commands on small designs and compares layer heights, selection and return values.
 * The selection is a plain index kept beside the model: commands that add or delete take it by
 * reference and move it along with the list, and -1 means that nothing is selected. New layers go
 * to the end of the list whatever their height, so the list order and the order by height differ,
 * and the neighbour and sorting functions have to bridge the two.
 */
#include "workflow/LoftCommands.h"

#include <gtest/gtest.h>

namespace Kelmora::Services::LoftCommands {
namespace {

using Models::CeramicModel;
using Models::DrawnCrossSection;

// The mode is set because ensuring layers, finding neighbours and growing a layer do nothing in
// other modes.
CeramicModel Loft(const std::vector<double>& heights) {
    CeramicModel m;
    m.Mode = Models::ModelingMode::Loft;
    for (double h : heights) m.DrawnLayers.push_back(SeedCircleLayer(h));
    return m;
}

std::vector<double> Heights(const CeramicModel& m) {
    std::vector<double> out;
    for (const auto& l : m.DrawnLayers) out.push_back(l.HeightRatio);
    return out;
}

TEST(LoftLayerCommands, AddDuplicateEnsureMoveDeleteTable) {
    // Each row gives a starting list and selection, the command, and what both must be afterwards.
    // EnsureLoftLayers is wrapped in lambdas that return true themselves, so for those rows the
    // heights and the selection are the real check.
    struct Case {
        const char* name;
        std::vector<double> before;
        int selected;
        std::function<bool(CeramicModel&, int&)> run;
        bool changed;
        std::vector<double> after;
        int selectedAfter;
    };
    // New heights lie halfway to 1: from 0.5 that is (0.5 + 1) / 2 = 0.75, while above 0.95 the
    // layer goes straight to 1. A duplicate normally goes between its source and the layer above,
    // but 0.2 and 0.2015 are too close, so it lands at 0.25, above both. A height of 0.02 counts
    // as a bottom layer, so only the top is added. Deleting layer 0 with 1 selected keeps the
    // number 1, which then means the layer at 1.0 instead of 0.5.
    const std::vector<Case> cases = {
        {"add to empty goes to the top", {}, -1, AddLayer, true, {1.0}, 0},
        {"add halfway above 0.5", {0.5}, -1, AddLayer, true, {0.5, 0.75}, 1},
        {"add above 0.95 goes to 1", {0.96}, 0, AddLayer, true, {0.96, 1.0}, 1},
        {"duplicate the top layer halfway to 1", {0.0, 0.5}, 1, DuplicateActiveLayer, true, {0.0, 0.5, 0.75}, 2},
        {"duplicate at 1 stays at 1", {1.0}, 0, DuplicateActiveLayer, true, {1.0, 1.0}, 1},
        {"duplicate below a close neighbour jumps past it", {0.2, 0.2015}, 0, DuplicateActiveLayer, true,
         {0.2, 0.2015, 0.25}, 2},
        {"duplicate without selection", {0.3}, -1, DuplicateActiveLayer, false, {0.3}, -1},
        {"duplicate with a stale selection", {0.3}, 5, DuplicateActiveLayer, false, {0.3}, 5},
        {"ensure on empty adds bottom and top", {}, -1, [](CeramicModel& m, int& s) { EnsureLoftLayers(m, s); return true; },
         true, {0.0, 1.0}, 0},
        {"ensure with one middle layer", {0.5}, -1, [](CeramicModel& m, int& s) { EnsureLoftLayers(m, s); return true; },
         true, {0.5, 0.0, 1.0}, 0},
        {"ensure with a bottom layer adds only the top", {0.02}, 0,
         [](CeramicModel& m, int& s) { EnsureLoftLayers(m, s); return true; }, true, {0.02, 1.0}, 0},
        {"ensure with two layers adds nothing", {0.4, 0.6}, 1,
         [](CeramicModel& m, int& s) { EnsureLoftLayers(m, s); return true; }, true, {0.4, 0.6}, 1},
        {"move clamps 150 to 1", {0.2, 0.4}, 0, [](CeramicModel& m, int&) { return MoveLayer(m, 0, 150); }, true, {1.0, 0.4}, 0},
        {"move clamps -5 to 0", {0.2, 0.4}, 0, [](CeramicModel& m, int&) { return MoveLayer(m, 1, -5); }, true, {0.2, 0.0}, 0},
        {"move outside the list", {0.2}, 0, [](CeramicModel& m, int&) { return MoveLayer(m, 3, 50); }, false, {0.2}, 0},
        {"delete the selected last layer", {0.0, 0.5, 1.0}, 2, [](CeramicModel& m, int& s) { return DeleteLayer(m, s, 2); },
         true, {0.0, 0.5}, 1},
        {"delete before the selection keeps the number", {0.0, 0.5, 1.0}, 1,
         [](CeramicModel& m, int& s) { return DeleteLayer(m, s, 0); }, true, {0.5, 1.0}, 1},
        {"delete the only layer", {0.5}, 0, [](CeramicModel& m, int& s) { return DeleteLayer(m, s, 0); }, true, {}, -1},
        {"delete past the end", {0.5}, 0, [](CeramicModel& m, int& s) { return DeleteLayer(m, s, 1); }, false, {0.5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CeramicModel m = Loft(c.before);
        // A copy, because the command changes the selection in place and the row is const.
        int sel = c.selected;
        EXPECT_EQ(c.run(m, sel), c.changed);
        const auto h = Heights(m);
        // Stops the row on a wrong count, as the loop below indexes both lists with the same i.
        ASSERT_EQ(h.size(), c.after.size());
        for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], c.after[i], 1e-9) << i;
        EXPECT_EQ(sel, c.selectedAfter);
    }
}

TEST(LoftLayerCommands, EnsureDoesNothingOutsideLoftMode) {
    CeramicModel m;
    int sel = -1;
    EnsureLoftLayers(m, sel);
    EXPECT_TRUE(m.DrawnLayers.empty());
    EXPECT_EQ(sel, -1);
}

TEST(LoftLayerCommands, SeedIsASixteenPointCircleAndDuplicateDropsPrimitives) {
    // The height is taken as given: 1.3 is not clamped to 1, unlike in MoveLayer.
    const auto seed = SeedCircleLayer(1.3);
    EXPECT_EQ(seed.HeightRatio, 1.3);
    ASSERT_EQ(seed.Points.size(), 16u);
    EXPECT_NEAR(seed.Points[0].X, 0.7, 1e-12);
    // Point 4 of 16 is a quarter turn after point 0, so the radius of 0.7 shows up on Z instead of
    // X.
    EXPECT_NEAR(seed.Points[4].Z, 0.7, 1e-12);
    EXPECT_EQ(seed.Mode, Models::DrawMode::Free);

    CeramicModel m = Loft({0.5});
    // An added primitive and a changed scale tell apart what a duplicate drops from what it keeps:
    // the outline points and the scale are copied, the primitives are not.
    m.DrawnLayers[0].Primitives.push_back({});
    m.DrawnLayers[0].Scale = 1.4;
    int sel = 0;
    ASSERT_TRUE(DuplicateActiveLayer(m, sel));
    EXPECT_TRUE(m.DrawnLayers[1].Primitives.empty());
    EXPECT_EQ(m.DrawnLayers[1].Scale, 1.4);
    EXPECT_EQ(m.DrawnLayers[1].Points.size(), 16u);
}

// Numbers out of range are clamped, but texts that do not parse are refused. For enums, a member
// name must match in case, and a number must belong to a member.
TEST(LoftLayerCommands, ParsersIgnoreWhatIsNotAWholeNumberOrAMember) {
    EXPECT_EQ(ParseLayerHeight(" 42 "), 42);
    EXPECT_EQ(ParseLayerHeight("150"), 100);
    EXPECT_EQ(ParseLayerHeight("-5"), 0);
    // A fraction is refused, not rounded, although blanks around a whole number are accepted.
    EXPECT_EQ(ParseLayerHeight("12.5"), std::nullopt);
    EXPECT_EQ(ParseLayerHeight("abc"), std::nullopt);
    EXPECT_EQ(ParseLayerHeight(""), std::nullopt);

    EXPECT_EQ(ParseLoftingMode("Primitives"), Models::LoftingMode::Primitives);
    EXPECT_EQ(ParseLoftingMode("0"), Models::LoftingMode::CrossSections);
    EXPECT_EQ(ParseLoftingMode("7"), std::nullopt);
    EXPECT_EQ(ParseLoftingMode("primitives"), std::nullopt);
    EXPECT_EQ(ParsePrimitiveShape("Rectangle"), Models::LoftPrimitiveShape::Rectangle);
    EXPECT_EQ(ParsePrimitiveShape("-1"), std::nullopt);

    CeramicModel m;
    EXPECT_TRUE(SetLoftSmoothness(m, "1.7"));
    EXPECT_EQ(m.LoftSmoothness, 1.0);
    EXPECT_TRUE(SetLoftSmoothness(m, " -0.2 "));
    EXPECT_EQ(m.LoftSmoothness, 0.0);
    // A comma is no decimal separator, and nan is refused although some parsers read it as a
    // number. Both leave the stored 0.0 as it was.
    EXPECT_FALSE(SetLoftSmoothness(m, "0,5"));
    EXPECT_FALSE(SetLoftSmoothness(m, "nan"));
    EXPECT_EQ(m.LoftSmoothness, 0.0);
}

TEST(LoftLayerCommands, NeighboursAndListOrder) {
    // By height the order is 1, 0, 2, 3, with layers 0 and 2 tied at 0.5. GetAdjacentLayer wants a
    // strictly lower layer (true) or a strictly higher one (false).
    CeramicModel m = Loft({0.5, 0.2, 0.5, 0.9});
    // Equal heights: no neighbour for GetAdjacentLayer, one for ResolveAdjacentLayer.
    EXPECT_EQ(GetAdjacentLayer(m, 0, true), &m.DrawnLayers[1]);
    EXPECT_EQ(GetAdjacentLayer(m, 0, false), &m.DrawnLayers[3]);
    EXPECT_EQ(GetAdjacentLayer(m, 3, false), nullptr);
    EXPECT_EQ(GetAdjacentLayer(m, 9, true), nullptr);
    // Here ties are settled by list position, so one step up from layer 0 is layer 2 and one step
    // down from 2 is 0 again. Stepping by one can therefore reach every layer.
    EXPECT_EQ(ResolveAdjacentLayer(m, 0, 1), &m.DrawnLayers[2]);
    EXPECT_EQ(ResolveAdjacentLayer(m, 2, -1), &m.DrawnLayers[0]);
    EXPECT_EQ(ResolveAdjacentLayer(m, 1, -1), nullptr);
    EXPECT_EQ(ResolveAdjacentLayer(m, -1, 1), nullptr);
    // Tied layers keep their list order here too, so this is not simply the ascending order
    // reversed, which would be 3, 2, 0, 1.
    EXPECT_EQ(LayersHighestFirst(m), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(HeightPercent(0.125), 12);  // halves to even
    // 13.5 goes up to 14, the even neighbour, where 12.5 above went down to 12.
    EXPECT_EQ(HeightPercent(0.135), 14);
    m.Mode = Models::ModelingMode::Revolution;
    EXPECT_EQ(GetAdjacentLayer(m, 0, true), nullptr);
    // The selection for a loaded design depends on whether it has layers, not on its mode.
    EXPECT_EQ(SelectionForLoadedModel(m), 0);
    EXPECT_EQ(SelectionForLoadedModel(CeramicModel{}), -1);
}

TEST(LoftPrimitives, LimitsAndInvalidPositions) {
    CeramicModel m = Loft({0.5});
    // The limit counts per layer, and the size check below pins it to 8.
    for (int i = 0; i < MaxPrimitivesPerLayer; ++i) EXPECT_TRUE(AddPrimitive(m, 0, Models::LoftPrimitiveShape::Ellipse));
    EXPECT_FALSE(AddPrimitive(m, 0, Models::LoftPrimitiveShape::Ellipse));  // a ninth is refused
    EXPECT_EQ(m.DrawnLayers[0].Primitives.size(), 8u);
    EXPECT_EQ(m.DrawnLayers[0].Primitives[0].Width, 0.5);
    EXPECT_FALSE(AddPrimitive(m, 1, Models::LoftPrimitiveShape::Ellipse));
    EXPECT_TRUE(SetPrimitiveShape(m, 0, 2, "Rectangle"));
    EXPECT_EQ(m.DrawnLayers[0].Primitives[2].Shape, Models::LoftPrimitiveShape::Rectangle);
    EXPECT_FALSE(SetPrimitiveShape(m, 0, 2, "Triangle"));
    // With eight primitives the last index is 7, so 8 is just past the end.
    EXPECT_FALSE(SetPrimitiveShape(m, 0, 8, "Ellipse"));
    EXPECT_TRUE(UpdatePrimitive(m, 0, 1, [](Models::LoftPrimitive& p) { p.CenterX = 0.25; }));
    EXPECT_EQ(m.DrawnLayers[0].Primitives[1].CenterX, 0.25);
    EXPECT_FALSE(UpdatePrimitive(m, -1, 1, [](Models::LoftPrimitive& p) { p.CenterX = 1; }));
    EXPECT_TRUE(RemovePrimitive(m, 0, 0));
    // Seven are left after the removal, with indexes 0 to 6, so 7 no longer exists.
    EXPECT_FALSE(RemovePrimitive(m, 0, 7));
    EXPECT_EQ(m.DrawnLayers[0].Primitives.size(), 7u);
}

// Width is diameter times scale, capped at 10 mm under the maximum diameter but at no less than 20
// mm. In the first row 1.5 * 1.5 = 2.25 would be 225 mm, so the scale stops at 190 / 100 = 1.9. In
// the fourth, 0.1 * 3 would be 30 mm, and the cap of 20 gives 0.2.
TEST(LoftPrimitives, PhysicalScaleTable) {
    struct Case {
        double diameter, maxDiameter, scale, factor;
        bool grew;
        double scaleAfter;
        const char* statusHas;
    };
    const Case cases[] = {
        {100, 200, 1.5, 1.5, true, 1.9, "190 mm wide (limit 190 mm)"},
        {100, 200, 1.9, 1.5, false, 1.9, "190 mm"},
        {100, 200, 1.0, 1.0, false, 1.0, ""},   // factor 1: nothing, no message
        {100, 25, 0.1, 3.0, true, 0.2, "limit 20 mm"},  // limit 20, not 15
        {0, 200, 1.0, 2.0, true, 2.0, "2 mm wide"},    // D = 1
        {100, 200, 0.0, 1.2, true, 1.2, ""},            // a scale of 0 counts as 1
    };
    for (const auto& c : cases) {
        CeramicModel m = Loft({0.5});
        m.Diameter = c.diameter;
        m.DrawnLayers[0].Scale = c.scale;
        const auto out = GrowSelectedLayer(m, 0, c.factor, c.maxDiameter);
        // A layer already at its limit does not grow but still gets a message, so Grew and Status
        // are checked apart.
        EXPECT_EQ(out.Grew, c.grew) << c.factor;
        EXPECT_NEAR(m.DrawnLayers[0].Scale, c.scaleAfter, 1e-9);
        // An empty statusHas means that the row makes no claim about the text.
        if (*c.statusHas) EXPECT_NE(out.Status.find(c.statusHas), std::string::npos) << out.Status;
        if (c.factor <= 1) EXPECT_TRUE(out.Status.empty());
    }
    CeramicModel rev = Loft({0.5});
    rev.Mode = Models::ModelingMode::Revolution;
    EXPECT_FALSE(GrowSelectedLayer(rev, 0, 2, 200).Grew);
}

}  // namespace
}  // namespace Kelmora::Services::LoftCommands
