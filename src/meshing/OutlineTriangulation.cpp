#include "meshing/OutlineTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kelmora::Services::Triangulation {

namespace {

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Strictly inside the counter-clockwise triangle abc (its corners and edges excluded).
bool Inside(const Point& p, const Point& a, const Point& b, const Point& c) {
    return Cross(a, b, p) > 0 && Cross(b, c, p) > 0 && Cross(c, a, p) > 0;
}

bool Same(const Point& a, const Point& b) { return a.first == b.first && a.second == b.second; }

// Proper crossing of segments ab and cd (touching does not count).
bool SegmentsCross(const Point& a, const Point& b, const Point& c, const Point& d) {
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Ear clipping of a polygon given as numbers into pts (counter-clockwise,
// possibly touching itself along a bridge).
std::vector<Triangle> ClipEars(const std::vector<Point>& pts, std::vector<uint32_t> ring) {
    std::vector<Triangle> out;
    if (ring.size() < 3) return out;
    out.reserve(ring.size() - 2);
    size_t n = ring.size();
    std::vector<size_t> next(n), prev(n);
    for (size_t i = 0; i < n; ++i) {
        next[i] = (i + 1) % n;
        prev[i] = (i + n - 1) % n;
    }
    auto isEar = [&](size_t i) {
        const Point& a = pts[ring[prev[i]]];
        const Point& b = pts[ring[i]];
        const Point& c = pts[ring[next[i]]];
        // A corner that hardly turns would give a sliver of no area.
        const double ab = std::hypot(b.first - a.first, b.second - a.second);
        const double bc = std::hypot(c.first - b.first, c.second - b.second);
        if (!(Cross(a, b, c) > 1e-9 * ab * bc)) return false;
        const double minX = std::min({a.first, b.first, c.first}), maxX = std::max({a.first, b.first, c.first});
        const double minZ = std::min({a.second, b.second, c.second}), maxZ = std::max({a.second, b.second, c.second});
        for (size_t j = next[next[i]]; j != prev[i]; j = next[j]) {
            const Point& p = pts[ring[j]];
            if (p.first < minX || p.first > maxX || p.second < minZ || p.second > maxZ) continue;
            if (Same(p, a) || Same(p, b) || Same(p, c)) continue;
            if (Inside(p, a, b, c)) return false;
            // A point on the diagonal ac would be cut off from the rest.
            if (Cross(c, a, p) == 0 && std::min(a.first, c.first) <= p.first && p.first <= std::max(a.first, c.first) &&
                std::min(a.second, c.second) <= p.second && p.second <= std::max(a.second, c.second) &&
                Cross(a, b, p) > 0 && Cross(b, c, p) > 0)
                return false;
        }
        return true;
    };
    size_t i = 0, sinceEar = 0;
    while (n > 3) {
        if (isEar(i)) {
            out.push_back({ring[prev[i]], ring[i], ring[next[i]]});
            next[prev[i]] = next[i];
            prev[next[i]] = prev[i];
            i = prev[i];
            --n;
            sinceEar = 0;
            continue;
        }
        i = next[i];
        if (++sinceEar > n) {
            // No clean ear left (rounding, collinear runs): cut the corner that turns
            // most to the left so the walk always ends.
            size_t best = i;
            double bestTurn = -std::numeric_limits<double>::infinity();
            size_t j = i;
            for (size_t k = 0; k < n; ++k, j = next[j]) {
                const double turn = Cross(pts[ring[prev[j]]], pts[ring[j]], pts[ring[next[j]]]);
                if (turn > bestTurn) {
                    bestTurn = turn;
                    best = j;
                }
            }
            i = best;
            out.push_back({ring[prev[i]], ring[i], ring[next[i]]});
            next[prev[i]] = next[i];
            prev[next[i]] = prev[i];
            i = prev[i];
            --n;
            sinceEar = 0;
        }
    }
    out.push_back({ring[prev[i]], ring[i], ring[next[i]]});
    return out;
}

bool Flat(const Point& a, const Point& b, const Point& c) {
    const double ab = std::hypot(b.first - a.first, b.second - a.second);
    const double bc = std::hypot(c.first - b.first, c.second - b.second);
    return std::fabs(Cross(a, b, c)) <= 1e-9 * ab * bc;
}

// Ear clipping without slivers: points at one position as their neighbour and
// points on a straight run between two corners are left out of the clipping,
// then every straight run is fanned from the far corner of the triangle on it,
// so the cap still meets each edge of its outline and no triangle lacks area.
std::vector<Triangle> Clip(const std::vector<Point>& pts, std::vector<uint32_t> ring) {
    // Drop repeats of the previous position.
    std::vector<uint32_t> unique;
    unique.reserve(ring.size());
    for (uint32_t k : ring)
        if (unique.empty() || !Same(pts[unique.back()], pts[k])) unique.push_back(k);
    while (unique.size() > 1 && Same(pts[unique.front()], pts[unique.back()])) unique.pop_back();
    if (unique.size() < 3) return {};
    // Corners: walk and drop points that lie on the straight line of their neighbours.
    const size_t n = unique.size();
    std::vector<uint8_t> corner(n, 1);
    size_t corners = n;
    bool changed = true;
    while (changed && corners > 3) {
        changed = false;
        for (size_t i = 0; i < n && corners > 3; ++i) {
            if (!corner[i]) continue;
            size_t a = (i + n - 1) % n, c = (i + 1) % n;
            while (!corner[a]) a = (a + n - 1) % n;
            while (!corner[c]) c = (c + 1) % n;
            if (Flat(pts[unique[a]], pts[unique[i]], pts[unique[c]])) {
                corner[i] = 0;
                --corners;
                changed = true;
            }
        }
    }
    std::vector<uint32_t> reduced;
    reduced.reserve(corners);
    for (size_t i = 0; i < n; ++i)
        if (corner[i]) reduced.push_back(unique[i]);
    std::vector<Triangle> tris = ClipEars(pts, reduced);
    if (corners == n) return tris;
    // Fan each run of dropped points from the corner opposite its edge.
    for (size_t i = 0; i < n; ++i) {
        if (!corner[i]) continue;
        size_t j = (i + 1) % n;
        if (corner[j]) continue;
        std::vector<uint32_t> run;
        while (!corner[j]) {
            run.push_back(unique[j]);
            j = (j + 1) % n;
        }
        const uint32_t u = unique[i], w = unique[j];
        for (size_t t = 0; t < tris.size(); ++t) {
            Triangle& tr = tris[t];
            int at = -1;
            for (int k = 0; k < 3; ++k)
                if (tr[k] == u && tr[(k + 1) % 3] == w) at = k;
            if (at < 0) continue;
            const uint32_t x = tr[(at + 2) % 3];
            std::vector<uint32_t> chain{u};
            chain.insert(chain.end(), run.begin(), run.end());
            chain.push_back(w);
            tr = {chain[0], chain[1], x};
            for (size_t m = 1; m + 1 < chain.size(); ++m) tris.push_back({chain[m], chain[m + 1], x});
            break;
        }
    }
    return tris;
}

}  // namespace

double SignedArea2(const std::vector<Point>& o) {
    double a = 0;
    const size_t n = o.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) a += o[j].first * o[i].second - o[i].first * o[j].second;
    return a;
}

bool FanCovers(const std::vector<Point>& outline, Point centre) {
    const size_t n = outline.size();
    for (size_t p = 0; p < n; ++p)
        if (!(Cross(centre, outline[p], outline[(p + 1) % n]) > 0)) return false;
    return n >= 3;
}

std::vector<Triangle> Polygon(const std::vector<Point>& outline) {
    std::vector<uint32_t> ring(outline.size());
    for (size_t k = 0; k < ring.size(); ++k) ring[k] = static_cast<uint32_t>(k);
    return Clip(outline, std::move(ring));
}

std::vector<Triangle> Ring(const std::vector<Point>& outer, const std::vector<Point>& inner) {
    const size_t no = outer.size(), ni = inner.size();
    std::vector<Point> pts(outer);
    pts.insert(pts.end(), inner.begin(), inner.end());
    if (ni < 3) return Polygon(outer);
    // Bridge from an outer point to the nearest inner point it sees without
    // crossing either outline; the outer point is tried from 0 onwards.
    auto clear = [&](const Point& a, const Point& b) {
        for (size_t k = 0; k < no; ++k)
            if (SegmentsCross(a, b, outer[k], outer[(k + 1) % no])) return false;
        for (size_t k = 0; k < ni; ++k)
            if (SegmentsCross(a, b, inner[k], inner[(k + 1) % ni])) return false;
        return true;
    };
    size_t bo = 0, bi = 0;
    bool found = false;
    for (size_t o = 0; o < no && !found; o += std::max<size_t>(1, no / 16)) {
        std::vector<size_t> order(ni);
        for (size_t k = 0; k < ni; ++k) order[k] = k;
        auto d2 = [&](size_t k) {
            const double dx = inner[k].first - outer[o].first, dz = inner[k].second - outer[o].second;
            return dx * dx + dz * dz;
        };
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d2(a) < d2(b); });
        for (size_t m = 0; m < std::min<size_t>(ni, 32) && !found; ++m) {
            if (clear(outer[o], inner[order[m]])) {
                bo = o;
                bi = order[m];
                found = true;
            }
        }
    }
    // The polygon: round the outer from the bridge, across, round the inner the
    // other way, and back.
    std::vector<uint32_t> ring;
    ring.reserve(no + ni + 2);
    for (size_t k = 0; k <= no; ++k) ring.push_back(static_cast<uint32_t>((bo + k) % no));
    for (size_t k = 0; k <= ni; ++k) ring.push_back(static_cast<uint32_t>(no + (bi + ni - k) % ni));
    return Clip(pts, std::move(ring));
}

bool StripCovers(const std::vector<Point>& outer, const std::vector<Point>& inner) {
    const size_t n = outer.size();
    if (n < 3 || inner.size() != n) return false;
    for (size_t p = 0; p < n; ++p) {
        const size_t q = (p + 1) % n;
        // (oA, iA, oB) and (iA, iB, oB) seen from above, counter-clockwise.
        if (!(Cross(outer[p], outer[q], inner[p]) > 0) || !(Cross(inner[p], outer[q], inner[q]) > 0)) return false;
    }
    // Each quad must also lie beside its neighbours, not across them: the inner
    // point p must stay on the inner side of the outline near outer point p.
    for (size_t p = 0; p < n; ++p)
        for (size_t k = 0; k < n; k += std::max<size_t>(1, n / 64))
            if (SegmentsCross(outer[p], inner[p], inner[k], inner[(k + 1) % n]) ||
                SegmentsCross(outer[p], inner[p], outer[k], outer[(k + 1) % n]))
                return false;
    return true;
}

}  // namespace Kelmora::Services::Triangulation
