#include "meshing/RevolutionMesher.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "model/ProfileInterpolation.h"
#include "meshing/RevolutionOpenings.h"
#include "model/Numeric.h"
#include "model/OutputBuffers.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

namespace {

constexpr double InnerRadiusEpsilon = 0.001;
constexpr double FloorThicknessEpsilon = 0.001;
// A step of the outer profile is a ledge when it runs at least this many times
// farther across than up.
constexpr double LedgeSteepness = 4.0;

int64_t SaturatingMul(int64_t a, int64_t b) {
    if (a != 0 && b > std::numeric_limits<int64_t>::max() / a) return std::numeric_limits<int64_t>::max();
    return a * b;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    if (b > std::numeric_limits<int64_t>::max() - a) return std::numeric_limits<int64_t>::max();
    return a + b;
}

// A refused build has empty arrays; a reused buffer keeps its storage.
void Refuse(MeshResult& result, int64_t vertexCount) {
    result.Refuse(ErrorKind::TooLarge, MeshTooLargeError(vertexCount));
}

inline void PushVertex(std::vector<double>& v, double x, double y, double z) {
    v.push_back(x);
    v.push_back(y);
    v.push_back(z);
}

inline void PushTriangle(std::vector<uint32_t>& idx, uint32_t a, uint32_t b, uint32_t c) {
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
}

}  // namespace

RevolutionDensity RevolutionDensityFor(Models::MeshQuality quality) {
    switch (static_cast<int>(quality)) {
        case 0: return {64, 4};
        case 1: return {192, 16};
        case 2: return {384, 32};
        case 3: return {768, 64};
        case 4: return {1536, 128};
        default: return {192, 16};
    }
}

int64_t RevolutionSampleCount(size_t profilePoints, int profileFactor) {
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t points = profilePoints;
    uint64_t factor = profileFactor > 0 ? static_cast<uint64_t>(profileFactor) : 0;
    if (factor != 0 && points > limit / factor) return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(32, static_cast<int64_t>(points * factor));
}

RingTrig MakeRingTrig(int segments) {
    RingTrig trig;
    const size_t rings = static_cast<size_t>(std::max(segments, 0)) + 1;
    trig.Cos.resize(rings);
    trig.Sin.resize(rings);
    for (int r = 0; r < segments; ++r) {
        double a = TwoPi * r / segments;
        trig.Cos[r] = std::cos(a);
        trig.Sin[r] = std::sin(a);
    }
    trig.Cos[rings - 1] = trig.Cos[0];
    trig.Sin[rings - 1] = trig.Sin[0];
    if (segments <= 0) {
        trig.Cos[0] = 1;
        trig.Sin[0] = 0;
    }
    return trig;
}

int ComputeInnerProfile(const std::vector<Models::ProfilePoint>& samples, double height, double radius,
                        double meanScale, double wall, double bottom, bool openTop,
                        std::vector<InnerProfileSample>& inner) {
    const size_t n = samples.size();
    inner.resize(n);
    for (size_t j = 0; j < n; ++j) {
        double y = samples[j].Y * height;
        double outer = samples[j].X * radius * meanScale;
        inner[j].Height = y;
        inner[j].Radius = bottom > y ? 0.0 : std::max(0.0, outer - wall);
    }
    // A (nearly) flat step of the outer wall would meet the horizontally offset
    // inner wall in one plane: a ledge of no thickness. The inner wall takes the
    // step a wall thickness lower (narrowing) or higher (widening) instead.
    for (size_t j = 0; j + 1 < n; ++j) {
        const double dy = std::fabs(inner[j + 1].Height - inner[j].Height);
        const double r0 = samples[j].X * radius * meanScale, r1 = samples[j + 1].X * radius * meanScale;
        const double dr = r1 - r0;
        if (!(dy * LedgeSteepness < std::fabs(dr))) continue;
        if (dr < 0) {
            const double limit = std::max(0.0, r1 - wall);
            const double from = inner[j + 1].Height - wall;
            for (size_t k = j + 1; k-- > 0 && inner[k].Height > from;) inner[k].Radius = std::min(inner[k].Radius, limit);
        } else {
            const double limit = std::max(0.0, r0 - wall);
            const double to = inner[j].Height + wall;
            for (size_t k = j + 1; k < n && inner[k].Height < to; ++k) inner[k].Radius = std::min(inner[k].Radius, limit);
        }
    }
    // A closed top: the inner wall meets the axis at the last sample at least a
    // wall thickness below the top, so the lid keeps that thickness at its centre;
    // the samples above it lie on the axis and the top rim is the flat lid.
    if (!openTop && n > 0) {
        const double below = inner[n - 1].Height - wall;
        size_t apex = n - 1;
        while (apex > 0 && inner[apex].Height > below) --apex;
        for (size_t k = apex; k < n; ++k) inner[k].Radius = 0.0;
    }
    for (size_t j = 0; j < n; ++j)
        if (inner[j].Radius > InnerRadiusEpsilon) return static_cast<int>(j);
    return -1;
}

namespace {

// Which of the two triangles of each quad row keep an area: a row between two
// samples at one position has none, and a sample on the axis collapses the
// triangle that joins its two rings. KeepLower[j] is the triangle on sample j's
// edge between the rings, KeepUpper[j] the one on sample j + 1's.
struct RowTriangles {
    std::vector<uint8_t> KeepLower, KeepUpper;
    bool All = true;
};

template <class OnAxis, class Coincide>
RowTriangles KeptTriangles(int first, int samples, OnAxis onAxis, Coincide coincide, int size = 0) {
    RowTriangles rows;
    const size_t n = static_cast<size_t>(std::max({samples, size, 1}));
    rows.KeepLower.assign(n, 1);
    rows.KeepUpper.assign(n, 1);
    for (int j = first; j + 1 < samples; ++j) {
        const bool same = coincide(j);
        rows.KeepLower[j] = !(same || onAxis(j));
        rows.KeepUpper[j] = !(same || onAxis(j + 1));
        rows.All = rows.All && rows.KeepLower[j] && rows.KeepUpper[j];
    }
    return rows;
}

RowTriangles OuterRows(const RevolutionLayout& layout) {
    const auto& p = layout.Profile;
    // A layout without its samples (built by hand) keeps every triangle.
    if (p.size() < static_cast<size_t>(std::max(layout.OuterStride, 0)))
        return KeptTriangles(0, 0, [](int) { return false; }, [](int) { return false; }, layout.OuterStride);
    return KeptTriangles(
        0, layout.OuterStride, [&](int j) { return p[j].X == 0; },
        [&](int j) { return p[j].X == p[j + 1].X && p[j].Y == p[j + 1].Y; });
}

RowTriangles InnerRows(const RevolutionLayout& layout) {
    const auto& p = layout.InnerProfile;
    if (p.size() < static_cast<size_t>(std::max(layout.Samples, 0)))
        return KeptTriangles(0, 0, [](int) { return false; }, [](int) { return false; }, layout.Samples);
    return KeptTriangles(
        layout.InnerStart, layout.Samples, [&](int j) { return p[j].Radius == 0; },
        [&](int j) { return p[j].Radius == p[j + 1].Radius && p[j].Height == p[j + 1].Height; });
}

}  // namespace

void AddOuterWall(const RevolutionLayout& layout, std::vector<uint32_t>& indices) {
    const int segments = layout.Segments;
    const int samples = layout.OuterStride;
    const bool masked = layout.Mask.Exists();
    const RowTriangles rows = OuterRows(layout);
    if (!masked && rows.All) {
        // Whole grid: a column of quads at a time through the scratch.
        std::vector<uint32_t> column;
        const size_t n = 6 * static_cast<size_t>(std::max(samples - 1, 0));
        for (int r = 0; r < segments; ++r) {
            AppendRow(indices, column, n, [&](uint32_t* out) {
                for (int j = 0; j + 1 < samples; ++j, out += 6) {
                    uint32_t a = OuterIdx(r, j, layout);
                    uint32_t b = OuterIdx(r + 1, j, layout);
                    out[0] = a; out[1] = a + 1; out[2] = b;
                    out[3] = a + 1; out[4] = b + 1; out[5] = b;
                }
            });
        }
        return;
    }
    for (int r = 0; r < segments; ++r) {
        for (int j = 0; j + 1 < samples; ++j) {
            if (layout.Mask.Removed(r, j)) continue;
            uint32_t a = OuterIdx(r, j, layout);
            uint32_t b = OuterIdx(r + 1, j, layout);
            if (rows.KeepLower[j]) PushTriangle(indices, a, a + 1, b);
            if (rows.KeepUpper[j]) PushTriangle(indices, a + 1, b + 1, b);
        }
    }
}

void AddInnerWall(const RevolutionLayout& layout, std::vector<uint32_t>& indices) {
    const int segments = layout.Segments;
    const int samples = layout.Samples;
    const int start = layout.InnerStart;
    if (start < 0) return;
    const RowTriangles rows = InnerRows(layout);
    if (!layout.Mask.Exists() && rows.All) {
        std::vector<uint32_t> column;
        const size_t n = 6 * static_cast<size_t>(std::max(samples - 1 - start, 0));
        for (int r = 0; r < segments; ++r) {
            AppendRow(indices, column, n, [&](uint32_t* out) {
                for (int j = start; j + 1 < samples; ++j, out += 6) {
                    uint32_t a = InnerIdx(r, j, layout);
                    uint32_t b = InnerIdx(r + 1, j, layout);
                    out[0] = a; out[1] = b; out[2] = a + 1;
                    out[3] = a + 1; out[4] = b; out[5] = b + 1;
                }
            });
        }
        return;
    }
    for (int r = 0; r < segments; ++r) {
        for (int j = start; j + 1 < samples; ++j) {
            if (layout.Mask.Removed(r, j)) continue;
            uint32_t a = InnerIdx(r, j, layout);
            uint32_t b = InnerIdx(r + 1, j, layout);
            if (rows.KeepLower[j]) PushTriangle(indices, a, b, a + 1);
            if (rows.KeepUpper[j]) PushTriangle(indices, a + 1, b, b + 1);
        }
    }
}

void AddBottomDisk(std::vector<double>& vertices, std::vector<uint32_t>& indices, int segments,
                   const Models::ProfilePoint& first, double radius, double scaleX, double scaleZ,
                   const RingTrig& trig, uint32_t wallBase, uint32_t wallStride) {
    const uint32_t c = static_cast<uint32_t>(vertices.size() / 3);
    PushVertex(vertices, 0, 0, 0);
    const double rho = first.X * radius;
    for (int k = 0; k <= segments; ++k) PushVertex(vertices, rho * trig.Cos[k] * scaleX, 0, rho * trig.Sin[k] * scaleZ);
    // A wall that starts on the axis closes the bottom itself; a disk would have no area.
    if (rho == 0) return;
    const bool onWall = wallBase != NoWallRing;
    for (int k = 0; k < segments; ++k) {
        uint32_t uk = static_cast<uint32_t>(k);
        if (onWall)
            PushTriangle(indices, c, wallBase + uk * wallStride, wallBase + (uk + 1) * wallStride);
        else
            PushTriangle(indices, c, c + 1 + uk, c + 2 + uk);
    }
}

void AddInsideFloorCap(std::vector<double>& vertices, std::vector<uint32_t>& indices, int segments, double radius,
                       double height, double scaleX, double scaleZ, const RingTrig& trig) {
    const uint32_t c = static_cast<uint32_t>(vertices.size() / 3);
    PushVertex(vertices, 0, height, 0);
    for (int k = 0; k <= segments; ++k)
        PushVertex(vertices, radius * trig.Cos[k] * scaleX, height, radius * trig.Sin[k] * scaleZ);
    for (int k = 0; k < segments; ++k) {
        uint32_t uk = static_cast<uint32_t>(k);
        PushTriangle(indices, c, c + 2 + uk, c + 1 + uk);
    }
}

void AddTopRing(std::vector<uint32_t>& indices, int segments, int outerBase, int outerStride, int innerBase,
                int innerStride, const RemovalMask& mask, bool outerTopOnAxis, bool innerTopOnAxis) {
    const bool masked = mask.Exists() && outerStride >= 2;
    for (int i = 0; i < segments; ++i) {
        if (masked && mask.Get(i, outerStride - 2)) continue;
        uint32_t oA = static_cast<uint32_t>(outerBase + i * outerStride + outerStride - 1);
        uint32_t oB = static_cast<uint32_t>(outerBase + (i + 1) * outerStride + outerStride - 1);
        uint32_t iA = static_cast<uint32_t>(innerBase + i * innerStride + innerStride - 1);
        uint32_t iB = static_cast<uint32_t>(innerBase + (i + 1) * innerStride + innerStride - 1);
        // A top ring on the axis (a closed lid, a pointed top) leaves one of the two without area.
        if (!outerTopOnAxis) PushTriangle(indices, oA, iA, oB);
        if (!innerTopOnAxis) PushTriangle(indices, iA, iB, oB);
    }
}

MeshResult GenerateRevolutionMeshInternal(const Models::CeramicModel& model, Models::MeshQuality quality, bool draft,
                                          bool uncrossed) {
    MeshResult result;
    RebuildRevolutionMesh(model, quality, draft, result, uncrossed);
    return result;
}

void RebuildRevolutionMesh(const Models::CeramicModel& model, Models::MeshQuality quality, bool draft,
                           MeshResult& result, bool uncrossed) {
    result.Vertices.clear();
    result.Indices.clear();
    result.OuterVertexCount = 0;
    result.Failure = {};
    const auto& profile = model.RevolutionProfile;
    if (profile.size() < 2) return;

    const RevolutionDensity density = RevolutionDensityFor(quality);
    const int64_t segments64 = density.Segments;
    const int64_t rings64 = segments64 + 1;
    const int64_t samples64 = RevolutionSampleCount(profile.size(), density.ProfileFactor);
    // The outer grid alone must fit before the profile is even sampled.
    const int64_t outerCount64 = SaturatingMul(rings64, samples64);
    if (!WithinMeshBudget(outerCount64)) return Refuse(result, outerCount64);

    const int S = density.Segments;
    const int N = static_cast<int>(samples64);

    RevolutionLayout layout;
    layout.Segments = S;
    layout.Samples = N;
    layout.Profile = InterpolateProfile(profile, N);
    const double H = model.Height * model.ScaleY * model.ScaleUniform;
    const double R = model.Diameter > 0 ? model.Diameter / 2.0 : 40.0;
    const double sx = model.ScaleX * model.ScaleUniform;
    const double sz = model.ScaleZ * model.ScaleUniform;
    layout.Height = H;
    layout.Radius = R;
    layout.ScaleX = sx;
    layout.ScaleZ = sz;
    layout.Wall = Models::BuiltWallMm(model);
    layout.Bottom = std::max(0.0, model.BottomThickness);
    layout.Effect = model.SurfaceEffect ? &*model.SurfaceEffect : nullptr;

    // The inner wall keeps the outer wall's ellipse (scaled by the mean scale in
    // its radius, then stretched by s / mean), so the two walls never cross.
    const double meanScale = (sx + sz) / 2.0;
    if (meanScale > 1e-12) {
        layout.InnerScaleX = sx / meanScale;
        layout.InnerScaleZ = sz / meanScale;
    }
    const int j0 = ComputeInnerProfile(layout.Profile, H, R, meanScale, layout.Wall, layout.Bottom, model.OpenTop,
                                       layout.InnerProfile);
    const bool closed = model.ClosedSolid;
    const bool hasInner = closed && j0 >= 0;
    const bool hasFloor = hasInner && (j0 > 0 || layout.Bottom > FloorThicknessEpsilon);

    int64_t vertexCount64 = outerCount64;
    if (closed) vertexCount64 = SaturatingAdd(vertexCount64, segments64 + 2);  // bottom disk
    if (closed && !hasInner) vertexCount64 = SaturatingAdd(vertexCount64, 1);  // top fan centre
    if (hasInner) vertexCount64 = SaturatingAdd(vertexCount64, SaturatingMul(rings64, samples64 - j0));
    if (hasFloor) vertexCount64 = SaturatingAdd(vertexCount64, segments64 + 2);
    if (!WithinMeshBudget(vertexCount64)) return Refuse(result, vertexCount64);

    layout.OuterBase = 0;
    layout.OuterStride = N;
    layout.Trig = MakeRingTrig(S);

    std::vector<double>& vertices = result.Vertices;
    std::vector<uint32_t>& indices = result.Indices;
    ReserveOutput(vertices, static_cast<size_t>(vertexCount64) * 3);

    // Outer rings, bottom to top; per-sample radius and height computed once.
    {
        std::vector<double> rho(static_cast<size_t>(N));
        std::vector<double> ys(static_cast<size_t>(N));
        for (int j = 0; j < N; ++j) {
            rho[j] = layout.Profile[j].X * R;
            ys[j] = layout.Profile[j].Y * H;
        }
        std::vector<double> ring;
        for (int r = 0; r <= S; ++r) {
            const double c = layout.Trig.Cos[r];
            const double s = layout.Trig.Sin[r];
            AppendRow(vertices, ring, 3 * static_cast<size_t>(N), [&](double* out) {
                for (int j = 0; j < N; ++j, out += 3) {
                    out[0] = rho[j] * c * sx;
                    out[1] = ys[j];
                    out[2] = rho[j] * s * sz;
                }
            });
        }
    }

    RevolutionOpenings openings;
    if (hasInner) {
        layout.InnerStart = j0;
        openings.MarkQuads(model, layout);
    }

    const int64_t quads = segments64 * (samples64 - 1);
    int64_t indexCount64 = 6 * quads;
    if (closed) indexCount64 += 3 * segments64;  // bottom disk
    if (closed && !hasInner) indexCount64 += 3 * segments64;  // top fan
    if (hasInner) {
        indexCount64 += 6 * segments64 * (samples64 - 1 - j0) + 6 * segments64;  // inner wall, top rim
        indexCount64 += static_cast<int64_t>(openings.SideWallIndexCount(layout));
    }
    if (hasFloor) indexCount64 += 3 * segments64;
    ReserveOutput(indices, static_cast<size_t>(indexCount64));

    AddOuterWall(layout, indices);
    result.OuterVertexCount = static_cast<int>(outerCount64);

    if (closed) {
        // The bottom disk closes on the wall's own bottom ring, so it follows
        // whatever later moves that ring (textures, effects, marks, shaping).
        const uint32_t wallBottom = OuterIdx(0, 0, layout);
        const uint32_t wallStride = static_cast<uint32_t>(layout.OuterStride);
        if (!hasInner) {
            AddBottomDisk(vertices, indices, S, layout.Profile[0], R, sx, sz, layout.Trig, wallBottom, wallStride);
            // Too short or too thin for a cavity: a solid body, closed at the top
            // by a fan on the wall's top ring (facing up) unless the wall ends on the axis.
            if (layout.Profile[N - 1].X != 0) {
                const uint32_t c = static_cast<uint32_t>(vertices.size() / 3);
                PushVertex(vertices, 0, layout.Profile[N - 1].Y * H, 0);
                for (int k = 0; k < S; ++k)
                    PushTriangle(indices, c, OuterIdx(k + 1, N - 1, layout), OuterIdx(k, N - 1, layout));
            }
        } else {
            layout.InnerBase = static_cast<int>(vertices.size() / 3);
            layout.InnerStride = N - j0;
            std::vector<double> ring;
            for (int r = 0; r <= S; ++r) {
                const double c = layout.Trig.Cos[r];
                const double s = layout.Trig.Sin[r];
                AppendRow(vertices, ring, 3 * static_cast<size_t>(N - j0), [&](double* out) {
                    for (int j = j0; j < N; ++j, out += 3) {
                        const InnerProfileSample& p = layout.InnerProfile[j];
                        out[0] = p.Radius * c * layout.InnerScaleX;
                        out[1] = p.Height;
                        out[2] = p.Radius * s * layout.InnerScaleZ;
                    }
                });
            }
            AddInnerWall(layout, indices);
            if (layout.Mask.Exists()) openings.AddSideWalls(layout, indices);
            openings.ShapeEdges(layout, vertices, draft, uncrossed);

            const uint32_t diskCentre = static_cast<uint32_t>(vertices.size() / 3);
            AddBottomDisk(vertices, indices, S, layout.Profile[0], R, sx, sz, layout.Trig, wallBottom, wallStride);
            uint32_t floorCentre = RevolutionOpenings::NoClosure;
            if (hasFloor) {
                floorCentre = static_cast<uint32_t>(vertices.size() / 3);
                const InnerProfileSample& f = layout.InnerProfile[j0];
                AddInsideFloorCap(vertices, indices, S, f.Radius, f.Height, layout.InnerScaleX, layout.InnerScaleZ,
                                  layout.Trig);
            }
            AddTopRing(indices, S, layout.OuterBase, layout.OuterStride, layout.InnerBase, layout.InnerStride,
                       layout.Mask, layout.Profile[N - 1].X == 0, layout.InnerProfile[N - 1].Radius == 0);
            // Shaped openings near the floor moved wall vertices the closures were built on.
            openings.FollowClosures(layout, vertices, diskCentre, floorCentre, uncrossed ? &indices : nullptr);
        }
    }

    // A mirroring scale (negative determinant) turns every triangle inside out;
    // turn them back so they keep facing out of the clay.
    if (sx * sz * H < 0) {
        for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    }
}

}  // namespace Kelmora::Services
