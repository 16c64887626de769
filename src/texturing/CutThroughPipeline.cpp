// The cut-through mesh operations of SurfaceEffectService.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "model/Numeric.h"
#include "model/Parallel.h"
#include "texturing/EffectMath.h"
#include "texturing/SurfaceEffectService.h"

namespace Kelmora::Services {

using Models::CeramicModel;
using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;

namespace {

constexpr size_t MinVerticesPerChunk = 8192;
// Above this many border edges SealRemainingOpenEdges returns the mesh unchanged.
constexpr size_t MaxSealedBorderEdges = 20000;

// Per-vertex border distance e of a cut-through effect, or a negative number for
// a vertex the cut skips (on the axis or in a kept-free band).
class CutSurface {
public:
    // Works out what is the same for every vertex: the stretch, the twist in radians, the width as
    // a fraction, and either a seed index or a cell classifier. The settings are kept by reference
    // and must outlive this object. The floors matter because later code divides by sa_ and w_; a
    // Width of 2.5 becomes 0.025.
    CutSurface(const SurfaceEffectSettings& s, double H, bool voronoi) : s_(s), H_(H), voronoi_(voronoi) {
        sa_ = std::sqrt(std::max(s.Anisotropy, 0.05));
        twist_ = s.Twist * Pi / 180.0;
        w_ = std::max(s.Width / 100.0, 0.001);
        if (voronoi_) {
            seeds_ = SurfaceEffectService::GenerateSeedsPublic(s);
            index_ = std::make_unique<SeedSpatialIndex>(seeds_, sa_, EffectMath::Clamp(s.BorderNoise, 0.0, 1.0),
                                                        s.RandomSeed);
        } else {
            classifier_ = SurfaceEffectService::GetCellClassifier(s.Type);
        }
    }
    bool HasSeeds() const { return !seeds_.empty(); }
    double Width() const { return w_; }

    // Unrolls the vertex into turns around the axis and a height fraction, then asks for its
    // distance to the nearest cell border. The height fraction takes the model's bottom to be at y
    // = 0.
    double Border(const double* p) const {
        const double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        // Near the axis the angle means nothing. The negated test also skips a NaN radius.
        if (!(r >= 0.001)) return -1;
        const double v = p[1] / H_;
        if (SurfaceEffectService::IsInUnhollowAreaPublic(v, s_)) return -1;
        // The twist shifts the pattern in proportion to height: 90 degrees at half height moves it
        // by 0.125 of a turn. Multiplying U and dividing V by sa_ stretches cells while keeping
        // their area.
        const double U = (std::atan2(p[2], p[0]) / TwoPi + v * twist_ / TwoPi) * sa_;
        const double V = v / sa_;
        if (voronoi_) {
            double d1, d2;
            int nearest;
            index_->FindNearestTwo(U, V, d1, d2, nearest);
            // Half the gap between the two nearest seeds is 0 on a border and grows inwards:
            // distances 0.10 and 0.16 give 0.03. The floor keeps a result from looking like the
            // negative skip mark.
            return std::max((d2 - d1) * 0.5, 0.0);
        }
        return classifier_(U, V, s_).EdgeDistance;
    }

private:
    const SurfaceEffectSettings& s_;
    double H_, sa_ = 1, twist_ = 0, w_ = 0.025;
    bool voronoi_;
    std::vector<double> seeds_;
    std::unique_ptr<SeedSpatialIndex> index_;
    CellClassifier classifier_ = nullptr;
};

// The height with both scales applied. Vertices are measured against it, so they must already be
// scaled.
double ModelHeight(const CeramicModel& model) { return model.Height * model.ScaleY * model.ScaleUniform; }

// Marks the vertices to remove with 1. No value at all means that there is nothing to cut: too
// small an amount, no positive height, or no seeds. A mask full of zeros means that the cut ran
// but hit no vertex.
std::optional<CutMask> MaskOf(std::span<const double> vertices, const SurfaceEffectSettings& s, double H,
                              bool voronoi) {
    const double c = EffectMath::Clamp(s.CutAmount, 0.0, 1.0);
    // Negated comparisons also reject NaN, and a positive height is needed for the division in
    // Border.
    if (!(c > 0.001) || !(H > 0)) return std::nullopt;
    CutSurface surface(s, H, voronoi);
    if (voronoi && !surface.HasSeeds()) return std::nullopt;
    const size_t n = vertices.size() / 3;
    CutMask mask(n, 0);
    ParallelForChunks(
        n,
        [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                const double border = surface.Border(&vertices[3 * i]);
                // Skipped vertices stay 0 and are kept, with Invert as well; testing before the
                // inversion ensures this.
                if (border < 0) continue;
                double f = EffectMath::Clamp(border / surface.Width(), 0.0, 1.0);
                if (s.Invert) f = 1.0 - f;
                // A larger amount lowers the level. With c = 0.75 and a width of 0.025, a border
                // distance of 0.010 gives f = 0.4 > 0.25 and is cut, while 0.005 gives 0.2 and
                // stays as part of a strut.
                if (f > 1.0 - c) mask[i] = 1;
            }
        },
        0, MinVerticesPerChunk);
    return mask;
}

// Every whole triangle's edges, as (undirected key, directed key), sorted by the
// undirected key. Triangles naming a vertex past `vertexCount` are left out.
std::vector<std::pair<uint64_t, uint64_t>> SortedEdges(const std::vector<uint32_t>& indices, size_t vertexCount) {
    std::vector<std::pair<uint64_t, uint64_t>> edges;
    edges.reserve(indices.size() - indices.size() % 3);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t* tri = &indices[t];
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount) continue;
        for (int k = 0; k < 3; ++k) {
            uint32_t a = tri[k], b = tri[(k + 1) % 3];
            // The directed key holds the start in the high half and the end in the low half; Start
            // and End unpack it.
            edges.push_back({CutEdgeKey(a, b), (static_cast<uint64_t>(a) << 32) | b});
        }
    }
    // Brings all uses of one undirected edge next to each other, which the run counting in
    // BorderEdges relies on.
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Directed edges used by exactly one triangle, in the order of their undirected keys.
std::vector<uint64_t> BorderEdges(const std::vector<uint32_t>& indices, size_t vertexCount) {
    std::vector<std::pair<uint64_t, uint64_t>> edges = SortedEdges(indices, vertexCount);
    std::vector<uint64_t> border;
    for (size_t i = 0; i < edges.size();) {
        size_t k = i + 1;
        while (k < edges.size() && edges[k].first == edges[i].first) ++k;
        // A run of one is an open edge. Edges with two or more uses are left out, so those shared
        // by three triangles are not border either.
        if (k - i == 1) border.push_back(edges[i].second);
        i = k;
    }
    return border;
}

uint32_t Start(uint64_t directed) { return static_cast<uint32_t>(directed >> 32); }
uint32_t End(uint64_t directed) { return static_cast<uint32_t>(directed & 0xFFFFFFFFu); }

}  // namespace

// ---------------------------------------------------------------------------
// Cut values and masks.

std::optional<CutMask> SurfaceEffectService::ComputeVoronoiCutMask(std::span<const double> vertices,
                                                                   const SurfaceEffectSettings* settings,
                                                                   const CeramicModel& model) const {
    if (settings == nullptr || !settings->CutThrough) return std::nullopt;
    // Tessellation types are handed on, so this call serves both kinds of cut; other types give no
    // mask.
    if (IsTessellation(settings->Type)) return ComputeTessellationCutMask(vertices, settings, model);
    if (settings->Type != SurfaceEffectType::Voronoi) return std::nullopt;
    return MaskOf(vertices, *settings, ModelHeight(model), true);
}

std::optional<CutMask> SurfaceEffectService::ComputeTessellationCutMask(std::span<const double> vertices,
                                                                        const SurfaceEffectSettings* settings,
                                                                        const CeramicModel& model) const {
    // CutThrough and the type are not looked at here; ComputeVoronoiCutMask checks them before it
    // delegates.
    if (settings == nullptr) return std::nullopt;
    return MaskOf(vertices, *settings, ModelHeight(model), false);
}

// Gives each vertex its border distance in units of the width, as input for ClipCutTriangles.
// Comparing a value with 1 - CutAmount selects the same vertices as the mask does.
std::optional<std::vector<double>> SurfaceEffectService::ComputeCutTValues(std::span<const double> vertices,
                                                                           const SurfaceEffectSettings* settings,
                                                                           const CeramicModel& model) const {
    if (settings == nullptr || !settings->CutThrough) return std::nullopt;
    const bool voronoi = settings->Type == SurfaceEffectType::Voronoi;
    if (!voronoi && !IsTessellation(settings->Type)) return std::nullopt;
    const double c = EffectMath::Clamp(settings->CutAmount, 0.0, 1.0);
    const double H = ModelHeight(model);
    if (!(c > 0.001) || !(H > 0)) return std::nullopt;
    CutSurface surface(*settings, H, voronoi);
    if (voronoi && !surface.HasSeeds()) return std::nullopt;
    const size_t n = vertices.size() / 3;
    std::vector<double> values(n, 0.0);
    const bool invert = settings->Invert;
    // Each index writes only its own element, so the chunks need no lock.
    ParallelForChunks(
        n,
        [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                const double border = surface.Border(&vertices[3 * i]);
                // Kept at 0, which never exceeds a level of 1 - c, so clipping leaves these
                // vertices in place.
                if (border < 0) continue;
                const double t = border / surface.Width();
                // Left unclamped on purpose of interpolation: values flattened at 1 would shift
                // the crossing that ClipVertex finds along an edge.
                values[i] = invert ? 1.0 - t : t;
            }
        },
        0, MinVerticesPerChunk);
    return values;
}

// ---------------------------------------------------------------------------
// Clipping.

namespace {

// Finds the points where the cut level crosses triangle edges and remembers them by undirected
// edge. Neighbouring triangles therefore get the same vertex index and no crack opens between
// them.
class ClipState {
public:
    // The output starts as the input vertices; new vertices are only appended.
    ClipState(std::vector<double>& output, std::span<const double> t, double threshold, size_t indexCount)
        : out_(output), t_(t), threshold_(threshold) {
        cache_.reserve(indexCount / 3);
    }

    // The crossing of the cut level on edge a-b, shared by both triangles of the edge.
    uint32_t ClipVertex(uint32_t a, uint32_t b) {
        const uint64_t key = CutEdgeKey(a, b);
        auto found = cache_.find(key);
        if (found != cache_.end()) return found->second;
        const double ta = t_[a], tb = t_[b];
        // Linear position of the level between the corners: 0.1 and 0.6 with level 0.25 give s =
        // 0.3. Nearly equal values, or a NaN, fall back to the middle.
        double s = std::fabs(tb - ta) > 1e-9 ? (threshold_ - ta) / (tb - ta) : 0.5;
        s = EffectMath::Clamp(s, 0.0, 1.0);
        uint32_t vertex;
        // A crossing within 5% of a corner reuses that corner, which avoids sliver triangles and
        // extra vertices. The choice is cached too, so the other triangle snaps the same way.
        if (s < 0.05) {
            vertex = a;
        } else if (s > 0.95) {
            vertex = b;
        } else {
            vertex = static_cast<uint32_t>(out_.size() / 3);
            // Computed before appending: growing the array moves the corners.
            const double* pa = &out_[3 * static_cast<size_t>(a)];
            const double* pb = &out_[3 * static_cast<size_t>(b)];
            double p[3];
            for (int k = 0; k < 3; ++k) p[k] = pa[k] + (pb[k] - pa[k]) * s;
            out_.insert(out_.end(), p, p + 3);
        }
        cache_.emplace(key, vertex);
        return vertex;
    }

private:
    std::vector<double>& out_;
    // Covers original vertices only, so ClipVertex must be given input corners and not vertices it
    // has added.
    std::span<const double> t_;
    double threshold_;
    std::unordered_map<uint64_t, uint32_t> cache_;
};

}  // namespace

// Keeps the part of the mesh whose values are at or below the threshold. Triangles fully above it
// disappear, those fully below pass unchanged, and mixed ones are cut along the level. Vertices
// are never removed, so existing indices stay valid, though some may end up unreferenced.
CutMesh SurfaceEffectService::ClipCutTriangles(std::vector<double> vertices, std::vector<uint32_t> indices,
                                               std::span<const double> cutValues, double threshold) const {
    const size_t vertexCount = vertices.size() / 3;
    // Values past the vertex array have no position to clip at.
    const size_t usable = std::min(vertexCount, cutValues.size());
    CutMesh out;
    out.Vertices = std::move(vertices);
    out.Indices.reserve(indices.size());
    ClipState clip(out.Vertices, cutValues, threshold, indices.size());
    // A reference to the vector rather than a pointer to its data, because clipping makes the
    // vector grow during the loop.
    const std::vector<double>& positions = out.Vertices;
    auto keep = [&](uint32_t a, uint32_t b, uint32_t c) {
        out.Indices.push_back(a);
        out.Indices.push_back(b);
        out.Indices.push_back(c);
    };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t tri[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (tri[0] >= usable || tri[1] >= usable || tri[2] >= usable) {
            keep(tri[0], tri[1], tri[2]);
            continue;
        }
        bool nearAxis = false;
        for (uint32_t v : tri) {
            const double* p = &positions[3 * static_cast<size_t>(v)];
            // Closer than 0.5 to the axis, compared as a square. One such corner keeps the whole
            // triangle, whatever its values.
            if (p[0] * p[0] + p[2] * p[2] < 0.25) nearAxis = true;
        }
        if (nearAxis) {
            keep(tri[0], tri[1], tri[2]);
            continue;
        }
        // A value that is not a number never counts as cut.
        bool stays[3];
        int staying = 0;
        for (int k = 0; k < 3; ++k) {
            stays[k] = !(cutValues[tri[k]] > threshold);
            staying += stays[k] ? 1 : 0;
        }
        if (staying == 0) continue;
        if (staying == 3) {
            keep(tri[0], tri[1], tri[2]);
            continue;
        }
        // Walks the corners in order, adding those that stay and a crossing wherever the state
        // changes, so the winding is preserved. One staying corner gives three points and two give
        // four, which is the most possible.
        uint32_t poly[4];
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            const int q = (k + 1) % 3;
            if (stays[k]) poly[n++] = tri[k];
            if (stays[k] != stays[q]) poly[n++] = clip.ClipVertex(tri[k], tri[q]);
        }
        // Crossings that snap onto a corner can repeat a vertex; such a triangle has no area.
        auto keepWhole = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (a != b && b != c && a != c) keep(a, b, c);
        };
        keepWhole(poly[0], poly[1], poly[2]);
        // With corners 0 and 1 staying, the polygon is v0, v1, X12, X20. The fan makes (v0, v1,
        // X12) above and (v0, X12, X20) here.
        if (n == 4) keepWhole(poly[0], poly[2], poly[3]);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Stitching and sealing.

CutMesh SurfaceEffectService::StitchCutEdges(std::vector<double> vertices, std::vector<uint32_t> indices) const {
    // Closes the gap between outer and inner wall along cut openings. Vertices are grouped by
    // rounded angle and height, the outermost of a group is paired with its innermost, and each
    // border edge whose ends both have partners gets a two-triangle bridge.
    const size_t n = vertices.size() / 3;
    if (n < 4 || indices.size() < 6) return {std::move(vertices), std::move(indices)};

    struct Entry {
        uint64_t Key;
        uint32_t Vertex;
        double R;
    };
    std::vector<Entry> entries;
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double* p = &vertices[3 * i];
        const double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        // Close to the axis the angle is unreliable, and values that are not finite cannot be
        // rounded to a key.
        if (!(r >= 0.5) || !std::isfinite(r) || !std::isfinite(p[1])) continue;
        double angle = std::atan2(p[2], p[0]);
        if (angle < 0) angle += TwoPi;
        const double ys = p[1] * 50.0;
        // Heights beyond 32 bits of 0.02 mm steps have no group key.
        if (!(std::fabs(ys) < 2147483647.0)) continue;
        // Steps of 0.0002 radians: an angle of 1 gives 5000, and a full turn about 31416.
        const uint32_t hi = static_cast<uint32_t>(RoundToInt(angle * 5000.0));
        // A negative height keeps its 32-bit pattern. That is enough, since keys only have to be
        // equal within a group.
        const uint32_t lo = static_cast<uint32_t>(RoundToInt(ys));
        entries.push_back({(static_cast<uint64_t>(hi) << 32) | lo, static_cast<uint32_t>(i), r});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.Key != b.Key ? a.Key < b.Key : a.Vertex < b.Vertex; });

    constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> partner(n, None);
    bool paired = false;
    for (size_t i = 0; i < entries.size();) {
        size_t k = i + 1;
        while (k < entries.size() && entries[k].Key == entries[i].Key) ++k;
        if (k - i >= 2) {
            // Entries are in vertex order within a group: the first wins a tie.
            size_t outer = i, inner = i;
            for (size_t m = i + 1; m < k; ++m) {
                if (entries[m].R > entries[outer].R) outer = m;
                if (entries[m].R < entries[inner].R) inner = m;
            }
            // Duplicates at nearly the same radius belong to one wall and must not be bridged, so
            // the gap has to exceed 0.05.
            if (outer != inner && entries[outer].R - entries[inner].R > 0.05) {
                // Recorded from outer to inner only. Border edges of the inner wall then find no
                // partner, and an opening is not bridged a second time from that side.
                partner[entries[outer].Vertex] = entries[inner].Vertex;
                paired = true;
            }
        }
        i = k;
    }
    if (!paired) return {std::move(vertices), std::move(indices)};

    // Must run before the indices are moved into the result. Its edges name only vertices below n,
    // so the look-ups in partner stay in range.
    const std::vector<uint64_t> border = BorderEdges(indices, n);
    CutMesh out{std::move(vertices), std::move(indices)};
    out.Indices.reserve(out.Indices.size() + 6 * border.size());
    for (uint64_t e : border) {
        const uint32_t a = Start(e), b = End(e);
        const uint32_t ia = partner[a], ib = partner[b];
        if (ia == None || ib == None) continue;
        // Against the border's own direction, so the bridge continues its triangle.
        out.Indices.insert(out.Indices.end(), {b, a, ia, b, ia, ib});
    }
    return out;
}

// Chains the border edges into loops and fills each with a fan of triangles over its existing
// vertices, so no vertex is added. Meshes without border edges come back unchanged.
CutMesh SurfaceEffectService::SealRemainingOpenEdges(std::vector<double> vertices,
                                                     std::vector<uint32_t> indices) const {
    if (indices.size() < 6) return {std::move(vertices), std::move(indices)};
    // Triangles naming a vertex that does not exist are neither traced nor sealed.
    std::vector<uint64_t> border = BorderEdges(indices, vertices.size() / 3);
    if (border.empty() || border.size() > MaxSealedBorderEdges) return {std::move(vertices), std::move(indices)};
    // Ordering by start vertex lets firstFrom use a binary search. The stable sort keeps edges
    // with the same start in their previous order, so results repeat from run to run.
    std::stable_sort(border.begin(), border.end(), [](uint64_t a, uint64_t b) { return Start(a) < Start(b); });

    std::vector<uint8_t> used(border.size(), 0);
    // Finds the first unused edge leaving v; border.size() stands for none.
    auto firstFrom = [&](uint32_t v) -> size_t {
        auto it = std::lower_bound(border.begin(), border.end(), v,
                                   [](uint64_t e, uint32_t x) { return Start(e) < x; });
        for (size_t k = static_cast<size_t>(it - border.begin()); k < border.size() && Start(border[k]) == v; ++k)
            if (!used[k]) return k;
        return border.size();
    };

    std::vector<uint32_t> added;
    std::vector<uint32_t> loop;
    for (size_t e = 0; e < border.size(); ++e) {
        if (used[e]) continue;
        used[e] = 1;
        loop.clear();
        const uint32_t start = Start(border[e]);
        loop.push_back(start);
        loop.push_back(End(border[e]));
        uint32_t current = End(border[e]);
        // Follows edges until the start vertex returns or no unused edge leaves the current one.
        // Each step uses up an edge, and the step limit bounds the walk as well.
        for (size_t steps = 0; current != start && steps < border.size() + 2; ++steps) {
            const size_t next = firstFrom(current);
            if (next == border.size()) break;
            used[next] = 1;
            current = End(border[next]);
            // The start is already the first entry; adding it again would give a triangle without
            // area.
            if (current != start) loop.push_back(current);
        }
        if (loop.size() < 3) continue;
        // The last two corners are swapped so that the fill runs against the border and faces the
        // same way as its neighbours. Loop 5, 8, 9, 6 gives (5, 9, 8) and (5, 6, 9).
        for (size_t k = 1; k + 1 < loop.size(); ++k) added.insert(added.end(), {loop[0], loop[k + 1], loop[k]});
    }
    if (added.empty()) return {std::move(vertices), std::move(indices)};
    CutMesh out{std::move(vertices), std::move(indices)};
    out.Indices.insert(out.Indices.end(), added.begin(), added.end());
    return out;
}

// ---------------------------------------------------------------------------
// Hard edges and culling.

CutMesh SurfaceEffectService::DuplicateHardEdges(std::vector<double> vertices, std::vector<uint32_t> indices) const {
    // Separates triangles that span the wall, such as those of a rim, from the rest by giving them
    // their own copies of shared vertices. Positions do not change, only which vertex a corner
    // names.
    const size_t n = vertices.size() / 3;
    if (n < 4 || indices.size() / 3 < 2) return {std::move(vertices), std::move(indices)};
    std::vector<double> r(n);
    double rmax = -std::numeric_limits<double>::infinity(), rmin = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
        r[i] = std::sqrt(vertices[3 * i] * vertices[3 * i] + vertices[3 * i + 2] * vertices[3 * i + 2]);
        if (r[i] >= 0.5) {
            rmax = std::max(rmax, r[i]);
            rmin = std::min(rmin, r[i]);
        }
    }
    // Half the radial range. If no vertex is 0.5 or more from the axis, the infinities make this
    // negative and the mesh is returned as it came.
    const double h = (rmax - rmin) * 0.5;
    if (!(h >= 0.5)) return {std::move(vertices), std::move(indices)};

    auto valid = [&](size_t t) { return indices[t] < n && indices[t + 1] < n && indices[t + 2] < n; };
    // With radii from 40 to 46, h is 3: a triangle between 45 and 46 stays with the walls, one
    // from 40 to 46 spans.
    auto spans = [&](size_t t) {
        const double a = r[indices[t]], b = r[indices[t + 1]], c = r[indices[t + 2]];
        return std::max({a, b, c}) - std::min({a, b, c}) > h;
    };
    std::vector<uint8_t> marks(n, 0);  // 1: in a spanning triangle, 2: in another one
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (!valid(t)) continue;
        const uint8_t bit = spans(t) ? 1 : 2;
        for (int k = 0; k < 3; ++k) marks[indices[t + k]] |= bit;
    }
    constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> copy(n, None);
    size_t copies = 0;
    for (size_t i = 0; i < n; ++i)
        if (marks[i] == 3) ++copies;
    if (copies == 0) return {std::move(vertices), std::move(indices)};

    vertices.reserve(vertices.size() + 3 * copies);
    for (size_t i = 0; i < n; ++i) {
        if (marks[i] != 3) continue;
        // The index is taken before the append, when the count equals the new vertex's position.
        copy[i] = static_cast<uint32_t>(vertices.size() / 3);
        vertices.insert(vertices.end(), {vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]});
    }
    // A triangle is tested before its own corners are renumbered, and only its own.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // Renumbered corners lie at n or above, beyond the end of r, so this test has to see the
        // original indices.
        if (!valid(t) || !spans(t)) continue;
        for (int k = 0; k < 3; ++k)
            if (copy[indices[t + k]] != None) indices[t + k] = copy[indices[t + k]];
    }
    return {std::move(vertices), std::move(indices)};
}

// Drops a triangle only when all three corners are flagged; one unflagged corner keeps it whole.
// Unlike ClipCutTriangles this leaves a stepped edge and makes no new vertices.
std::vector<uint32_t> SurfaceEffectService::CullCutTriangles(std::vector<uint32_t> indices,
                                                             std::span<const uint8_t> mask) const {
    // Vertices beyond the mask count as not flagged, so their triangles stay.
    auto flagged = [&](uint32_t v) { return v < mask.size() && mask[v] != 0; };
    bool any = false;
    for (size_t t = 0; t + 2 < indices.size() && !any; t += 3)
        any = flagged(indices[t]) && flagged(indices[t + 1]) && flagged(indices[t + 2]);
    // Without a triangle to drop, the list is returned as it is. A length that is not a multiple
    // of three still goes through the copy, which leaves off the rest: 7 indices become 6.
    if (!any && indices.size() % 3 == 0) return indices;
    std::vector<uint32_t> kept;
    kept.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (flagged(indices[t]) && flagged(indices[t + 1]) && flagged(indices[t + 2])) continue;
        kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    return kept;
}

}  // namespace Kelmora::Services
