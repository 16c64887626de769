#include "meshing/PotteryMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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
bool Locate(const double* v, double H, const BucketGrid& grid, Located& out) {
    const double x = v[0], y = v[1], z = v[2];
    out.R = std::sqrt(x * x + z * z);
    if (!(out.R >= 0.0001)) return false;
    out.Phi = std::atan2(z, x);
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

void ApplyPotteryVertexMarksInPlace(std::vector<double>& vertices, const Models::CeramicModel& model,
                                    int outerVertexCount) {
    const auto& source = model.PotteryMarks;
    if (source.empty() || outerVertexCount <= 0) return;

    const double H = std::max(0.001, model.Height * model.ScaleY * model.ScaleUniform);
    const double rEst = std::max(1.0, (model.Diameter > 0 ? model.Diameter : 80) / 2 * 0.55);

    std::vector<PreparedMark> marks;
    marks.reserve(std::min(source.size(), MaxMarks));
    bool anyPoly = false;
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
        anyPoly = anyPoly || m.Poly != nullptr;
        marks.push_back(m);
    }
    if (marks.empty()) return;

    const BucketGrid grid = BuildGrid(marks, rEst, H);
    const double wall = Models::MarkedWallMm(model);
    const double maxIn = std::max(0.5, 0.8 * wall);
    const double maxOut = 1.5 * wall;
    const double snapStrength = Clamp01(model.PotteryStampSnapStrength);
    const size_t count = std::min(static_cast<size_t>(outerVertexCount), vertices.size() / 3);
    double* data = vertices.data();

    // Each vertex depends only on its own position, so the snap and the
    // displacement run per vertex, in parallel chunks.
    ParallelForChunks(
        count,
        [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                double* v = data + 3 * i;
                Located at;
                if (anyPoly && Locate(v, H, grid, at)) SnapToStamp(v, at, marks, grid, H, snapStrength);
                if (!Locate(v, H, grid, at)) continue;
                double total = 0;
                for (uint32_t s = grid.Offsets[at.Bucket]; s < grid.Offsets[at.Bucket + 1]; ++s) {
                    const PreparedMark& m = marks[grid.Marks[s]];
                    double nu, nv;
                    if (!MarkCoordinates(m, at, H, nu, nv)) continue;
                    const double r2 = nu * nu + nv * nv;
                    if (!(r2 < 1)) continue;
                    const double weight = m.Poly ? (PotteryTools::PointInPolygon(*m.Poly, -nu, nv) ? 1.0 : 0.0)
                                                 : PotteryTools::EvaluateFalloff(r2, m.Sharpness, m.Profile);
                    total += m.Sign * m.Depth * weight;
                }
                if (!(std::abs(total) >= 1e-5)) continue;  // nothing, or opposite infinities
                total = std::clamp(total, -maxOut, maxIn);
                const double scale = std::max(0.5, at.R - total) / at.R;
                v[0] *= scale;
                v[2] *= scale;
            }
        },
        0, 8192);
}

std::vector<double> ApplyPotteryVertexMarks(std::vector<double> vertices, const Models::CeramicModel& model,
                                            int outerVertexCount) {
    ApplyPotteryVertexMarksInPlace(vertices, model, outerVertexCount);
    return vertices;
}

}  // namespace Kelmora::Services::PotteryMarks
