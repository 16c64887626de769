#pragma once
// Checks for triangle meshes in the flat layout of the meshers (x, y, z doubles;
// index triples): weld coincident vertices by position, test that every edge is
// shared by exactly two triangles of opposite direction, and the signed volume.
// Header-only so every mesh test can include it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kelmora::Testing {

struct WeldedMesh {
    std::vector<uint32_t> Remap;      // original vertex -> welded vertex
    size_t VertexCount = 0;           // welded vertices
    std::vector<uint32_t> Triangles;  // welded triples, degenerate ones dropped
    size_t DegenerateCount = 0;       // triangles with two corners welded together
};

// Vertices closer than tolerance (in each coordinate) become one.
inline WeldedMesh WeldByPosition(std::span<const double> vertices, std::span<const uint32_t> indices,
                                 double tolerance = 1e-6) {
    struct KeyHash {
        size_t operator()(const std::array<int64_t, 3>& k) const {
            uint64_t h = static_cast<uint64_t>(k[0]) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint64_t>(k[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(k[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    WeldedMesh out;
    const size_t n = vertices.size() / 3;
    out.Remap.resize(n);
    std::unordered_map<std::array<int64_t, 3>, std::vector<uint32_t>, KeyHash> cells;
    std::vector<size_t> representative;  // welded vertex -> original vertex
    auto cellOf = [&](double v) { return static_cast<int64_t>(std::floor(v / tolerance)); };
    for (size_t i = 0; i < n; ++i) {
        const double* p = &vertices[3 * i];
        std::array<int64_t, 3> key{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
        int64_t found = -1;
        for (int dx = -1; dx <= 1 && found < 0; ++dx)
            for (int dy = -1; dy <= 1 && found < 0; ++dy)
                for (int dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto it = cells.find({key[0] + dx, key[1] + dy, key[2] + dz});
                    if (it == cells.end()) continue;
                    for (uint32_t w : it->second) {
                        const double* q = &vertices[3 * representative[w]];
                        if (std::fabs(p[0] - q[0]) <= tolerance && std::fabs(p[1] - q[1]) <= tolerance &&
                            std::fabs(p[2] - q[2]) <= tolerance) {
                            found = w;
                            break;
                        }
                    }
                }
        if (found < 0) {
            found = static_cast<int64_t>(representative.size());
            representative.push_back(i);
            cells[key].push_back(static_cast<uint32_t>(found));
        }
        out.Remap[i] = static_cast<uint32_t>(found);
    }
    out.VertexCount = representative.size();
    out.Triangles.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = out.Remap[indices[t]], b = out.Remap[indices[t + 1]], c = out.Remap[indices[t + 2]];
        if (a == b || b == c || a == c) {
            ++out.DegenerateCount;
            continue;
        }
        out.Triangles.insert(out.Triangles.end(), {a, b, c});
    }
    return out;
}

struct EdgeReport {
    size_t Edges = 0;             // undirected edges
    size_t BoundaryEdges = 0;     // used by one triangle
    size_t NonManifoldEdges = 0;  // used by three or more triangles
    size_t MisorientedEdges = 0;  // used twice, but both times in the same direction
    // Closed and consistently oriented: every edge in exactly two triangles, once each way.
    bool ClosedAndOriented() const { return Edges > 0 && BoundaryEdges == 0 && NonManifoldEdges == 0 && MisorientedEdges == 0; }
    std::string Describe() const {
        return std::to_string(Edges) + " edges, " + std::to_string(BoundaryEdges) + " boundary, " +
               std::to_string(NonManifoldEdges) + " non-manifold, " + std::to_string(MisorientedEdges) +
               " misoriented";
    }
};

inline EdgeReport CheckEdges(std::span<const uint32_t> triangles) {
    // key (min, max) -> (uses a->b with a < b, uses b->a)
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> edges;
    edges.reserve(triangles.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            uint32_t a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            auto& e = edges[key];
            if (a < b) ++e.first; else ++e.second;
        }
    }
    EdgeReport report;
    report.Edges = edges.size();
    for (const auto& [key, uses] : edges) {
        uint32_t total = uses.first + uses.second;
        if (total == 1) ++report.BoundaryEdges;
        else if (total > 2) ++report.NonManifoldEdges;
        else if (uses.first != 1) ++report.MisorientedEdges;
    }
    return report;
}

inline EdgeReport CheckEdges(const WeldedMesh& mesh) { return CheckEdges(mesh.Triangles); }

// Sum of the signed tetrahedra (origin, triangle): the enclosed volume of a
// closed mesh, positive when its triangles face outwards.
inline double SignedVolume(std::span<const double> vertices, std::span<const uint32_t> indices) {
    double sum = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const double* a = &vertices[3 * indices[t]];
        const double* b = &vertices[3 * indices[t + 1]];
        const double* c = &vertices[3 * indices[t + 2]];
        sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return sum / 6.0;
}

// Unnormalised normal of triangle t (cross product of its edges, right-hand rule).
inline std::array<double, 3> TriangleNormal(std::span<const double> vertices, std::span<const uint32_t> indices,
                                            size_t t) {
    const double* a = &vertices[3 * indices[3 * t]];
    const double* b = &vertices[3 * indices[3 * t + 1]];
    const double* c = &vertices[3 * indices[3 * t + 2]];
    double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Centroid of triangle t.
inline std::array<double, 3> TriangleCentroid(std::span<const double> vertices, std::span<const uint32_t> indices,
                                              size_t t) {
    std::array<double, 3> c{0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 3; ++d) c[d] += vertices[3 * indices[3 * t + k] + d] / 3.0;
    return c;
}

// Everything a closed body must satisfy, in one call: weld by position, then
// edges, degenerate triangles and the signed volume of the unwelded mesh.
struct SolidReport {
    EdgeReport Edges;
    size_t WeldedVertices = 0;
    size_t DegenerateTriangles = 0;
    double Volume = 0;
    bool ClosedOutward() const { return Edges.ClosedAndOriented() && Volume > 0; }
    std::string Describe() const {
        return Edges.Describe() + ", " + std::to_string(DegenerateTriangles) + " degenerate, volume " +
               std::to_string(Volume);
    }
};

inline SolidReport CheckSolid(std::span<const double> vertices, std::span<const uint32_t> indices,
                              double tolerance = 1e-6) {
    WeldedMesh welded = WeldByPosition(vertices, indices, tolerance);
    SolidReport report;
    report.Edges = CheckEdges(welded);
    report.WeldedVertices = welded.VertexCount;
    report.DegenerateTriangles = welded.DegenerateCount;
    report.Volume = SignedVolume(vertices, indices);
    return report;
}

// Every index names an existing vertex.
inline bool IndicesInRange(std::span<const double> vertices, std::span<const uint32_t> indices) {
    const size_t n = vertices.size() / 3;
    for (uint32_t i : indices)
        if (i >= n) return false;
    return indices.size() % 3 == 0;
}

}  // namespace Kelmora::Testing
