#include "meshing/OpeningEdges.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "meshing/OpeningFolds.h"
#include "model/Numeric.h"
#include "model/Parallel.h"

namespace Kelmora::Services {

namespace {

constexpr int SmoothingIterations = 12;
// Edge vertices per parallel chunk.
constexpr size_t MinEdgeVerticesPerChunk = 64;
// Smoothed vertices per parallel chunk.
constexpr size_t MinSmoothedPerChunk = 16384;

// Neighbours closer than this, in grid steps, are spread apart after the edge pass.
constexpr double MinGap = 0.1;

// Height step of a vertex in sample j, as a fraction of the height.
std::vector<double> HeightSteps(const RevolutionLayout& L) {
    const int N = L.Samples;
    std::vector<double> hv(static_cast<size_t>(std::max(N, 0)), 0.005);
    for (int j = 0; j < N; ++j) {
        double h = 0;
        if (j < N - 1) h = (L.Profile[j + 1].Y - L.Profile[j].Y) / 2.0;
        else if (j > 0) h = (L.Profile[j].Y - L.Profile[j - 1].Y) / 2.0;
        hv[j] = h < 1e-9 ? 0.005 : h;
    }
    return hv;
}

PiecewiseCurve OuterRadiusCurve(const RevolutionLayout& L) {
    const size_t n = L.Profile.size();
    std::vector<double> ys(n), xs(n);
    for (size_t j = 0; j < n; ++j) {
        ys[j] = L.Profile[j].Y;
        xs[j] = L.Profile[j].X;
    }
    double last = n > 0 ? xs[n - 1] : 1.0;
    return PiecewiseCurve(std::move(ys), std::move(xs), 1.0, last);
}

PiecewiseCurve InnerRadiusCurve(const RevolutionLayout& L) {
    const size_t n = L.InnerProfile.size();
    std::vector<double> hs(n), rs(n);
    for (size_t j = 0; j < n; ++j) {
        hs[j] = L.InnerProfile[j].Height;
        rs[j] = L.InnerProfile[j].Radius;
    }
    double last = n > 0 ? rs[n - 1] : 0.0;
    return PiecewiseCurve(std::move(hs), std::move(rs), 0.0, last);
}

// Ring S takes ring 0's positions, outer and inner.
void CopySeamRing(const RevolutionLayout& L, std::vector<double>& V) {
    const int S = L.Segments, N = L.Samples, j0 = L.InnerStart;
    for (int j = 0; j < N; ++j) {
        std::copy_n(&V[3 * static_cast<size_t>(OuterIdx(0, j, L))], 3, &V[3 * static_cast<size_t>(OuterIdx(S, j, L))]);
        if (j0 >= 0 && j >= j0)
            std::copy_n(&V[3 * static_cast<size_t>(InnerIdx(0, j, L))], 3,
                        &V[3 * static_cast<size_t>(InnerIdx(S, j, L))]);
    }
}

template <class Field>
void EdgePass(const RevolutionLayout& L, std::vector<double>& V, const Field& field, const EdgePassSettings& st,
              const std::vector<uint32_t>& edges, unsigned threads) {
    const int S = L.Segments, N = L.Samples, j0 = L.InnerStart;
    if (S <= 0 || N < 2 || edges.empty()) return;
    const double H = L.Height, R = L.Radius;
    const double sx = L.ScaleX, sz = L.ScaleZ;
    const double ax = std::max(sx, 1e-6), az = std::max(sz, 1e-6);
    const double dth = TwoPi / S;
    const std::vector<double> hv = HeightSteps(L);
    const PiecewiseCurve outerR = OuterRadiusCurve(L);
    const PiecewiseCurve innerR = InnerRadiusCurve(L);
    const double lowest = j0 >= 0 ? std::clamp(L.Profile[j0].Y, 0.0, 1.0) : 0.0;
    // Never above the highest inner ring off the axis (a closed top): the inner wall would fold
    // onto the axis there.
    int top = N - 1;
    while (j0 >= 0 && top > j0 && !(L.InnerProfile[top].Radius > 0)) --top;
    const double highest = j0 >= 0 ? std::clamp(L.Profile[top].Y, lowest, 1.0) : 1.0;
    double* data = V.data();

    auto place = [&](int r, int j, double t2, double v2) {
        double* p = data + 3 * static_cast<size_t>(OuterIdx(r, j, L));
        const double c = std::cos(t2), s = std::sin(t2);
        const double rho = outerR(v2) * R;
        p[0] = rho * c * sx;
        p[1] = v2 * H;
        p[2] = rho * s * sz;
        if (j0 >= 0 && j >= j0) {
            double* q = data + 3 * static_cast<size_t>(InnerIdx(r, j, L));
            const double rhoi = innerR(v2 * H);
            q[0] = rhoi * c * L.InnerScaleX;
            q[1] = v2 * H;
            q[2] = rhoi * s * L.InnerScaleZ;
        }
    };
    auto where = [&](int r, int j, double& theta, double& v) {
        const double* p = data + 3 * static_cast<size_t>(OuterIdx(r, j, L));
        theta = std::atan2(p[2] / az, p[0] / ax);
        v = H > 0 ? p[1] / H : L.Profile[j].Y;
    };

    auto step = [&](int r, int j) {
        double* p = data + 3 * static_cast<size_t>(OuterIdx(r, j, L));
        const double theta = std::atan2(p[2] / az, p[0] / ax);
        const double v = H > 0 ? p[1] / H : L.Profile[j].Y;
        const double h = hv[j];
        const double f0 = field(theta, v) - st.Level;
        const double gt = (field(theta + dth / 2, v) - field(theta - dth / 2, v)) / dth;
        const double gv = (field(theta, std::min(1.0, v + h)) - field(theta, std::max(0.0, v - h))) / (2 * h);
        const double g2 = gt * gt + gv * gv;
        if (!(g2 >= 1e-9)) return;  // flat, or not a number: the vertex stays
        double dT = -f0 * gt / g2;
        double dV = -f0 * gv / g2;
        if (!std::isfinite(dT) || !std::isfinite(dV)) return;
        const double maxV = st.MaxHeightStep * h;
        if (std::fabs(dT) > st.MaxAngleStep) dT = std::copysign(st.MaxAngleStep, dT);
        if (std::fabs(dV) > maxV) dV = std::copysign(maxV, dV);
        // Never below the lowest inner ring: the inner wall would drop into the solid base there.
        place(r, j, theta + dT, std::clamp(v + dV, lowest, highest));
    };

    const uint32_t n = static_cast<uint32_t>(N);
    if (threads == 1) {
        // The literal scan: iterations outside, rings 0..S and samples in order inside.
        for (int it = 0; it < st.Iterations; ++it) {
            for (uint32_t e : edges) step(static_cast<int>(e / n), static_cast<int>(e % n));
            for (uint32_t e : edges) {
                if (e / n != 0) break;
                step(S, static_cast<int>(e % n));
            }
        }
    } else {
        ParallelForChunks(
            edges.size(),
            [&](size_t b, size_t end) {
                for (size_t k = b; k < end; ++k) {
                    const int r = static_cast<int>(edges[k] / n), j = static_cast<int>(edges[k] % n);
                    for (int it = 0; it < st.Iterations; ++it) step(r, j);
                }
            },
            threads, MinEdgeVerticesPerChunk);
    }

    // Two neighbours can both be pulled onto the same point of the line (where it crosses between
    // them), or one onto a neighbour that stays: a zero-length edge, its triangles of no area and
    // the wall there no longer a surface. Such a pair is spread along the line again, and each
    // spread vertex takes one more step onto the line unless that brings a neighbour close again.
    std::vector<uint8_t> moving(static_cast<size_t>(S) * n, 0);
    for (uint32_t e : edges)
        if (e / n < static_cast<uint32_t>(S)) moving[e] = 1;
    constexpr int Around[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    auto units = [&](int j, int j2, double& unitV) {
        unitV = j2 == j ? std::max(hv[j], 1e-9) : std::max(std::fabs(L.Profile[j2].Y - L.Profile[j].Y), 1e-9);
    };
    // Squared distance of two grid vertices' places in grid steps.
    auto gap2 = [&](int r, int j, int r2, int j2) {
        double ta, va, tb, vb, unitV;
        where(r, j, ta, va);
        where(r2, j2, tb, vb);
        units(j, j2, unitV);
        const double gt = std::remainder(tb - ta, TwoPi) / dth, gv = (vb - va) / unitV;
        return gt * gt + gv * gv;
    };
    auto crowded = [&](int r, int j, double least) {
        for (const auto& d : Around) {
            const int r2 = (r + d[0] + S) % S, j2 = j + d[1];
            if (j2 >= 0 && j2 < N && gap2(r, j, r2, j2) < least * least) return true;
        }
        for (int dj : {-3, -2, 2, 3})  // rows of the ring stacked from farther away
            if (j + dj >= 0 && j + dj < N && gap2(r, j, r, j + dj) < least * least) return true;
        return false;
    };
    std::vector<std::pair<int, int>> spread;  // moved off the line here
    // Rows of one ring stacked on one another (pulled onto the lowest inner ring, say) would meet
    // at one point: they are spread upward in order.
    if (j0 >= 0) {
        auto heightOf = [&](int r, int j) { return data[3 * static_cast<size_t>(OuterIdx(r, j, L)) + 1] / std::max(H, 1e-9); };
        auto setHeight = [&](int r, int j, double v) {
            double t, ignored;
            where(r, j, t, ignored);
            place(r, j, t, v);
        };
        for (int r = 0; r < S && H > 0; ++r) {
            for (int j = j0 + 1; j < N; ++j) {
                const double least = heightOf(r, j - 1) + MinGap * (L.Profile[j].Y - L.Profile[j - 1].Y);
                if (heightOf(r, j) >= least) continue;
                double ta, tb, ignored;
                where(r, j - 1, ta, ignored);
                where(r, j, tb, ignored);
                if (std::fabs(std::remainder(tb - ta, TwoPi)) >= MinGap * dth) continue;  // apart around
                if (moving[static_cast<size_t>(r) * n + j]) {
                    setHeight(r, j, std::min(least, highest));
                    spread.push_back({r, j});
                } else if (moving[static_cast<size_t>(r) * n + j - 1]) {
                    setHeight(r, j - 1, std::max(heightOf(r, j) - MinGap * (L.Profile[j].Y - L.Profile[j - 1].Y), lowest));
                    spread.push_back({r, j - 1});
                }
            }
        }
    }
    for (uint32_t e : edges) {
        const int r = static_cast<int>(e / n), j = static_cast<int>(e % n);
        if (r >= S) continue;
        for (const auto& d : Around) {
            const int r2 = (r + d[0] + S) % S, j2 = j + d[1];
            if (j2 < 0 || j2 >= N || gap2(r, j, r2, j2) >= MinGap * MinGap) continue;
            double ta, va, tb, vb, unitV;
            where(r, j, ta, va);
            where(r2, j2, tb, vb);
            units(j, j2, unitV);
            // Along the line: across the field's gradient, pointing from a's grid place to b's.
            const double tm = ta + std::remainder(tb - ta, TwoPi) / 2, vm = (va + vb) / 2;
            const double h = std::max(hv[j], 1e-9);
            const double gt = (field(tm + dth / 2, vm) - field(tm - dth / 2, vm)) / dth;
            const double gv = (field(tm, std::min(1.0, vm + h)) - field(tm, std::max(0.0, vm - h))) / (2 * h);
            const double homeT = d[0], homeV = d[1];  // grid units
            double dT = homeT, dV = homeV;
            if (std::isfinite(gt) && std::isfinite(gv) && gt * gt + gv * gv >= 1e-9) {
                dT = -gv / dth;
                dV = gt / unitV;
                const double len = std::hypot(dT, dV);
                dT /= len;
                dV /= len;
                if (dT * homeT + dV * homeV < 0) {
                    dT = -dT;
                    dV = -dV;
                }
                // The line runs across the pair: spread along the grid instead.
                if (dT * homeT + dV * homeV < 0.1 * std::hypot(homeT, homeV)) {
                    dT = homeT;
                    dV = homeV;
                }
            }
            const double len = std::hypot(dT, dV);
            dT = dT / len * dth;
            dV = dV / len * unitV;
            const bool both = moving[static_cast<size_t>(r2) * n + j2] != 0;
            const double half = both ? MinGap / 2 : MinGap;
            place(r, j, (both ? tm : tb) - half * dT, std::clamp((both ? vm : vb) - half * dV, lowest, highest));
            spread.push_back({r, j});
            if (both) {
                place(r2, j2, tm + half * dT, std::clamp(vm + half * dV, lowest, highest));
                spread.push_back({r2, j2});
            }
        }
    }
    for (auto [r, j] : spread) {
        double* p = data + 3 * static_cast<size_t>(OuterIdx(r, j, L));
        double* q = j0 >= 0 && j >= j0 ? data + 3 * static_cast<size_t>(InnerIdx(r, j, L)) : nullptr;
        double keep[6];
        std::copy_n(p, 3, keep);
        if (q) std::copy_n(q, 3, keep + 3);
        step(r, j);
        if (crowded(r, j, 0.9 * MinGap)) {
            std::copy_n(keep, 3, p);
            if (q) std::copy_n(keep + 3, 3, q);
        }
    }
    // Each vertex went onto the line on its own: where two rims passed each other or a vertex
    // was pulled over its kept neighbours, the wall would run through itself.
    const std::function<double(double, double)> level = [&](double t, double v) { return field(t, v) - st.Level; };
    for (const RimMove& m : UnfoldRims(L, V, level, edges, lowest, highest))
        place(static_cast<int>(m.Vertex / n), static_cast<int>(m.Vertex % n), m.Theta, m.V);
    CopySeamRing(L, V);
}

}  // namespace

EdgePassSettings CutEdgePassSettings(const RevolutionLayout& layout, const CutField& field) {
    const double dth = TwoPi / std::max(layout.Segments, 1);
    if (field.IsSignedDistance()) return {10, 0.0, dth, 2.0};
    return {3, field.Threshold(), 0.5 * dth, 1.0};
}

EdgePassSettings PunchEdgePassSettings(const RevolutionLayout& layout) {
    const double dth = TwoPi / std::max(layout.Segments, 1);
    return {8, 0.0, dth, 1.5};
}

std::vector<uint32_t> FindEdgeVertices(const RevolutionLayout& L) {
    std::vector<uint32_t> edges;
    const int S = L.Segments, N = L.Samples;
    if (!L.Mask.Exists() || S <= 0 || N < 2) return edges;
    for (int r = 0; r < S; ++r) {
        const int rl = (r - 1 + S) % S;
        for (int j = 0; j < N; ++j) {
            bool removed = false, kept = false;
            auto look = [&](int c, int row) { (L.Mask.Get(c, row) ? removed : kept) = true; };
            if (j > 0) {
                look(rl, j - 1);
                look(r, j - 1);
            }
            if (j < N - 1) {
                look(rl, j);
                look(r, j);
            }
            if (removed && kept) edges.push_back(static_cast<uint32_t>(r) * static_cast<uint32_t>(N) + static_cast<uint32_t>(j));
        }
    }
    return edges;
}

void RunCutEdgePass(const RevolutionLayout& layout, std::vector<double>& vertices, const CutField& field,
                    const std::vector<uint32_t>& edgeVertices, unsigned threads) {
    const EdgePassSettings st = CutEdgePassSettings(layout, field);
    EdgePass(layout, vertices, [&](double t, double v) { return field.EvalRefined(t, v); }, st, edgeVertices,
             threads);
}

void RunPunchEdgePass(const RevolutionLayout& layout, std::vector<double>& vertices, const PunchField& field,
                      const std::vector<uint32_t>& edgeVertices, unsigned threads) {
    const EdgePassSettings st = PunchEdgePassSettings(layout);
    EdgePass(layout, vertices, [&](double t, double v) { return field.Eval(t, v); }, st, edgeVertices, threads);
}

void RoundAndSmoothEdges(const RevolutionLayout& L, std::vector<double>& V, double rounding) {
    const int S = L.Segments, N = L.Samples, j0 = L.InnerStart;
    if (!L.Mask.Exists() || S <= 0 || N < 2) return;
    const double rr = std::min(rounding, std::max(0.0, L.Wall / 2.0 - 0.05));
    const size_t n = static_cast<size_t>(N);
    auto at = [&](int r, int j) { return static_cast<size_t>(r) * n + static_cast<size_t>(j); };

    // Distances over rings 0..S-1 with the seam wrapped: ring S is ring 0.
    std::vector<int8_t> dist(static_cast<size_t>(S) * n, -1);
    for (int r = 0; r < S; ++r) {
        const int r1 = (r + 1) % S;
        for (int j = 0; j + 1 < N; ++j) {
            if (!L.Mask.Get(r, j)) continue;
            dist[at(r, j)] = dist[at(r, j + 1)] = dist[at(r1, j)] = dist[at(r1, j + 1)] = 0;
        }
    }
    // Distances 0 to 2 are the vertices the smoothing moves; a third round marks
    // their fixed neighbours (3).
    for (int8_t d = 0; d < 3; ++d) {
        for (int r = 0; r < S; ++r) {
            for (int j = 0; j < N; ++j) {
                if (dist[at(r, j)] != d) continue;
                auto give = [&](int rr2, int jj) {
                    int8_t& x = dist[at(rr2, jj)];
                    if (x == -1) x = static_cast<int8_t>(d + 1);
                };
                give((r - 1 + S) % S, j);
                give((r + 1) % S, j);
                if (j > 0) give(r, j - 1);
                if (j < N - 1) give(r, j + 1);
            }
        }
    }

    // Bevel the rims: vertices on a removed quad that also touch a kept one.
    for (int r = 0; r < S; ++r) {
        const int rl = (r - 1 + S) % S;
        for (int j = 0; j < N; ++j) {
            if (dist[at(r, j)] != 0) continue;
            bool kept = false;
            if (j > 0) kept = kept || !L.Mask.Get(rl, j - 1) || !L.Mask.Get(r, j - 1);
            if (j < N - 1) kept = kept || !L.Mask.Get(rl, j) || !L.Mask.Get(r, j);
            if (!kept) continue;
            double* p = &V[3 * static_cast<size_t>(OuterIdx(r, j, L))];
            double rho = std::sqrt(p[0] * p[0] + p[2] * p[2]);
            if (rho > 0.001) {
                double k = std::max(rho - rr, 0.001) / rho;
                p[0] *= k;
                p[2] *= k;
            }
            if (j0 >= 0 && j >= j0) {
                double* q = &V[3 * static_cast<size_t>(InnerIdx(r, j, L))];
                double rhoi = std::sqrt(q[0] * q[0] + q[2] * q[2]);
                if (rhoi > 0.001) {
                    double k = (rhoi + rr) / rhoi;
                    q[0] *= k;
                    q[2] *= k;
                }
            }
        }
    }

    // Smoothing against a snapshot of only the vertices it moves. Every other
    // neighbour keeps its place meanwhile, so its position is copied once into
    // the same source array; each moved vertex then sums its two to four
    // neighbours in the fixed order left, right, below, above.
    // Slot of each grid vertex in the source array: the moved vertices first, in
    // scan order (their stencils in the same order), then their fixed neighbours.
    std::vector<int32_t> outerSlot(static_cast<size_t>(S) * n, -1), innerSlot(static_cast<size_t>(S) * n, -1);
    std::vector<uint32_t> sourceVertex;
    std::vector<uint32_t> movedAt;  // grid vertex r * N + j of each moved slot, top bit for the inner wall
    // A wall ending on the axis (a closed top) keeps its vertices there: each ring's copy
    // would follow its own neighbour below and the pole would split open.
    constexpr uint32_t InnerBit = 0x80000000u;
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < S; ++r) {
            for (int j = 0; j < N; ++j) {
                const int8_t d = dist[at(r, j)];
                const bool near = d >= 0 && d <= 2;
                auto wanted = [&](bool onAxis) { return pass == 0 ? near && !onAxis : d == 3 || (near && onAxis); };
                if (wanted(L.Profile[j].X == 0)) {
                    outerSlot[at(r, j)] = static_cast<int32_t>(sourceVertex.size());
                    sourceVertex.push_back(OuterIdx(r, j, L));
                    if (pass == 0) movedAt.push_back(static_cast<uint32_t>(at(r, j)));
                }
                if (j0 >= 0 && j >= j0 && wanted(L.InnerProfile[j].Radius == 0)) {
                    innerSlot[at(r, j)] = static_cast<int32_t>(sourceVertex.size());
                    sourceVertex.push_back(InnerIdx(r, j, L));
                    if (pass == 0) movedAt.push_back(static_cast<uint32_t>(at(r, j)) | InnerBit);
                }
            }
        }
    }
    const size_t M = movedAt.size();
    struct Stencil {
        uint32_t From[4];
        uint32_t Count;
    };
    std::vector<Stencil> stencils(M);
    ParallelForChunks(
        M,
        [&](size_t b, size_t e) {
            for (size_t k = b; k < e; ++k) {
                const bool inner = (movedAt[k] & InnerBit) != 0;
                const uint32_t g = movedAt[k] & ~InnerBit;
                const int r = static_cast<int>(g / n), j = static_cast<int>(g % n);
                const std::vector<int32_t>& slots = inner ? innerSlot : outerSlot;
                Stencil& st = stencils[k];
                st.Count = 0;
                auto add = [&](int r2, int j2) { st.From[st.Count++] = static_cast<uint32_t>(slots[at(r2, j2)]); };
                add((r - 1 + S) % S, j);
                add((r + 1) % S, j);
                if (j > (inner ? j0 : 0)) add(r, j - 1);
                if (j < N - 1) add(r, j + 1);
            }
        },
        0, MinSmoothedPerChunk);
    std::vector<double> source(3 * sourceVertex.size());
    for (size_t k = 0; k < sourceVertex.size(); ++k)
        std::copy_n(&V[3 * static_cast<size_t>(sourceVertex[k])], 3, &source[3 * k]);
    // Two buffers take turns as the snapshot and the result; the fixed neighbours
    // sit in both. Each vertex reads the snapshot only and writes itself, so the
    // split over threads does not change a single bit.
    std::vector<double> other = source;
    auto sweep = [&](size_t b, size_t e, const double* from, double* to) {
        for (size_t k = b; k < e; ++k) {
            const Stencil& st = stencils[k];
            double x = 0, y = 0, z = 0;
            for (uint32_t m = 0; m < st.Count; ++m) {
                const double* q = from + 3 * static_cast<size_t>(st.From[m]);
                x += q[0];
                y += q[1];
                z += q[2];
            }
            to[3 * k] = x / st.Count;
            to[3 * k + 1] = y / st.Count;
            to[3 * k + 2] = z / st.Count;
        }
    };
    // One parallel sweep per round on the shared pool: its threads stay up
    // between rounds, so a round costs no thread start.
    double* from = source.data();
    double* to = other.data();
    for (int it = 0; it < SmoothingIterations; ++it) {
        ParallelForChunks(M, [&](size_t b, size_t e) { sweep(b, e, from, to); }, 0, MinSmoothedPerChunk);
        std::swap(from, to);
    }
    const double* result = SmoothingIterations % 2 == 0 ? source.data() : other.data();
    for (size_t k = 0; k < M; ++k) std::copy_n(result + 3 * k, 3, &V[3 * static_cast<size_t>(sourceVertex[k])]);
    CopySeamRing(L, V);
}

ClosureRings CaptureClosureRings(const RevolutionLayout& L, const std::vector<double>& V) {
    ClosureRings rings;
    const int S = L.Segments;
    if (S <= 0 || L.Samples < 1) return rings;
    rings.Bottom.resize(3 * static_cast<size_t>(S + 1));
    for (int k = 0; k <= S; ++k) std::copy_n(&V[3 * static_cast<size_t>(OuterIdx(k, 0, L))], 3, &rings.Bottom[3 * k]);
    if (L.InnerStart >= 0) {
        rings.Floor.resize(3 * static_cast<size_t>(S + 1));
        for (int k = 0; k <= S; ++k)
            std::copy_n(&V[3 * static_cast<size_t>(InnerIdx(k, L.InnerStart, L))], 3, &rings.Floor[3 * k]);
    }
    return rings;
}

void FollowClosureRings(const RevolutionLayout& L, std::vector<double>& V, const ClosureRings& before,
                        uint32_t diskCentre, uint32_t floorCentre) {
    const int S = L.Segments;
    const size_t count = V.size() / 3;
    auto follow = [&](uint32_t centre, const std::vector<double>& ring, auto wallVertex) {
        if (ring.size() != 3 * static_cast<size_t>(S + 1)) return;
        if (static_cast<size_t>(centre) + 1 + static_cast<size_t>(S) >= count) return;
        for (int k = 0; k <= S; ++k) {
            double* closure = &V[3 * (static_cast<size_t>(centre) + 1 + static_cast<size_t>(k))];
            const double* wall = &V[3 * static_cast<size_t>(wallVertex(k))];
            const double* old = &ring[3 * static_cast<size_t>(k)];
            if (closure[0] == old[0] && closure[1] == old[1] && closure[2] == old[2]) std::copy_n(wall, 3, closure);
        }
    };
    follow(diskCentre, before.Bottom, [&](int k) { return OuterIdx(k, 0, L); });
    if (L.InnerStart >= 0) follow(floorCentre, before.Floor, [&](int k) { return InnerIdx(k, L.InnerStart, L); });
}

}  // namespace Kelmora::Services
