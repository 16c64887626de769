#include "meshing/RingUntangling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace Kelmora::Services {

namespace {

struct Pt {
    double x, z;
};

double Orient(Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// Where segments ab and cd cross properly, as the share along ab; negative when they do not.
double Crossing(Pt a, Pt b, Pt c, Pt d) {
    const double d1 = Orient(a, b, c), d2 = Orient(a, b, d), d3 = Orient(c, d, a), d4 = Orient(c, d, b);
    if (!(((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))) return -1;
    return d3 / (d3 - d4);
}

// The first pair of segments (i < j, not neighbours) that cross, by a sweep along x.
bool FindCrossing(const std::vector<Pt>& p, int64_t& first, int64_t& second, double& at) {
    const int64_t n = static_cast<int64_t>(p.size());
    std::vector<int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), int64_t{0});
    auto lo = [&](int64_t i) { return std::min(p[i].x, p[(i + 1) % n].x); };
    auto hi = [&](int64_t i) { return std::max(p[i].x, p[(i + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return lo(a) < lo(b) || (lo(a) == lo(b) && a < b); });
    for (size_t k = 0; k < order.size(); ++k) {
        const int64_t i = order[k];
        for (size_t m = k + 1; m < order.size() && lo(order[m]) <= hi(i); ++m) {
            const int64_t j = order[m];
            const int64_t a = std::min(i, j), b = std::max(i, j);
            if (b - a <= 1 || (a == 0 && b == n - 1)) continue;  // neighbours share a point
            const double s = Crossing(p[a], p[(a + 1) % n], p[b], p[(b + 1) % n]);
            if (s < 0) continue;
            first = a;
            second = b;
            at = s;
            return true;
        }
    }
    return false;
}

}  // namespace

bool UntangleRing(double* ring, int64_t count) {
    if (count < 4) return false;
    std::vector<Pt> p(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        p[i] = {ring[3 * i], ring[3 * i + 2]};
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].z)) return false;
    }
    bool moved = false;
    int64_t i = 0, j = 0;
    double s = 0;
    // Every cut leaves fewer crossings behind; the bound only guards against a ring
    // that rounding keeps crossing.
    for (int64_t round = 0; round < 4 * count && FindCrossing(p, i, j, s); ++round) {
        const Pt a = p[i], b = p[(i + 1) % count];
        const Pt x{a.x + (b.x - a.x) * s, a.z + (b.z - a.z) * s};
        // Cut off the loop with fewer points: i + 1 .. j, or j + 1 .. i round the end.
        const bool inside = j - i <= count - (j - i);
        const int64_t from = inside ? i : j, to = inside ? j + 1 : i + 1;   // kept ends of the short way
        const int64_t loop = inside ? j - i : count - (j - i);              // points moved
        const Pt start = p[from % count], end = p[to % count];
        const double l1 = std::hypot(x.x - start.x, x.z - start.z), l2 = std::hypot(end.x - x.x, end.z - x.z);
        const double total = l1 + l2;
        for (int64_t m = 1; m <= loop; ++m) {
            const double d = total * static_cast<double>(m) / static_cast<double>(loop + 1);
            Pt q;
            if (d <= l1 && l1 > 0) q = {start.x + (x.x - start.x) * d / l1, start.z + (x.z - start.z) * d / l1};
            else if (l2 > 0) q = {x.x + (end.x - x.x) * (d - l1) / l2, x.z + (end.z - x.z) * (d - l1) / l2};
            else q = x;
            p[(from + m) % count] = q;
        }
        moved = true;
    }
    if (!moved) return false;
    for (int64_t k = 0; k < count; ++k) {
        ring[3 * k] = p[k].x;
        ring[3 * k + 2] = p[k].z;
    }
    return true;
}

}  // namespace Kelmora::Services
