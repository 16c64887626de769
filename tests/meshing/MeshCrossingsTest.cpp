#include "meshing/MeshCrossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "meshing/SdfLoftFixtures.h"
#include "meshing/SdfLoftService.h"

namespace {

using Kelmora::Services::FindCrossingsInGroups;
using Kelmora::Services::FindCrossingTriangles;
using Kelmora::Services::SlabsApart;
using Kelmora::Services::UndoCrossingMoves;
using Kelmora::Services::UndoCrossingMovesInGroups;

// Two triangles, the second one's three corners given; the first lies in z = 0.
struct Pair {
    const char* name;
    double b[9];
    bool crosses;
};

TEST(MeshCrossings, FindsTrianglesThatPassThroughEachOther) {
    const Pair cases[] = {
        {"pierces", {0.2, 0.2, -1, 0.3, 0.2, 1, 0.2, 0.3, 1}, true},
        {"apart above", {0.2, 0.2, 0.5, 0.3, 0.2, 1, 0.2, 0.3, 1}, false},
        {"touches with a corner", {0.2, 0.2, 0, 0.3, 0.2, 1, 0.2, 0.3, 1}, false},
        {"overlaps in one plane", {0.1, 0.1, 0, 2, 0.1, 0, 0.1, 2, 0}, true},
        {"beside in one plane", {1.1, 0, 0, 2, 0, 0, 1.1, 1, 0}, false},
    };
    for (const Pair& c : cases) {
        std::vector<double> v = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        v.insert(v.end(), c.b, c.b + 9);
        const std::vector<uint32_t> tris = {0, 1, 2, 3, 4, 5};
        EXPECT_EQ(FindCrossingTriangles(v, tris).size(), c.crosses ? 2u : 0u) << c.name;
        // Sharing a corner, triangles may meet there: only pairs without one are looked at.
        const std::vector<uint32_t> sharing = {0, 1, 2, 0, 4, 5};
        EXPECT_TRUE(FindCrossingTriangles(v, sharing).empty()) << c.name;
    }
}

// Slabs are searched alone, or with the next one where asked; triangles outside every slab
// are never looked at.
TEST(MeshCrossings, SearchesWithinSlabs) {
    // The piercing pair of the table above, then one more triangle far away.
    std::vector<double> v = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, -1, 0.3, 0.2, 1, 0.2, 0.3, 1, 9, 9, 9, 10, 9, 9, 9, 10, 9};
    const std::vector<uint32_t> tris = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        std::vector<uint32_t> group;
        std::vector<uint8_t> withNext;
        std::vector<uint32_t> crossings;  // per slab
    };
    const Case cases[] = {
        {"one slab", {0, 0, 1}, {}, {1, 0}},
        {"slabs apart", {0, 1, 1}, {}, {0, 0}},
        {"with the next", {0, 1, 1}, {1, 0}, {1, 1}},
        {"outside every slab", {0, 5, 1}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kelmora::Services::FindCrossingsInGroups(v, tris, c.group, 2, c.withNext), c.crossings) << c.name;
}

// A closed tetrahedron whose top is pushed down through its base: moved back, it crosses no more.
TEST(MeshCrossings, MovesGoBackUntilNothingCrosses) {
    const std::vector<double> before = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.3, 0.3, 1};
    const std::vector<uint32_t> tris = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    std::vector<double> moved = before;
    moved[11] = -0.2;  // through the base, still over it
    moved[9] = moved[10] = 0.2;
    // The top's faces now cross nothing (they share corners with the base): add a second
    // body whose face the top passes through.
    std::vector<double> v = moved, b = before;
    const double extra[] = {-1, -1, -0.1, 2, -1, -0.1, -1, 2, -0.1};
    v.insert(v.end(), extra, extra + 9);
    b.insert(b.end(), extra, extra + 9);
    std::vector<uint32_t> all = tris;
    for (uint32_t k : {4u, 5u, 6u}) all.push_back(k);
    ASSERT_FALSE(FindCrossingTriangles(v, all).empty());
    EXPECT_GT(UndoCrossingMoves(v, b, all), 0u);
    EXPECT_TRUE(FindCrossingTriangles(v, all).empty());
    // Nothing crossing: nothing moves.
    std::vector<double> same = before;
    EXPECT_EQ(UndoCrossingMoves(same, before, tris), 0u);
    EXPECT_EQ(same, before);
}

// The smoothing can fold a thin wall's sharp rim through itself; the uncrossed build takes
// the folds back and leaves the rest of the surface as smoothed.
TEST(MeshCrossings, UncrossedDistanceFieldLoftHasNoCrossings) {
    using namespace Kelmora::Models;
    CeramicModel m = Kelmora::Testing::FoldingDistanceFieldLoft();
    Kelmora::Services::SdfLoftService sdf;
    const auto plain = sdf.Generate(m, MeshQuality::Low, 0);
    const auto uncrossed = sdf.Generate(m, MeshQuality::Low, 0, true);
    ASSERT_TRUE(plain.Ok() && uncrossed.Ok());
    ASSERT_EQ(plain.Indices, uncrossed.Indices);
    EXPECT_FALSE(FindCrossingTriangles(plain.Vertices, plain.Indices).empty());
    EXPECT_TRUE(FindCrossingTriangles(uncrossed.Vertices, uncrossed.Indices).empty());
    size_t differ = 0;
    for (size_t i = 0; i < plain.Vertices.size(); i += 3)
        differ += plain.Vertices[i] != uncrossed.Vertices[i] || plain.Vertices[i + 1] != uncrossed.Vertices[i + 1] ||
                  plain.Vertices[i + 2] != uncrossed.Vertices[i + 2];
    EXPECT_GT(differ, 0u);
    EXPECT_LT(differ, plain.Vertices.size() / 3 / 100);
}

// One band of a loft's wall between heights 0 and 1: P points a ring, the outer rings first (at
// radius outer(turn, ring)), then the inner rings (inner(...), none when it gives 0), the outer
// wall facing out and the inner one facing in. Every triangle is in slab 0.
struct Band {
    std::vector<double> V;
    std::vector<uint32_t> I, Group;
    uint32_t Split = 0;
};

Band MakeBand(int P, const std::function<double(double, int)>& outer, const std::function<double(double, int)>& inner) {
    Band b;
    auto ring = [&](const std::function<double(double, int)>& radius, int r) {
        for (int p = 0; p < P; ++p) {
            const double a = 2 * M_PI * p / P;
            const double rho = radius(a, r);
            b.V.insert(b.V.end(), {rho * std::cos(a), static_cast<double>(r), rho * std::sin(a)});
        }
    };
    ring(outer, 0);
    ring(outer, 1);
    b.Split = static_cast<uint32_t>(2 * P);
    const bool hollow = inner(0, 0) > 0;
    if (hollow) {
        ring(inner, 0);
        ring(inner, 1);
    }
    auto quads = [&](uint32_t base, bool out) {
        for (int p = 0; p < P; ++p) {
            const uint32_t q = static_cast<uint32_t>((p + 1) % P), a = base + p, c = a + P, bb = base + q, d = bb + P;
            if (out) b.I.insert(b.I.end(), {a, c, bb, bb, c, d});
            else b.I.insert(b.I.end(), {a, bb, c, bb, d, c});
        }
    };
    quads(0, false);
    if (hollow) quads(b.Split, true);
    b.Group.assign(b.I.size() / 3, 0);
    return b;
}

// A slab is proven apart only where nothing in it crosses: a round wall and its inner wall, a
// wall whose ring turns back round the axis, one whose inner wall comes out through it, and one
// with a flat triangle; and a proof never stands where the search finds a crossing.
TEST(MeshCrossings, ProvesSlabsApartOnlyWhereNothingCrosses) {
    auto round = [](double r) { return [r](double, int) { return r; }; };
    auto none = [](double, int) { return 0.0; };
    struct Case {
        const char* name;
        std::function<double(double, int)> outer, inner;
        uint8_t apart;
    };
    const Case cases[] = {
        {"round, hollow", round(10), round(8), 1},
        {"round, solid", round(10), none, 1},
        {"twisted wall", [](double a, int r) { return 10 + 0.5 * std::sin(3 * a + r); }, round(8), 1},
        {"inner wall out through the outer one", round(10), [](double a, int) { return a < 1 ? 11.0 : 8.0; }, 0},
    };
    for (const Case& c : cases) {
        const Band b = MakeBand(16, c.outer, c.inner);
        EXPECT_EQ(SlabsApart(b.V, b.I, b.Group, 1, b.Split)[0], c.apart) << c.name;
        if (c.apart) {
            EXPECT_EQ(FindCrossingsInGroups(b.V, b.I, b.Group, 1)[0], 0u) << c.name;
        }
    }
    // A ring that turns back round the axis (a point pulled past its neighbour) is not proven.
    Band back = MakeBand(16, round(10), round(8));
    const double a = 2 * M_PI * 5.5 / 16;
    back.V[3 * 4] = 10 * std::cos(a);
    back.V[3 * 4 + 2] = 10 * std::sin(a);
    EXPECT_EQ(SlabsApart(back.V, back.I, back.Group, 1, back.Split)[0], 0u);
    // A flat triangle leaves its slab unproven.
    Band flat = MakeBand(16, round(10), none);
    flat.I.insert(flat.I.end(), {0, 1, 2});
    flat.Group.push_back(0);
    EXPECT_EQ(SlabsApart(flat.V, flat.I, flat.Group, 1, flat.Split)[0], 0u);
    // Walls wobbled at random: wherever the slab is proven, the search finds nothing.
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    int proven = 0;
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<double> wobble(64);
        for (double& w : wobble) w = next();
        const double depth = 4 * next();
        const Band b = MakeBand(32, [&](double t, int r) { return 10 + depth * wobble[static_cast<size_t>(t / (2 * M_PI) * 32 + 0.5) % 32 + 32 * r]; },
                                round(8 + 2 * next()));
        const uint8_t apart = SlabsApart(b.V, b.I, b.Group, 1, b.Split)[0];
        if (apart) {
            EXPECT_EQ(FindCrossingsInGroups(b.V, b.I, b.Group, 1)[0], 0u) << "trial " << trial;
        }
        proven += apart != 0;
    }
    EXPECT_GT(proven, 20);
    EXPECT_LT(proven, 200);
}

// Moves along the radius that carry points of a band's wall past one another are taken back
// slab by slab until nothing crosses; moves that cross nothing stay.
TEST(MeshCrossings, SlabMovesGoBackUntilNothingCrosses) {
    const Band b = MakeBand(24, [](double, int) { return 10.0; }, [](double, int) { return 7.0; });
    auto moved = [&](double depth) {
        std::vector<double> v = b.V;
        // Every other point of the outer rings pushed in through the inner wall.
        for (uint32_t i = 0; i < b.Split; i += 2) {
            v[3 * i] *= 1 - depth / 10;
            v[3 * i + 2] *= 1 - depth / 10;
        }
        return v;
    };
    std::vector<double> deep = moved(5);
    ASSERT_GT(FindCrossingsInGroups(deep, b.I, b.Group, 1)[0], 0u);
    EXPECT_GT(UndoCrossingMovesInGroups(deep, b.V, b.I, b.Group, 1), 0u);
    EXPECT_EQ(FindCrossingsInGroups(deep, b.I, b.Group, 1)[0], 0u);
    EXPECT_TRUE(FindCrossingTriangles(deep, b.I).empty());
    std::vector<double> shallow = moved(1);
    const std::vector<double> kept = shallow;
    EXPECT_EQ(UndoCrossingMovesInGroups(shallow, b.V, b.I, b.Group, 1), 0u);
    EXPECT_EQ(shallow, kept);
}

}  // namespace
