#include "meshing/RevolutionOpenings.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "meshing/MeshCrossings.h"
#include "meshing/OpeningFolds.h"
#include "model/Numeric.h"
#include "model/Parallel.h"
#include "texturing/SurfaceEffectService.h"

namespace Kelmora::Services {

namespace {

// Columns per parallel chunk of the marking.
constexpr size_t MinColumnsPerChunk = 4;

template <class Body>
void ForEachColumn(int segments, Body&& body) {
    ParallelForChunks(
        static_cast<size_t>(std::max(segments, 0)),
        [&](size_t b, size_t e) {
            for (size_t r = b; r < e; ++r) body(static_cast<int>(r));
        },
        0, MinColumnsPerChunk);
}

// Two removed quads that meet only at a corner, with two kept quads across the
// other diagonal, would join the walls along one edge shared by four side-wall
// triangles. Keeping the lower removed quad leaves the clay in one piece there.
// Keeping a quad can make such a corner at one of its own corners, so those are
// looked at again; every step only keeps quads, so this ends.
void ResolveCornerContacts(RemovalMask& mask, int j0) {
    const int S = mask.Columns(), rows = mask.Rows();
    const int first = std::max(j0, 0) + 1;  // corners between two marked rows
    // Grid corner (r, j): quads (r - 1, j - 1), (r, j - 1), (r - 1, j), (r, j).
    auto resolve = [&](int r, int j, int& keptColumn) {
        const int rl = (r - 1 + S) % S;
        const bool a = mask.Get(rl, j - 1), b = mask.Get(r, j - 1);
        const bool c = mask.Get(rl, j), d = mask.Get(r, j);
        keptColumn = -1;
        if (a && d && !b && !c) keptColumn = rl;
        else if (b && c && !a && !d) keptColumn = r;
        if (keptColumn >= 0) mask.Set(keptColumn, j - 1, false);
        return keptColumn >= 0;
    };
    std::vector<std::pair<int, int>> again;
    auto recheck = [&](int column, int row) {
        for (int dr = 0; dr <= 1; ++dr)
            for (int dj = 0; dj <= 1; ++dj) {
                const int j = row + dj;
                if (j >= first && j < rows) again.push_back({(column + dr) % S, j});
            }
    };
    for (int r = 0; r < S; ++r) {
        for (int j = first; j < rows; ++j) {
            int kept;
            if (resolve(r, j, kept)) recheck(kept, j - 1);
        }
    }
    while (!again.empty()) {
        auto [r, j] = again.back();
        again.pop_back();
        int kept;
        if (resolve(r, j, kept)) recheck(kept, j - 1);
    }
}

}  // namespace

void RevolutionOpenings::MarkQuads(const Models::CeramicModel& model, RevolutionLayout& layout) {
    const int S = layout.Segments, N = layout.Samples, j0 = layout.InnerStart;
    if (!model.ClosedSolid || j0 < 0 || S <= 0 || N < 2) return;
    const auto& P = layout.Profile;
    const double H = layout.Height, R = layout.Radius;
    // Rows whose inner wall has closed on the axis (a lid, a pointed top) have no
    // wall to open: the side walls there would have nothing to join.
    int last = N - 2;
    while (last >= j0 && !(layout.InnerProfile[last].Radius > 0 && layout.InnerProfile[last + 1].Radius > 0)) --last;
    const int openRows = last;

    std::vector<PunchShape> shapes = BuildPunchShapes(model);
    if (!shapes.empty()) {
        layout.Mask = RemovalMask(S, N - 1);
        punch_ = std::make_unique<PunchField>(std::move(shapes), layout);
        const PunchField& field = *punch_;
        ForEachColumn(S, [&](int r) {
            const double tc = TwoPi * (r + 0.5) / S;
            for (int j = j0; j <= openRows; ++j) {
                const double yc = (P[j].Y + P[j + 1].Y) / 2.0 * H;
                const double rc = (P[j].X + P[j + 1].X) / 2.0 * R;
                if (field.Inside(tc, yc, rc)) layout.Mask.Set(r, j);
            }
        });
    }

    if (CutField::Applies(layout.Effect, model.ClosedSolid, j0)) {
        if (punch_) punched_ = layout.Mask;
        if (!layout.Mask.Exists()) layout.Mask = RemovalMask(S, N - 1);
        cut_ = std::make_unique<CutField>(*layout.Effect);
        const CutField& field = *cut_;
        const double threshold = field.Threshold();
        const Models::SurfaceEffectSettings& effect = *layout.Effect;
        // A quad is cut when the largest of its centre and corner values exceeds the
        // threshold. Each corner serves four quads, so whether it exceeds is found
        // once per grid vertex (rows that some quad outside the kept-free bands uses),
        // and the centre is evaluated only for quads none of whose corners does.
        std::vector<uint8_t> quadOpen(static_cast<size_t>(N - 1), 0);
        for (int j = j0; j <= openRows; ++j)
            quadOpen[j] = !SurfaceEffectService::IsInUnhollowAreaPublic((P[j].Y + P[j + 1].Y) / 2.0, effect);
        const size_t rows = static_cast<size_t>(N);
        std::vector<uint8_t> cornerAbove(static_cast<size_t>(S + 1) * rows, 0);
        ForEachColumn(S + 1, [&](int r) {
            const double t0 = TwoPi * r / S;
            for (int j = j0; j < N; ++j) {
                const bool used = (j <= N - 2 && quadOpen[j]) || (j > j0 && quadOpen[j - 1]);
                if (used) cornerAbove[static_cast<size_t>(r) * rows + j] = field.EvalT(t0, P[j].Y) > threshold;
            }
        });
        ForEachColumn(S, [&](int r) {
            const double tc = TwoPi * (r + 0.5) / S;
            const uint8_t* left = &cornerAbove[static_cast<size_t>(r) * rows];
            const uint8_t* right = left + rows;
            for (int j = j0; j <= openRows; ++j) {
                if (!quadOpen[j] || layout.Mask.Get(r, j)) continue;  // kept free, or already punched
                const double vc = (P[j].Y + P[j + 1].Y) / 2.0;
                if (left[j] || right[j] || left[j + 1] || right[j + 1] || field.EvalT(tc, vc) > threshold)
                    layout.Mask.Set(r, j);
            }
        });
    }
    if (layout.Mask.Exists()) ResolveCornerContacts(layout.Mask, j0);
}

size_t RevolutionOpenings::SideWallIndexCount(const RevolutionLayout& L) const {
    if (!L.Mask.Exists() || L.InnerStart < 0) return 0;
    size_t sides = 0;
    for (int r = 0; r < L.Segments; ++r)
        for (int j = L.InnerStart; j <= L.Samples - 2; ++j)
            if (L.Mask.Get(r, j)) ForEachOpenSide(L, r, j, [&](int) { ++sides; });
    return 6 * sides;
}

void RevolutionOpenings::AddSideWalls(const RevolutionLayout& L, std::vector<uint32_t>& indices) const {
    if (!L.Mask.Exists() || L.InnerStart < 0) return;
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    };
    // Each pair joins the outer and inner vertices along one side and faces into
    // the opening, out of the clay.
    for (int r = 0; r < L.Segments; ++r) {
        for (int j = L.InnerStart; j <= L.Samples - 2; ++j) {
            if (!L.Mask.Get(r, j)) continue;
            ForEachOpenSide(L, r, j, [&](int side) {
                switch (side) {
                    case 1:
                        tri(OuterIdx(r, j, L), OuterIdx(r, j + 1, L), InnerIdx(r, j + 1, L));
                        tri(OuterIdx(r, j, L), InnerIdx(r, j + 1, L), InnerIdx(r, j, L));
                        break;
                    case 2:
                        tri(OuterIdx(r + 1, j, L), InnerIdx(r + 1, j, L), InnerIdx(r + 1, j + 1, L));
                        tri(OuterIdx(r + 1, j, L), InnerIdx(r + 1, j + 1, L), OuterIdx(r + 1, j + 1, L));
                        break;
                    case 3:
                        tri(OuterIdx(r, j, L), InnerIdx(r, j, L), InnerIdx(r + 1, j, L));
                        tri(OuterIdx(r, j, L), InnerIdx(r + 1, j, L), OuterIdx(r + 1, j, L));
                        break;
                    default:
                        tri(OuterIdx(r, j + 1, L), OuterIdx(r + 1, j + 1, L), InnerIdx(r + 1, j + 1, L));
                        tri(OuterIdx(r, j + 1, L), InnerIdx(r + 1, j + 1, L), InnerIdx(r, j + 1, L));
                        break;
                }
            });
        }
    }
}

void RevolutionOpenings::ShapeEdges(const RevolutionLayout& layout, std::vector<double>& vertices, bool draft,
                                    bool uncrossed) {
    if (!layout.Mask.Exists() || layout.InnerStart < 0) return;
    const bool rounding = cut_ && layout.Effect != nullptr && layout.Effect->CutEdgeRounding > 0.0001;
    const bool passes = !draft && (cut_ || punch_);
    if (!passes && !rounding) return;
    closures_ = CaptureClosureRings(layout, vertices);
    shaped_ = true;
    if (passes) {
        const std::vector<uint32_t> edges = FindEdgeVertices(layout);
        if (cut_ && punch_) {
            // Each rim follows the outline of its own opening: a punch's field would pull the
            // rims of cut-through openings near it off their line, and the other way round.
            std::vector<uint32_t> cutRims, punchRims;
            SplitRims(layout, edges, cutRims, punchRims);
            RunCutEdgePass(layout, vertices, *cut_, cutRims);
            RunPunchEdgePass(layout, vertices, *punch_, punchRims);
        } else if (cut_) {
            RunCutEdgePass(layout, vertices, *cut_, edges);
        } else {
            RunPunchEdgePass(layout, vertices, *punch_, edges);
        }
    }
    if (rounding) {
        // The smoothing can pull rims round sharp corners of an opening over their neighbours.
        if (uncrossed) unrounded_ = vertices;
        RoundAndSmoothEdges(layout, vertices, layout.Effect->CutEdgeRounding);
    }
}

void RevolutionOpenings::SplitRims(const RevolutionLayout& L, const std::vector<uint32_t>& edges,
                                   std::vector<uint32_t>& cutRims, std::vector<uint32_t>& punchRims) const {
    const int S = L.Segments, N = L.Samples;
    const uint32_t n = static_cast<uint32_t>(N);
    for (uint32_t e : edges) {
        const int r = static_cast<int>(e / n), j = static_cast<int>(e % n);
        bool cut = false, punched = false;
        for (int c : {(r - 1 + S) % S, r})
            for (int row : {j - 1, j}) {
                if (row < 0 || row > N - 2 || !L.Mask.Get(c, row)) continue;
                (punched_.Removed(c, row) ? punched : cut) = true;
            }
        if (cut) cutRims.push_back(e);
        if (punched) punchRims.push_back(e);
    }
}

void RevolutionOpenings::FollowClosures(const RevolutionLayout& layout, std::vector<double>& vertices,
                                        uint32_t diskCentre, uint32_t floorCentre,
                                        const std::vector<uint32_t>* uncrossed) {
    if (!shaped_) return;
    if (uncrossed && !unrounded_.empty() && unrounded_.size() <= vertices.size()) {
        // The closures as they would follow the walls before rounding: crossing nothing.
        std::vector<double> before = std::move(unrounded_);
        unrounded_.clear();
        before.insert(before.end(), vertices.begin() + static_cast<std::ptrdiff_t>(before.size()), vertices.end());
        FollowClosureRings(layout, before, closures_, diskCentre, floorCentre);
        FollowClosureRings(layout, vertices, closures_, diskCentre, floorCentre);
        UndoCrossingMoves(vertices, before, *uncrossed);
        return;
    }
    FollowClosureRings(layout, vertices, closures_, diskCentre, floorCentre);
}

}  // namespace Kelmora::Services
