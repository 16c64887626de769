#include "meshing/MeshCrossings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

#include "model/OutputBuffers.h"
#include "model/Parallel.h"

namespace Kelmora::Services {

namespace {

using Vec = std::array<double, 3>;
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Touching within this share of an edge or of the triangle does not count.
constexpr double Hair = 1e-9;
// Rounds of going halfway back before whole vertices and their neighbours go back.
constexpr int HalfwayRounds = 2;
constexpr int Rounds = 12;
// The grid of cells stays below this many cells; they grow to fit.
constexpr size_t MaxCells = size_t{1} << 23;
constexpr size_t MinCellsPerChunk = 512;
// Cell size as a share of the mean triangle's largest extent.
constexpr double CellShare = 1.0;
// The same in a slab's grid over x and z, whose triangles all span the slab's height.
constexpr double GroupCellShare = 2.0;
// A slab with no more changed triangles than this looks at each against all, without a grid.
constexpr size_t FewChanged = 8;

// Does the open segment p-q pass through the inside of triangle abc?
bool SegmentCrosses(const Vec& p, const Vec& q, const Vec& a, const Vec& b, const Vec& c) {
    const Vec e1 = Sub(b, a), e2 = Sub(c, a), d = Sub(q, p);
    const Vec h = Cross(d, e2);
    const double det = Dot(e1, h);
    if (std::fabs(det) < 1e-300) return false;
    const double inv = 1.0 / det;
    const Vec s = Sub(p, a);
    const double u = Dot(s, h) * inv;
    if (u <= Hair || u >= 1 - Hair) return false;
    const Vec qv = Cross(s, e1);
    const double v = Dot(d, qv) * inv;
    if (v <= Hair || u + v >= 1 - Hair) return false;
    const double t = Dot(e2, qv) * inv;
    return t > Hair && t < 1 - Hair;
}

bool Segments2DCross(const double* a, const double* b, const double* c, const double* d) {
    auto orient = [](const double* o, const double* p, const double* q) {
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]);
    };
    const double d1 = orient(a, b, c), d2 = orient(a, b, d), d3 = orient(c, d, a), d4 = orient(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool TrianglesCross(const Vec* A, const Vec* B) {
    // Apart when either triangle's plane has the other wholly on one side.
    auto side = [](const Vec* T, const Vec* U) {
        const Vec n = Cross(Sub(T[1], T[0]), Sub(T[2], T[0]));
        const double len = std::sqrt(Dot(n, n));
        if (!(len > 0)) return 1;  // no area: nothing to pass through
        int above = 0, below = 0;
        for (int i = 0; i < 3; ++i) {
            const double d = Dot(n, Sub(U[i], T[0])) / len;
            if (d > 1e-7) ++above;
            else if (d < -1e-7) ++below;
        }
        return above == 3 || below == 3 ? 1 : (above == 0 && below == 0 ? 0 : -1);
    };
    const int sa = side(A, B), sb = side(B, A);
    if (sa == 1 || sb == 1) return false;
    if (sa == 0) {
        // One plane: edges crossing, seen along the plane's main axis.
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
        if (SegmentCrosses(A[i], A[(i + 1) % 3], B[0], B[1], B[2])) return true;
        if (SegmentCrosses(B[i], B[(i + 1) % 3], A[0], A[1], A[2])) return true;
    }
    return false;
}

}  // namespace

namespace {

using Box = std::array<double, 6>;  // low x y z, high x y z

Box TriangleBox(const std::vector<double>& V, const uint32_t* tri) {
    Box b{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
            const double x = V[3 * size_t{tri[k]} + c];
            b[c] = std::min(b[c], x);
            b[3 + c] = std::max(b[3 + c], x);
        }
    return b;
}

inline bool SharesCorner(const uint32_t* a, const uint32_t* b) {
    return (a[0] == b[0]) | (a[0] == b[1]) | (a[0] == b[2]) | (a[1] == b[0]) | (a[1] == b[1]) | (a[1] == b[2]) |
           (a[2] == b[0]) | (a[2] == b[1]) | (a[2] == b[2]);
}

// Triangles sorted into cells by boxes that hold every place their corners take
// between two placements of the mesh, so one sorting serves each look at a
// placement between them. A pair of triangles whose boxes meet is looked at in one
// cell only, that of the low corner of where the boxes meet, so the pairs looked at
// (and the triangles found) do not depend on the order within a cell or the threads.
class CrossingGrid {
public:
    CrossingGrid(const std::vector<double>& V, const std::vector<double>* other, const std::vector<uint32_t>& I)
        : I_(I), nt_(I.size() / 3) {
        // Written whole below (so not cleared first), in parallel, as the kernel fills
        // fresh pages slowly.
        std::unique_ptr<Box[]> boxes(new Box[nt_]);
        AdviseHugePages(boxes.get(), nt_ * sizeof(Box));
        ParallelForChunks(nt_, [&](size_t b, size_t e) {
            for (size_t t = b; t < e; ++t) {
                Box box = TriangleBox(V, &I[3 * t]);
                if (other) {
                    const Box o = TriangleBox(*other, &I[3 * t]);
                    for (int c = 0; c < 3; ++c) {
                        box[c] = std::min(box[c], o[c]);
                        box[3 + c] = std::max(box[3 + c], o[3 + c]);
                    }
                }
                boxes[t] = box;
            }
        }, 0, 16384);
        // Bounds and sizes by chunks, then summed up in chunk order.
        struct Bounds {
            Vec Lo{1e300, 1e300, 1e300}, Hi{-1e300, -1e300, -1e300};
            double Sizes = 0;
            bool Finite = true;
        };
        constexpr size_t BoundsChunk = 65536;
        std::vector<Bounds> parts((nt_ + BoundsChunk - 1) / BoundsChunk);
        ParallelForPieces(parts.size(), 1, [&](size_t pb, size_t pe) {
            for (size_t part = pb; part < pe; ++part) {
                Bounds& r = parts[part];
                for (size_t t = part * BoundsChunk; t < std::min(nt_, (part + 1) * BoundsChunk); ++t) {
                    const Box& b = boxes[t];
                    for (int c = 0; c < 3; ++c) {
                        r.Finite = r.Finite && std::isfinite(b[c]) && std::isfinite(b[3 + c]);
                        r.Lo[c] = std::min(r.Lo[c], b[c]);
                        r.Hi[c] = std::max(r.Hi[c], b[3 + c]);
                    }
                    r.Sizes += std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
                }
            }
        });
        double sizes = 0;
        for (int c = 0; c < 3; ++c) {
            lo_[c] = 1e300;
            hi_[c] = -1e300;
        }
        for (const Bounds& r : parts) {
            if (!r.Finite) return;
            for (int c = 0; c < 3; ++c) {
                lo_[c] = std::min(lo_[c], r.Lo[c]);
                hi_[c] = std::max(hi_[c], r.Hi[c]);
            }
            sizes += r.Sizes;
        }
        // Cells about the mean triangle's size.
        cell_ = std::max(CellShare * sizes / static_cast<double>(std::max<size_t>(nt_, 1)), 1e-9);
        for (;;) {
            size_t total = 1;
            for (int c = 0; c < 3; ++c) {
                dims_[c] = static_cast<size_t>((hi_[c] - lo_[c]) / cell_) + 1;
                total *= dims_[c];
            }
            if (total <= MaxCells) break;
            cell_ *= 1.5;
        }
        inv_ = 1.0 / cell_;
        cells_ = dims_[0] * dims_[1] * dims_[2];
        // Counted and sorted in in parallel (the order within a cell does not matter).
        // One thread does without atomic operations.
        const bool shared = DefaultThreadCount() > 1;
        auto bump = [shared](uint32_t& counter) {
            if (!shared) return counter++;
            return std::atomic_ref<uint32_t>(counter).fetch_add(1, std::memory_order_relaxed);
        };
        start_.assign(cells_ + 1, 0);
        ParallelForChunks(nt_, [&](size_t b, size_t e) {
            for (size_t t = b; t < e; ++t) EachCell(boxes[t], [&](size_t k) { bump(start_[k + 1]); });
        }, 0, 16384);
        for (size_t k = 0; k < cells_; ++k) start_[k + 1] += start_[k];
        items_.resize(start_[cells_]);
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        ParallelForChunks(nt_, [&](size_t b, size_t e) {
            for (size_t t = b; t < e; ++t)
                EachCell(boxes[t], [&](size_t k) { items_[bump(fill[k])] = static_cast<uint32_t>(t); });
        }, 0, 16384);
        ok_ = true;
    }

    // Crossing triangles of placement V; with active, only pairs with an active triangle.
    // The boxes are kept from one look to the next: from the second look on, only the
    // active triangles are placed again, so the others must not have moved since.
    std::vector<uint32_t> Find(const std::vector<double>& V, const std::vector<uint8_t>* active) {
        std::vector<uint32_t> found;
        if (!ok_) return found;
        const bool all = !placed_ || !active;
        if (!boxes_) {
            boxes_.reset(new Box[nt_]);
            AdviseHugePages(boxes_.get(), nt_ * sizeof(Box));
        }
        ParallelForChunks(nt_, [&](size_t b, size_t e) {
            for (size_t t = b; t < e; ++t)
                if (all || (*active)[t]) boxes_[t] = TriangleBox(V, &I_[3 * t]);
        }, 0, 16384);
        placed_ = true;
        std::vector<uint8_t> crossing(nt_, 0);
        // Pairs without a shared corner (both tested by the caller) whose boxes meet and that
        // cross, given with their corners. The lower triangle goes first: the test of two
        // triangles in one plane sees them along the first one's normal.
        auto look = [&](uint32_t s, uint32_t t, const uint32_t* a, const uint32_t* b) {
            if (s > t) {
                std::swap(s, t);
                std::swap(a, b);
            }
            auto P = [&](uint32_t i) { return Vec{V[3 * size_t{i}], V[3 * size_t{i} + 1], V[3 * size_t{i} + 2]}; };
            const Vec A[3] = {P(a[0]), P(a[1]), P(a[2])};
            const Vec B[3] = {P(b[0]), P(b[1]), P(b[2])};
            if (!TrianglesCross(A, B)) return;
            std::atomic_ref<uint8_t>(crossing[s]).store(1, std::memory_order_relaxed);
            std::atomic_ref<uint8_t>(crossing[t]).store(1, std::memory_order_relaxed);
        };
        const size_t moving = active ? static_cast<size_t>(std::count_if(active->begin(), active->end(), [](uint8_t a) { return a != 0; })) : nt_;
        if (moving * 8 < nt_) {
            std::vector<uint32_t> list;
            list.reserve(moving);
            for (size_t t = 0; t < nt_; ++t)
                if ((*active)[t]) list.push_back(static_cast<uint32_t>(t));
            FindAround(list, *active, look);
        } else {
            FindByCells(active, look);
        }
        for (size_t t = 0; t < nt_; ++t)
            if (crossing[t]) found.push_back(static_cast<uint32_t>(t));
        return found;
    }

private:
    // Cell by cell, the cell's boxes gathered and swept along y.
    template <class Look>
    void FindByCells(const std::vector<uint8_t>* active, Look& look) const {
        struct Entry {
            Box B;
            uint32_t T;
            uint32_t Corners[3];
            uint8_t Own;  // bit c: the box's low corner lies in this cell's layer along axis c
            bool Active;
        };
        ParallelForPieces(cells_, MinCellsPerChunk, [&](size_t b, size_t e) {
            std::vector<Entry> entries;
            for (size_t k = b; k < e; ++k) {
                const uint32_t first = start_[k], last = start_[k + 1];
                if (last - first < 2) continue;
                const size_t here[3] = {k % dims_[0], k / dims_[0] % dims_[1], k / (dims_[0] * dims_[1])};
                entries.clear();
                bool any = !active;
                for (uint32_t i = first; i < last; ++i) {
                    const uint32_t t = items_[i];
                    const Box& box = boxes_[t];
                    // A pair is looked at where the low corner of its meeting lies, so a box
                    // that starts past this cell or ends before it has no pair here.
                    uint8_t own = 0;
                    bool out = false;
                    for (int c = 0; c < 3; ++c) {
                        const size_t low = Cell(c, box[c]);
                        out = out || low > here[c] || Cell(c, box[3 + c]) < here[c];
                        own |= static_cast<uint8_t>((low == here[c]) << c);
                    }
                    if (out) continue;
                    Entry& en = entries.emplace_back();
                    en.B = box;
                    en.T = t;
                    std::copy_n(&I_[3 * size_t{t}], 3, en.Corners);
                    en.Own = own;
                    en.Active = !active || (*active)[t];
                    any = any || en.Active;
                }
                if (!any || entries.size() < 2) continue;
                std::sort(entries.begin(), entries.end(), [](const Entry& p, const Entry& q) { return p.B[1] < q.B[1]; });
                for (size_t i = 0; i < entries.size(); ++i) {
                    const Entry& p = entries[i];
                    for (size_t j = i + 1; j < entries.size() && !(p.B[4] < entries[j].B[1]); ++j) {
                        const Entry& q = entries[j];
                        // Tested all at once: most pairs here are neighbours sharing a corner,
                        // so the one branch is foreseen.
                        const bool meet = (p.Active | q.Active) & ((p.Own | q.Own) == 7) & !(p.B[3] < q.B[0]) &
                                          !(q.B[3] < p.B[0]) & !(p.B[5] < q.B[2]) & !(q.B[5] < p.B[2]) &
                                          !SharesCorner(p.Corners, q.Corners);
                        if (meet) look(p.T, q.T, p.Corners, q.Corners);
                    }
                }
            }
        });
    }

    // Few active triangles: each looks through the cells its box covers.
    template <class Look>
    void FindAround(const std::vector<uint32_t>& moving, const std::vector<uint8_t>& active, Look& look) const {
        ParallelForPieces(moving.size(), 64, [&](size_t b, size_t e) {
            for (size_t m = b; m < e; ++m) {
                const uint32_t s = moving[m];
                const Box& bs = boxes_[s];
                for (size_t z = Cell(2, bs[2]); z <= Cell(2, bs[5]); ++z)
                    for (size_t y = Cell(1, bs[1]); y <= Cell(1, bs[4]); ++y)
                        for (size_t x = Cell(0, bs[0]); x <= Cell(0, bs[3]); ++x) {
                            const size_t k = Key(x, y, z);
                            for (uint32_t i = start_[k]; i < start_[k + 1]; ++i) {
                                const uint32_t t = items_[i];
                                // Two active triangles: looked at from the lower one.
                                if (t == s || (active[t] && t < s)) continue;
                                const Box& bt = boxes_[t];
                                bool apart = false;
                                for (int c = 0; c < 3 && !apart; ++c) apart = bs[3 + c] < bt[c] || bt[3 + c] < bs[c];
                                if (apart) continue;
                                if (Cell(0, std::max(bs[0], bt[0])) != x || Cell(1, std::max(bs[1], bt[1])) != y ||
                                    Cell(2, std::max(bs[2], bt[2])) != z)
                                    continue;
                                if (!SharesCorner(&I_[3 * size_t{s}], &I_[3 * size_t{t}]))
                                    look(s, t, &I_[3 * size_t{s}], &I_[3 * size_t{t}]);
                            }
                        }
            }
        });
    }

    // A box past the grid (a later placement outside the sorted boxes) lands in the
    // edge cells; the pair is still looked at once. Rising with x, so the cell of a
    // larger coordinate is never lower.
    size_t Cell(int c, double x) const {
        return static_cast<size_t>(std::min(static_cast<double>(dims_[c] - 1), std::max(0.0, (x - lo_[c]) * inv_)));
    }
    size_t Key(size_t x, size_t y, size_t z) const { return (z * dims_[1] + y) * dims_[0] + x; }
    template <class F>
    void EachCell(const Box& b, F&& f) const {
        for (size_t z = Cell(2, b[2]); z <= Cell(2, b[5]); ++z)
            for (size_t y = Cell(1, b[1]); y <= Cell(1, b[4]); ++y)
                for (size_t x = Cell(0, b[0]); x <= Cell(0, b[3]); ++x) f(Key(x, y, z));
    }

    const std::vector<uint32_t>& I_;
    size_t nt_;
    Vec lo_{}, hi_{};
    double cell_ = 1, inv_ = 1;
    size_t dims_[3] = {1, 1, 1};
    size_t cells_ = 0;
    std::vector<uint32_t> start_, items_;
    std::unique_ptr<Box[]> boxes_;
    bool placed_ = false;
    bool ok_ = false;
};

bool IndicesFit(const std::vector<double>& V, const std::vector<uint32_t>& I) {
    const size_t nv = V.size() / 3;
    return std::all_of(I.begin(), I.end(), [&](uint32_t v) { return v < nv; });
}

}  // namespace

std::vector<uint32_t> FindCrossingsAmong(const std::vector<double>& vertices, std::span<const uint32_t> indices,
                                         std::span<const uint32_t> triangles, std::span<const uint8_t> changed) {
    std::vector<uint32_t> found;
    const size_t n = triangles.size();
    if (n < 2) return found;
    std::vector<Box> boxes(n);
    double sizes = 0;
    Vec lo{1e300, 1e300, 1e300};
    for (size_t k = 0; k < n; ++k) {
        boxes[k] = TriangleBox(vertices, &indices[triangles[k]]);
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(boxes[k][c]) || !std::isfinite(boxes[k][3 + c])) return found;
            lo[c] = std::min(lo[c], boxes[k][c]);
        }
        sizes += std::max({boxes[k][3] - boxes[k][0], boxes[k][4] - boxes[k][1], boxes[k][5] - boxes[k][2]});
    }
    const double cell = std::max(CellShare * sizes / static_cast<double>(n), 1e-9);
    auto at = [&](int c, double x) { return static_cast<uint64_t>(std::min((x - lo[c]) / cell, 2097151.0)); };
    // (cell key, triangle) for every cell a box touches, sorted so each cell's triangles sit together.
    std::vector<std::pair<uint64_t, uint32_t>> cells;
    cells.reserve(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const Box& b = boxes[k];
        for (uint64_t z = at(2, b[2]); z <= at(2, b[5]); ++z)
            for (uint64_t y = at(1, b[1]); y <= at(1, b[4]); ++y)
                for (uint64_t x = at(0, b[0]); x <= at(0, b[3]); ++x)
                    cells.emplace_back((z << 42) | (y << 21) | x, static_cast<uint32_t>(k));
    }
    std::sort(cells.begin(), cells.end());
    auto P = [&](uint32_t i) { return Vec{vertices[3 * size_t{i}], vertices[3 * size_t{i} + 1], vertices[3 * size_t{i} + 2]}; };
    std::vector<uint8_t> crossing(n, 0);
    // The runs of one cell each, searched in parallel; a pair whose boxes share several cells
    // is looked at only in the cell of the low corner of where they meet.
    std::vector<size_t> runs;
    for (size_t i = 0; i < cells.size(); ++i)
        if (i == 0 || cells[i].first != cells[i - 1].first) runs.push_back(i);
    runs.push_back(cells.size());
    auto flag = [&](uint32_t k) { std::atomic_ref<uint8_t>(crossing[k]).store(1, std::memory_order_relaxed); };
    auto flagged = [&](uint32_t k) { return std::atomic_ref<uint8_t>(crossing[k]).load(std::memory_order_relaxed) != 0; };
    ParallelForChunks(runs.size() - 1, [&](size_t rb, size_t re) {
        for (size_t run = rb; run < re; ++run) {
            const size_t i = runs[run], e = runs[run + 1];
            for (size_t p = i; p < e; ++p)
                for (size_t q = p + 1; q < e; ++q) {
                    const uint32_t s = cells[p].second, t = cells[q].second;
                    if (flagged(s) && flagged(t)) continue;
                    if (!changed.empty() && !changed[s] && !changed[t]) continue;
                    const Box& bs = boxes[s];
                    const Box& bt = boxes[t];
                    bool apart = false;
                    for (int c = 0; c < 3 && !apart; ++c) apart = bs[3 + c] < bt[c] || bt[3 + c] < bs[c];
                    if (apart) continue;
                    if (((at(2, std::max(bs[2], bt[2])) << 42) | (at(1, std::max(bs[1], bt[1])) << 21) |
                         at(0, std::max(bs[0], bt[0]))) != cells[i].first)
                        continue;
                    const uint32_t* ts = &indices[triangles[s]];
                    const uint32_t* tt = &indices[triangles[t]];
                    bool shared = false;
                    for (int x = 0; x < 3 && !shared; ++x)
                        for (int y = 0; y < 3 && !shared; ++y) shared = ts[x] == tt[y];
                    if (shared) continue;
                    const Vec A[3] = {P(ts[0]), P(ts[1]), P(ts[2])};
                    const Vec B[3] = {P(tt[0]), P(tt[1]), P(tt[2])};
                    if (!TrianglesCross(A, B)) continue;
                    flag(s);
                    flag(t);
                }
        }
    }, 0, 64);
    for (size_t k = 0; k < n; ++k)
        if (crossing[k]) found.push_back(triangles[k]);
    return found;
}

std::vector<uint32_t> FindCrossingTriangles(const std::vector<double>& vertices, const std::vector<uint32_t>& indices) {
    if (indices.size() < 6 || !IndicesFit(vertices, indices)) return {};
    return CrossingGrid(vertices, nullptr, indices).Find(vertices, nullptr);
}

namespace {

// Triangles sorted by slab: order lists those of slab g from start[g] to start[g + 1].
void SortBySlab(std::span<const uint32_t> group, size_t groups, std::vector<uint32_t>& start,
                std::vector<uint32_t>& order) {
    start.assign(groups + 1, 0);
    for (uint32_t g : group)
        if (g < groups) ++start[g + 1];
    for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
    order.resize(start[groups]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t t = 0; t < group.size(); ++t)
        if (group[t] < groups) order[fill[group[t]]++] = static_cast<uint32_t>(t);
}

// The triangles of stacked slabs, sorted by slab once for any number of searches.
class SlabSearch {
public:
    SlabSearch(const std::vector<uint32_t>& I, std::span<const uint32_t> group, size_t groups,
               std::span<const uint8_t> withNext)
        : I_(I), groups_(groups), withNext_(withNext) {
        SortBySlab(group, groups, start_, order_);
    }

    // Crossing pairs per slab of placement V (see FindCrossingsInGroups).
    std::vector<uint32_t> Find(const std::vector<double>& V, std::span<const uint8_t> changed,
                               std::span<uint8_t> flags) const;

private:
    const std::vector<uint32_t>& I_;
    size_t groups_;
    std::span<const uint8_t> withNext_;
    std::vector<uint32_t> start_, order_;
};

std::vector<uint32_t> SlabSearch::Find(const std::vector<double>& V, std::span<const uint8_t> changed,
                                       std::span<uint8_t> flags) const {
    const std::vector<uint32_t>& I = I_;
    const size_t groups = groups_;
    const std::span<const uint8_t> withNext = withNext_;
    const std::vector<uint32_t>& start = start_;
    const std::vector<uint32_t>& order = order_;
    std::vector<uint32_t> crossing(groups, 0);
    auto P = [&](uint32_t i) { return Vec{V[3 * size_t{i}], V[3 * size_t{i} + 1], V[3 * size_t{i} + 2]}; };
    // Slab by slab as the threads come free: slabs near the axis or with slivers cost more.
    ParallelForPieces(groups, 1, [&](size_t begin, size_t end) {
        // Scratch for the slabs of this piece, reused from one to the next.
        std::vector<Box> boxes;
        std::vector<std::array<uint32_t, 4>> span;  // cells a box covers: x0, z0, x1, z1
        std::vector<uint32_t> first, fill, items, moving, near;
        for (size_t g = begin; g < end; ++g) {
            // With the next slab where asked: pairs of the next slab alone are left to that
            // slab's own turn.
            const size_t own = start[g + 1] - start[g];
            const bool next = g + 1 < groups && g < withNext.size() && withNext[g];
            const size_t n = (next ? start[g + 2] : start[g + 1]) - start[g];
            if (n < 2 || own == 0) continue;
            const uint32_t* tris = order.data() + start[g];
            moving.clear();
            if (!changed.empty()) {
                for (size_t k = 0; k < n; ++k)
                    if (changed[tris[k]]) moving.push_back(static_cast<uint32_t>(k));
                if (moving.empty()) continue;
            }
            boxes.resize(n);
            bool finite = true;
            for (size_t k = 0; k < n; ++k) {
                const Box& b = boxes[k] = TriangleBox(V, &I[3 * size_t{tris[k]}]);
                for (int c = 0; c < 3; ++c) finite = finite && std::isfinite(b[c]) && std::isfinite(b[3 + c]);
            }
            if (!finite) continue;
            // A pair (s < t) with at most one triangle in the next slab, a changed one where that
            // is asked, meeting boxes and no shared corner is tested.
            auto test = [&](uint32_t s, uint32_t t) {
                if (s >= own && t >= own) return;
                if (!changed.empty() && !changed[tris[s]] && !changed[tris[t]]) return;
                const Box& bs = boxes[s];
                const Box& bt = boxes[t];
                bool apart = false;
                for (int a = 0; a < 3 && !apart; ++a) apart = bs[3 + a] < bt[a] || bt[3 + a] < bs[a];
                if (apart) return;
                const uint32_t* ts = &I[3 * size_t{tris[s]}];
                const uint32_t* tt = &I[3 * size_t{tris[t]}];
                if (SharesCorner(ts, tt)) return;
                const Vec A[3] = {P(ts[0]), P(ts[1]), P(ts[2])};
                const Vec B[3] = {P(tt[0]), P(tt[1]), P(tt[2])};
                if (!TrianglesCross(A, B)) return;
                std::atomic_ref<uint32_t>(crossing[g]).fetch_add(1, std::memory_order_relaxed);
                if (s >= own || t >= own)
                    std::atomic_ref<uint32_t>(crossing[g + 1]).fetch_add(1, std::memory_order_relaxed);
                if (!flags.empty()) {
                    std::atomic_ref<uint8_t>(flags[tris[s]]).store(1, std::memory_order_relaxed);
                    std::atomic_ref<uint8_t>(flags[tris[t]]).store(1, std::memory_order_relaxed);
                }
            };
            if (!changed.empty() && moving.size() <= FewChanged) {
                // Each against the whole slab, two changed ones from the lower.
                for (uint32_t s : moving)
                    for (uint32_t t = 0; t < n; ++t)
                        if (t != s && !(changed[tris[t]] && t < s)) test(std::min(s, t), std::max(s, t));
                continue;
            }
            // With few changed, only the triangles whose boxes meet theirs can be in a pair.
            const bool few = !changed.empty() && moving.size() * 4 < n;
            near.clear();
            if (few) {
                Box reach{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
                for (uint32_t k : moving)
                    for (int c = 0; c < 3; ++c) {
                        reach[c] = std::min(reach[c], boxes[k][c]);
                        reach[3 + c] = std::max(reach[3 + c], boxes[k][3 + c]);
                    }
                for (uint32_t k = 0; k < n; ++k) {
                    bool apart = false;
                    for (int c = 0; c < 3 && !apart; ++c) apart = boxes[k][3 + c] < reach[c] || reach[3 + c] < boxes[k][c];
                    if (!apart) near.push_back(k);
                }
            } else {
                near.resize(n);
                std::iota(near.begin(), near.end(), 0u);
            }
            double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300}, sizes = 0;
            for (uint32_t k : near) {
                const Box& b = boxes[k];
                for (int c = 0; c < 2; ++c) {
                    const int axis = 2 * c;  // x, then z
                    lo[c] = std::min(lo[c], b[axis]);
                    hi[c] = std::max(hi[c], b[3 + axis]);
                }
                sizes += std::max(b[3] - b[0], b[5] - b[2]);
            }
            const size_t m = near.size();
            double cell = std::max(GroupCellShare * sizes / static_cast<double>(m), 1e-9);
            size_t dims[2];
            for (;;) {
                dims[0] = static_cast<size_t>((hi[0] - lo[0]) / cell) + 1;
                dims[1] = static_cast<size_t>((hi[1] - lo[1]) / cell) + 1;
                if (dims[0] * dims[1] <= 4 * m + 64) break;
                cell *= 1.5;
            }
            auto at = [&](int c, double x) {
                return static_cast<uint32_t>(std::min(dims[c] - 1, static_cast<size_t>(std::max(0.0, (x - lo[c]) / cell))));
            };
            span.resize(n);
            first.assign(dims[0] * dims[1] + 1, 0);
            for (uint32_t k : near) {
                const Box& b = boxes[k];
                span[k] = {at(0, b[0]), at(1, b[2]), at(0, b[3]), at(1, b[5])};
                for (uint32_t z = span[k][1]; z <= span[k][3]; ++z)
                    for (uint32_t x = span[k][0]; x <= span[k][2]; ++x) ++first[z * dims[0] + x + 1];
            }
            for (size_t c = 0; c + 1 < first.size(); ++c) first[c + 1] += first[c];
            items.resize(first.back());
            fill.assign(first.begin(), first.end() - 1);
            for (uint32_t k : near)
                for (uint32_t z = span[k][1]; z <= span[k][3]; ++z)
                    for (uint32_t x = span[k][0]; x <= span[k][2]; ++x) items[fill[z * dims[0] + x]++] = k;
            // Each pair once: in the cell of the low corner of where the boxes meet.
            auto here = [&](uint32_t s, uint32_t t, uint32_t cx, uint32_t cz) {
                return std::max(span[s][0], span[t][0]) == cx && std::max(span[s][1], span[t][1]) == cz;
            };
            if (few) {
                // Few changed: each looks through the cells its box covers, two changed ones
                // from the lower.
                for (uint32_t s : moving)
                    for (uint32_t z = span[s][1]; z <= span[s][3]; ++z)
                        for (uint32_t x = span[s][0]; x <= span[s][2]; ++x)
                            for (uint32_t i = first[z * dims[0] + x]; i < first[z * dims[0] + x + 1]; ++i) {
                                const uint32_t t = items[i];
                                if (t == s || (changed[tris[t]] && t < s) || !here(s, t, x, z)) continue;
                                test(std::min(s, t), std::max(s, t));
                            }
                continue;
            }
            for (size_t c = 0; c + 1 < first.size(); ++c) {
                const uint32_t cx = static_cast<uint32_t>(c % dims[0]), cz = static_cast<uint32_t>(c / dims[0]);
                for (uint32_t i = first[c]; i < first[c + 1]; ++i)
                    for (uint32_t j = i + 1; j < first[c + 1]; ++j)
                        if (here(items[i], items[j], cx, cz)) test(items[i], items[j]);
            }
        }
    });
    return crossing;
}

}  // namespace

namespace {

// The turn round the y axis from +x towards +z, without trigonometry: rises with the angle,
// 0 to 4 a whole turn, opposite points 2 apart. -1 on the axis.
inline double Turn(double x, double z) {
    const double s = std::fabs(x) + std::fabs(z);
    if (!(s > 0)) return -1;
    const double t = z / s;
    return x >= 0 ? (z >= 0 ? t : 4 + t) : 2 - t;
}

// b - a as a turn between -2 and 2.
inline double TurnStep(double a, double b) {
    double d = b - a;
    if (d > 2) d -= 4;
    else if (d <= -2) d += 4;
    return d;
}

// The turns a triangle spans, [lo, hi] with lo in [0, 4) and hi perhaps past 4; false past a
// quarter turn (or on the axis).
bool TurnSpan(double a0, double a1, double a2, double& lo, double& hi) {
    double a[3] = {a0, a1, a2};
    if (!(a[0] >= 0 && a[1] >= 0 && a[2] >= 0)) return false;
    std::sort(a, a + 3);
    // The smallest arc holding all three leaves out the widest gap between them.
    const double g1 = a[1] - a[0], g2 = a[2] - a[1], g3 = 4 - (a[2] - a[0]);
    lo = a[0], hi = a[2];
    if (g1 > g3 && g1 >= g2) lo = a[1], hi = a[0] + 4;
    else if (g2 > g3 && g2 > g1) lo = a[2], hi = a[1] + 4;
    return hi - lo <= 1;
}

}  // namespace

std::vector<uint8_t> SlabsApart(const std::vector<double>& V, const std::vector<uint32_t>& I,
                                std::span<const uint32_t> group, size_t groups, uint32_t split) {
    std::vector<uint8_t> apart(groups, 0);
    const size_t nt = I.size() / 3;
    if (group.size() != nt || groups == 0 || !IndicesFit(V, I)) return apart;
    // Per wall (0 outer, 1 inner) of a slab: the way its triangles face from the axis, and the
    // turns their ring edges make round the lower and the upper ring.
    struct Wall {
        int Facing = 0;
        double Steps[2] = {0, 0};
        int Ways[2] = {0, 0};
        bool Ok = true;
        size_t Count = 0;
    };
    std::vector<uint32_t> start, order;
    SortBySlab(group, groups, start, order);
    ParallelForPieces(groups, 1, [&](size_t begin, size_t end) {
        std::vector<double> nearest, farthest;  // per bin of turn: the outer wall's least, the inner's most
        for (size_t g = begin; g < end; ++g) {
            const size_t n = start[g + 1] - start[g];
            if (n == 0) continue;
            // Inner nearer the axis than the outer wall at every turn, bin by bin: a crossing
            // point would lie in a bin of both triangles, at a squared distance no less than the
            // outer one's least and no more than the inner one's most.
            const size_t bins = std::max<size_t>(16, n / 4);
            nearest.assign(bins, std::numeric_limits<double>::infinity());
            farthest.assign(bins, -std::numeric_limits<double>::infinity());
            const double perTurn = static_cast<double>(bins) / 4;
            Wall walls[2];
            double low = 0, high = 0;
            bool ok = true;
            for (uint32_t k = start[g]; k < start[g + 1] && ok; ++k) {
                const uint32_t* c = &I[3 * size_t{order[k]}];
                const int side = c[0] >= split;
                const double* p[3] = {&V[3 * size_t{c[0]}], &V[3 * size_t{c[1]}], &V[3 * size_t{c[2]}]};
                const double bottom = std::min({p[0][1], p[1][1], p[2][1]}), top = std::max({p[0][1], p[1][1], p[2][1]});
                if (k == start[g]) low = bottom, high = top;
                // Every triangle spans the slab, on one wall, with one edge along a ring (as it runs).
                int edge = -1;
                for (int q = 0; q < 3; ++q)
                    if (p[q][1] == p[(q + 1) % 3][1]) edge = edge < 0 ? q : 3;
                const double turn[3] = {Turn(p[0][0], p[0][2]), Turn(p[1][0], p[1][2]), Turn(p[2][0], p[2][2])};
                double lo, hi;
                ok = bottom == low && top == high && top > bottom && (c[1] >= split) == side &&
                     (c[2] >= split) == side && edge >= 0 && edge < 3 && TurnSpan(turn[0], turn[1], turn[2], lo, hi);
                if (!ok) break;
                const Vec e1 = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
                const Vec e2 = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
                const Vec nrm = Cross(e1, e2);
                int facing = 0;
                double least = std::numeric_limits<double>::infinity(), most = 0, span = 0;
                for (int q = 0; q < 3; ++q) {
                    const double f = nrm[0] * p[q][0] + nrm[2] * p[q][2];
                    const int sgn = f > 0 ? 1 : (f < 0 ? -1 : 0);
                    facing = q == 0 ? sgn : (facing == sgn ? facing : 0);
                    const double r = p[q][0] * p[q][0] + p[q][2] * p[q][2];
                    least = std::min(least, r);
                    most = std::max(most, r);
                    const double dx = p[(q + 1) % 3][0] - p[q][0], dz = p[(q + 1) % 3][2] - p[q][2];
                    span = std::max(span, dx * dx + dz * dz);
                }
                Wall& w = walls[side];
                const double step = TurnStep(turn[edge], turn[(edge + 1) % 3]);
                const int ring = p[edge][1] == low ? 0 : 1;
                const int way = step > 0 ? 1 : (step < 0 ? -1 : 0);
                if (facing == 0 || (w.Facing != 0 && facing != w.Facing) || way == 0 ||
                    (w.Ways[ring] != 0 && way != w.Ways[ring]))
                    w.Ok = false;
                w.Facing = facing;
                w.Ways[ring] = way;
                w.Steps[ring] += step;
                ++w.Count;
                // No point of an edge comes nearer the axis than its nearer end, less a quarter of
                // its length squared.
                least = (least - 0.25 * span) * (1 - 1e-9) - 1e-12;
                most = most * (1 + 1e-9) + 1e-12;
                size_t bin = static_cast<size_t>((lo - 1e-9 + 4) * perTurn);
                const size_t last = static_cast<size_t>((hi + 1e-9 + 4) * perTurn);
                for (size_t b = bin % bins; bin <= last; ++bin, b = b + 1 == bins ? 0 : b + 1) {
                    if (side) farthest[b] = std::max(farthest[b], most);
                    else nearest[b] = std::min(nearest[b], least);
                }
            }
            // Each wall once round each of its rings.
            auto once = [](const Wall& w) {
                return w.Ok && std::fabs(std::fabs(w.Steps[0]) - 4) < 1e-6 && std::fabs(std::fabs(w.Steps[1]) - 4) < 1e-6;
            };
            const Wall& outer = walls[0];
            const Wall& inside = walls[1];
            if (!ok || outer.Count == 0 || !once(outer)) continue;
            for (size_t b = 0; b < bins && ok; ++b) ok = farthest[b] < nearest[b];
            if (!ok) continue;
            // An inner wall with fewer triangles than the outer one has points at one place
            // (at the offset's corners), whose triangles meet without sharing a corner.
            apart[g] = inside.Count == 0 || (once(inside) && inside.Count == outer.Count) ? 1 : 2;
        }
    });
    return apart;
}

std::vector<uint32_t> FindCrossingsInGroups(const std::vector<double>& V, const std::vector<uint32_t>& I,
                                           std::span<const uint32_t> group, size_t groups,
                                           std::span<const uint8_t> withNext, std::span<const uint8_t> changed,
                                           std::span<uint8_t> flags) {
    const size_t nt = I.size() / 3;
    if (group.size() != nt || groups == 0 || !IndicesFit(V, I) || (!changed.empty() && changed.size() != nt) ||
        (!flags.empty() && flags.size() != nt))
        return std::vector<uint32_t>(groups, 0);
    return SlabSearch(I, group, groups, withNext).Find(V, changed, flags);
}

namespace {

// The rounds of taking moves back, given the search: find(active) gives the crossing triangles
// (by number) of pairs with an active triangle, active at first those that moved.
template <class Find>
size_t TakeBackCrossingMoves(std::vector<double>& V, const std::vector<double>& before, const std::vector<uint32_t>& I,
                             Find&& find) {
    const size_t nv = V.size() / 3, nt = I.size() / 3;
    if (before.size() != V.size() || nt < 2 || !IndicesFit(V, I)) return 0;
    std::vector<uint8_t> moved(nv, 0), now(nv, 0), active(nt, 0);
    // Only triangles that moved can have come to cross: before had no crossings.
    auto differs = [&](uint32_t v) {
        return V[3 * size_t{v}] != before[3 * size_t{v}] || V[3 * size_t{v} + 1] != before[3 * size_t{v} + 1] ||
               V[3 * size_t{v} + 2] != before[3 * size_t{v} + 2];
    };
    std::atomic<bool> any{false};
    ParallelForChunks(nt, [&](size_t b, size_t e) {
        bool some = false;
        for (size_t t = b; t < e; ++t) {
            active[t] = differs(I[3 * t]) || differs(I[3 * t + 1]) || differs(I[3 * t + 2]);
            some = some || active[t];
        }
        if (some) any.store(true, std::memory_order_relaxed);
    }, 0, 65536);
    if (!any.load()) return 0;
    // Most moves cross nothing: looked at before the vertices at one place are grouped.
    std::vector<uint32_t> crossing = find(active);
    if (crossing.empty()) return 0;
    // Vertices at one place (a seam's twins, a closure's ring on its wall) move together, or
    // the surface would open between them. Only moved vertices can move back, so only they
    // are grouped, through a table keyed by their place, filled in parallel: a slot or a
    // ring's link is taken by compare and swap (one thread does without), so which twin
    // heads a ring may vary, never who is in it.
    std::vector<uint32_t> next(nv);
    std::iota(next.begin(), next.end(), 0u);
    {
        auto same = [&](uint32_t a, uint32_t b) {
            for (int c = 0; c < 3; ++c)
                if (before[3 * size_t{a} + c] + 0.0 != before[3 * size_t{b} + c] + 0.0 ||
                    V[3 * size_t{a} + c] + 0.0 != V[3 * size_t{b} + c] + 0.0)
                    return false;
            return true;
        };
        auto hash = [&](uint32_t v) {
            uint64_t h = 0x9E3779B97F4A7C15ull;
            for (int c = 0; c < 3; ++c) {
                const double x = before[3 * size_t{v} + c] + 0.0;  // -0 and 0 alike
                uint64_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                h = (h ^ bits) * 0xFF51AFD7ED558CCDull;
                h ^= h >> 32;
            }
            return h;
        };
        size_t size = 16;
        while (size < 2 * nv) size *= 2;
        constexpr uint32_t Empty = 0xFFFFFFFFu;
        std::vector<uint32_t> table(size, Empty);
        const bool shared = DefaultThreadCount() > 1;
        // Sets word to v if it still holds expected; else expected becomes what it holds.
        auto take = [shared](uint32_t& word, uint32_t& expected, uint32_t v) {
            if (shared) return std::atomic_ref<uint32_t>(word).compare_exchange_strong(expected, v, std::memory_order_relaxed);
            if (word != expected) {
                expected = word;
                return false;
            }
            word = v;
            return true;
        };
        ParallelForChunks(nv, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                const uint32_t v = static_cast<uint32_t>(i);
                if (!differs(v)) continue;
                for (size_t slot = hash(v) & (size - 1);; slot = (slot + 1) & (size - 1)) {
                    uint32_t w = Empty;
                    if (take(table[slot], w, v)) break;
                    if (same(v, w)) {  // into w's ring
                        uint32_t after = shared ? std::atomic_ref<uint32_t>(next[w]).load(std::memory_order_relaxed) : next[w];
                        do next[v] = after;
                        while (!take(next[w], after, v));
                        break;
                    }
                }
            }
        }, 0, 65536);
    }
    for (int round = 0; round < Rounds; ++round) {
        if (round > 0) crossing = find(active);
        if (crossing.empty()) break;
        std::fill(now.begin(), now.end(), 0);
        auto mark = [&](std::vector<uint8_t>& flags, uint32_t v) {
            if (flags[v]) return;
            for (uint32_t w = v;; ) {
                flags[w] = 1;
                w = next[w];
                if (w == v) break;
            }
        };
        for (uint32_t t : crossing)
            for (int k = 0; k < 3; ++k) mark(now, I[3 * size_t{t} + k]);
        const bool whole = round >= HalfwayRounds;
        if (whole) {
            // Their neighbours too, so that a vertex gone back meets no smoothed one across.
            std::vector<uint8_t> ring = now;
            for (size_t t = 0; t + 2 < I.size(); t += 3)
                if (now[I[t]] || now[I[t + 1]] || now[I[t + 2]])
                    for (int k = 0; k < 3; ++k) mark(ring, I[t + k]);
            now.swap(ring);
        }
        ParallelForChunks(nv, [&](size_t b, size_t e) {
            for (size_t v = b; v < e; ++v) {
                if (!now[v]) continue;
                moved[v] = 1;
                for (int c = 0; c < 3; ++c)
                    V[3 * v + c] = whole ? before[3 * v + c] : 0.5 * (V[3 * v + c] + before[3 * v + c]);
            }
        }, 0, 65536);
        ParallelForChunks(nt, [&](size_t b, size_t e) {
            for (size_t t = b; t < e; ++t) active[t] = now[I[3 * t]] || now[I[3 * t + 1]] || now[I[3 * t + 2]];
        }, 0, 65536);
    }
    return static_cast<size_t>(std::count(moved.begin(), moved.end(), uint8_t{1}));
}

}  // namespace

size_t UndoCrossingMoves(std::vector<double>& V, const std::vector<double>& before, const std::vector<uint32_t>& I) {
    // Every later placement lies between these two, vertex by vertex: one grid serves them all.
    std::optional<CrossingGrid> grid;
    return TakeBackCrossingMoves(V, before, I, [&](const std::vector<uint8_t>& active) {
        if (!grid) grid.emplace(V, &before, I);
        return grid->Find(V, &active);
    });
}

size_t UndoCrossingMovesInGroups(std::vector<double>& V, const std::vector<double>& before,
                                 const std::vector<uint32_t>& I, std::span<const uint32_t> group, size_t groups,
                                 std::span<const uint8_t> withNext) {
    const size_t nt = I.size() / 3;
    if (group.size() != nt || groups == 0 || !IndicesFit(V, I)) return 0;
    std::optional<SlabSearch> search;
    std::vector<uint8_t> flags;
    return TakeBackCrossingMoves(V, before, I, [&](const std::vector<uint8_t>& active) {
        if (!search) search.emplace(I, group, groups, withNext);
        flags.assign(nt, 0);
        search->Find(V, active, flags);
        std::vector<uint32_t> found;
        for (size_t t = 0; t < nt; ++t)
            if (flags[t]) found.push_back(static_cast<uint32_t>(t));
        return found;
    });
}

}  // namespace Kelmora::Services
