// Pieces an opening cuts free hang in the air: the export leaves them out, and
// keeps every piece that stands on the plate and every cavity.
#include <gtest/gtest.h>

#include <array>

#include "meshing/LooseShells.h"

namespace Kelmora::Services {
namespace {

// An axis-aligned box from lo to hi, outward (or inward when flipped), own vertices.
void AddBox(MeshResult& m, std::array<double, 3> lo, std::array<double, 3> hi, bool inward = false) {
    const uint32_t base = static_cast<uint32_t>(m.VertexCount());
    for (int k = 0; k < 8; ++k)
        for (int c = 0; c < 3; ++c) m.Vertices.push_back((k >> c) & 1 ? hi[c] : lo[c]);
    // Counter-clockwise seen from outside.
    const uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) {
        m.Indices.push_back(base + f[0]);
        m.Indices.push_back(base + (inward ? f[2] : f[1]));
        m.Indices.push_back(base + (inward ? f[1] : f[2]));
    }
}

TEST(LooseShells, DropsOnlyPiecesHangingInTheAir) {
    MeshResult m;
    AddBox(m, {0, 0, 0}, {10, 10, 10});        // the body
    AddBox(m, {2, 2, 2}, {8, 8, 8}, true);     // its sealed cavity
    AddBox(m, {20, 0, 0}, {22, 3, 2});         // a second, small piece on the plate
    AddBox(m, {0, 12, 0}, {1, 13, 1});         // a piece cut free
    AddBox(m, {3, 20, 3}, {4, 21, 4});         // another one
    const size_t before = m.TriangleCount();
    EXPECT_EQ(DropLooseShells(m), 2u);
    EXPECT_EQ(m.TriangleCount(), before - 24);
    for (uint32_t i : m.Indices) EXPECT_LT(m.Vertices[3 * i + 1], 11.0);
    EXPECT_EQ(DropLooseShells(m), 0u);  // nothing left to drop
}

TEST(LooseShells, JoinsCornersByPositionAndKeepsTheLargestPiece) {
    MeshResult m;
    AddBox(m, {0, 5, 0}, {10, 15, 10});
    AddBox(m, {10, 15, 0}, {12, 17, 2});  // shares a corner position with the first, not its number
    AddBox(m, {0, 20, 0}, {1, 21, 1});
    EXPECT_EQ(DropLooseShells(m), 1u);  // the joined pair stays
    EXPECT_EQ(m.TriangleCount(), 24u);

    // A top cut off all round is loose however much larger than the base it stands on.
    MeshResult top;
    AddBox(top, {0, 0, 0}, {10, 2, 10});
    AddBox(top, {0, 5, 0}, {10, 15, 10});
    EXPECT_EQ(DropLooseShells(top), 1u);
    for (uint32_t i : top.Indices) EXPECT_LT(top.Vertices[3 * i + 1], 3.0);

    MeshResult bad;
    AddBox(bad, {0, 0, 0}, {1, 1, 1});
    AddBox(bad, {0, 5, 0}, {1, 6, 1});
    bad.Indices.back() = 99;  // names no vertex: left as it is
    EXPECT_EQ(DropLooseShells(bad), 0u);
    EXPECT_EQ(bad.TriangleCount(), 24u);
}

}  // namespace
}  // namespace Kelmora::Services
