/*
 * Tests the geometry and the editing state behind the cross-section editor without any user
 * interface. The view functions turn a layer's drawn points into the full symmetric outline,
 * screen positions and path text. The editing object is attached to a layer it does not own,
 * changes that layer in place and keeps undo history, selection and rotation budget beside it.
 * Attaching therefore comes before any edit, and attaching another layer resets that state.
 * Coordinates run from -1 to 1, and edits are held within that square.
 */
#include "editors/CrossSectionEditing.h"
#include "meshing/LayerResampling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelmora::Components {
namespace {

using Models::DrawMode;
using Models::DrawnCrossSection;
using Models::DrawnPoint;
namespace View = CrossSectionView;

// The cast lets tests pass numbers outside the known modes, such as 7 or 9, to check the fallback
// to free drawing.
DrawnCrossSection Layer(int mode, std::initializer_list<std::pair<double, double>> xz) {
    DrawnCrossSection l;
    l.Mode = static_cast<DrawMode>(mode);
    for (auto [x, z] : xz) l.Points.push_back(DrawnPoint{x, z});
    return l;
}

// Compares exactly, without a tolerance, for points that should come from the same calculation;
// ExpectPoints is for values that may carry rounding.
bool Same(const std::vector<DrawnPoint>& a, const std::vector<DrawnPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].X != b[i].X || a[i].Z != b[i].Z) return false;
    return true;
}

void ExpectPoints(const std::vector<DrawnPoint>& got, std::initializer_list<std::pair<double, double>> want) {
    // A failed ASSERT leaves only this helper, not the calling test, but that is enough to stop
    // the loop from indexing past the end.
    ASSERT_EQ(got.size(), want.size());
    std::size_t i = 0;
    for (auto [x, z] : want) {
        EXPECT_NEAR(got[i].X, x, 1e-12) << "point " << i;
        EXPECT_NEAR(got[i].Z, z, 1e-12) << "point " << i;
        ++i;
    }
}

TEST(CrossSectionView, SymmetryExpansionsPerMode) {
    // Mode 0 adds the points again in reverse order with Z negated. Walking back this way ends on
    // the starting point, so the outline closes.
    ExpectPoints(View::ExpandedPoints(Layer(0, {{0.7, 0}, {0, 0.7}})), {{0.7, 0}, {0, 0.7}, {0, -0.7}, {0.7, 0}});
    // Mode 1 reflects across both axes, giving one copy in each quadrant in the order of a walk
    // around the centre.
    ExpectPoints(View::ExpandedPoints(Layer(1, {{0.5, 0.5}})), {{0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}});
    auto windmill = View::ExpandedPoints(Layer(2, {{0.5, 0}}));
    // Mode 2 repeats the points at quarter turns; 0.5 on the X axis becomes 0.5 on the Z axis, and
    // so on around.
    ExpectPoints(windmill, {{0.5, 0}, {0, 0.5}, {-0.5, 0}, {0, -0.5}});
    EXPECT_NE(windmill[1].X, 0.0);  // the quarter turn's cosine is evaluated, not exact
    ExpectPoints(View::ExpandedPoints(Layer(3, {{0.1, 0.2}})), {{0.1, 0.2}});
    ExpectPoints(View::ExpandedPoints(Layer(7, {{0.1, 0.2}})), {{0.1, 0.2}});  // unknown modes are free
    for (int mode : {0, 1, 2, 3}) EXPECT_TRUE(View::ExpandedPoints(Layer(mode, {})).empty());

    // The preview is the expansion without the drawn points: here the last two of the four
    // expected above.
    ExpectPoints(View::MirrorPreviewPoints(Layer(0, {{0.7, 0}, {0, 0.7}})), {{0, -0.7}, {0.7, 0}});
    EXPECT_TRUE(View::MirrorPreviewPoints(Layer(3, {{0.1, 0.2}})).empty());
    EXPECT_TRUE(View::MirrorPreviewPoints(Layer(7, {{0.1, 0.2}})).empty());
    ExpectPoints(View::Mirror({DrawnPoint{0.2, 0.3}}, true, false), {{0.2, 0.3}, {-0.2, 0.3}});
}

TEST(CrossSectionView, TheOutlineShownIsTheOutlineLofted) {
    // Each mode's reset circle expands to a closed ring of radius 0.7; the mesher resamples the same ring.
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        DrawnCrossSection layer = Layer(mode, {});
        CrossSectionEditing e;
        e.Attach(&layer);
        e.ResetCircle();
        auto shown = View::ExpandedPoints(layer);
        auto lofted = Services::LayerResampling::ExpandLayerPoints(layer);
        ASSERT_EQ(shown.size(), lofted.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Exact equality is intended: the screen and the mesher must agree to the last bit,
            // including the rounding of the sines and cosines.
            EXPECT_EQ(shown[i].X, lofted[i].X);
            EXPECT_EQ(shown[i].Z, lofted[i].Z);
            EXPECT_NEAR(std::hypot(shown[i].X, shown[i].Z), 0.7, 1e-12);
        }
        EXPECT_NEAR(shown.front().X, shown.back().X, 1e-9);  // the loop closes on itself
        EXPECT_NEAR(shown.front().Z, shown.back().Z, 1e-9);
        // The wider tolerance leaves room for resampled points that fall between the drawn ones
        // and so lie slightly off the true circle.
        for (auto [x, z] : Services::LayerResampling::ResampleLayer(layer, 64)) EXPECT_NEAR(std::hypot(x, z), 0.7, 0.02);
    }
}

TEST(CrossSectionView, CanvasZoomAndPaths) {
    // The canvas is 360 units wide with its origin at the centre, and Z points up while screen Y
    // points down. So -1, 1 gives 180 - 180 = 0 on both axes.
    EXPECT_EQ(View::ToScreen(0, 0), (std::pair<double, double>{180, 180}));
    EXPECT_EQ(View::ToScreen(-1, 1), (std::pair<double, double>{0, 0}));
    // 400 maps to (400 - 180) / 180, about 1.22, and is held at 1; the same happens to Z.
    EXPECT_EQ(View::FromScreen(400, -20), (std::pair<double, double>{1, 1}));
    EXPECT_EQ(View::ViewBoxText(1), "0 0 360 360");
    // Zooming keeps the centre at 180: at zoom 2 the side is 360 / 2 = 180 and the corner is 180 -
    // 90 = 90.
    EXPECT_EQ(View::ViewBoxText(2), "90 90 180 180");
    EXPECT_EQ(View::ViewBoxText(0.5), "-180 -180 720 720");
    EXPECT_EQ(View::FullShapePath(Layer(3, {{0.5, 0}})), "");
    // One drawn point is too few for a path in free mode, but mirroring makes it two, which is
    // enough.
    EXPECT_EQ(View::FullShapePath(Layer(0, {{0.5, 0}})), "M 270 180 L 270 180 Z");
    DrawnCrossSection own = Layer(3, {});
    DrawnCrossSection big = Layer(3, {{0.5, 0}, {0, 0.5}});
    big.Scale = 2;
    // The neighbour is drawn relative to this layer's scale: 0.5 times 2 / 1 reaches 1, which is
    // 360 on screen.
    EXPECT_EQ(View::NeighborShapePath(own, big), "M 360 180 L 180 0 Z");
    own.Scale = 0;  // counts as 1
    EXPECT_EQ(View::NeighborShapePath(own, big), "M 360 180 L 180 0 Z");
}

// Symmetric modes draw only the part that their symmetry completes: half a circle for mode 0, a
// quarter for modes 1 and 2. Free mode goes the whole way round, so its last point at 360 degrees
// lies on the first. Mode and style are kept, the selection is dropped and the reset is a single
// undo step.
TEST(CrossSectionEditing, ResetCirclePerMode) {
    struct Case {
        int mode;
        std::size_t n;
        double lastDeg;
    } cases[] = {{0, 8, 180}, {1, 5, 90}, {2, 4, 90}, {3, 16, 360}, {9, 16, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DrawnCrossSection layer = Layer(c.mode, {{0.1, 0.1}});
        layer.Style = Models::DrawShapeStyle::Polygon;
        CrossSectionEditing e;
        e.Attach(&layer);
        e.SelectedIndex = 0;
        e.ResetCircle();
        ASSERT_EQ(layer.Points.size(), c.n);
        EXPECT_NEAR(layer.Points[0].X, 0.7, 1e-12);
        EXPECT_NEAR(layer.Points[0].Z, 0, 1e-12);
        double last = c.lastDeg * Pi / 180;
        EXPECT_NEAR(layer.Points.back().X, 0.7 * std::cos(last), 1e-12);
        EXPECT_NEAR(layer.Points.back().Z, 0.7 * std::sin(last), 1e-12);
        EXPECT_EQ(static_cast<int>(layer.Mode), c.mode);
        EXPECT_EQ(layer.Style, Models::DrawShapeStyle::Polygon);
        EXPECT_EQ(e.SelectedIndex, -1);
        EXPECT_EQ(e.UndoList().size(), 1u);
    }
}

TEST(CrossSectionEditing, Transforms) {
    {  // turning is budgeted to one full turn each way
        DrawnCrossSection layer = Layer(3, {{0.5, 0}, {-0.5, 0}});
        CrossSectionEditing e;
        e.Attach(&layer);
        for (int i = 0; i < 24; ++i) EXPECT_TRUE(e.RotatePoints(15));
        EXPECT_EQ(e.CumulativeRotation(), 360);
        EXPECT_FALSE(e.RotatePoints(15));
        // The refused turn leaves no undo step, so the count stays at 24.
        EXPECT_EQ(e.UndoList().size(), 24u);
        // The budget is a signed sum, so turning back frees room: 360 - 15 = 345.
        EXPECT_TRUE(e.RotatePoints(-15));
        e.Attach(&layer);  // same layer: budget kept
        EXPECT_EQ(e.CumulativeRotation(), 345);
        EXPECT_TRUE(e.RotatePoints(90));
        EXPECT_EQ(e.CumulativeRotation(), 360);  // from 345 only 15 are turned
    }
    {  // a quarter turn counter-clockwise about the centroid
        DrawnCrossSection layer = Layer(3, {{0.5, 0.1}, {0.3, 0.1}});
        CrossSectionEditing e;
        e.Attach(&layer);
        e.RotatePoints(90);
        // The centroid is 0.4, 0.1. The first point's offset of 0.1, 0 turns into 0, 0.1, which
        // puts it at 0.4, 0.2.
        ExpectPoints(layer.Points, {{0.4, 0.2}, {0.4, 0.0}});
    }
    // Growing stops at the edge of the square, and what is left of the factor is passed on when
    // someone listens. From 0.95 with factor 1.1, the points grow by 1 / 0.95 to reach 1, leaving
    // 1.1 * 0.95 = 1.045 for the parent. The X values in each case average to zero, so the first
    // one simply scales.
    struct ScaleCase {
        const char* name;
        DrawnCrossSection layer;
        bool listener;
        double factor;
        double farthest;                 // |X| of the first point afterwards
        std::optional<double> request;   // the factor handed to the parent
    } scales[] = {
        {"square grows inside", Layer(3, {{0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}}), true, 1.1, 0.55, {}},
        {"on the edge: all to the parent", Layer(3, {{1, 0}, {-1, 0}}), true, 1.1, 1, 1.1},
        {"touch the edge, rest to the parent", Layer(3, {{0.95, 0}, {-0.95, 0}}), true, 1.1, 1, 1.1 * 0.95},
        {"no listener: clamped", Layer(3, {{0.95, 0}, {-0.5, 0}, {-0.45, 0}}), false, 1.1, 1, {}},
        {"shrinking never asks", Layer(3, {{1, 0}, {-1, 0}}), true, 0.9, 0.9, {}},
    };
    for (auto& c : scales) {
        SCOPED_TRACE(c.name);
        CrossSectionEditing e;
        e.Attach(&c.layer);
        auto r = e.ScalePoints(c.factor, c.listener);
        // True even when the whole factor goes to the parent and the drawn points stay where they
        // are.
        EXPECT_TRUE(r.Changed);
        EXPECT_NEAR(std::fabs(c.layer.Points[0].X), c.farthest, 1e-9);
        ASSERT_EQ(r.PhysicalRequest.has_value(), c.request.has_value());
        if (c.request) EXPECT_NEAR(*r.PhysicalRequest, *c.request, 1e-9);
    }
    {
        DrawnCrossSection layer = Layer(3, {{0.98, 0}});
        CrossSectionEditing e;
        e.Attach(&layer);
        e.TranslatePoints(0.05, 0);
        EXPECT_EQ(layer.Points[0].X, 1);
        // Clamping forgets the overshoot: 0.98 + 0.05 was held at 1, so moving back gives 0.95,
        // not 0.98.
        e.TranslatePoints(-0.05, 0);
        EXPECT_NEAR(layer.Points[0].X, 0.95, 1e-12);
        DrawnCrossSection square = Layer(3, {{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}, {0.2, 0.4}});
        e.Attach(&square);
        e.CenterPoints();
        // The square's centre was 0.3, 0.3, so 0.3 is taken from each coordinate.
        ExpectPoints(square.Points, {{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}, {-0.1, 0.1}});
        DrawnCrossSection empty = Layer(3, {});
        e.Attach(&empty);
        // With no points each of these operations reports no change and must not leave an undo
        // step.
        EXPECT_FALSE(e.RotatePoints(15));
        EXPECT_FALSE(e.ScalePoints(1.1, true).Changed);
        EXPECT_FALSE(e.TranslatePoints(0.05, 0));
        EXPECT_FALSE(e.CenterPoints());
        EXPECT_TRUE(e.UndoList().empty());
    }
}

TEST(CrossSectionEditing, UndoHistoryAndStarterShapes) {
    DrawnCrossSection layer = Layer(1, {{0.3, 0.3}});
    CrossSectionEditing e;
    e.Attach(&layer);
    // The layer starts with one point and gains 101, but history holds 100 steps. The oldest
    // snapshot, with one point, is dropped, so undoing everything stops at two points.
    for (int i = 0; i < 101; ++i) e.AddPoint(i / 200.0, 0);
    EXPECT_EQ(e.UndoList().size(), 100u);
    while (e.Undo()) {
    }
    EXPECT_EQ(layer.Points.size(), 2u);  // the state after the first edit
    for (int i = 0; i < 3; ++i) e.Redo();
    EXPECT_EQ(layer.Points.size(), 5u);
    // The layer is already in this mode, so nothing changes and the redo list survives; the real
    // change on the next line clears it.
    EXPECT_FALSE(e.SetMode(DrawMode::MirrorBoth));
    EXPECT_TRUE(e.SetMode(DrawMode::Rotate4));
    EXPECT_TRUE(e.RedoList().empty());

    const auto& all = Services::CrossSectionTemplates::All();
    // Returns a reference into the shared list rather than a copy, because the active template is
    // later compared by address. An unknown name throws, as there is nothing to refer to.
    auto find = [&](const std::string& name) -> const Services::CrossSectionTemplates::Template& {
        for (const auto& t : all)
            if (t.Name == name) return t;
        throw std::runtime_error(name);
    };
    const auto& star = find("Star");
    const auto& circle = find("Circle");
    EXPECT_FALSE(e.SetShapeParam(star, 7));  // not the active one: stored only
    EXPECT_EQ(e.GetShapeParam(star), 7);
    EXPECT_EQ(e.GetShapeParam(circle), 0);
    std::size_t steps = e.UndoList().size();
    e.LoadStarterShape(star);
    EXPECT_TRUE(Same(layer.Points, star.Build(7)));
    EXPECT_EQ(layer.Mode, DrawMode::Free);
    EXPECT_EQ(e.ActiveParameterTemplate(), &star);
    EXPECT_TRUE(e.SetShapeParam(star, 9));
    e.LoadStarterShape(circle);
    EXPECT_EQ(e.ActiveParameterTemplate(), nullptr);
    EXPECT_EQ(e.UndoList().size(), steps + 2);
    e.Undo();
    EXPECT_TRUE(Same(layer.Points, star.Build(7)));

    // Another layer: its own history, no selection, no active template; stored parameters stay.
    DrawnCrossSection other = Layer(3, {{0.1, 0.1}});
    e.SelectedIndex = 0;
    EXPECT_TRUE(e.Attach(&other));
    EXPECT_TRUE(e.UndoList().empty());
    EXPECT_TRUE(e.RedoList().empty());
    EXPECT_EQ(e.SelectedIndex, -1);
    EXPECT_FALSE(e.ActiveTemplateName());
    EXPECT_EQ(e.GetShapeParam(star), 9);
    EXPECT_FALSE(e.Undo());

    // The same layer object refilled from outside (another layer moved into its place).
    e.AddPoint(0.2, 0.2);
    // Edits made through the editor itself do not make the layer look new, so its history is kept.
    EXPECT_FALSE(e.Attach(&other));
    // Assignment replaces the contents but not the address, so comparing pointers alone would keep
    // undo steps that belong to other points.
    other = Layer(2, {{0.4, 0.1}});
    EXPECT_TRUE(e.Attach(&other));
    EXPECT_TRUE(e.UndoList().empty());
}

TEST(CrossSectionEditing, SelectedPointEdits) {
    DrawnCrossSection layer = Layer(3, {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}});
    CrossSectionEditing e;
    e.Attach(&layer);
    EXPECT_FALSE(e.UpdateSelected(0.5, std::nullopt));
    e.SelectedIndex = 1;
    // The given X is held at 1, and the missing second value leaves Z as it was.
    EXPECT_TRUE(e.UpdateSelected(1.5, std::nullopt));
    EXPECT_EQ(layer.Points[1].X, 1);
    EXPECT_EQ(layer.Points[1].Z, 0.2);
    EXPECT_TRUE(e.RemoveSelected());
    // The index stays at 1 and now names the point that followed the removed one; only when no
    // point is left does it become -1.
    EXPECT_EQ(e.SelectedIndex, 1);
    EXPECT_EQ(layer.Points[1].X, 0.3);
    DrawnCrossSection one = Layer(3, {{0.1, 0.1}});
    e.Attach(&one);
    e.SelectedIndex = 0;
    EXPECT_TRUE(e.RemoveSelected());
    EXPECT_EQ(e.SelectedIndex, -1);
    EXPECT_TRUE(one.Points.empty());
}

}  // namespace
}  // namespace Kelmora::Components
