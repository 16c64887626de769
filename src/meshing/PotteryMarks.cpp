#include "meshing/PotteryMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "meshing/MeshCrossings.h"
#include "meshing/PotteryToolShapes.h"
#include "model/Numeric.h"
#include "model/Parallel.h"
#include "model/WallRules.h"

namespace Kelmora::Services::PotteryMarks {

namespace {

using PotteryTools::Outline;

constexpr int kColumns = 32;
constexpr int kRows = 16;
constexpr int kBuckets = kColumns * kRows;

struct PreparedMark {
    double Theta, Hr, U, V, Sharpness;
    Models::CarveFalloffProfile Profile;
    const Outline* Poly;  // the stamp outline, or nullptr for a radial curve
    double Depth, Sign, CosR, SinR;
    double SafeU, SafeV;  // max(0.01, U), max(0.01, V)
    double Reach;         // no vertex farther than this (mm, along the surface) is inside 1.6 x the mark
};

struct MarkRange {
    int ColumnStart, ColumnCount, RowLo, RowHi;
};

// The marks that may reach each bucket, in mark order (compressed rows).
struct BucketGrid {
    std::array<uint32_t, kBuckets + 1> Offsets{};
    std::vector<uint32_t> Marks;
};

double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1.0) : 0.0; }

MarkRange RangeOf(const PreparedMark& m, double rEst, double H) {
    MarkRange range{0, 0, 0, -1};
    const double alpha = m.U / std::max(1.0, 0.5 * rEst);
    const double beta = m.V / H;
    const double a = (m.Theta + Pi) / TwoPi;
    const double lo = std::floor((a - alpha / TwoPi) * kColumns);
    const double hi = std::ceil((a + alpha / TwoPi) * kColumns);
    if (!(hi - lo + 1 < kColumns)) {  // the whole circumference, each column once
        range.ColumnStart = 0;
        range.ColumnCount = kColumns;
    } else {
        double start = std::fmod(lo, static_cast<double>(kColumns));
        if (start < 0) start += kColumns;
        range.ColumnStart = static_cast<int>(start);
        range.ColumnCount = static_cast<int>(hi - lo) + 1;
    }
    const double rowLo = std::max(0.0, std::floor((m.Hr - beta) * kRows));
    const double rowHi = std::min(static_cast<double>(kRows - 1), std::ceil((m.Hr + beta) * kRows));
    if (rowLo <= rowHi) {  // false also for NaN
        range.RowLo = static_cast<int>(rowLo);
        range.RowHi = static_cast<int>(rowHi);
    }
    return range;
}

BucketGrid BuildGrid(const std::vector<PreparedMark>& marks, double rEst, double H) {
    BucketGrid grid;
    std::vector<MarkRange> ranges;
    ranges.reserve(marks.size());
    std::array<uint32_t, kBuckets> counts{};
    auto forEachBucket = [](const MarkRange& r, auto&& body) {
        for (int row = r.RowLo; row <= r.RowHi; ++row)
            for (int k = 0; k < r.ColumnCount; ++k) body(row * kColumns + (r.ColumnStart + k) % kColumns);
    };
    for (const PreparedMark& m : marks) {
        ranges.push_back(RangeOf(m, rEst, H));
        forEachBucket(ranges.back(), [&](int b) { ++counts[static_cast<size_t>(b)]; });
    }
    for (int b = 0; b < kBuckets; ++b) grid.Offsets[b + 1] = grid.Offsets[b] + counts[b];
    grid.Marks.resize(grid.Offsets[kBuckets]);
    std::array<uint32_t, kBuckets> fill{};
    for (size_t k = 0; k < marks.size(); ++k) {
        forEachBucket(ranges[k], [&](int b) {
            const size_t bi = static_cast<size_t>(b);
            grid.Marks[grid.Offsets[bi] + fill[bi]++] = static_cast<uint32_t>(k);
        });
    }
    return grid;
}

struct Located {
    double R, Phi, H;
    int Bucket;
};

// False for vertices on the axis, outside the height range or in an empty bucket.
// phi, when known, is std::atan2(v[2], v[0]) worked out before.
bool Locate(const double* v, double H, const BucketGrid& grid, Located& out, const double* phi = nullptr) {
    const double x = v[0], y = v[1], z = v[2];
    out.R = std::sqrt(x * x + z * z);
    if (!(out.R >= 0.0001)) return false;
    out.Phi = phi ? *phi : std::atan2(z, x);
    out.H = y / H;
    const double rowF = out.H * kRows;
    if (!(rowF > -1 && rowF < kRows)) return false;  // truncation gives a row outside 0..15
    const int row = static_cast<int>(rowF);
    int column = static_cast<int>(((out.Phi + Pi) / TwoPi) * kColumns) % kColumns;
    if (column < 0) column += kColumns;
    out.Bucket = row * kColumns + column;
    return grid.Offsets[out.Bucket + 1] > grid.Offsets[out.Bucket];
}

// The vertex in the mark's own normalised axes. False when the vertex is
// surely beyond 1.6 x the mark (nu and nv are then not set): the rotation
// keeps lengths, so |dy| and |arc| are at most the largest half-size times sqrt(1.6).
inline bool MarkCoordinates(const PreparedMark& m, const Located& at, double H, double& nu, double& nv) {
    const double dy = (at.H - m.Hr) * H;
    if (std::abs(dy) > m.Reach) return false;
    const double arc = NormalizeAngle(at.Phi - m.Theta) * std::max(at.R, 0.001);
    if (std::abs(arc) > m.Reach) return false;
    const double lu = arc * m.CosR + dy * m.SinR;
    const double lv = -arc * m.SinR + dy * m.CosR;
    nu = lu / m.SafeU;
    nv = lv / m.SafeV;
    return true;
}

// Slides a vertex near a stamp's edge onto the outline, keeping its distance from the axis.
void SnapToStamp(double* v, const Located& at, const std::vector<PreparedMark>& marks, const BucketGrid& grid,
                 double H, double snapStrength) {
    const PreparedMark* best = nullptr;
    double bestD = 0.4, bestNu = 0, bestNv = 0;
    for (uint32_t s = grid.Offsets[at.Bucket]; s < grid.Offsets[at.Bucket + 1]; ++s) {
        const PreparedMark& m = marks[grid.Marks[s]];
        if (!m.Poly) continue;
        double nu, nv;
        if (!MarkCoordinates(m, at, H, nu, nv) || !(nu * nu + nv * nv <= 1.6)) continue;
        const double d = PotteryTools::PolygonDistance(*m.Poly, -nu, nv);
        if (d < bestD) {
            bestD = d;
            best = &m;
            bestNu = nu;
            bestNv = nv;
        }
    }
    if (!best) return;
    const PreparedMark& m = *best;
    const Outline& poly = *m.Poly;
    const double g = std::max(1.0, 12 / std::max(1.0, m.U));
    const double e0 = std::clamp(0.05 * g, 0.05, 0.2);
    const double e1 = std::clamp(0.14 * g, 0.14, 0.4);
    double pu = -bestNu, pv = bestNv;
    const double sd = PotteryTools::PolygonSdfSigned(poly, pu, pv);
    const double ad = std::abs(sd);
    double w = 0;
    if (ad <= e0) {
        w = 1;
    } else if (ad < e1) {
        const double s = (ad - e0) / (e1 - e0);
        w = 1 - s * s * (3 - 2 * s);
    }
    const double ws = w * snapStrength;
    if (ws <= 0.0001) return;
    const double sigma = sd >= 0 ? 1.0 : -1.0;
    const double tgt = sd * (1 - ws) + sigma * 0.0005 * ws;
    for (int iter = 0; iter < 4; ++iter) {
        const double f = PotteryTools::PolygonSdfSigned(poly, pu, pv) - tgt;
        if (std::abs(f) < 0.0001) break;
        const double gx = (PotteryTools::PolygonSdfSigned(poly, pu + 0.01, pv) -
                           PotteryTools::PolygonSdfSigned(poly, pu - 0.01, pv)) / 0.02;
        const double gy = (PotteryTools::PolygonSdfSigned(poly, pu, pv + 0.01) -
                           PotteryTools::PolygonSdfSigned(poly, pu, pv - 0.01)) / 0.02;
        const double g2 = gx * gx + gy * gy;
        if (g2 < 1e-8) break;
        double step = f / g2;
        const double move = std::abs(f) / std::sqrt(g2);
        if (move > 0.2) step *= 0.2 / move;
        pu -= step * gx;
        pv -= step * gy;
    }
    const double lu = -pu * m.U, lv = pv * m.V;
    const double arc = lu * m.CosR - lv * m.SinR;
    const double dy = lu * m.SinR + lv * m.CosR;
    const double phi = m.Theta + arc / std::max(at.R, 0.001);
    const double y = (m.Hr + dy / H) * H;
    if (y >= 0 && y <= H) {
        v[0] = at.R * std::cos(phi);
        v[1] = y;
        v[2] = at.R * std::sin(phi);
    }
}

}  // namespace

namespace {

// The marks of one model, ready to place.
struct MarkSet {
    std::vector<PreparedMark> Marks;
    BucketGrid Grid;
    double H = 1, MaxIn = 0, MaxOut = 0, SnapStrength = 0;
    bool AnyPoly = false;
};

bool PrepareMarks(const Models::CeramicModel& model, MarkSet& set) {
    const auto& source = model.PotteryMarks;
    const double H = std::max(0.001, model.Height * model.ScaleY * model.ScaleUniform);
    const double rEst = std::max(1.0, (model.Diameter > 0 ? model.Diameter : 80) / 2 * 0.55);

    std::vector<PreparedMark>& marks = set.Marks;
    marks.reserve(std::min(source.size(), MaxMarks));
    const size_t firstMark = source.size() > MaxMarks ? source.size() - MaxMarks : 0;
    for (size_t k = firstMark; k < source.size(); ++k) {
        const Models::PotteryMark& mark = source[k];
        const int type = static_cast<int>(mark.Type);
        if (type != 0 && type != 2) continue;
        if (!(mark.Radius > 0) || !(mark.Depth > 0)) continue;
        // A mark with no finite place or size cannot be located on the surface.
        if (!std::isfinite(mark.Theta) || !std::isfinite(mark.HeightRatio) || !std::isfinite(mark.Radius)) continue;
        const auto tool = PotteryTools::ShapeProfile(mark.Shape, mark.Orientation, mark.Radius, mark.Falloff);
        PreparedMark m;
        m.Theta = mark.Theta;
        m.Hr = mark.HeightRatio;
        m.U = tool.U;
        m.V = tool.V;
        m.Sharpness = tool.Sharpness;
        m.Profile = tool.Profile;
        m.Poly = PotteryTools::PolyForPatternProfile(tool.Profile);
        m.Depth = mark.Depth;
        m.Sign = type == 0 ? 1.0 : -1.0;
        const double rho = mark.RotationDeg * Pi / 180;
        m.CosR = std::cos(rho);
        m.SinR = std::sin(rho);
        m.SafeU = std::max(0.01, m.U);
        m.SafeV = std::max(0.01, m.V);
        // A small margin keeps the shortcut from ever rejecting a vertex that
        // the exact test (with its rounding) would accept.
        m.Reach = std::max(m.SafeU, m.SafeV) * std::sqrt(1.6) * 1.001 + 1e-9;
        set.AnyPoly = set.AnyPoly || m.Poly != nullptr;
        marks.push_back(m);
    }
    if (marks.empty()) return false;

    set.Grid = BuildGrid(marks, rEst, H);
    set.H = H;
    const double wall = Models::MarkedWallMm(model);
    set.MaxIn = std::max(0.5, 0.8 * wall);
    set.MaxOut = 1.5 * wall;
    set.SnapStrength = Clamp01(model.PotteryStampSnapStrength);
    return true;
}

// The marks' radial move of one vertex, located at `at`.
void DisplaceAt(double* v, const Located& at, const MarkSet& set) {
    double total = 0;
    for (uint32_t s = set.Grid.Offsets[at.Bucket]; s < set.Grid.Offsets[at.Bucket + 1]; ++s) {
        const PreparedMark& m = set.Marks[set.Grid.Marks[s]];
        double nu, nv;
        if (!MarkCoordinates(m, at, set.H, nu, nv)) continue;
        const double r2 = nu * nu + nv * nv;
        if (!(r2 < 1)) continue;
        const double weight = m.Poly ? (PotteryTools::PointInPolygon(*m.Poly, -nu, nv) ? 1.0 : 0.0)
                                     : PotteryTools::EvaluateFalloff(r2, m.Sharpness, m.Profile);
        total += m.Sign * m.Depth * weight;
    }
    if (!(std::abs(total) >= 1e-5)) return;  // nothing, or opposite infinities
    total = std::clamp(total, -set.MaxOut, set.MaxIn);
    const double scale = std::max(0.5, at.R - total) / at.R;
    v[0] *= scale;
    v[2] *= scale;
}

void Displace(double* v, const MarkSet& set, const double* phi = nullptr) {
    Located at;
    if (Locate(v, set.H, set.Grid, at, phi)) DisplaceAt(v, at, set);
}

// The snap, then the marks' move where the snap left the vertex in place (the one lookup of
// its place serves both); false when the snap slid it, which is then still to be moved.
bool SnapAndDisplace(double* v, const MarkSet& set) {
    Located at;
    if (!Locate(v, set.H, set.Grid, at)) return true;
    if (set.AnyPoly) {
        const double x = v[0], y = v[1], z = v[2];
        SnapToStamp(v, at, set.Marks, set.Grid, set.H, set.SnapStrength);
        if (v[0] != x || v[1] != y || v[2] != z) return false;
    }
    DisplaceAt(v, at, set);
    return true;
}

// A triangle left with less than this share of its area is taken for collapsed.
constexpr double CollapsedShare = 0.02;
// Times a slide is halved before it is undone.
constexpr int HalvingRounds = 3;

// The vertices a snap slid, and the triangles they belong to.
struct Slides {
    std::vector<uint32_t> Moved;
    std::vector<uint8_t> IsMoved;      // per vertex
    std::vector<uint32_t> Slot;        // per vertex: its place in Moved
    std::vector<uint32_t> Triangles;   // offsets into the index list
};

// isMoved: per vertex, whether the snap slid it.
Slides FindSlides(std::vector<uint8_t> isMoved, std::span<const uint32_t> indices, size_t count) {
    Slides slides;
    for (size_t i = 0; i < count; ++i)
        if (isMoved[i]) slides.Moved.push_back(static_cast<uint32_t>(i));
    if (slides.Moved.empty()) return slides;
    slides.IsMoved = std::move(isMoved);
    slides.Slot.assign(count, 0);
    for (size_t k = 0; k < slides.Moved.size(); ++k) slides.Slot[slides.Moved[k]] = static_cast<uint32_t>(k);
    const size_t triangles = indices.size() / 3;
    std::mutex merge;
    std::vector<std::pair<size_t, std::vector<uint32_t>>> parts;
    ParallelForChunks(triangles, [&](size_t b, size_t e) {
        std::vector<uint32_t> part;
        for (size_t t = 3 * b; t < 3 * e; t += 3) {
            const uint32_t a = indices[t], u = indices[t + 1], c = indices[t + 2];
            if (a < count && u < count && c < count && (slides.IsMoved[a] || slides.IsMoved[u] || slides.IsMoved[c]))
                part.push_back(static_cast<uint32_t>(t));
        }
        std::lock_guard<std::mutex> lock(merge);
        parts.emplace_back(b, std::move(part));
    }, 0, 65536);
    std::sort(parts.begin(), parts.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& part : parts) slides.Triangles.insert(slides.Triangles.end(), part.second.begin(), part.second.end());
    return slides;
}

// The snap slides a vertex round and up the wall keeping its distance from the axis; where the
// wall slopes that takes it off the surface, into the wall (and the mark's depth on top of it
// through the inner wall). The distance follows the wall instead: its slope around each slid
// vertex, from the triangles there as they were.
void FollowWall(double* data, const double* before, const Slides& slides, std::span<const uint32_t> indices) {
    const size_t n = slides.Moved.size();
    std::vector<double> gu(n, 0.0), gv(n, 0.0), weight(n, 0.0);
    const std::vector<uint32_t>& slot = slides.Slot;
    // Each triangle's slope in parallel; summed per vertex in triangle order after.
    struct Slope {
        double U, V, Weight;
    };
    std::vector<Slope> slopes(slides.Triangles.size());
    ParallelForChunks(slides.Triangles.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const uint32_t t = slides.Triangles[i];
            slopes[i] = {0, 0, 0};
            const double* a = before + 3 * indices[t];
            const double* b = before + 3 * indices[t + 1];
            const double* c = before + 3 * indices[t + 2];
            const double ra = std::hypot(a[0], a[2]), rb = std::hypot(b[0], b[2]), rc = std::hypot(c[0], c[2]);
            if (!(ra >= 0.0001)) continue;
            const double pa = std::atan2(a[2], a[0]);
            const double ub = NormalizeAngle(std::atan2(b[2], b[0]) - pa) * ra, vb = b[1] - a[1];
            const double uc = NormalizeAngle(std::atan2(c[2], c[0]) - pa) * ra, vc = c[1] - a[1];
            const double det = ub * vc - uc * vb;
            if (!(std::abs(det) > 1e-12)) continue;
            // The slope of the distance over the triangle, weighted by its area (|det|).
            const double sign = det > 0 ? 1.0 : -1.0;
            slopes[i] = {((rb - ra) * vc - (rc - ra) * vb) * sign, ((rc - ra) * ub - (rb - ra) * uc) * sign,
                         std::abs(det)};
        }
    }, 0, 4096);
    for (size_t i = 0; i < slides.Triangles.size(); ++i) {
        const Slope& sl = slopes[i];
        if (sl.Weight == 0) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = indices[slides.Triangles[i] + k];
            if (!slides.IsMoved[v]) continue;
            gu[slot[v]] += sl.U;
            gv[slot[v]] += sl.V;
            weight[slot[v]] += sl.Weight;
        }
    }
    ParallelForChunks(n, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            if (!(weight[k] > 0)) continue;
            const uint32_t i = slides.Moved[k];
            const double* o = before + 3 * i;
            double* v = data + 3 * i;
            const double ro = std::hypot(o[0], o[2]), r = std::hypot(v[0], v[2]);
            if (!(r >= 0.0001)) continue;
            const double du = NormalizeAngle(std::atan2(v[2], v[0]) - std::atan2(o[2], o[0])) * ro, dv = v[1] - o[1];
            const double target = ro + (gu[k] * du + gv[k] * dv) / weight[k];
            if (!(target > 0.0001) || !std::isfinite(target)) continue;
            v[0] *= target / r;
            v[2] *= target / r;
        }
    }, 0, 2048);
}

// Sliding vertices onto a stamp's outline can fold a triangle over or pull two corners
// together (near the outline's corners, and where the wall's rows crowd it), and leave two cliff
// triangles crossing. The slides of such triangles' vertices are halved a few times, then
// undone; the marks' move is placed again from there. before: the first vertices as they were, snapped: the slid ones as
// slid, in the order of slides.Moved.
void UnfoldSnaps(std::vector<double>& vertices, const double* before, const double* snapped, const Slides& slides,
                 std::span<const uint32_t> indices, const MarkSet& set) {
    double* data = vertices.data();
    const size_t n = slides.Triangles.size();
    std::vector<double> keep(slides.Moved.size(), 1.0);
    // The triangles at each slid vertex: after a slide is given back only they are looked at again.
    std::vector<uint32_t> start(slides.Moved.size() + 1, 0), around;
    for (uint32_t t : slides.Triangles)
        for (int k = 0; k < 3; ++k)
            if (slides.IsMoved[indices[t + k]]) ++start[slides.Slot[indices[t + k]] + 1];
    for (size_t k = 0; k < slides.Moved.size(); ++k) start[k + 1] += start[k];
    around.resize(start.back());
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = indices[slides.Triangles[i] + k];
                if (slides.IsMoved[v]) around[fill[slides.Slot[v]]++] = static_cast<uint32_t>(i);
            }
    }
    // The cliffs at the outlines: triangles whose corners the marks moved by different depths.
    // Their slides can leave two of them a hair apart round the axis, where the cliff's slant
    // takes one through the other.
    std::vector<uint32_t> cliffs, cliffSlides;  // offsets, and their places in slides.Triangles
    auto depth = [&](uint32_t v) {
        const double* from = slides.IsMoved[v] ? snapped + 3 * size_t{slides.Slot[v]} : before + 3 * size_t{v};
        return std::hypot(data[3 * v], data[3 * v + 2]) - std::hypot(from[0], from[2]);
    };
    // moved: per triangle, whether a corner moved since the last search for crossings.
    std::vector<uint8_t> folded(n, 0), queued(n, 0), moved(n, 0);
    std::vector<uint8_t> halvings(slides.Moved.size(), 0);
    // Each triangle as it was (angles of its corners, its flat area round the axis, its area),
    // and each slid corner's angle now: a look at a triangle then needs no angle worked out.
    struct Was {
        double Phi[3], Scale, Flat, Area;
    };
    std::vector<Was> was(n);
    std::vector<double> phiNow(slides.Moved.size());
    auto area3 = [](const double* a, const double* b, const double* c) {
        const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, f[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double m[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    };
    auto flat = [&](const double* phi, double scale, const double* a, const double* b, const double* c) {
        const double ub = NormalizeAngle(phi[1] - phi[0]) * scale, vb = b[1] - a[1];
        const double uc = NormalizeAngle(phi[2] - phi[0]) * scale, vc = c[1] - a[1];
        return ub * vc - uc * vb;
    };
    // Each slid corner's place before and after its slide round the axis, for giving it back.
    struct Ends {
        double PhiBefore, RBefore, RSlid, Turn;
    };
    std::vector<Ends> ends(slides.Moved.size());
    ParallelForChunks(slides.Moved.size(), [&](size_t b, size_t e) {
        for (size_t k = b; k < e; ++k) {
            const double* o = before + 3 * size_t{slides.Moved[k]};
            const double* sl = snapped + 3 * k;
            phiNow[k] = std::atan2(sl[2], sl[0]);
            const double po = std::atan2(o[2], o[0]);
            ends[k] = {po, std::hypot(o[0], o[2]), std::hypot(sl[0], sl[2]), NormalizeAngle(phiNow[k] - po)};
        }
    }, 0, 4096);
    // Has the triangle folded over (seen round the axis: angle and height, which the radial
    // moves keep) or collapsed, compared with how it was?
    auto check = [&](size_t i) {
        const uint32_t* t = &indices[slides.Triangles[i]];
        const Was& w = was[i];
        folded[i] = 0;
        if (!(w.Scale >= 0.0001)) return;
        double phi[3];
        for (int k = 0; k < 3; ++k) phi[k] = slides.IsMoved[t[k]] ? phiNow[slides.Slot[t[k]]] : w.Phi[k];
        const double* a = data + 3 * size_t{t[0]};
        const double* b = data + 3 * size_t{t[1]};
        const double* c = data + 3 * size_t{t[2]};
        if (w.Flat != 0 && flat(phi, w.Scale, a, b, c) * w.Flat <= 0) folded[i] = 1;
        else folded[i] = area3(a, b, c) < CollapsedShare * w.Area;
    };
    // Per triangle, in one pass: is it a cliff, how was it, and has it folded.
    std::vector<uint8_t> isCliff(n, 0);
    ParallelForChunks(n, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            const uint32_t* t = &indices[slides.Triangles[i]];
            const double x = depth(t[0]), y = depth(t[1]), z = depth(t[2]);
            isCliff[i] = std::max({x, y, z}) - std::min({x, y, z}) > 1e-6;
            Was& w = was[i];
            for (int k = 0; k < 3; ++k) w.Phi[k] = std::atan2(before[3 * size_t{t[k]} + 2], before[3 * size_t{t[k]}]);
            w.Scale = std::hypot(before[3 * size_t{t[0]}], before[3 * size_t{t[0]} + 2]);
            const double* a = before + 3 * size_t{t[0]};
            const double* u = before + 3 * size_t{t[1]};
            const double* c = before + 3 * size_t{t[2]};
            w.Flat = flat(w.Phi, w.Scale, a, u, c);
            w.Area = area3(a, u, c);
            check(i);
        }
    }, 0, 4096);
    for (size_t i = 0; i < n; ++i)
        if (isCliff[i]) {
            cliffs.push_back(slides.Triangles[i]);
            cliffSlides.push_back(static_cast<uint32_t>(i));
        }
    std::vector<uint8_t> cliffMoved(cliffs.size(), 0);
    std::vector<uint32_t> queue;
    // Halves a slid corner's slide (then, past the halving rounds, undoes it), places the mark
    // again there and queues the triangles round it for another look.
    auto giveBack = [&](uint32_t t) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = indices[t + k];
            if (!slides.IsMoved[v]) continue;
            const uint32_t slot = slides.Slot[v];
            double& part = keep[slot];
            if (part == 0) continue;
            part = halvings[slot]++ < HalvingRounds ? part * 0.5 : 0.0;
            const double* o = before + 3 * size_t{v};
            const double* s = snapped + 3 * size_t{slot};
            double* p = data + 3 * size_t{v};
            const Ends& end = ends[slot];
            if (part == 0) {
                std::copy(o, o + 3, p);
                phiNow[slot] = end.PhiBefore;
            } else {
                // Back along the wall, part of the way.
                const double r = end.RBefore + part * (end.RSlid - end.RBefore);
                const double phi = end.PhiBefore + part * end.Turn;
                p[0] = r * std::cos(phi);
                p[1] = o[1] + part * (s[1] - o[1]);
                p[2] = r * std::sin(phi);
                phiNow[slot] = std::atan2(p[2], p[0]);
            }
            Displace(p, set, &phiNow[slot]);
            for (uint32_t j = start[slot]; j < start[slot + 1]; ++j) {
                moved[around[j]] = 1;
                if (!queued[around[j]]) {
                    queued[around[j]] = 1;
                    queue.push_back(around[j]);
                }
            }
        }
    };
    for (size_t i = 0; i < n; ++i)
        if (folded[i]) {
            queued[i] = 1;
            queue.push_back(static_cast<uint32_t>(i));
        }
    // Giving one slide back can fold a neighbour that was still sliding: the looks go on until
    // none is folded, then the cliffs are searched for crossings, until neither finds any. Each
    // slide is given back a bounded number of times, so they end. After the first search only
    // pairs with a cliff that moved since can have begun to cross.
    for (bool first = true;; first = false) {
        while (!queue.empty()) {
            const uint32_t i = queue.back();
            queue.pop_back();
            queued[i] = 0;
            check(i);
            if (folded[i]) giveBack(slides.Triangles[i]);
        }
        bool any = first;
        for (size_t k = 0; k < cliffs.size(); ++k) any |= (cliffMoved[k] = moved[cliffSlides[k]]) != 0;
        if (!any) return;
        std::fill(moved.begin(), moved.end(), uint8_t{0});
        for (uint32_t t : FindCrossingsAmong(vertices, indices, cliffs, first ? std::span<const uint8_t>{} : cliffMoved))
            giveBack(t);
        if (queue.empty()) return;
    }
}

}  // namespace

void ApplyPotteryVertexMarksInPlace(std::vector<double>& vertices, const Models::CeramicModel& model,
                                    int outerVertexCount, std::span<const uint32_t> indices) {
    if (model.PotteryMarks.empty() || outerVertexCount <= 0) return;
    MarkSet set;
    if (!PrepareMarks(model, set)) return;
    const size_t count = std::min(static_cast<size_t>(outerVertexCount), vertices.size() / 3);
    double* data = vertices.data();

    if (!set.AnyPoly || indices.empty()) {
        // Each vertex depends only on its own position, so the snap and the
        // displacement run per vertex, in parallel chunks.
        ParallelForChunks(count, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                if (!SnapAndDisplace(data + 3 * i, set)) Displace(data + 3 * i, set);
        }, 0, 8192);
        return;
    }
    // With the triangles known, the slides follow the wall and are checked before they stay.
    // Left uninitialised and copied by the chunks that snap: no serial pass over the mesh. The
    // vertices the snap leaves in place take the marks' move at once; only the slid ones wait.
    const std::unique_ptr<double[]> before(new double[3 * count]);
    std::vector<uint8_t> isMoved(count, 0);
    ParallelForChunks(count, [&](size_t begin, size_t end) {
        std::copy(data + 3 * begin, data + 3 * end, before.get() + 3 * begin);
        for (size_t i = begin; i < end; ++i) isMoved[i] = !SnapAndDisplace(data + 3 * i, set);
    }, 0, 8192);
    const Slides slides = FindSlides(std::move(isMoved), indices, count);
    if (!slides.Moved.empty()) FollowWall(data, before.get(), slides, indices);
    // The slid vertices as slid, kept, then moved by the marks.
    std::vector<double> snapped(3 * slides.Moved.size());
    ParallelForChunks(slides.Moved.size(), [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            double* v = data + 3 * size_t{slides.Moved[k]};
            std::copy(v, v + 3, snapped.data() + 3 * k);
            Displace(v, set);
        }
    }, 0, 4096);
    if (!slides.Moved.empty()) UnfoldSnaps(vertices, before.get(), snapped.data(), slides, indices, set);
}

std::vector<double> ApplyPotteryVertexMarks(std::vector<double> vertices, const Models::CeramicModel& model,
                                            int outerVertexCount, std::span<const uint32_t> indices) {
    ApplyPotteryVertexMarksInPlace(vertices, model, outerVertexCount, indices);
    return vertices;
}

}  // namespace Kelmora::Services::PotteryMarks
