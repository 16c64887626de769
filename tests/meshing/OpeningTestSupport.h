#pragma once
// Reading the openings back out of a finished revolution mesh: which quads the
// outer wall lost, which triangles are side walls, and the grid layout of the
// build, so tests can run the edge steps on their own.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "meshing/MeshResult.h"
#include "model/ProfileInterpolation.h"
#include "meshing/RevolutionLayout.h"
#include "meshing/RevolutionMesher.h"
#include "model/CeramicModel.h"

namespace Kelmora::Testing {

// The layout the mesher builds for this design (mask left absent).
inline Services::RevolutionLayout LayoutOf(const Models::CeramicModel& model, Models::MeshQuality quality) {
    using namespace Services;
    RevolutionLayout L;
    RevolutionDensity d = RevolutionDensityFor(quality);
    L.Segments = d.Segments;
    L.Samples = static_cast<int>(RevolutionSampleCount(model.RevolutionProfile.size(), d.ProfileFactor));
    L.Profile = InterpolateProfile(model.RevolutionProfile, L.Samples);
    L.Height = model.Height * model.ScaleY * model.ScaleUniform;
    L.Radius = model.Diameter > 0 ? model.Diameter / 2.0 : 40.0;
    L.ScaleX = model.ScaleX * model.ScaleUniform;
    L.ScaleZ = model.ScaleZ * model.ScaleUniform;
    L.Wall = std::max(0.1, model.WallThickness);
    L.Bottom = std::max(0.0, model.BottomThickness);
    L.Effect = model.SurfaceEffect ? &*model.SurfaceEffect : nullptr;
    double mean = (L.ScaleX + L.ScaleZ) / 2.0;
    if (mean > 1e-12) {
        L.InnerScaleX = L.ScaleX / mean;
        L.InnerScaleZ = L.ScaleZ / mean;
    }
    L.InnerStart = ComputeInnerProfile(L.Profile, L.Height, L.Radius, mean, L.Wall, L.Bottom, model.OpenTop,
                                       L.InnerProfile);
    L.OuterBase = 0;
    L.OuterStride = L.Samples;
    L.InnerBase = (L.Segments + 1) * L.Samples;
    L.InnerStride = L.Samples - L.InnerStart;
    L.Trig = MakeRingTrig(L.Segments);
    return L;
}

struct OpeningParts {
    std::set<std::pair<int, int>> Removed;  // (column, row) quads missing from the outer wall
    size_t OuterWallTriangles = 0;
    size_t InnerWallTriangles = 0;
    size_t SideWallTriangles = 0;
    size_t SideWallBegin = 0;  // first side-wall triangle
};

// Splits the index list of a closed body with an inner wall (layout from LayoutOf).
inline OpeningParts PartsOf(const Services::MeshResult& mesh, const Services::RevolutionLayout& L) {
    OpeningParts parts;
    const int S = L.Segments, N = L.Samples;
    const uint32_t outerCount = static_cast<uint32_t>((S + 1) * N);
    const uint32_t wallCount = static_cast<uint32_t>(L.InnerBase + (S + 1) * L.InnerStride);
    std::set<std::pair<int, int>> present;
    size_t t = 0;
    const size_t triangles = mesh.Indices.size() / 3;
    for (; t < triangles; ++t) {
        const uint32_t* tri = &mesh.Indices[3 * t];
        if (tri[0] >= outerCount || tri[1] >= outerCount || tri[2] >= outerCount) break;
        // Quads come as pairs; the first triangle starts at the quad's corner (r, j).
        if (t % 2 == 0) present.insert({static_cast<int>(tri[0]) / N, static_cast<int>(tri[0]) % N});
    }
    parts.OuterWallTriangles = t;
    for (int r = 0; r < S; ++r)
        for (int j = 0; j + 1 < N; ++j)
            if (!present.count({r, j})) parts.Removed.insert({r, j});
    parts.InnerWallTriangles = 2 * (static_cast<size_t>(S) * (N - 1 - L.InnerStart) - parts.Removed.size());
    parts.SideWallBegin = t + parts.InnerWallTriangles;
    for (t = parts.SideWallBegin; t < triangles; ++t) {
        const uint32_t* tri = &mesh.Indices[3 * t];
        if (tri[0] >= wallCount || tri[1] >= wallCount || tri[2] >= wallCount) break;
    }
    parts.SideWallTriangles = t - parts.SideWallBegin;
    return parts;
}

inline Services::RemovalMask MaskOf(const OpeningParts& parts, const Services::RevolutionLayout& L) {
    Services::RemovalMask mask(L.Segments, L.Samples - 1);
    for (auto [r, j] : parts.Removed) mask.Set(r, j);
    return mask;
}

// Outer grid vertices (r, j), r < S, on the rim of an opening, as (r, j).
inline std::vector<std::pair<int, int>> EdgeGridVertices(const OpeningParts& parts, const Services::RevolutionLayout& L) {
    std::vector<std::pair<int, int>> out;
    const int S = L.Segments, N = L.Samples;
    for (int r = 0; r < S; ++r) {
        for (int j = 0; j < N; ++j) {
            int removed = 0, kept = 0;
            for (int c : {(r - 1 + S) % S, r})
                for (int row : {j - 1, j}) {
                    if (row < 0 || row > N - 2) continue;
                    (parts.Removed.count({c, row}) ? removed : kept)++;
                }
            if (removed && kept) out.push_back({r, j});
        }
    }
    return out;
}

inline Models::PotteryMark PunchMark(double theta, double heightRatio, double radius,
                                     Models::PunchPattern pattern = Models::PunchPattern::Circle,
                                     double rotationDeg = 0) {
    Models::PotteryMark m;
    m.Type = Models::PotteryMarkType::Punched;
    m.Theta = theta;
    m.HeightRatio = heightRatio;
    m.Radius = radius;
    m.Punch = pattern;
    m.RotationDeg = rotationDeg;
    return m;
}

inline Models::SurfaceEffectSettings CutEffect(Models::SurfaceEffectType type, double amount = 0.5) {
    Models::SurfaceEffectSettings e;
    e.Type = type;
    e.CutThrough = true;
    e.CutAmount = amount;
    return e;
}

}  // namespace Kelmora::Testing
