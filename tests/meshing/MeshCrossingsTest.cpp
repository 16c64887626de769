#include "meshing/MeshCrossings.h"

#include <gtest/gtest.h>

#include <vector>

#include "meshing/SdfLoftFixtures.h"
#include "meshing/SdfLoftService.h"

namespace {

using Kelmora::Services::FindCrossingTriangles;
using Kelmora::Services::UndoCrossingMoves;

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

}  // namespace
