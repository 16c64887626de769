/*
 * Tests the loft mesher from its parts up to whole designs. The early tests feed hand-made grids
 * and triangle lists to marching and smoothing; the next ones check distances, primitive pairing,
 * layer brackets and grid planning by worked numbers. Later tests run the full generation on small
 * variations of one three-layer design, looking at closedness, extents, refusals and odd wall
 * values. The last compares checksums of finished meshes under different thread counts. Helpers at
 * the top build the sphere field and the shared design, so changing them shifts what many tests
 * expect.
 */
#include "meshing/SdfLoftService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "meshing/MeshChecks.h"
#include "meshing/SdfLoftFixtures.h"
#include "model/Parallel.h"
#include "model/WallRules.h"

using namespace Kelmora;
using namespace Kelmora::Models;
using Kelmora::Services::SdfLoftService;

namespace {

// Fills a cube of samples from -1.5 to 1.5 radii with the distance to a sphere, negative inside.
// The margin keeps the surface off the grid border, where it would be cut open. With n = 33 and
// radius 10 the origin is -15 and the step 0.9375.
std::vector<float> SphereGrid(int n, double radius, double& origin, double& step) {
    origin = -radius * 1.5;
    step = 3 * radius / (n - 1);
    std::vector<float> g(static_cast<size_t>(n) * n * n);
    for (int iy = 0; iy < n; ++iy)
        for (int iz = 0; iz < n; ++iz)
            for (int ix = 0; ix < n; ++ix) {
                double x = origin + ix * step, y = origin + iy * step, z = origin + iz * step;
                // x runs fastest, then z, then y: the layout the marching call reads. The cast to
                // size_t comes after the int arithmetic, so n must stay small enough for n cubed
                // to fit an int.
                g[static_cast<size_t>(ix + n * (iz + n * iy))] =
                    static_cast<float>(std::sqrt(x * x + y * y + z * z) - radius);
            }
    return g;
}

LoftPrimitive Prim(LoftPrimitiveShape shape, double cx, double cz, double w, double h, double rot = 0) {
    return LoftPrimitive{shape, cx, cz, w, h, rot};
}

// One ellipse at the bottom, a turned rectangle halfway and two separate ellipses on top, so both
// a change of shape and a split are covered. Tests reach into DrawnLayers by stored position:
// index 0 is the top, 1 the bottom, 2 the middle.
CeramicModel PrimitiveDesign() {
    CeramicModel m;
    m.Mode = ModelingMode::Loft;
    m.LoftingMode = LoftingMode::Primitives;
    m.Diameter = 100;
    m.Height = 120;
    DrawnCrossSection a, b, c;
    a.HeightRatio = 0;
    a.Primitives = {Prim(LoftPrimitiveShape::Ellipse, 0, 0, 0.6, 0.5)};
    b.HeightRatio = 0.5;
    b.Primitives = {Prim(LoftPrimitiveShape::Rectangle, 0, 0, 0.5, 0.4, 30)};
    c.HeightRatio = 1;
    c.Primitives = {Prim(LoftPrimitiveShape::Ellipse, -0.3, 0, 0.3, 0.3), Prim(LoftPrimitiveShape::Ellipse, 0.3, 0, 0.3, 0.3)};
    m.DrawnLayers = {c, a, b};  // unsorted on purpose
    return m;
}

// Compares the triple starting at i in a with the one starting at j in b; both need two more
// entries after the start. The same three edges in the same winding do not match, which is what
// lets the caller detect a face that was not flipped.
bool SameTriangleReversed(const std::vector<int>& a, size_t i, const std::vector<int>& b, size_t j) {
    // (p, q, r) reversed is (r, q, p) or any rotation of it.
    int r0 = a[i + 2], r1 = a[i + 1], r2 = a[i];
    for (int k = 0; k < 3; ++k) {
        if (b[j + k % 3] == r0 && b[j + (k + 1) % 3] == r1 && b[j + (k + 2) % 3] == r2) return true;
    }
    return false;
}

}  // namespace

// Pins the table that turns a tetrahedron's four corner signs, one bit a corner, into triangles of
// edge numbers. Masks 0 and 15 have no sign change and so no surface. Swapping inside and outside
// must give the same surface facing the other way: mask 1 is {0, 2, 3} and mask 14 is {0, 3, 2}.
TEST(SdfMarching, FixedRowsAndReversal) {
    EXPECT_EQ(SdfLoftService::TriangleRow(1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(SdfLoftService::TriangleRow(2), (std::vector<int>{0, 4, 1}));
    EXPECT_EQ(SdfLoftService::TriangleRow(13), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(SdfLoftService::TriangleRow(14), (std::vector<int>{0, 3, 2}));
    EXPECT_TRUE(SdfLoftService::TriangleRow(0).empty());
    EXPECT_TRUE(SdfLoftService::TriangleRow(15).empty());
    EXPECT_EQ(SdfLoftService::TetraEdge(0), std::make_pair(0, 1));
    EXPECT_EQ(SdfLoftService::TetraEdge(5), std::make_pair(2, 3));
    for (int m = 1; m < 15; ++m) {
        const auto& row = SdfLoftService::TriangleRow(m);
        const auto& inv = SdfLoftService::TriangleRow(15 - m);
        int bits = __builtin_popcount(static_cast<unsigned>(m));
        // Two corners against two cut four edges, a quad made of two triangles; one against three
        // cuts three edges, a single triangle.
        EXPECT_EQ(row.size(), bits == 2 ? 6u : 3u) << m;
        ASSERT_EQ(row.size(), inv.size());
        for (size_t t = 0; t < row.size(); t += 3) {
            bool found = false;
            // The complementary row may list its triangles in another order, so the match is
            // searched for and not taken by position.
            for (size_t u = 0; u < inv.size(); u += 3) found = found || SameTriangleReversed(row, t, inv, u);
            EXPECT_TRUE(found) << "mask " << m;
        }
        // Every edge used crosses between an inside and an outside corner.
        for (int e : row) {
            auto [p, q] = SdfLoftService::TetraEdge(e);
            // For mask 1, edge 0 joins corner 0, whose bit is set, to corner 1, whose bit is
            // clear. An edge with equal bits has no crossing to place a vertex on.
            EXPECT_NE((m >> p) & 1, (m >> q) & 1) << "mask " << m << " edge " << e;
        }
    }
}

TEST(SdfMarching, SphereIsClosedOutwardAndOnItsRadius) {
    const int n = 33;
    const double radius = 10;
    double origin = 0, step = 0;
    auto grid = SphereGrid(n, radius, origin, step);
    auto mesh = SdfLoftService::MarchingTetrahedra(grid, n, n, n, origin, origin, origin, step, step, step);
    ASSERT_TRUE(mesh.Ok());
    ASSERT_GT(mesh.Indices.size(), 100u);
    auto report = Testing::CheckEdges(mesh.Indices);
    // Edge checks show that neighbouring faces agree, but a mesh turned wholly inside out would
    // pass them too. The signed volume below settles the direction: a negative one makes the
    // tolerance negative and fails.
    EXPECT_TRUE(report.ClosedAndOriented()) << report.Describe();
    double volume = Testing::SignedVolume(mesh.Vertices, mesh.Indices);
    EXPECT_NEAR(volume, 4.0 / 3.0 * Pi * radius * radius * radius, 0.03 * volume);
    for (size_t i = 0; i < mesh.Vertices.size(); i += 3) {
        double r = std::sqrt(mesh.Vertices[i] * mesh.Vertices[i] + mesh.Vertices[i + 1] * mesh.Vertices[i + 1] +
                             mesh.Vertices[i + 2] * mesh.Vertices[i + 2]);
        // Crossings are interpolated linearly along grid edges while the true distance is curved,
        // so a small error remains; the limit here is 0.09375.
        ASSERT_NEAR(r, radius, 0.1 * step);
    }
    // Shared grid edges give one vertex: nothing left to weld.
    auto welded = Testing::WeldByPosition(mesh.Vertices, mesh.Indices, 1e-9);
    EXPECT_EQ(welded.VertexCount, mesh.Vertices.size() / 3);
}

TEST(SdfMarching, DegenerateGrids) {
    struct Case { const char* name; std::vector<float> grid; int nx, ny, nz; bool error; };
    // The first four are valid input that happens to hold no surface, so the result is empty
    // without an error. The last two are malformed. In the negative case -2 * -2 * 2 is 8, exactly
    // the number of samples given, so comparing the product with the grid size would not be enough
    // to catch it.
    const Case cases[] = {
        {"all outside", std::vector<float>(27, 1.0f), 3, 3, 3, false},
        {"all inside", std::vector<float>(27, -1.0f), 3, 3, 3, false},
        {"zero counts as outside", std::vector<float>(8, 0.0f), 2, 2, 2, false},
        {"one sample thick", std::vector<float>(9, -1.0f), 3, 1, 3, false},
        {"short grid", std::vector<float>(7, -1.0f), 2, 2, 2, true},
        {"negative size", std::vector<float>(8, -1.0f), -2, -2, 2, true},
    };
    for (const auto& c : cases) {
        auto mesh = SdfLoftService::MarchingTetrahedra(c.grid, c.nx, c.ny, c.nz, 0, 0, 0, 1, 1, 1);
        EXPECT_EQ(!mesh.Ok(), c.error) << c.name;
        EXPECT_TRUE(mesh.Vertices.empty() && mesh.Indices.empty()) << c.name;
    }
}

TEST(SdfMarching, CrossingStaysOnItsEdge) {
    // Values closer than 1e-12 put the vertex at the midpoint; others interpolate within the edge.
    std::vector<float> grid(8, 1.0f);
    // Tiny but still negative, so this corner alone is inside. Against neighbours at 1 the
    // crossings land almost on the corner, where rounding could push them out of the unit cell.
    grid[0] = -1e-30f;
    auto mesh = SdfLoftService::MarchingTetrahedra(grid, 2, 2, 2, 0, 0, 0, 1, 1, 1);
    ASSERT_FALSE(mesh.Vertices.empty());
    for (double v : mesh.Vertices) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

TEST(SdfSmoothing, ReturnsInputAndKeepsLoneVertices) {
    std::vector<double> three = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Taken before the move: an equal pointer afterwards shows that the caller's buffer was
    // smoothed and handed back with no new allocation.
    const double* data = three.data();
    auto same = SdfLoftService::LaplacianSmooth(std::move(three), {0, 1, 2}, 5, 0.5);
    EXPECT_EQ(same.data(), data);

    std::vector<double> verts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};  // vertex 3 in no triangle
    std::vector<uint32_t> tri = {0, 1, 2};
    // Zero passes must return the positions untouched.
    auto copy = SdfLoftService::LaplacianSmooth(verts, tri, 0, 0.5);
    EXPECT_EQ(copy, verts);
    auto smoothed = SdfLoftService::LaplacianSmooth(verts, tri, 3, 0.5);
    EXPECT_EQ(smoothed[9], 5);
    EXPECT_EQ(smoothed[10], 5);
    EXPECT_EQ(smoothed[11], 5);
    EXPECT_NE(smoothed[0], 0);  // no vertex is held fixed

    // Two indices do not make a triangle, and index 9 is past the four vertices; both must throw
    // before any position is read through them.
    EXPECT_THROW(SdfLoftService::LaplacianSmooth(verts, {0, 1}, 1, 0.5), std::invalid_argument);
    EXPECT_THROW(SdfLoftService::LaplacianSmooth(verts, {0, 1, 9}, 1, 0.5), std::invalid_argument);
}

// The passes run grouped by valence and fused across pieces of vertices; the
// result must be the plain Taubin passes' bit for bit, whatever the threads.
TEST(SdfSmoothing, MatchesPlainPassesOnAnyThreadCount) {
    // Rows so long that a vertex's neighbours lie several pieces away, a lone vertex;
    // then a vertex of valence 40 and a triangle naming one vertex twice.
    constexpr uint32_t width = 20011, rows = 6;
    std::vector<double> verts;
    uint64_t seed = 12345;
    // A fixed seed and plain 64-bit arithmetic, which wraps by definition, give the same numbers
    // on each platform. The top 53 bits divided by 2 to the 53rd fit a double exactly and lie in
    // [0, 1).
    auto next = [&] { seed = seed * 6364136223846793005ull + 1442695040888963407ull; return static_cast<double>(seed >> 11) / 9007199254740992.0; };
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < width; ++c) verts.insert(verts.end(), {c + 0.3 * next(), r + 0.3 * next(), next() - 0.5});
    std::vector<uint32_t> tri;
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t c = 0; c + 1 < width; ++c) {
            // Two triangles a cell, sharing the diagonal from a to e. Vertices a and d are
            // neighbours although their indices lie 20011 apart, which makes the smoothing reach
            // far across its pieces.
            const uint32_t a = r * width + c, b = a + 1, d = a + width, e = d + 1;
            tri.insert(tri.end(), {a, b, e, a, e, d});
        }
    // Index 120066, named by no triangle, so it must come through unchanged.
    verts.insert(verts.end(), {7, 7, 7});
    // One thread builds the lists its own way where every vertex's triangles make a fan;
    // the hub (40 triangles meeting only there) takes it down the general way.
    for (bool withHub : {false, true}) {
        // The hub's triangles are added to the list the first round used, so the round without the
        // hub has to run first.
        if (withHub) {
            const uint32_t hub = 2 * width + 100;
            // Joins vertex 40122 in row 2 to 40 pairs taken from rows 1 and 3, on top of its
            // ordinary grid neighbours.
            for (uint32_t k = 0; k < 40; ++k) tri.insert(tri.end(), {hub, width + 80 + k, 3 * width + 80 + k});
            // Makes vertex 5 its own neighbour, which the reference lists below keep as an
            // ordinary entry.
            tri.insert(tri.end(), {5, 5, 9});
        }

        const size_t n = verts.size() / 3;
        // Reference neighbour lists, gathered in the most direct way so that they share no code
        // with the smoother under test.
        std::vector<std::vector<uint32_t>> near(n);
        for (size_t t = 0; t < tri.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                near[tri[t + k]].push_back(tri[t + (k + 1) % 3]);
                near[tri[t + k]].push_back(tri[t + (k + 2) % 3]);
            }
        for (auto& l : near) {
            // An inner edge belongs to two triangles and would count its far end twice. Sorting
            // also fixes the order of the sums, and since floating-point addition depends on
            // order, an exact comparison needs it.
            std::sort(l.begin(), l.end());
            l.erase(std::unique(l.begin(), l.end()), l.end());
        }
        // One pass reads only src and writes only dst, so no vertex sees a neighbour already moved
        // in the same pass. A positive f pulls a vertex towards the mean of its neighbours, a
        // negative one pushes it away.
        auto plain = [&](const std::vector<double>& src, double f) {
            std::vector<double> dst(src);
            for (size_t i = 0; i < n; ++i) {
                // With no neighbours the division below would be by zero; the copy in dst already
                // holds the right position.
                if (near[i].empty()) continue;
                double m[3] = {0, 0, 0};
                for (uint32_t j : near[i])
                    for (int a = 0; a < 3; ++a) m[a] += src[3 * j + a];
                const double inv = 1.0 / static_cast<double>(near[i].size());
                for (int a = 0; a < 3; ++a) dst[3 * i + a] = src[3 * i + a] + (m[a] * inv - src[3 * i + a]) * f;
            }
            return dst;
        };
        std::vector<double> expected = verts;
        // Each iteration is a pull of 0.5 followed by a push of 0.53; the slightly stronger push
        // counters the shrinking that averaging alone causes.
        for (int it = 0; it < 3; ++it) expected = plain(plain(expected, 0.5), -0.5 - 0.03);

        for (unsigned threads : {1u, 3u, 8u}) {
            ThreadLimit limit(threads);
            EXPECT_EQ(SdfLoftService::LaplacianSmooth(verts, tri, 3, 0.5), expected)
                << threads << " threads" << (withHub ? ", with the hub" : "");
        }
    }
}

TEST(SdfLoft, QualityTables) {
    struct Row { int q; int n, factor, smoothing; };
    // The values 7 and -1 lie outside the levels 0 to 4 and must fall back to the settings of
    // level 1.
    const Row rows[] = {{0, 48, 1, 1}, {1, 96, 1, 2}, {2, 144, 4, 8}, {3, 192, 5, 10}, {4, 256, 6, 12},
                        {7, 96, 1, 2}, {-1, 96, 1, 2}};
    for (const auto& r : rows) {
        auto q = static_cast<MeshQuality>(r.q);
        EXPECT_EQ(SdfLoftService::GridSizeFor(q), r.n) << r.q;
        EXPECT_EQ(SdfLoftService::VerticalFactorFor(q), r.factor) << r.q;
        EXPECT_EQ(SdfLoftService::BaseSmoothingFor(q), r.smoothing) << r.q;
    }
}

TEST(SdfLoft, PrimitiveDistances) {
    const double R = 50;
    struct Case { const char* name; LoftPrimitiveShape shape; double cx, cz, w, h, rot, x, z, expected; };
    // Positions are fractions of R and results are scaled by it. The rectangle corner case is 0.06
    // and 0.08 past the corner, 0.1 in a straight line, hence 5. At an ellipse's centre the
    // smaller half axis counts: 0.25 * 50 = 12.5 inside. A zero width becomes 0.001, which takes
    // 0.05 off the 25.
    const Case cases[] = {
        {"ellipse boundary", LoftPrimitiveShape::Ellipse, 0, 0, 0.5, 0.25, 0, 0.5, 0, 0},
        {"ellipse centre", LoftPrimitiveShape::Ellipse, 0, 0, 0.5, 0.25, 0, 0, 0, -12.5},
        {"circle outside", LoftPrimitiveShape::Ellipse, 0, 0, 0.5, 0.5, 0, 1, 0, 25},
        {"rectangle centre", LoftPrimitiveShape::Rectangle, 0, 0, 0.5, 0.25, 0, 0, 0, -12.5},
        {"rectangle corner", LoftPrimitiveShape::Rectangle, 0, 0, 0.2, 0.2, 0, 0.26, 0.28, 5},
        {"rotated a quarter turn", LoftPrimitiveShape::Rectangle, 0, 0, 0.5, 0.1, 90, 0, 0.5, 0},
        {"tiny rotation ignored", LoftPrimitiveShape::Rectangle, 0, 0, 0.5, 0.1, 1e-7, 0.5, 0, 0},
        {"zero width acts as 0.001", LoftPrimitiveShape::Rectangle, 0, 0, 0, 0.5, 0, 0.5, 0, 25 - 0.05},
        {"offset centre", LoftPrimitiveShape::Ellipse, 0.2, -0.2, 0.1, 0.1, 0, 0.2, -0.2, -5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SdfLoftService::PrimitiveSdfRaw(c.shape, c.cx, c.cz, c.w, c.h, c.rot, c.x, c.z, R), c.expected,
                    1e-9) << c.name;

    EXPECT_EQ(SdfLoftService::SmoothMin(1, 3, 0), 1);
    EXPECT_EQ(SdfLoftService::SmoothMin(1, 3, std::nan("")), 1);
    EXPECT_EQ(SdfLoftService::SmoothMin(1, 3, 2), 1);  // differ by k: plain minimum
    // Equal inputs blend the most: with k = 2 the result dips 0.5 below both. The dip fades as the
    // inputs part and is gone once they differ by k.
    EXPECT_DOUBLE_EQ(SdfLoftService::SmoothMin(1, 1, 2), 0.5);
    EXPECT_LT(SdfLoftService::SmoothMin(1, 2, 2), 1);
}

TEST(SdfLoft, CorrespondencesSplitTheSmallerLayer) {
    std::vector<LoftPrimitive> three = {Prim(LoftPrimitiveShape::Ellipse, -0.5, 0, 0.1, 0.1),
                                        Prim(LoftPrimitiveShape::Ellipse, 0, 0, 0.1, 0.1),
                                        Prim(LoftPrimitiveShape::Ellipse, 0.5, 0, 0.1, 0.1)};
    std::vector<LoftPrimitive> one = {Prim(LoftPrimitiveShape::Rectangle, 0.1, 0, 0.3, 0.3)};
    // Each of the three gets a partner, so the single shape is used three times and splits on the
    // way. The result holds pointers into the vectors passed in, so these must outlive it.
    auto down = SdfLoftService::BuildCorrespondences(three, one);
    ASSERT_EQ(down.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(down[i].A, &three[i]);
        EXPECT_EQ(down[i].B, &one[0]);
    }
    auto up = SdfLoftService::BuildCorrespondences(one, three);
    ASSERT_EQ(up.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(up[i].A, &one[0]);
        EXPECT_EQ(up[i].B, &three[i]);
    }
    // With nothing on one side a primitive is paired with itself, so it keeps its shape between
    // the layers.
    auto self = SdfLoftService::BuildCorrespondences({}, three);
    ASSERT_EQ(self.size(), 3u);
    EXPECT_EQ(self[1].A, self[1].B);
    EXPECT_TRUE(SdfLoftService::BuildCorrespondences({}, {}).empty());
    // The first of equally near primitives wins.
    std::vector<LoftPrimitive> twins = {Prim(LoftPrimitiveShape::Ellipse, -0.1, 0, 0.1, 0.1),
                                        Prim(LoftPrimitiveShape::Ellipse, 0.1, 0, 0.1, 0.1)};
    // Compares addresses, since the call returns a reference to an element of the list and not a
    // copy.
    EXPECT_EQ(&SdfLoftService::NearestPrimitive(twins, Prim(LoftPrimitiveShape::Ellipse, 0, 0, 1, 1)), &twins[0]);
}

TEST(SdfLoft, PairBracketHoldsBelowAndAbove) {
    CeramicModel m = PrimitiveDesign();
    // Puts the stored layers in height order: 0, 0.5, 1. Neighbours in this list form the pairs,
    // so three layers give two.
    std::vector<const DrawnCrossSection*> layers = {&m.DrawnLayers[1], &m.DrawnLayers[2], &m.DrawnLayers[0]};
    auto pairs = SdfLoftService::BuildLayerPairs(layers);
    ASSERT_EQ(pairs.size(), 2u);
    struct Case { double h; const DrawnCrossSection* lower; double t; };
    // t is the position within the pair: height 0.75 lies between 0.5 and 1, so t is 0.25 / 0.5 =
    // 0.5. Heights beyond the ends hold at t = 0 or 1 and do not extrapolate.
    const Case cases[] = {{-0.05, layers[0], 0}, {0, layers[0], 0}, {0.25, layers[0], 0.5},
                          {0.75, layers[1], 0.5}, {1, layers[1], 1}, {1.05, layers[1], 1}};
    for (const auto& c : cases) {
        SdfLoftService::LayerPair pair;
        // Outside the valid range, so a call that leaves t unwritten fails the check.
        double t = -1;
        SdfLoftService::ResolvePairBracket(pairs, layers, c.h, pair, t);
        EXPECT_EQ(pair.Lower, c.lower) << c.h;
        EXPECT_NEAR(t, c.t, 1e-12) << c.h;
    }
}

TEST(SdfLoft, DesignsMeshClosedWithOutwardFaces) {
    struct Case { const char* name; bool closed; bool openTop; double bottom; };
    // ClosedSolid set to true gives the hollow vessels and false the solid one. A bottom of 0
    // leaves a tube, whose inner and outer walls must still join at both ends.
    const Case cases[] = {{"hollow, open top", true, true, 3},
                          {"hollow with lid", true, false, 3},
                          {"solid", false, true, 3},
                          {"tube without floor", true, true, 0}};
    Services::SdfLoftService service;
    for (const auto& c : cases) {
        CeramicModel m = PrimitiveDesign();
        m.ClosedSolid = c.closed;
        m.OpenTop = c.openTop;
        m.BottomThickness = c.bottom;
        auto mesh = service.Generate(m, MeshQuality::Low, 0);
        ASSERT_TRUE(mesh.Ok()) << c.name << ": " << mesh.Message();
        // Twelve indices are four triangles, the fewest that can enclose a volume.
        ASSERT_GE(mesh.Indices.size(), 12u) << c.name;
        auto report = Testing::CheckEdges(mesh.Indices);
        EXPECT_TRUE(report.ClosedAndOriented()) << c.name << ": " << report.Describe();
        EXPECT_GT(Testing::SignedVolume(mesh.Vertices, mesh.Indices), 0) << c.name;
        double minY = 1e9, maxY = -1e9;
        for (size_t i = 1; i < mesh.Vertices.size(); i += 3) {
            minY = std::min(minY, mesh.Vertices[i]);
            maxY = std::max(maxY, mesh.Vertices[i]);
        }
        // The ends come from a sampled and smoothed field, so they land near 0 and the full
        // height, not exactly on them.
        EXPECT_NEAR(minY, 0, 3) << c.name;
        EXPECT_NEAR(maxY, 120, 3) << c.name;
    }
}

TEST(SdfLoft, FewerThanTwoPrimitiveLayersGiveNothing) {
    CeramicModel m = PrimitiveDesign();
    // Emptying the top and middle leaves one usable layer, with nothing to loft to. That is an
    // empty result and not an error.
    m.DrawnLayers[0].Primitives.clear();
    m.DrawnLayers[2].Primitives.clear();
    auto mesh = Services::SdfLoftService().Generate(m, MeshQuality::Low, 0);
    EXPECT_TRUE(mesh.Ok());
    EXPECT_TRUE(mesh.Indices.empty());
}

TEST(SdfLoft, ScaleZStretchesTheDepth) {
    auto extents = [](double scaleZ) {
        CeramicModel m = PrimitiveDesign();
        m.ScaleZ = scaleZ;
        auto mesh = Services::SdfLoftService().Generate(m, MeshQuality::Low, 0);
        EXPECT_GE(mesh.Indices.size(), 12u);
        // Largest distances from the axis in x and z, on either side.
        std::pair<double, double> e{0, 0};
        for (size_t i = 0; i < mesh.Vertices.size(); i += 3) {
            e.first = std::max(e.first, std::fabs(mesh.Vertices[i]));
            e.second = std::max(e.second, std::fabs(mesh.Vertices[i + 2]));
        }
        return e;
    };
    auto plain = extents(1), deep = extents(2);
    EXPECT_NEAR(deep.first, plain.first, 1e-9);
    // So tight a tolerance holds only if the scale leaves the sampling alone; a grid that changed
    // with ScaleZ would move the vertices by far more.
    EXPECT_NEAR(deep.second, 2 * plain.second, 1e-9);
}

TEST(SdfLoft, OversizeGridIsRefused) {
    CeramicModel m = PrimitiveDesign();
    m.Height = 1e6;
    m.Diameter = 10;
    auto mesh = Services::SdfLoftService().Generate(m, MeshQuality::Ultra, 0);
    EXPECT_FALSE(mesh.Ok());
    EXPECT_TRUE(mesh.Vertices.empty());
    EXPECT_TRUE(mesh.Indices.empty());
    // An infinite height gives no finite row count, so it has to be refused before any grid size
    // is worked out.
    m.Height = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(Services::SdfLoftService().Generate(m, MeshQuality::Low, 0).Ok());
}

TEST(SdfLoft, TooManyPrimitivesAreRefused) {
    CeramicModel m = PrimitiveDesign();
    // The top layer's partner has a single primitive, so pairing repeats it 5000 times.
    m.DrawnLayers[0].Primitives.assign(5000, Prim(LoftPrimitiveShape::Ellipse, 0, 0, 0.3, 0.3));
    auto mesh = Services::SdfLoftService().Generate(m, MeshQuality::Medium, 0);  // a grid within its own cap
    // The text is checked as well as the kind, so that a refusal over the grid size cannot pass
    // for this one.
    EXPECT_NE(mesh.Message().find("too many primitives"), std::string::npos) << mesh.Message();
    EXPECT_EQ(mesh.Kind(), Kelmora::ErrorKind::TooLarge);
    EXPECT_TRUE(mesh.Indices.empty());
}

TEST(SdfLoft, SelfTestPasses) { EXPECT_TRUE(Services::SdfLoftService().SelfTest()); }

TEST(SdfLoft, GridStaysWithinTheQualityBudget) {
    // A usual vessel keeps the full grid; a tall, thin one gets fewer columns with
    // the same cell shape; one too thin for even 16 columns is refused.
    struct Row { int q; double height, diameter; bool fullGrid, fits; };
    // At the finest level the sample cap itself is the budget: a vessel a little
    // taller than wide meshes on fewer columns instead of being refused.
    const Row rows[] = {{0, 120, 100, true, true},  {1, 120, 100, true, true}, {4, 60, 100, true, true},
                        {4, 120, 100, false, true}, {0, 100, 10, false, true},  {2, 600, 20, false, true}, {0, 2000, 5, false, false},
                        {4, 1e6, 10, false, false}};
    for (const auto& r : rows) {
        auto q = static_cast<MeshQuality>(r.q);
        const int n = SdfLoftService::GridSizeFor(q), factor = SdfLoftService::VerticalFactorFor(q);
        auto plan = SdfLoftService::PlanGrid(n, factor, r.height, r.diameter / 2);
        EXPECT_EQ(plan.Fits, r.fits) << r.q << " " << r.height;
        // A refused plan makes no promise about its sizes, so they are not looked at.
        if (!plan.Fits) continue;
        EXPECT_EQ(plan.N == n, r.fullGrid) << r.q << " " << r.height << " " << plan.N;
        EXPECT_GE(plan.N, 16);
        // Widened to 64 bits before multiplying, so a plan that is too big shows up as such and
        // does not wrap.
        EXPECT_LE(int64_t{plan.N} * plan.N * plan.Ny, SdfLoftService::SampleBudget(n, factor));
        // The grid spans 2.3 radii across and 1.1 heights upwards. At level 0 with 120 by 100 a
        // cell is 115 / 47, about 2.45 wide, and with factor 1 a row must be within a tenth of
        // that. A higher factor asks for rows that many times thinner.
        const double cell = 2.3 * r.diameter / 2 / (plan.N - 1), rowStep = 1.1 * r.height / (plan.Ny - 1);
        EXPECT_NEAR(rowStep * factor / cell, 1.0, 0.1) << r.q << " " << r.height;
    }
    // The self-test grid is its own budget.
    auto self = SdfLoftService::PlanGrid(16, 1, 100, 50);
    EXPECT_TRUE(self.Fits);
    EXPECT_EQ(self.N, 16);
    // The cell is 115 / 15, about 7.67, and 110 / 7.67 is 14.3 steps; 15 samples make 14 steps of
    // about 7.86.
    EXPECT_EQ(self.Ny, 15);
}

TEST(SdfLoft, TallThinDesignMeshesOnACoarserGrid) {
    CeramicModel m = PrimitiveDesign();
    m.Height = 100;
    m.Diameter = 10;
    auto mesh = Services::SdfLoftService().Generate(m, MeshQuality::Low, 0);
    ASSERT_TRUE(mesh.Ok()) << mesh.Message();
    EXPECT_GE(mesh.Indices.size(), 12u);
    // Fewer columns must also keep the mesh small, not just let it through.
    EXPECT_LT(mesh.Vertices.size() / 3, size_t{200'000});
    // So thin for its height that the coarsest allowed grid is still over budget.
    m.Height = 2000;
    m.Diameter = 5;
    mesh = Services::SdfLoftService().Generate(m, MeshQuality::Low, 0);
    EXPECT_NE(mesh.Message().find("too large"), std::string::npos) << mesh.Message();
    EXPECT_TRUE(mesh.Indices.empty());
}

TEST(SdfLoft, NaNWallSamplesTheThinnestWall) {
    // A closed solid with a NaN wall was refused as "not a finite number"; it
    // now builds like the thinnest wall the field samples, as the other meshers do.
    CeramicModel m = PrimitiveDesign();
    m.ClosedSolid = true;
    m.WallThickness = MinFieldWallMm;
    auto thinnest = Services::SdfLoftService().Generate(m, MeshQuality::Low, 24);
    ASSERT_TRUE(thinnest.Ok()) << thinnest.Message();
    // NaN makes each ordered comparison false, so whether a clamp catches it depends on how the
    // clamp is written. Equal vertices and indices show that it ends at the minimum.
    m.WallThickness = std::nan("");
    auto nanWall = Services::SdfLoftService().Generate(m, MeshQuality::Low, 24);
    ASSERT_TRUE(nanWall.Ok()) << nanWall.Message();
    EXPECT_EQ(nanWall.Vertices, thinnest.Vertices);
    EXPECT_EQ(nanWall.Indices, thinnest.Indices);
    // Infinity is not brought down to a usable wall as NaN is; it must be reported as invalid
    // data.
    m.WallThickness = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Services::SdfLoftService().Generate(m, MeshQuality::Low, 24).Kind(), Kelmora::ErrorKind::InvalidData);
}

namespace {

// FNV-1a over raw bytes: xor, then multiply, with unsigned wrap-around. It takes the running hash,
// so several blocks can be chained into one value.
uint64_t Fnv(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

uint64_t MeshChecksum(const Services::SdfLoftMeshResult& m) {
    uint64_t h = Fnv(0xCBF29CE484222325ull, m.Vertices.data(), m.Vertices.size() * sizeof(double));
    return Fnv(h, m.Indices.data(), m.Indices.size() * sizeof(uint32_t));
}

}  // namespace

// The field, marching, smoothing and the search for folds are tuned for speed; the meshes
// they give must stay what they were, bit for bit, on any number of threads.
TEST(SdfLoft, MeshesStayBitForBit) {
    CeramicModel lidded = PrimitiveDesign();
    lidded.OpenTop = false;
    CeramicModel solid = Testing::LobedDistanceFieldLoft();
    solid.ClosedSolid = false;
    solid.LoftSmoothness = 0;
    struct Case {
        const char* name;
        CeramicModel model;
        MeshQuality quality;
        bool uncrossed;
        uint64_t checksum;
    };
    // The folding design appears twice with only the last flag changed, and the two checksums
    // differ, so the flag really alters that mesh. A mismatch tells that some bit moved, not
    // where; an intended change to the meshing needs new values here.
    const Case cases[] = {
        {"folding rim", Testing::FoldingDistanceFieldLoft(), MeshQuality::Medium, false, 11733864395004023505ull},
        {"folding rim uncrossed", Testing::FoldingDistanceFieldLoft(), MeshQuality::Medium, true, 6338352054907100504ull},
        {"lidded", lidded, MeshQuality::Medium, true, 18176385338050274166ull},
        {"lobed", Testing::LobedDistanceFieldLoft(), MeshQuality::Medium, true, 17014593926948056774ull},
        {"lobed solid, sharp", solid, MeshQuality::Low, false, 6759407589854449479ull},
    };
    for (const Case& c : cases)
        for (unsigned threads : {1u, 4u}) {
            ThreadLimit limit(threads);
            const auto mesh = SdfLoftService().Generate(c.model, c.quality, 0, c.uncrossed);
            // Stops before hashing, as a failed mesh would only report a misleading checksum
            // mismatch.
            ASSERT_TRUE(mesh.Ok()) << c.name;
            EXPECT_EQ(MeshChecksum(mesh), c.checksum) << c.name << ", " << threads << " threads";
        }
}
