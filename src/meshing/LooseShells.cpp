#include "meshing/LooseShells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace Kelmora::Services {

namespace {

uint32_t Find(std::vector<uint32_t>& parent, uint32_t a) {
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}

// 0 and -0 are one position.
double Key(double v) { return v == 0 ? 0.0 : v; }

}  // namespace

size_t DropLooseShells(MeshResult& mesh) {
    const auto& P = mesh.Vertices;
    auto& I = mesh.Indices;
    const size_t nv = P.size() / 3, nt = I.size() / 3;
    if (nt < 8 || nv == 0) return 0;
    for (uint32_t i : I)
        if (i >= nv) return 0;  // not a mesh this can reason about

    // Weld by position: vertices sorted by (x, y, z), equal runs share the first one's number.
    std::vector<uint32_t> order(nv);
    std::iota(order.begin(), order.end(), 0u);
    auto less = [&](uint32_t a, uint32_t b) {
        for (int c = 0; c < 3; ++c) {
            const double x = Key(P[3 * a + c]), y = Key(P[3 * b + c]);
            if (x != y) return x < y;
        }
        return false;
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<uint32_t> parent(nv);
    for (size_t k = 0; k < nv; ++k) {
        parent[order[k]] = k > 0 && !less(order[k - 1], order[k]) ? parent[order[k - 1]] : order[k];
    }
    for (size_t t = 0; t < nt; ++t) {
        const uint32_t a = Find(parent, I[3 * t]);
        for (int c = 1; c < 3; ++c) {
            const uint32_t b = Find(parent, I[3 * t + c]);
            if (a != b) parent[b] = a;
        }
    }

    // Per piece: enclosed volume and lowest corner.
    std::vector<uint32_t> piece(nv, UINT32_MAX);
    std::vector<double> volume, lowest;
    std::vector<uint32_t> ofTriangle(nt);
    double meshLowest = INFINITY;
    for (size_t t = 0; t < nt; ++t) {
        const uint32_t root = Find(parent, I[3 * t]);
        if (piece[root] == UINT32_MAX) {
            piece[root] = static_cast<uint32_t>(volume.size());
            volume.push_back(0);
            lowest.push_back(INFINITY);
        }
        const uint32_t k = piece[root];
        ofTriangle[t] = k;
        const double* a = &P[3 * I[3 * t]];
        const double* b = &P[3 * I[3 * t + 1]];
        const double* c = &P[3 * I[3 * t + 2]];
        volume[k] += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                      a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
        lowest[k] = std::min({lowest[k], a[1], b[1], c[1]});
        meshLowest = std::min(meshLowest, lowest[k]);
    }
    if (volume.size() < 2) return 0;
    const size_t largest = static_cast<size_t>(std::max_element(volume.begin(), volume.end()) - volume.begin());
    const double ground = meshLowest + 1e-6 * std::max(1.0, std::fabs(meshLowest));
    std::vector<uint8_t> drop(volume.size(), 0);
    size_t dropped = 0;
    // What stands on the plate is the body, however large a piece cut free above it (a top cut
    // off all round); only when nothing enclosing clay stands there does the largest piece stay.
    bool grounded = false;
    for (size_t k = 0; k < volume.size(); ++k) grounded = grounded || (volume[k] > 0 && lowest[k] <= ground);
    for (size_t k = 0; k < volume.size(); ++k) {
        drop[k] = (grounded || k != largest) && volume[k] > 0 && lowest[k] > ground;
        dropped += drop[k];
    }
    if (dropped == 0) return 0;
    size_t w = 0;
    for (size_t t = 0; t < nt; ++t) {
        if (drop[ofTriangle[t]]) continue;
        for (int c = 0; c < 3; ++c) I[3 * w + c] = I[3 * t + c];
        ++w;
    }
    I.resize(3 * w);
    return dropped;
}

}  // namespace Kelmora::Services
