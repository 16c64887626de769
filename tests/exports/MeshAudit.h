#pragma once
// Independent checks of an exported mesh, as a slicer would read it: weld by
// exact position, then every edge must be used by two triangles in opposite
// directions, the volume must be positive, no triangle may be degenerate or not
// finite, and (optionally) no two triangles may cross, found through a
// bounding-volume tree over the triangles. KELMORA_AUDIT_DEBUG=1 prints the
// first offenders.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Kelmora::Testing {

struct AuditReport {
    size_t Triangles = 0;
    size_t NonFinite = 0;
    size_t Degenerate = 0;       // zero area, or two corners at one position
    size_t BoundaryEdges = 0;    // used once
    size_t NonManifoldEdges = 0; // used three times or more
    size_t Misoriented = 0;      // used twice in the same direction
    size_t Intersections = 0;    // crossing pairs of triangles that share no corner
    size_t Shells = 0;           // connected parts of positive volume (a vessel is one)
    double Volume = 0;

    bool Ok(bool intersections) const {
        return Triangles > 0 && NonFinite == 0 && Degenerate == 0 && BoundaryEdges == 0 && NonManifoldEdges == 0 &&
               Misoriented == 0 && Volume > 0 && Shells == 1 && (!intersections || Intersections == 0);
    }
    std::string Describe() const {
        return std::to_string(Triangles) + " triangles: " + std::to_string(NonFinite) + " not finite, " +
               std::to_string(Degenerate) + " degenerate, " + std::to_string(BoundaryEdges) + " open edges, " +
               std::to_string(NonManifoldEdges) + " non-manifold, " + std::to_string(Misoriented) +
               " misoriented, " + std::to_string(Intersections) + " crossing pairs, " + std::to_string(Shells) +
               " shells, volume " + std::to_string(Volume);
    }
};

namespace audit_detail {

using Vec = std::array<double, 3>;
inline Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Does the open segment p-q pass through the interior of triangle abc?
// Touching within eps (relative) does not count.
inline bool SegmentCrosses(const Vec& p, const Vec& q, const Vec& a, const Vec& b, const Vec& c, double eps) {
    const Vec e1 = Sub(b, a), e2 = Sub(c, a), d = Sub(q, p);
    const Vec h = Cross(d, e2);
    const double det = Dot(e1, h);
    if (std::fabs(det) < 1e-300) return false;
    const double inv = 1.0 / det;
    const Vec s = Sub(p, a);
    const double u = Dot(s, h) * inv;
    if (u <= eps || u >= 1 - eps) return false;
    const Vec qv = Cross(s, e1);
    const double v = Dot(d, qv) * inv;
    if (v <= eps || u + v >= 1 - eps) return false;
    const double t = Dot(e2, qv) * inv;
    return t > eps && t < 1 - eps;
}

// Proper crossing of 2D segments ab and cd.
inline bool Segments2DCross(const double* a, const double* b, const double* c, const double* d) {
    auto orient = [](const double* o, const double* p, const double* q) {
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]);
    };
    const double d1 = orient(a, b, c), d2 = orient(a, b, d), d3 = orient(c, d, a), d4 = orient(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

inline bool TrianglesCross(const Vec* A, const Vec* B, double eps) {
    // Separated by either triangle's plane, or touching it (every corner on one side or within a
    // hair of it): no crossing. A touching edge lies in the other's plane, where the segment test
    // divides rounding noise by rounding noise (collinear ring edges of two bands would cross).
    auto side = [](const Vec* T, const Vec* U, double& scale) {
        const Vec n = Cross(Sub(T[1], T[0]), Sub(T[2], T[0]));
        const double len = std::sqrt(Dot(n, n));
        int above = 0, below = 0;
        for (int i = 0; i < 3; ++i) {
            const double d = Dot(n, Sub(U[i], T[0])) / len;
            if (d > 1e-7) ++above;
            else if (d < -1e-7) ++below;
        }
        scale = len;
        return above == 0 && below == 0 ? 0 : (above == 0 || below == 0 ? 1 : -1);
    };
    double la = 0, lb = 0;
    const int sa = side(A, B, la), sb = side(B, A, lb);
    if (sa == 1 || sb == 1) return false;
    if (sa == 0) {
        // In one plane: do the interiors overlap? Edges crossing properly, seen
        // along the plane's main axis.
        const Vec n = Cross(Sub(A[1], A[0]), Sub(A[2], A[0]));
        int drop = 0;
        for (int c = 1; c < 3; ++c)
            if (std::fabs(n[c]) > std::fabs(n[drop])) drop = c;
        const int u = (drop + 1) % 3, v = (drop + 2) % 3;
        double a2[3][2], b2[3][2];
        for (int i = 0; i < 3; ++i) {
            a2[i][0] = A[i][u], a2[i][1] = A[i][v];
            b2[i][0] = B[i][u], b2[i][1] = B[i][v];
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (Segments2DCross(a2[i], a2[(i + 1) % 3], b2[j], b2[(j + 1) % 3])) return true;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (SegmentCrosses(A[i], A[(i + 1) % 3], B[0], B[1], B[2], eps)) return true;
        if (SegmentCrosses(B[i], B[(i + 1) % 3], A[0], A[1], A[2], eps)) return true;
    }
    return false;
}

struct Box {
    Vec Lo, Hi;
};

}  // namespace audit_detail

// positions: x, y, z per vertex; indices: three per triangle. The mesh is welded
// by exact position first, so twin vertices count as one.
// Without weldByPosition the vertex numbers are taken as they stand, as a reader
// of an indexed file does.
// crossingPairs, when given, receives the triangle numbers of every crossing pair.
inline AuditReport AuditMesh(std::span<const double> positions, std::span<const uint32_t> indices,
                             bool findIntersections, bool weldByPosition,
                             std::vector<std::pair<uint32_t, uint32_t>>* crossingPairs = nullptr) {
    using namespace audit_detail;
    AuditReport rep;
    const size_t nv = positions.size() / 3;
    const size_t nt = indices.size() / 3;
    rep.Triangles = nt;
    for (double v : positions)
        if (!std::isfinite(v)) ++rep.NonFinite;
    if (rep.NonFinite) return rep;

    // Weld: sort vertex numbers by position (0 and -0 alike).
    std::vector<uint32_t> order(nv);
    std::iota(order.begin(), order.end(), 0u);
    auto P = [&](uint32_t i, int c) { return positions[3 * size_t{i} + c] + 0.0; };
    if (weldByPosition) std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (int c = 0; c < 3; ++c) {
            if (P(a, c) < P(b, c)) return true;
            if (P(b, c) < P(a, c)) return false;
        }
        return false;
    });
    std::vector<uint32_t> weld(nv);
    if (!weldByPosition) std::iota(weld.begin(), weld.end(), 0u);
    for (size_t k = 0; weldByPosition && k < nv;) {
        size_t e = k + 1;
        while (e < nv && P(order[k], 0) == P(order[e], 0) && P(order[k], 1) == P(order[e], 1) &&
               P(order[k], 2) == P(order[e], 2))
            ++e;
        for (size_t m = k; m < e; ++m) weld[order[m]] = order[k];
        k = e;
    }
    std::vector<uint32_t> tri(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) tri[i] = weld[indices[i]];
    auto V = [&](uint32_t i) { return Vec{P(i, 0), P(i, 1), P(i, 2)}; };

    // Degenerate triangles and volume.
    for (size_t t = 0; t < nt; ++t) {
        const uint32_t a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        const Vec va = V(a), vb = V(b), vc = V(c);
        const Vec n = Cross(Sub(vb, va), Sub(vc, va));
        const double area2 = std::sqrt(Dot(n, n));
        if (a == b || b == c || a == c || !(area2 > 1e-10)) {
            if (rep.Degenerate < 5 && std::getenv("KELMORA_AUDIT_DEBUG"))
                std::fprintf(stderr, "degenerate %zu: (%g %g %g) (%g %g %g) (%g %g %g)\n", t, va[0], va[1], va[2], vb[0],
                             vb[1], vb[2], vc[0], vc[1], vc[2]);
            ++rep.Degenerate;
        }
        rep.Volume += Dot(va, Cross(vb, vc)) / 6.0;
    }

    // Edges: (min, max, direction) sorted.
    std::vector<uint64_t> edges;
    edges.reserve(3 * nt);
    for (size_t t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = tri[3 * t + k], b = tri[3 * t + (k + 1) % 3];
            if (a == b) continue;
            const uint64_t lo = std::min(a, b), hi = std::max(a, b);
            edges.push_back((lo << 33) | (hi << 1) | (a < b ? 0u : 1u));
        }
    std::sort(edges.begin(), edges.end());
    for (size_t k = 0; k < edges.size();) {
        size_t e = k + 1;
        while (e < edges.size() && (edges[e] >> 1) == (edges[k] >> 1)) ++e;
        const size_t uses = e - k;
        if (uses == 1) ++rep.BoundaryEdges;
        else if (uses > 2) ++rep.NonManifoldEdges;
        else if ((edges[k] & 1) == (edges[k + 1] & 1)) ++rep.Misoriented;
        k = e;
    }

    // Shells: triangles joined through shared welded vertices; count the parts
    // whose own volume is positive (a cavity inside a closed top is negative).
    {
        std::vector<uint32_t> parent(nv);
        std::iota(parent.begin(), parent.end(), 0u);
        auto find = [&](uint32_t x) {
            while (parent[x] != x) x = parent[x] = parent[parent[x]];
            return x;
        };
        for (size_t t = 0; t < nt; ++t) {
            const uint32_t a = find(tri[3 * t]);
            parent[find(tri[3 * t + 1])] = a;
            parent[find(tri[3 * t + 2])] = a;
        }
        std::vector<double> volume(nv, 0.0);
        std::vector<uint8_t> used(nv, 0);
        for (size_t t = 0; t < nt; ++t) {
            const uint32_t root = find(tri[3 * t]);
            used[root] = 1;
            volume[root] += Dot(V(tri[3 * t]), Cross(V(tri[3 * t + 1]), V(tri[3 * t + 2]))) / 6.0;
        }
        for (size_t i = 0; i < nv; ++i)
            if (used[i] && volume[i] > 1e-9) ++rep.Shells;
    }

    if (!findIntersections) return rep;

    // Bounding-volume tree over the triangles (median split), then every pair of
    // overlapping leaves is tested; pairs that share a welded corner are skipped.
    std::vector<Box> boxes(nt);
    std::vector<Vec> centres(nt);
    double extent = 0;
    for (size_t t = 0; t < nt; ++t) {
        Box b{V(tri[3 * t]), V(tri[3 * t])};
        for (int k = 1; k < 3; ++k) {
            const Vec v = V(tri[3 * t + k]);
            for (int c = 0; c < 3; ++c) {
                b.Lo[c] = std::min(b.Lo[c], v[c]);
                b.Hi[c] = std::max(b.Hi[c], v[c]);
            }
        }
        boxes[t] = b;
        for (int c = 0; c < 3; ++c) {
            centres[t][c] = (b.Lo[c] + b.Hi[c]) / 2;
            extent = std::max(extent, std::fabs(b.Hi[c]));
        }
    }
    struct Node {
        Box B;
        uint32_t Begin, End, Left, Right;  // Left = 0: leaf
    };
    std::vector<uint32_t> items(nt);
    std::iota(items.begin(), items.end(), 0u);
    std::vector<Node> nodes;
    nodes.reserve(2 * nt / 4 + 2);
    auto build = [&](auto&& self, uint32_t begin, uint32_t end) -> uint32_t {
        Box b = boxes[items[begin]];
        for (uint32_t i = begin + 1; i < end; ++i)
            for (int c = 0; c < 3; ++c) {
                b.Lo[c] = std::min(b.Lo[c], boxes[items[i]].Lo[c]);
                b.Hi[c] = std::max(b.Hi[c], boxes[items[i]].Hi[c]);
            }
        const uint32_t id = static_cast<uint32_t>(nodes.size());
        nodes.push_back({b, begin, end, 0, 0});
        if (end - begin <= 8) return id;
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (b.Hi[c] - b.Lo[c] > b.Hi[axis] - b.Lo[axis]) axis = c;
        const uint32_t mid = begin + (end - begin) / 2;
        std::nth_element(items.begin() + begin, items.begin() + mid, items.begin() + end,
                         [&](uint32_t x, uint32_t y) { return centres[x][axis] < centres[y][axis]; });
        const uint32_t l = self(self, begin, mid);
        const uint32_t r = self(self, mid, end);
        nodes[id].Left = l;
        nodes[id].Right = r;
        return id;
    };
    if (nt == 0) return rep;
    build(build, 0, static_cast<uint32_t>(nt));
    const double pad = 1e-9 * std::max(extent, 1.0);
    auto overlap = [&](const Box& a, const Box& b) {
        for (int c = 0; c < 3; ++c)
            if (a.Hi[c] + pad < b.Lo[c] || b.Hi[c] + pad < a.Lo[c]) return false;
        return true;
    };
    auto testPair = [&](uint32_t s, uint32_t t) {
        if (!overlap(boxes[s], boxes[t])) return;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (tri[3 * s + i] == tri[3 * t + j]) return;
        const Vec A[3] = {V(tri[3 * s]), V(tri[3 * s + 1]), V(tri[3 * s + 2])};
        const Vec B[3] = {V(tri[3 * t]), V(tri[3 * t + 1]), V(tri[3 * t + 2])};
        if (TrianglesCross(A, B, 1e-9)) {
            if (rep.Intersections < 5 && std::getenv("KELMORA_AUDIT_DEBUG"))
                std::fprintf(stderr, "crossing %u (%g %g %g)(%g %g %g)(%g %g %g) x %u (%g %g %g)(%g %g %g)(%g %g %g)\n", s,
                             A[0][0], A[0][1], A[0][2], A[1][0], A[1][1], A[1][2], A[2][0], A[2][1], A[2][2], t, B[0][0],
                             B[0][1], B[0][2], B[1][0], B[1][1], B[1][2], B[2][0], B[2][1], B[2][2]);
            ++rep.Intersections;
            if (crossingPairs) crossingPairs->emplace_back(s, t);
        }
    };
    std::vector<std::pair<uint32_t, uint32_t>> stack;
    stack.emplace_back(0, 0);
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        const Node& na = nodes[a];
        const Node& nb = nodes[b];
        if (!overlap(na.B, nb.B)) continue;
        const bool leafA = na.Left == 0, leafB = nb.Left == 0;
        if (leafA && leafB) {
            for (uint32_t i = na.Begin; i < na.End; ++i)
                for (uint32_t j = (a == b ? i + 1 : nb.Begin); j < nb.End; ++j) testPair(items[i], items[j]);
        } else if (a == b) {
            stack.emplace_back(na.Left, na.Left);
            stack.emplace_back(na.Right, na.Right);
            stack.emplace_back(na.Left, na.Right);
        } else if (leafB || (!leafA && na.End - na.Begin >= nb.End - nb.Begin)) {
            stack.emplace_back(na.Left, b);
            stack.emplace_back(na.Right, b);
        } else {
            stack.emplace_back(a, nb.Left);
            stack.emplace_back(a, nb.Right);
        }
    }
    return rep;
}

}  // namespace Kelmora::Testing
