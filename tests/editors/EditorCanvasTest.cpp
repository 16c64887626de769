/*
 * Checks how canvas pointer events become view-box units, how the cached canvas rectangle accepts
 * or refuses bounds, how numbers are written, and how canvas ids are built. The cases go straight
 * to the functions without a mounted editor. Expected positions follow from origin + (client -
 * left) / width * size, and the same with top and height, or from the event offsets while no
 * rectangle has been accepted.
 */
#include "editors/EditorCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Kelmora::Components {
namespace {

Platform::PointerEventArgs Event(double cx, double cy, double ox, double oy) {
    Platform::PointerEventArgs e;
    e.ClientX = cx;
    e.ClientY = cy;
    e.OffsetX = ox;
    e.OffsetY = oy;
    return e;
}

// The size must be positive, because Accept refuses anything else and the expectation here would
// fail.
CanvasRect Rect(double l, double t, double w, double h) {
    CanvasRect r;
    EXPECT_TRUE(r.Accept({l, t, w, h}));
    return r;
}

// With a rectangle, client 460 against left 100 and width 720 is half way, so a view of 360 gives
// 180. Without one, offsets count as 360 units across: at origin 90 and size 180, offset 360 gives
// 90 + 360 * 180 / 360 = 270. Finite results are limited to a million either way.
TEST(EditorCanvas, PointerEventsMapIntoViewUnits) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        CanvasRect rect;
        Platform::PointerEventArgs e;
        double origin, size;  // view box
        double x, y;
    } cases[] = {
        {"rectangle: centre", Rect(100, 50, 720, 720), Event(460, 410, 0, 0), 0, 360, 180, 180},
        {"rectangle: top-left", Rect(100, 50, 720, 720), Event(100, 50, 5, 5), 0, 360, 0, 0},
        {"rectangle: drawn non-square", Rect(0, 0, 180, 360), Event(90, 90, 0, 0), 0, 360, 180, 90},
        {"rectangle: outside the canvas", Rect(0, 0, 360, 360), Event(-36, 720, 0, 0), 0, 360, -36, 720},
        {"no rectangle: offsets unscaled", CanvasRect{}, Event(999, 999, 12, 34), 0, 360, 12, 34},
        {"zoom 2: centre", Rect(10, 10, 360, 360), Event(190, 190, 0, 0), 90, 180, 180, 180},
        {"zoom 2: top-left corner", Rect(10, 10, 360, 360), Event(10, 10, 0, 0), 90, 180, 90, 90},
        {"zoom 2 without rectangle", CanvasRect{}, Event(0, 0, 360, 0), 90, 180, 270, 90},
        {"far outside is kept in a sane range", Rect(0, 0, 1, 1), Event(1e300, -1e300, 0, 0), 0, 360, 1e6, -1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = PointerToView(c.rect, c.e, c.origin, c.size);
        ASSERT_TRUE(v);
        EXPECT_NEAR(v->first, c.x, 1e-9);
        EXPECT_NEAR(v->second, c.y, 1e-9);
    }
    // A coordinate that is not finite gives no position at all, on the rectangle path as well as
    // on the offset path.
    EXPECT_FALSE(PointerToView(Rect(0, 0, 360, 360), Event(inf, 0, 0, 0)));
    EXPECT_FALSE(PointerToView(CanvasRect{}, Event(0, 0, std::nan(""), 0)));
}

// The refused answers have the wrong count of numbers, a zero or negative size, a NaN or an
// absurdly large height. The values left from 1, 2, 3, 4 show that a refusal writes nothing, not
// even part of the new answer.
TEST(EditorCanvas, OnlyAUsableRectangleReplacesTheCachedOne) {
    const double nan = std::nan("");
    CanvasRect r = Rect(1, 2, 3, 4);
    for (const std::vector<double>& bad : std::vector<std::vector<double>>{
             {}, {5, 6, 7}, {5, 6, 7, 8, 9}, {5, 6, 0, 8}, {5, 6, 7, -1}, {nan, 6, 7, 8}, {5, 6, 7, 1e300}}) {
        EXPECT_FALSE(r.Accept(bad));
        EXPECT_TRUE(r.Valid);
        EXPECT_EQ(r.Left, 1);
        EXPECT_EQ(r.Height, 4);
    }
    CanvasRect none;
    EXPECT_FALSE(none.Accept({5, 6, 0, 8}));
    EXPECT_FALSE(none.Valid);  // a refused answer does not make it valid either
}

TEST(EditorCanvas, NumbersUseADotInEveryLanguage) {
    EXPECT_EQ(CanvasNumber(12.5), "12.5");
    // Rounding to three decimals leaves a negative zero, which must be written without its sign.
    EXPECT_EQ(CanvasNumber(-0.0001), "0");
    EXPECT_EQ(CanvasNumber(1.23456), "1.235");
    EXPECT_EQ(CanvasNumber(1e20), "100000000000000000000");
    EXPECT_EQ(CanvasNumber(std::nan("")), "0");
}

TEST(EditorCanvas, CanvasIdsCarryTheEditorsPrefixAndAreUnique) {
    CanvasBridge a(EditorIds::ProfileCanvasPrefix), b(EditorIds::ProfileCanvasPrefix);
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(a.CanvasId().rfind("prof-canvas-", 0), 0u);
    EXPECT_EQ(EditorIds::ProfileCanvasPrefix.size(), 12u);
    EXPECT_EQ(EditorIds::CrossSectionCanvasPrefix.size(), 7u);
    EXPECT_EQ(EditorIds::PrimitiveCanvasPrefix.size(), 8u);
    EXPECT_NE(a.CanvasId(), b.CanvasId());
}

}  // namespace
}  // namespace Kelmora::Components
