#include "meshing/LoftMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <polyclipping/clipper.hpp>

#include "meshing/LayerResampling.h"
#include "meshing/MeshCrossings.h"
#include "meshing/OutlineTriangulation.h"
#include "meshing/RingUntangling.h"
#include "model/Numeric.h"
#include "model/Parallel.h"
#include "model/SeededRandom.h"
#include "model/WallRules.h"

namespace Kelmora::Services::Loft {

namespace {

using Outline = std::vector<std::pair<double, double>>;

constexpr int kPointsPerRing[5] = {64, 128, 256, 512, 1024};
constexpr int kRingsPerGap[5] = {4, 12, 24, 48, 96};
constexpr int kWobbleSeed = 4343;
constexpr double kWobbleAmount = 0.04;

std::string TooLargeText(int64_t vertexCount) {
    return "The loft is too large to mesh at this quality: it would need " + std::to_string(vertexCount) +
           " vertices, more than the limit of " + std::to_string(MaxMeshVertices) +
           ". Use fewer layers or a lower mesh quality.";
}

// Orders NaN heights first so the sort always sees a strict weak order.
bool HeightLess(double a, double b) {
    if (std::isnan(a)) return !std::isnan(b);
    if (std::isnan(b)) return false;
    return a < b;
}

double LayerScale(const Models::DrawnCrossSection& layer) { return layer.Scale > 0 ? layer.Scale : 1.0; }

// Twice the signed area in the (x, z) plane; positive when the outline runs
// from +x towards +z.
double SignedArea2(const Outline& o) {
    double a = 0;
    const size_t n = o.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) a += o[j].first * o[i].second - o[i].first * o[j].second;
    return a;
}

double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

bool SamePosition(const std::vector<double>& v, int64_t a, int64_t b) {
    return v[3 * a] == v[3 * b] && v[3 * a + 1] == v[3 * b + 1] && v[3 * a + 2] == v[3 * b + 2];
}

// Reverses a clockwise outline about its first point.
void OrientCounterClockwise(Outline& o) {
    if (o.size() > 2 && SignedArea2(o) < 0) std::reverse(o.begin() + 1, o.end());
}

// Turns the start of `upper` to the cyclic shift that lies closest to `lower`
// point by point (each at its layer scale); no shift wins a tie, so layers that
// already meet keep their points.
void AlignStart(const Outline& lower, double lowerScale, Outline& upper, double upperScale) {
    const size_t n = upper.size();
    if (n < 2 || lower.size() != n) return;
    size_t best = 0;
    double bestSum = std::numeric_limits<double>::infinity();
    for (size_t shift = 0; shift < n; ++shift) {
        double sum = 0;
        for (size_t p = 0; p < n && sum < bestSum; ++p) {
            const auto& a = lower[p];
            const auto& b = upper[(p + shift) % n];
            const double dx = a.first * lowerScale - b.first * upperScale;
            const double dz = a.second * lowerScale - b.second * upperScale;
            sum += dx * dx + dz * dz;
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = shift;
        }
    }
    if (best != 0) std::rotate(upper.begin(), upper.begin() + static_cast<std::ptrdiff_t>(best), upper.end());
}

// Points of the layer above for the points of the layer below, where matching them by number
// folds the wall between them: `dense` is the layer above resampled kDenseMatch times finer, and
// each point below takes one of its points, in order round both outlines. The choice keeps matched
// points close and running the same way (squared distances at the layers' and the vessel's scales,
// plus turnWeight times the squared difference of their directions at the outline's size), with
// steps along the layer above near even and at most kMatchStepMost fine steps (no corner of it is
// cut much). A dynamic program from an anchor found as in AlignStart, run again from the middle of
// the first answer, which frees the choice at the anchor. Empty when the outlines do not fit.
constexpr int kDenseMatch = 4;
constexpr int kMatchStepMost = 3 * kDenseMatch;
constexpr double kMatchEvenWeight = 0.25;
// Weights of the outlines' directions against their distances, tried in turn.
constexpr double kMatchTurnWeights[] = {0.3, 1.0, 0.1, 3.0, 0.03, 10.0, 0.01};
constexpr uint32_t kNoBand = 0xFFFFFFFFu;
// A ring edge shorter than this share of the ring's mean edge makes slivers.
constexpr double kSliverShare = 0.05;

// Bands between rings meet only in the ring between them, where nothing crosses in exact numbers;
// a ring with points all but on one another (a sliver's edge) is where rounding can still tip two
// triangles across, so there the bands are searched together. rings: the outer rings, P points each.
std::vector<uint8_t> SliverRings(const double* rings, int64_t P, size_t bands) {
    std::vector<uint8_t> withNext(bands, 0);
    if (bands < 2) return withNext;
    ParallelFor(bands - 1, [&](size_t r) {
        const double* ring = rings + 3 * (r + 1) * static_cast<size_t>(P);
        double total = 0, shortest = std::numeric_limits<double>::infinity();
        for (int64_t p = 0; p < P; ++p) {
            const int64_t q = (p + 1) % P;
            const double d = std::hypot(ring[3 * q] - ring[3 * p], ring[3 * q + 2] - ring[3 * p + 2]);
            total += d;
            shortest = std::min(shortest, d);
        }
        withNext[r] = shortest < kSliverShare * total / static_cast<double>(P);
    });
    return withNext;
}

// The triangles to search for crossings by band: where a band is proven apart (SlabsApart; the
// outer wall's vertices come first) none, where only its outer wall is, the inner wall's (or none
// when only the outer wall moved); all of a band searched with a neighbour.
std::vector<uint32_t> BandsToSearch(const MeshResult& m, const std::vector<uint32_t>& band, size_t bands,
                                    const std::vector<uint8_t>& withNext, bool outerMovedOnly) {
    const uint32_t outer = static_cast<uint32_t>(std::max(m.OuterVertexCount, 0));
    const std::vector<uint8_t> apart = SlabsApart(m.Vertices, m.Indices, band, bands, outer);
    std::vector<uint32_t> searched = band;
    for (size_t t = 0; t < searched.size(); ++t) {
        const uint32_t g = searched[t];
        if (g >= bands || !apart[g] || withNext[g] || (g > 0 && withNext[g - 1])) continue;
        if (apart[g] == 1 || outerMovedOnly || m.Indices[3 * t] < outer) searched[t] = kNoBand;
    }
    return searched;
}

Outline MatchPoints(const Outline& lower, double lowerScale, const Outline& dense, double upperScale, double sx,
                    double sz, double turnWeight) {
    const size_t n = lower.size(), K = dense.size();
    if (n < 3 || K != kDenseMatch * n) return {};
    std::vector<std::pair<double, double>> a(n), b(K);
    for (size_t i = 0; i < n; ++i) a[i] = {lower[i].first * lowerScale * sx, lower[i].second * lowerScale * sz};
    for (size_t k = 0; k < K; ++k) b[k] = {dense[k].first * upperScale * sx, dense[k].second * upperScale * sz};
    double perimeter = 0;
    for (size_t k = 0; k < K; ++k)
        perimeter += std::hypot(b[(k + 1) % K].first - b[k].first, b[(k + 1) % K].second - b[k].second);
    const double h = perimeter / static_cast<double>(K);
    // Unit directions along each outline, from the neighbours on both sides.
    auto directions = [](const std::vector<std::pair<double, double>>& o, size_t reach) {
        const size_t m = o.size();
        std::vector<std::pair<double, double>> d(m);
        for (size_t k = 0; k < m; ++k) {
            const auto& p = o[(k + reach) % m];
            const auto& q = o[(k + m - reach % m) % m];
            const double dx = p.first - q.first, dz = p.second - q.second, len = std::hypot(dx, dz);
            d[k] = len > 0 ? std::pair{dx / len, dz / len} : std::pair{0.0, 0.0};
        }
        return d;
    };
    const auto ta = directions(a, 1), tb = directions(b, kDenseMatch);
    const double turn = turnWeight * (perimeter / (2 * Pi)) * (perimeter / (2 * Pi));
    auto d2 = [&](size_t i, size_t k) {
        const double dx = a[i].first - b[k].first, dz = a[i].second - b[k].second;
        const double ux = ta[i].first - tb[k].first, uz = ta[i].second - tb[k].second;
        return dx * dx + dz * dz + turn * (ux * ux + uz * uz);
    };
    std::array<double, kMatchStepMost + 1> stepCost{};
    for (int s = 1; s <= kMatchStepMost; ++s) {
        const double off = (s - kDenseMatch) * h;
        stepCost[static_cast<size_t>(s)] = kMatchEvenWeight * off * off;
    }
    // The anchor: point 0 below takes the dense point from which every kDenseMatch-th lies closest.
    size_t anchor = 0;
    {
        double best = std::numeric_limits<double>::infinity();
        for (size_t shift = 0; shift < K; ++shift) {
            double sum = 0;
            for (size_t i = 0; i < n && sum < best; ++i) sum += d2(i, (shift + kDenseMatch * i) % K);
            if (sum < best) best = sum, anchor = shift;
        }
    }
    std::vector<size_t> pick(n);
    std::vector<double> prev(K), cur(K);
    std::vector<uint8_t> from(n * K);
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // One pass: below point (i0 + i) % n takes dense (j0 + j(i)) % K, j(0) = 0, j rising by steps
    // of 1 to kMatchStepMost and closing the loop at K.
    auto pass = [&](size_t i0, size_t j0) {
        std::fill(prev.begin(), prev.end(), Inf);
        prev[0] = d2(i0, j0);
        for (size_t i = 1; i < n; ++i) {
            std::fill(cur.begin(), cur.end(), Inf);
            const size_t lo = i, hi = std::min(K - (n - i), i * kMatchStepMost);
            for (size_t j = lo; j <= hi; ++j) {
                double best = Inf;
                uint8_t step = 0;
                for (size_t s = 1; s <= static_cast<size_t>(kMatchStepMost) && s <= j; ++s) {
                    const double c = prev[j - s] + stepCost[s];
                    if (c < best) best = c, step = static_cast<uint8_t>(s);
                }
                if (step == 0) continue;
                cur[j] = best + d2((i0 + i) % n, (j0 + j) % K);
                from[i * K + j] = step;
            }
            prev.swap(cur);
        }
        double best = Inf;
        size_t end = 0;
        for (size_t s = 1; s <= static_cast<size_t>(kMatchStepMost) && s < K; ++s)
            if (prev[K - s] + stepCost[s] < best) best = prev[K - s] + stepCost[s], end = K - s;
        if (!(best < Inf)) return false;
        for (size_t i = n; i-- > 0;) {
            pick[(i0 + i) % n] = (j0 + end) % K;
            if (i > 0) end -= from[i * K + end];
        }
        return true;
    };
    if (!pass(0, anchor)) return {};
    pass(n / 2, pick[n / 2]);
    Outline out(n);
    for (size_t i = 0; i < n; ++i) out[i] = dense[pick[i]];
    return out;
}

// One point of the closed polygon `poly` for each point of `outline`: first
// the nearest one, so the inner wall follows the outer point for point, then
// the positions along the polygon are evened out where they jump (round a
// notch, where the outline turns sharply away from its offset) so no quad of
// the inner wall cuts across the notch.
Outline NearestPoints(const Outline& poly, const Outline& outline) {
    const size_t n = poly.size(), m = outline.size();
    std::vector<double> start(n + 1, 0.0);
    for (size_t e = 0; e < n; ++e) {
        const auto& a = poly[e];
        const auto& b = poly[(e + 1) % n];
        start[e + 1] = start[e] + std::hypot(b.first - a.first, b.second - a.second);
    }
    const double length = start[n];
    Outline out;
    out.reserve(m);
    if (!(length > 0) || m == 0) {
        out.assign(m, poly[0]);
        return out;
    }
    // Arc-length position of the nearest point, unwrapped so that neighbours
    // differ by less than half the length. The edges sit in a grid of buckets,
    // searched ring by ring outward until no nearer edge can remain.
    double minX = poly[0].first, maxX = minX, minZ = poly[0].second, maxZ = minZ;
    for (const auto& q : poly) {
        minX = std::min(minX, q.first), maxX = std::max(maxX, q.first);
        minZ = std::min(minZ, q.second), maxZ = std::max(maxZ, q.second);
    }
    const int cells = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    const double cw = std::max({(maxX - minX) / cells, (maxZ - minZ) / cells, 1e-9});
    auto cellOf = [&](double v, double lo) {
        return std::clamp(static_cast<int>(std::floor((v - lo) / cw)), 0, cells - 1);
    };
    std::vector<std::vector<uint32_t>> bucket(static_cast<size_t>(cells) * cells);
    for (size_t e = 0; e < n; ++e) {
        const auto& a = poly[e];
        const auto& b = poly[(e + 1) % n];
        const int x0 = cellOf(std::min(a.first, b.first), minX), x1 = cellOf(std::max(a.first, b.first), minX);
        const int z0 = cellOf(std::min(a.second, b.second), minZ), z1 = cellOf(std::max(a.second, b.second), minZ);
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) bucket[static_cast<size_t>(x) * cells + z].push_back(static_cast<uint32_t>(e));
    }
    std::vector<uint32_t> seen(n, 0);
    uint32_t stamp = 0;
    std::vector<double> u(m);
    for (size_t k = 0; k < m; ++k) {
        const auto& q = outline[k];
        double bestD = std::numeric_limits<double>::infinity(), bestT = 0;
        ++stamp;
        auto tryEdge = [&](size_t e) {
            if (seen[e] == stamp) return;
            seen[e] = stamp;
            const auto& a = poly[e];
            const auto& b = poly[(e + 1) % n];
            const double ex = b.first - a.first, ez = b.second - a.second;
            const double len2 = ex * ex + ez * ez;
            double f = len2 > 0 ? ((q.first - a.first) * ex + (q.second - a.second) * ez) / len2 : 0;
            f = std::clamp(f, 0.0, 1.0);
            const double dx = a.first + ex * f - q.first, dz = a.second + ez * f - q.second;
            const double d = dx * dx + dz * dz;
            if (d < bestD || (d == bestD && start[e] + f * (start[e + 1] - start[e]) < bestT)) {
                bestD = d;
                bestT = start[e] + f * (start[e + 1] - start[e]);
            }
        };
        const int cx = cellOf(q.first, minX), cz = cellOf(q.second, minZ);
        // Distance from q to the outside of the searched square of half-width ring cells.
        const double qx = q.first - minX, qz = q.second - minZ;
        for (int ring = 0; ring < cells; ++ring) {
            for (int x = cx - ring; x <= cx + ring; ++x)
                for (int z = cz - ring; z <= cz + ring; ++z) {
                    if (x < 0 || z < 0 || x >= cells || z >= cells) continue;
                    if (std::max(std::abs(x - cx), std::abs(z - cz)) != ring) continue;
                    for (uint32_t e : bucket[static_cast<size_t>(x) * cells + z]) tryEdge(e);
                }
            // Every edge nearer than `reach` lies within the squares searched so
            // far; a side with no cells left beyond it bounds nothing.
            constexpr double Far = std::numeric_limits<double>::infinity();
            const double reach = std::min({cx - ring > 0 ? qx - (cx - ring) * cw : Far,
                                           cx + ring + 1 < cells ? (cx + ring + 1) * cw - qx : Far,
                                           cz - ring > 0 ? qz - (cz - ring) * cw : Far,
                                           cz + ring + 1 < cells ? (cz + ring + 1) * cw - qz : Far});
            if (bestD < Far && (reach == Far || (reach > 0 && bestD <= reach * reach))) break;
        }
        u[k] = bestT;
        if (k > 0) {
            while (u[k] - u[k - 1] > length / 2) u[k] -= length;
            while (u[k] - u[k - 1] <= -length / 2) u[k] += length;
        }
    }
    // Smooth the positions (1 2 1) round the closed outline until no step is
    // much longer than an even step.
    const double even = length / static_cast<double>(m);
    std::vector<double> next(m);
    for (int pass = 0; pass < 200; ++pass) {
        double widest = 0;
        for (size_t k = 0; k < m; ++k) {
            const double after = k + 1 < m ? u[k + 1] : u[0] + length;
            widest = std::max(widest, std::fabs(after - u[k]));
        }
        if (widest <= 1.5 * even) break;
        for (size_t k = 0; k < m; ++k) {
            const double before = k > 0 ? u[k - 1] : u[m - 1] - length;
            const double after = k + 1 < m ? u[k + 1] : u[0] + length;
            next[k] = (before + 2 * u[k] + after) / 4;
        }
        u.swap(next);
    }
    size_t e = 0;
    for (size_t k = 0; k < m; ++k) {
        double t = std::fmod(u[k], length);
        if (t < 0) t += length;
        if (e >= n || t < start[e]) e = 0;
        while (e + 1 < n && start[e + 1] <= t) ++e;
        const auto& a = poly[e];
        const auto& b = poly[(e + 1) % n];
        const double span = start[e + 1] - start[e];
        const double f = span > 0 ? (t - start[e]) / span : 0;
        out.emplace_back(a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f);
    }
    // Points all but on top of each other (at a corner of the offset) become one,
    // so the wall there has no sliver: the triangles between them are left out.
    const double snap2 = (0.01 * even) * (0.01 * even);
    auto close = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        const double dx = a.first - b.first, dz = a.second - b.second;
        return dx * dx + dz * dz <= snap2;
    };
    for (size_t k = 1; k < m; ++k)
        if (close(out[k], out[k - 1])) out[k] = out[k - 1];
    for (size_t k = m; k-- > 1 && close(out[k], out[0]);) out[k] = out[0];
    return out;
}

// The outline moved inward by `distance` along its normals (Clipper, round
// joins), one point for each of its points (see NearestPoints). Empty when
// nothing is left or the offset splits into pieces.
Outline InwardOffset(const Outline& ring, double distance) {
    constexpr double Units = 1e4;  // Clipper works in integers: 0.1 micrometre steps
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const auto& [x, z] : ring)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x * Units)),
                          static_cast<ClipperLib::cInt>(std::llround(z * Units)));
    if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 0.002 * Units;
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths pieces;
    offset.Execute(pieces, -distance * Units);
    // A ring that splits into pieces (petals narrower than two walls) has no one
    // cavity that the rings around it could join.
    if (pieces.size() != 1) return {};
    const ClipperLib::Path* largest = nullptr;
    double largestArea = 0;
    for (const auto& piece : pieces) {
        const double a = ClipperLib::Area(piece);
        if (a > largestArea) {
            largestArea = a;
            largest = &piece;
        }
    }
    if (!largest || largest->size() < 3) return {};
    Outline poly;
    poly.reserve(largest->size());
    for (const auto& p : *largest) poly.emplace_back(static_cast<double>(p.X) / Units, static_cast<double>(p.Y) / Units);
    OrientCounterClockwise(poly);
    return NearestPoints(poly, ring);
}

// The mesh's indices with every vertex at the place of an earlier one numbered as that one.
std::vector<uint32_t> WeldedIndices(const MeshResult& m) {
    const std::vector<double>& v = m.Vertices;
    // Not finite positions have no order to sort by; nothing is welded then.
    for (double x : v)
        if (!std::isfinite(x)) return m.Indices;
    std::vector<uint32_t> order(v.size() / 3);
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    auto less = [&](uint32_t a, uint32_t b) {
        for (int c = 0; c < 3; ++c)
            if (v[3 * size_t{a} + c] != v[3 * size_t{b} + c]) return v[3 * size_t{a} + c] < v[3 * size_t{b} + c];
        return a < b;
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<uint32_t> first(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t i = order[k];
        const bool twin = k > 0 && v[3 * size_t{i}] == v[3 * size_t{order[k - 1]}] &&
                          v[3 * size_t{i} + 1] == v[3 * size_t{order[k - 1]} + 1] &&
                          v[3 * size_t{i} + 2] == v[3 * size_t{order[k - 1]} + 2];
        first[i] = twin ? first[order[k - 1]] : i;
    }
    std::vector<uint32_t> out(m.Indices.size());
    for (size_t k = 0; k < out.size(); ++k) out[k] = first[m.Indices[k]];
    return out;
}

}  // namespace

int LoftPointsPerRing(Models::MeshQuality quality) {
    const int q = static_cast<int>(quality);
    return (q >= 0 && q <= 4) ? kPointsPerRing[q] : 128;
}

int LoftRingsPerGap(Models::MeshQuality quality) {
    const int q = static_cast<int>(quality);
    return (q >= 0 && q <= 4) ? kRingsPerGap[q] : 12;
}

MeshResult GenerateLoftedMesh(const Models::CeramicModel& model, Models::MeshQuality quality) {
    MeshResult result;
    const auto& drawn = model.DrawnLayers;
    if (drawn.size() < 2) return result;

    std::vector<const Models::DrawnCrossSection*> layers;
    layers.reserve(drawn.size());
    for (const auto& layer : drawn) layers.push_back(&layer);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const auto* a, const auto* b) { return HeightLess(a->HeightRatio, b->HeightRatio); });

    const int64_t P = LoftPointsPerRing(quality);
    const int64_t G = LoftRingsPerGap(quality);
    const int64_t L = static_cast<int64_t>(layers.size());
    const int64_t T = (L - 1) * G + 1;
    const int64_t outerCount = T * P;
    // Checked before anything is resampled or allocated: the worst case adds
    // the cap centre(s) to the outer rings.
    if (outerCount + 2 > MaxMeshVertices) {
        result.Refuse(ErrorKind::TooLarge, TooLargeText(outerCount + 2));
        return result;
    }

    const double H = model.Height * model.ScaleY * model.ScaleUniform;
    const double R = (model.Diameter > 0 ? model.Diameter : 80) / 2;
    const double sx = model.ScaleX * model.ScaleUniform;
    const double sz = model.ScaleZ * model.ScaleUniform;

    std::vector<Outline> outlines;
    outlines.reserve(layers.size());
    for (const auto* layer : layers) {
        outlines.push_back(LayerResampling::ResampleLayer(*layer, static_cast<int>(P)));
        // Each layer runs from +x towards +z, whichever way it was drawn, and
        // starts where it best meets the layer below, so the rings between
        // two layers neither turn inside out nor twist through themselves.
        OrientCounterClockwise(outlines.back());
        if (outlines.size() > 1)
            AlignStart(outlines[outlines.size() - 2], LayerScale(*layers[outlines.size() - 2]), outlines.back(),
                       LayerScale(*layer));
    }
    // The mesh below is wound for outlines running from +x towards +z on an
    // upright body; a mirroring scale or an inverted height turns every
    // triangle round so that it still faces out.
    const bool flip = Sign(sx) * Sign(sz) * Sign(H) < 0;

    // Ring heights, scales and layer brackets.
    std::vector<double> ringY(static_cast<size_t>(T)), ringScale(static_cast<size_t>(T)), ringT(static_cast<size_t>(T));
    std::vector<int32_t> ringGap(static_cast<size_t>(T));
    {
        size_t r = 0;
        for (int64_t g = 0; g + 1 < L; ++g) {
            const auto& A = *layers[static_cast<size_t>(g)];
            const auto& B = *layers[static_cast<size_t>(g + 1)];
            const double yA = A.HeightRatio * H, yB = B.HeightRatio * H;
            const double sA = LayerScale(A), sB = LayerScale(B);
            const int64_t count = (g + 2 == L) ? G + 1 : G;
            for (int64_t s = 0; s < count; ++s, ++r) {
                const double t = static_cast<double>(s) / static_cast<double>(G);
                ringT[r] = t;
                ringGap[r] = static_cast<int32_t>(g);
                ringY[r] = yA + (yB - yA) * t;
                ringScale[r] = sA + (sB - sA) * t;
            }
        }
    }
    const double tw = model.LoftContourRotate.Value() * Pi / 180;
    const double span = ringY[static_cast<size_t>(T - 1)] - ringY[0];
    auto isKeyRing = [&](int64_t r) { return r % G == 0 || r == T - 1; };

    // The mesh through the layer outlines as they stand; band gets, for each triangle, the band
    // of the wall between two rings it belongs to (kNoBand for caps and floor), and untangled
    // flags the rings that had to be cut free of a loop.
    std::vector<uint8_t> untangled;
    size_t cavityRings = 0;  // rings of the inner wall as last built
    auto build = [&](const std::vector<Outline>& outlines, std::vector<uint32_t>& band) {
        const bool closed = model.ClosedSolid;
        const int64_t worstCount = closed ? 2 * outerCount + 2 : outerCount + 2;
        MeshResult result;
        std::vector<double>& verts = result.Vertices;
        // Room for the worst case, but never past the budget: a larger body is refused below.
        verts.reserve(static_cast<size_t>(3 * std::min(worstCount, MaxMeshVertices)));
        verts.resize(static_cast<size_t>(3 * outerCount));
        std::vector<double> centreX(static_cast<size_t>(T)), centreZ(static_cast<size_t>(T));

        std::optional<SeededRandom> rng;
        if (model.LoftRandom) rng.emplace(kWobbleSeed);

        for (int64_t r = 0; r < T; ++r) {
            const size_t ri = static_cast<size_t>(r);
            const Outline& A = outlines[static_cast<size_t>(ringGap[ri])];
            const Outline& B = outlines[static_cast<size_t>(ringGap[ri]) + 1];
            const double t = ringT[ri];
            const double y = ringY[ri];
            const double fraction = span < 1e-9 ? 0.0 : (y - ringY[0]) / span;
            const double c = std::cos(tw * fraction), s = std::sin(tw * fraction);
            const double scale = ringScale[ri];
            const bool wobble = rng && !isKeyRing(r);
            double sumX = 0, sumZ = 0;
            double* out = verts.data() + 3 * r * P;
            for (int64_t p = 0; p < P; ++p) {
                const auto& a = A[static_cast<size_t>(p)];
                const auto& b = B[static_cast<size_t>(p)];
                double x = a.first + (b.first - a.first) * t;
                double z = a.second + (b.second - a.second) * t;
                if (wobble) {
                    const double f = 1 + (rng->NextDouble() - 0.5) * 2 * kWobbleAmount;
                    x *= f;
                    z *= f;
                }
                const double wx = (x * c - z * s) * R * sx * scale;
                const double wz = (x * s + z * c) * R * sz * scale;
                out[3 * p] = wx;
                out[3 * p + 1] = y;
                out[3 * p + 2] = wz;
                sumX += wx;
                sumZ += wz;
            }
            centreX[ri] = sumX / static_cast<double>(P);
            centreZ[ri] = sumZ / static_cast<double>(P);
        }
        result.OuterVertexCount = static_cast<int>(outerCount);
        // A blend of two very different outlines can loop over itself; the wall through it would
        // cross itself there.
        untangled.assign(static_cast<size_t>(T), 0);
        ParallelFor(static_cast<size_t>(T), [&](size_t ri) {
            untangled[ri] = UntangleRing(verts.data() + 3 * static_cast<int64_t>(ri) * P, P);
        });
        for (int64_t r = 0; r < T; ++r) {
            if (!untangled[static_cast<size_t>(r)]) continue;
            double sumX = 0, sumZ = 0;
            const double* ring = verts.data() + 3 * r * P;
            for (int64_t p = 0; p < P; ++p) {
                sumX += ring[3 * p];
                sumZ += ring[3 * p + 2];
            }
            centreX[static_cast<size_t>(r)] = sumX / static_cast<double>(P);
            centreZ[static_cast<size_t>(r)] = sumZ / static_cast<double>(P);
        }

        // Rings as flat outlines (x, z), turned so that they run counter-clockwise
        // also under a mirroring scale; Flat() maps a point back.
        const bool mirrored = Sign(sx) * Sign(sz) < 0;
        auto ringOutline = [&](const double* ring) {
            Outline o(static_cast<size_t>(P));
            for (int64_t p = 0; p < P; ++p)
                o[static_cast<size_t>(p)] = {mirrored ? -ring[3 * p] : ring[3 * p], ring[3 * p + 2]};
            return o;
        };
        auto unflat = [&](const std::pair<double, double>& q) { return mirrored ? -q.first : q.first; };

        // Inner wall: each ring's outline moved inward by the wall thickness along
        // its normals, so concave outlines keep their wall everywhere; rings below
        // the floor have none.
        const double wall = Models::BuiltWallMm(model);
        const double floorY = ringY[0] + std::max(0.0, model.BottomThickness);
        const double topY = ringY[static_cast<size_t>(T - 1)];
        std::vector<Outline> inner;  // rings r0 ... rc
        int64_t r0 = -1;
        if (closed) {
            // The offsets of the rings at or above the floor are independent: made in parallel.
            std::vector<Outline> offsets(static_cast<size_t>(T));
            ParallelFor(static_cast<size_t>(T), [&](size_t ri) {
                if (!(ringY[ri] >= floorY)) return;
                offsets[ri] = InwardOffset(ringOutline(verts.data() + 3 * static_cast<int64_t>(ri) * P), wall);
            });
            for (int64_t r = 0; r < T; ++r) {
                const size_t ri = static_cast<size_t>(r);
                if (!(ringY[ri] >= floorY)) {
                    if (r0 >= 0) break;
                    continue;
                }
                // A closed top keeps a lid of a wall's thickness above the cavity.
                if (r0 >= 0 && !model.OpenTop && ringY[ri] > topY - wall) break;
                Outline in = std::move(offsets[ri]);
                if (in.empty()) {
                    if (r0 < 0) continue;
                    break;  // too narrow for a cavity: it ends below
                }
                if (r0 < 0) r0 = r;
                inner.push_back(std::move(in));
            }
        }
        // The cavity needs two rings; a closed top needs its lid ring above them.
        if (inner.size() < 2) {
            inner.clear();
            r0 = -1;
        }
        const int64_t rc = r0 >= 0 ? r0 + static_cast<int64_t>(inner.size()) - 1 : -1;  // last inner ring
        cavityRings = inner.size();
        const bool rim = r0 >= 0 && model.OpenTop && rc == T - 1;
        const bool topCap = !model.OpenTop || (r0 >= 0 && !rim);
        const int64_t M = r0 >= 0 ? T - r0 : 0;
        const int64_t vertexCount = outerCount + 1 + (topCap && r0 < 0 ? 1 : 0) + (M > 0 ? M * P + 1 : 0);
        if (vertexCount > MaxMeshVertices) {
            result = MeshResult{};
            result.Refuse(ErrorKind::TooLarge, TooLargeText(vertexCount));
            return result;
        }

        std::vector<uint32_t>& idx = result.Indices;
        idx.reserve(static_cast<size_t>(3 * ((T - 1) * P * 2 + 2 * P + (M > 0 ? (M - 1) * P * 2 + 3 * P : P))));
        // Triangles are given in their outward order for outlines running from +x
        // towards +z; `flip` reverses them all.
        band.clear();
        band.reserve(idx.capacity() / 3);
        uint32_t inBand = kNoBand;
        auto tri = [&](int64_t a, int64_t b, int64_t c) {
            idx.push_back(static_cast<uint32_t>(a));
            idx.push_back(static_cast<uint32_t>(flip ? c : b));
            idx.push_back(static_cast<uint32_t>(flip ? b : c));
            band.push_back(inBand);
        };
        auto addVertex = [&](double x, double y, double z) {
            verts.push_back(x);
            verts.push_back(y);
            verts.push_back(z);
            return static_cast<int64_t>(verts.size() / 3 - 1);
        };
        // A flat cap over ring `first` (P vertices from there, outline `o`): the fan
        // from `centre` (when there is one, >= 0) where it covers the outline once,
        // else a triangulation of the outline itself. `up` faces it up (+y), else down.
        auto cap = [&](int64_t first, const Outline& o, int64_t centre, double cx, double cz, bool up) {
            const std::pair<double, double> c{mirrored ? -cx : cx, cz};
            if (centre >= 0 && Triangulation::FanCovers(o, c)) {
                for (int64_t p = 0; p < P; ++p) {
                    const int64_t q = (p + 1) % P;
                    if (up) tri(centre, first + q, first + p);
                    else tri(centre, first + p, first + q);
                }
                return;
            }
            for (const auto& t : Triangulation::Polygon(o)) {
                if (up) tri(first + t[0], first + t[2], first + t[1]);
                else tri(first + t[0], first + t[1], first + t[2]);
            }
        };

        // Outer wall, closed round the outline.
        for (int64_t r = 0; r + 1 < T; ++r) {
            inBand = static_cast<uint32_t>(r);
            for (int64_t p = 0; p < P; ++p) {
                const int64_t q = (p + 1) % P;
                const int64_t a = r * P + p, b = r * P + q, c = a + P, d = b + P;
                tri(a, c, b);
                tri(b, c, d);
            }
        }
        inBand = kNoBand;
        // Bottom cap, facing down.
        const int64_t cb = addVertex(centreX[0], ringY[0], centreZ[0]);
        cap(0, ringOutline(verts.data()), cb, centreX[0], centreZ[0], false);

        const int64_t top = (T - 1) * P;
        const size_t last = static_cast<size_t>(T - 1);
        if (topCap && r0 < 0) {
            const int64_t ct = addVertex(centreX[last], ringY[last], centreZ[last]);
            cap(top, ringOutline(verts.data() + 3 * top), ct, centreX[last], centreZ[last], true);
        }
        if (M > 0) {
            const int64_t ib = outerCount + 1;
            for (int64_t r = r0; r < T; ++r) {
                const size_t ri = static_cast<size_t>(r);
                if (r > rc) {
                    // Above the cavity (inside a closed top): kept in place, unused.
                    for (int64_t p = 0; p < P; ++p) addVertex(centreX[ri], ringY[ri], centreZ[ri]);
                    continue;
                }
                for (const auto& q : inner[static_cast<size_t>(r - r0)]) addVertex(unflat(q), ringY[ri], q.second);
            }
            // Inner wall, facing the cavity.
            for (int64_t k = 0; k < rc - r0; ++k) {
                inBand = static_cast<uint32_t>(r0 + k);
                for (int64_t p = 0; p < P; ++p) {
                    const int64_t q = (p + 1) % P;
                    const int64_t a = ib + k * P + p, b = ib + k * P + q, c = a + P, d = b + P;
                    // Points facing one corner of the offset share it: no triangle there.
                    if (!SamePosition(verts, a, b)) tri(a, b, c);
                    if (!SamePosition(verts, c, d)) tri(b, d, c);
                }
            }
            inBand = kNoBand;
            // Inside floor at the first inner ring, facing up.
            const size_t rf = static_cast<size_t>(r0);
            const int64_t cf = addVertex(centreX[rf], ringY[rf], centreZ[rf]);
            cap(ib, inner.front(), cf, centreX[rf], centreZ[rf], true);
            const int64_t it = ib + (rc - r0) * P;
            if (rim) {
                inBand = static_cast<uint32_t>(T - 2);  // it meets the last band's walls
                // Rim joining the outer and inner top rings: quads where they cover
                // the ring once, else a triangulation of the ring between them.
                const Outline outerTop = ringOutline(verts.data() + 3 * top);
                if (Triangulation::StripCovers(outerTop, inner.back())) {
                    for (int64_t p = 0; p < P; ++p) {
                        const int64_t q = (p + 1) % P;
                        tri(top + p, it + p, top + q);
                        tri(it + p, it + q, top + q);
                    }
                } else {
                    for (const auto& t : Triangulation::Ring(outerTop, inner.back())) {
                        auto at = [&](uint32_t k) { return k < P ? top + k : it + (k - P); };
                        tri(at(t[0]), at(t[2]), at(t[1]));
                    }
                }
            } else {
                // The cavity's ceiling under a closed top, facing down into it, and
                // the top itself over the outer top ring.
                cap(it, inner.back(), -1, 0, 0, false);
                cap(top, ringOutline(verts.data() + 3 * top), -1, 0, 0, true);
            }
        }
        return result;
    };

    std::vector<uint32_t> band;
    MeshResult mesh = build(outlines, band);
    if (!mesh.Ok() || L < 2) return mesh;
    const size_t builtCavity = cavityRings;
    // Layers matched point for point can still fold the wall between them: each ring simple,
    // but the quads between two rings sheared across their neighbours, or the inner wall
    // through the outer. Triangles of bands apart lie at heights apart, so each band is
    // searched with the next one only (the rim with the last). One layer of a folded gap takes
    // its points again, matched to the other (MatchPoints), under a few weights of the outlines'
    // directions; the first mesh without folds is kept, else the one with fewest. Walls that do
    // not fold keep their points.
    const size_t bands = static_cast<size_t>(T - 1);
    auto foldedGaps = [&](const MeshResult& m, const std::vector<uint32_t>& indices, const std::vector<uint32_t>& b,
                          std::vector<uint8_t>& gaps) {
        const std::vector<uint8_t> withNext = SliverRings(m.Vertices.data(), P, bands);
        const std::vector<uint32_t> folded =
            FindCrossingsInGroups(m.Vertices, indices, BandsToSearch(m, b, bands, withNext, false), bands, withNext);
        size_t count = 0;
        for (size_t r = 0; r < bands; ++r) {
            if (!folded[r]) continue;
            count += folded[r];
            gaps[static_cast<size_t>(ringGap[r])] = 1;
        }
        // A ring between layers cut free of a loop bunches points where it was cut, and the
        // slivers there all but cross: its gap is matched again too.
        for (size_t r = 0; r < untangled.size(); ++r) {
            if (!untangled[r] || isKeyRing(static_cast<int64_t>(r))) continue;
            ++count;
            gaps[static_cast<size_t>(ringGap[std::min(r, bands - 1)])] = 1;
        }
        return count;
    };
    std::vector<uint8_t> gaps(static_cast<size_t>(L - 1), 0);
    size_t fewest = foldedGaps(mesh, mesh.Indices, band, gaps);
    if (fewest == 0) return mesh;
    // Past this point the mesh is in doubt: a candidate wins by fewer crossing triangles in a
    // search of the whole mesh, then by fewer folds or loops.
    size_t fewestCrossing = FindCrossingTriangles(mesh.Vertices, mesh.Indices).size();
    // The layer `take` takes its points again, matched to its neighbour `keep` as matched so far.
    auto rematchLayer = [&](std::vector<Outline>& matched, int64_t keep, int64_t take, double weight) {
        const auto& taken = *layers[static_cast<size_t>(take)];
        Outline dense = LayerResampling::ResampleLayer(taken, static_cast<int>(kDenseMatch * P));
        OrientCounterClockwise(dense);
        Outline points = MatchPoints(matched[static_cast<size_t>(keep)], LayerScale(*layers[static_cast<size_t>(keep)]),
                                     dense, LayerScale(taken), sx, sz, weight);
        if (!points.empty()) matched[static_cast<size_t>(take)] = std::move(points);
    };
    // The kept mesh's bands and loops, for a second look at it.
    std::vector<uint32_t> keptBand = band;
    std::vector<uint8_t> keptUntangled = untangled;
    size_t keptCount = 0;  // candidates kept so far
    // Set once a match would have been clean but for closing the cavity.
    bool sealedClean = false;
    // Builds a candidate and keeps it where it is better; true once the mesh is clean. again gets
    // the candidate's folded gaps (none when it could not be built). With `weld`, corners at one
    // place count as one (see below).
    auto consider = [&](const std::vector<Outline>& matched, std::vector<uint8_t>& again, bool weld) {
        again.clear();
        std::vector<uint32_t> tried;
        MeshResult candidate = build(matched, tried);
        if (!candidate.Ok()) return false;
        again.assign(static_cast<size_t>(L - 1), 0);
        const std::vector<uint32_t> welded = weld ? WeldedIndices(candidate) : std::vector<uint32_t>{};
        const std::vector<uint32_t>& indices = weld ? welded : candidate.Indices;
        const size_t folds = foldedGaps(candidate, indices, tried, again);
        const size_t crossing = folds < fewest || fewestCrossing > 0
                                    ? FindCrossingTriangles(candidate.Vertices, indices).size()
                                    : 1;
        // Matched otherwise, a ring between the layers can pinch too narrow for the cavity, which
        // would end there and close an open vessel halfway up: such a match is not taken.
        if (cavityRings < builtCavity) {
            sealedClean = sealedClean || (folds == 0 && crossing == 0);
            again.clear();
            return false;
        }
        if (crossing < fewestCrossing || (crossing == fewestCrossing && folds < fewest)) {
            fewest = folds;
            fewestCrossing = crossing;
            mesh = std::move(candidate);
            keptBand = std::move(tried);
            keptUntangled = untangled;
            ++keptCount;
        }
        return fewest == 0 && fewestCrossing == 0;
    };
    // Each way keeps one layer, the anchor, and matches the others outward from it: the gaps above
    // take their upper layer from the one below, those below their lower layer from the one
    // above. An anchor over a gap that does not fold matches as the one below it does.
    auto rematchFrom = [&](std::vector<Outline>& matched, int64_t anchor, int64_t g, double weight) {
        if (g < anchor) rematchLayer(matched, g + 1, g, weight);
        else rematchLayer(matched, g, g + 1, weight);
    };
    auto outward = [&](int64_t anchor) {
        std::vector<int64_t> order;
        for (int64_t g = anchor - 1; g >= 0; --g) order.push_back(g);
        for (int64_t g = anchor; g + 1 < L; ++g) order.push_back(g);
        return order;
    };
    // Corners are told apart by number in the search, so an inner ring touching itself (two of
    // its points at one place, where a narrow waist pinches its offset) looks like a crossing
    // there. The second look counts them as one: a mesh that only touches like that is kept.
    auto secondLook = [&] {
        std::vector<uint8_t> seen(static_cast<size_t>(L - 1), 0);
        const std::vector<uint8_t> last = untangled;
        untangled = keptUntangled;
        const std::vector<uint32_t> welded = WeldedIndices(mesh);
        const size_t folds = foldedGaps(mesh, welded, keptBand, seen);
        const size_t crossing = FindCrossingTriangles(mesh.Vertices, welded).size();
        untangled = last;
        return std::pair{folds, crossing};
    };
    std::vector<uint8_t> again;
    size_t looked = 0;  // 1 + the kept count at the last second look
    for (int64_t anchor = 0; anchor < std::min<int64_t>(L, 2); ++anchor) {
        if (anchor > 0 && !gaps[static_cast<size_t>(anchor - 1)]) continue;
        for (double weight : kMatchTurnWeights) {
            std::vector<Outline> matched = outlines;
            std::vector<uint8_t> rematch = gaps;
            // A second round also takes the gaps that fold only once a layer beside them moved.
            for (int round = 0; round < 2; ++round) {
                for (int64_t g : outward(anchor))
                    if (rematch[static_cast<size_t>(g)]) rematchFrom(matched, anchor, g, weight);
                if (consider(matched, again, false)) return mesh;
                // Once the first clean match closed the cavity, each mesh kept may only touch.
                if (sealedClean && looked != keptCount + 1) {
                    looked = keptCount + 1;
                    if (secondLook() == std::pair<size_t, size_t>{0, 0}) return mesh;
                }
                if (again.empty()) break;
                bool more = false;
                for (size_t g = 0; g < again.size(); ++g) {
                    more = more || (again[g] && !rematch[g]);
                    rematch[g] = rematch[g] || again[g];
                }
                if (!more) break;
            }
        }
    }
    if (L < 3) return mesh;
    // Past three layers a middle one meets two gaps, and no one weight may suit both; from here
    // on, corners at one place count as one.
    std::tie(fewest, fewestCrossing) = secondLook();
    if (fewest == 0 && fewestCrossing == 0) return mesh;
    // Outward from each anchor, each gap that folds takes the first weight that leaves it flat,
    // the gaps before it kept.
    for (int64_t anchor = 0; anchor < L; ++anchor) {
        if (anchor > 0 && !gaps[static_cast<size_t>(anchor - 1)]) continue;
        std::vector<Outline> matched = outlines;
        std::vector<uint8_t> folded = gaps;
        for (int64_t g : outward(anchor)) {
            if (!folded[static_cast<size_t>(g)]) continue;
            for (double weight : kMatchTurnWeights) {
                std::vector<Outline> trial = matched;
                rematchFrom(trial, anchor, g, weight);
                if (consider(trial, again, true)) return mesh;
                if (again.empty() || again[static_cast<size_t>(g)]) continue;
                matched = std::move(trial);
                for (size_t k = 0; k < again.size(); ++k) folded[k] = folded[k] || again[k];
                break;
            }
        }
    }
    return mesh;
}

size_t TakeBackCrossingWallMoves(MeshResult& mesh, const std::vector<double>& before) {
    const std::vector<double>& v = before;
    if (v.size() != mesh.Vertices.size() || mesh.OuterVertexCount < 2) return 0;
    const size_t outer = static_cast<size_t>(mesh.OuterVertexCount);
    if (outer > v.size() / 3) return 0;
    // The outer rings as built: P points a ring at one height each, rising.
    size_t P = 1;
    while (P < outer && v[3 * P + 1] == v[1]) ++P;
    const size_t T = outer / P;
    if (T < 2 || T * P != outer) return 0;
    std::vector<double> ringY(T);
    for (size_t r = 0; r < T; ++r) {
        ringY[r] = v[3 * r * P + 1];
        for (size_t p = 0; p < P; ++p)
            if (v[3 * (r * P + p) + 1] != ringY[r]) return 0;
        if (r > 0 && !(ringY[r] > ringY[r - 1])) return 0;
    }
    // Each triangle's band from its lowest and highest corner. Flat ones (the caps, the floor and
    // the top, left to RecloseMovedTop) are not looked at.
    const std::vector<uint32_t>& idx = mesh.Indices;
    std::vector<uint32_t> band(idx.size() / 3, kNoBand);
    ParallelForChunks(band.size(), [&](size_t b, size_t e) {
        for (size_t t = b; t < e; ++t) {
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (int k = 0; k < 3; ++k) {
                const double y = v[3 * size_t{idx[3 * t + k]} + 1];
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
            const auto at = std::lower_bound(ringY.begin(), ringY.end(), lo);
            if (at + 1 < ringY.end() && *at == lo && at[1] == hi) band[t] = static_cast<uint32_t>(at - ringY.begin());
        }
    }, 0, 16384);
    // Only pairs with a moved triangle are searched: where the texture moved the outer wall
    // alone, a band whose outer wall is proven apart is left out whole.
    bool outerOnly = true;
    for (size_t i = 3 * outer; i < v.size() && outerOnly; ++i) outerOnly = v[i] == mesh.Vertices[i];
    const std::vector<uint8_t> withNext = SliverRings(v.data(), static_cast<int64_t>(P), T - 1);
    return UndoCrossingMovesInGroups(mesh.Vertices, before, idx, BandsToSearch(mesh, band, T - 1, withNext, outerOnly),
                                     T - 1, withNext);
}

void RecloseMovedTop(MeshResult& mesh) {
    const std::vector<double>& v = mesh.Vertices;
    std::vector<uint32_t>& idx = mesh.Indices;
    const size_t n = v.size() / 3;
    if (n == 0 || idx.size() < 6) return;
    double top = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) top = std::max(top, v[3 * i + 1]);
    // The flat top: triangles with every corner in the highest plane (the moves are radial).
    // Its signed areas add up to the area inside its outlines, folded or not, which gives the
    // way it faces; a triangle turned the other way is folded over its neighbours. With none,
    // the triangles cover the top once (where its outlines do not cross themselves).
    auto upward = [&](const uint32_t* t) {
        const double* a = v.data() + 3 * size_t{t[0]};
        const double* b = v.data() + 3 * size_t{t[1]};
        const double* c = v.data() + 3 * size_t{t[2]};
        return (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
    };
    std::vector<uint32_t> flat;
    double facing = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (v[3 * a + 1] != top || v[3 * b + 1] != top || v[3 * c + 1] != top) continue;
        flat.push_back(static_cast<uint32_t>(t));
        facing += upward(&idx[t]);
    }
    if (flat.size() < 2) return;
    auto folded = [&](const std::vector<uint32_t>& triangles, const std::vector<uint32_t>& offsets) {
        size_t count = 0;
        for (uint32_t t : offsets) count += upward(&triangles[t]) * facing < 0;
        return count;
    };
    const size_t before = folded(idx, flat);
    if (before == 0) return;

    // Its outlines in ring order: the outer top ring (the last of the outer rings) and, for a
    // rim, the inner top ring after it; a lid's centre, where it has one, is left out.
    std::vector<uint32_t> corners;
    corners.reserve(3 * flat.size());
    for (uint32_t t : flat) corners.insert(corners.end(), idx.begin() + t, idx.begin() + t + 3);
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    const uint32_t outerCount = static_cast<uint32_t>(std::max(mesh.OuterVertexCount, 0));
    const auto split = std::lower_bound(corners.begin(), corners.end(), outerCount);
    std::vector<std::vector<uint32_t>> loops;
    loops.emplace_back(corners.begin(), split);
    if (corners.end() - split > 1) loops.emplace_back(split, corners.end());
    // The inner ring may leave out points at one place with a neighbour (at an offset's corner).
    const size_t ringSize = loops[0].size();
    for (const auto& loop : loops)
        if (loop.size() < 3 || loop.back() - loop.front() + 1 > ringSize) return;
    if (loops[0].back() + 1 != outerCount || loops[0].size() != loops[0].back() - loops[0].front() + 1) return;
    std::vector<Triangulation::Point> rings[2];
    for (size_t l = 0; l < loops.size(); ++l) {
        for (uint32_t i : loops[l]) rings[l].emplace_back(v[3 * i], v[3 * i + 2]);
        if (Triangulation::SignedArea2(rings[l]) < 0) {
            std::reverse(rings[l].begin(), rings[l].end());
            std::reverse(loops[l].begin(), loops[l].end());
        }
    }
    if (loops.size() == 2 && Triangulation::SignedArea2(rings[0]) < Triangulation::SignedArea2(rings[1])) {
        std::swap(rings[0], rings[1]);
        std::swap(loops[0], loops[1]);
    }
    const std::vector<Triangulation::Triangle> cut =
        loops.size() == 1 ? Triangulation::Polygon(rings[0]) : Triangulation::Ring(rings[0], rings[1]);
    if (cut.empty()) return;

    // The mesh with the flat top cut again; kept only where that folds less.
    std::vector<uint32_t> again;
    again.reserve(idx.size() - 3 * flat.size() + 3 * cut.size());
    std::vector<uint8_t> isFlat(idx.size() / 3, 0);
    for (uint32_t t : flat) isFlat[t / 3] = 1;
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        if (!isFlat[t / 3]) again.insert(again.end(), idx.begin() + static_cast<std::ptrdiff_t>(t),
                                         idx.begin() + static_cast<std::ptrdiff_t>(t + 3));
    const size_t outer = loops[0].size();
    auto corner = [&](uint32_t k) { return k < outer ? loops[0][k] : loops[1][k - outer]; };
    std::vector<uint32_t> fresh;
    fresh.reserve(cut.size());
    // Counter-clockwise in (x, z) faces down (-y); the old top's facing is kept.
    const bool up = facing > 0;
    for (const auto& t : cut) {
        fresh.push_back(static_cast<uint32_t>(again.size()));
        again.push_back(corner(t[0]));
        again.push_back(corner(up ? t[2] : t[1]));
        again.push_back(corner(up ? t[1] : t[2]));
    }
    if (folded(again, fresh) < before) idx = std::move(again);
}

}  // namespace Kelmora::Services::Loft
