// The marching runs in slabs of cell rows, one per thread, and numbers the
// vertices slab after slab; the mesh must not depend on how many slabs there
// are, down to the last bit and vertex number, whatever crosses the slab seams
// or the 64-cell words of the sign bits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "meshing/SdfLoftService.h"
#include "model/Parallel.h"

namespace Kelmora::Services {
namespace {

struct GridCase {
    const char* what;
    int nx, ny, nz;
    int kind;  // 0: sphere, 1: few levels with ties and zeros, 2: noise
};

std::vector<float> MakeGrid(const GridCase& c) {
    std::mt19937 rng(static_cast<unsigned>(c.nx * 131 + c.ny * 17 + c.nz + c.kind));
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<float> g(static_cast<size_t>(c.nx) * c.ny * c.nz);
    const double cx = c.nx / 2.0, cy = c.ny / 2.0, cz = c.nz / 2.0, r = std::min({c.nx, c.ny, c.nz}) / 3.0;
    for (int iy = 0; iy < c.ny; ++iy)
        for (int iz = 0; iz < c.nz; ++iz)
            for (int ix = 0; ix < c.nx; ++ix) {
                float v = c.kind == 0 ? static_cast<float>(std::hypot(ix - cx, iy - cy, iz - cz) - r)
                          : c.kind == 1 ? static_cast<float>(static_cast<int>(rng() % 5) - 2)
                                        : noise(rng);
                g[static_cast<size_t>(ix) + static_cast<size_t>(c.nx) * (iz + static_cast<size_t>(c.nz) * iy)] = v;
            }
    return g;
}

TEST(SdfMarchingSlabs, MeshDoesNotDependOnTheSlabCount) {
    const GridCase cases[] = {
        {"sphere, 64 samples a row", 64, 23, 30, 0},  {"sphere, 65 samples a row", 65, 40, 9, 0},
        {"ties and zeros", 66, 17, 21, 1},            {"noise, 129 samples a row", 129, 12, 5, 2},
        {"noise, two rows of cells", 7, 3, 7, 2},     {"noise, narrow", 2, 30, 2, 2},
    };
    for (const GridCase& c : cases) {
        const std::vector<float> grid = MakeGrid(c);
        auto march = [&] { return SdfLoftService::MarchingTetrahedra(grid, c.nx, c.ny, c.nz, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9); };
        MeshResult one;
        {
            ThreadLimit limit(1);
            one = march();
        }
        ASSERT_TRUE(one.Ok()) << c.what;
        EXPECT_FALSE(one.Indices.empty()) << c.what;
        for (unsigned threads : {2u, 3u, 8u}) {
            ThreadLimit limit(threads);
            MeshResult many = march();
            EXPECT_EQ(many.Vertices, one.Vertices) << c.what << ", " << threads << " threads";
            EXPECT_EQ(many.Indices, one.Indices) << c.what << ", " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace Kelmora::Services
