#include "meshing/LoftMesher.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "meshing/LayerResampling.h"
#include "model/Numeric.h"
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
    double area = 0;
    for (const auto* layer : layers) {
        outlines.push_back(LayerResampling::ResampleLayer(*layer, static_cast<int>(P)));
        const double s = LayerScale(*layer);
        area += SignedArea2(outlines.back()) * s * s;
    }
    // The mesh below is wound for an outline running from +x towards +z on
    // an upright body; a clockwise outline, a mirroring scale or an inverted
    // height turns every triangle round so that it still faces out.
    const bool flip = Sign(area) * Sign(sx) * Sign(sz) * Sign(H) < 0;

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

    const bool closed = model.ClosedSolid;
    const int64_t worstCount = closed ? 2 * outerCount + 2 : outerCount + 2;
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

    // Inner wall: each ring shrunk towards its centre by the wall thickness;
    // rings below the floor collapse to their centre.
    const double wall = Models::BuiltWallMm(model);
    const double floorY = ringY[0] + std::max(0.0, model.BottomThickness);
    auto innerFactor = [&](int64_t r, int64_t p, double& dx, double& dz) {
        const double* v = verts.data() + 3 * (r * P + p);
        dx = v[0] - centreX[static_cast<size_t>(r)];
        dz = v[2] - centreZ[static_cast<size_t>(r)];
        const double d = std::sqrt(dx * dx + dz * dz);
        if (ringY[static_cast<size_t>(r)] >= floorY && d > 0.001) return std::max(0.0, (d - wall) / d);
        return 0.0;
    };
    int64_t r0 = -1;
    if (closed) {
        for (int64_t r = 0; r < T && r0 < 0; ++r) {
            for (int64_t p = 0; p < P; ++p) {
                double dx, dz;
                const double f = innerFactor(r, p, dx, dz);
                const double ix = dx * f, iz = dz * f;
                if (ix * ix + iz * iz > 1e-6) {
                    r0 = r;
                    break;
                }
            }
        }
    }
    const bool topCap = !model.OpenTop && (!closed || r0 < 0);
    const int64_t M = r0 >= 0 ? T - r0 : 0;
    const int64_t vertexCount = outerCount + 1 + (topCap ? 1 : 0) + (M > 0 ? M * P + 1 : 0);
    if (vertexCount > MaxMeshVertices) {
        result = MeshResult{};
        result.Refuse(ErrorKind::TooLarge, TooLargeText(vertexCount));
        return result;
    }
    const int64_t triangleCount = (T - 1) * P * 2 + P + (topCap ? P : 0) + (M > 0 ? (M - 1) * P * 2 + P + 2 * P : 0);

    std::vector<uint32_t>& idx = result.Indices;
    idx.resize(static_cast<size_t>(3 * triangleCount));
    uint32_t* w = idx.data();
    // Triangles are given in their outward order for an outline running from
    // +x towards +z; `flip` reverses them all.
    auto tri = [&](int64_t a, int64_t b, int64_t c) {
        w[0] = static_cast<uint32_t>(a);
        w[1] = static_cast<uint32_t>(flip ? c : b);
        w[2] = static_cast<uint32_t>(flip ? b : c);
        w += 3;
    };
    auto addVertex = [&](double x, double y, double z) {
        verts.push_back(x);
        verts.push_back(y);
        verts.push_back(z);
        return static_cast<int64_t>(verts.size() / 3 - 1);
    };

    // Outer wall, closed round the outline.
    for (int64_t r = 0; r + 1 < T; ++r) {
        for (int64_t p = 0; p < P; ++p) {
            const int64_t q = (p + 1) % P;
            const int64_t a = r * P + p, b = r * P + q, c = a + P, d = b + P;
            tri(a, c, b);
            tri(b, c, d);
        }
    }
    // Bottom cap, facing down.
    const int64_t cb = addVertex(centreX[0], ringY[0], centreZ[0]);
    for (int64_t p = 0; p < P; ++p) tri(cb, p, (p + 1) % P);

    const int64_t top = (T - 1) * P;
    const size_t last = static_cast<size_t>(T - 1);
    if (topCap) {
        const int64_t ct = addVertex(centreX[last], ringY[last], centreZ[last]);
        for (int64_t p = 0; p < P; ++p) tri(ct, top + (p + 1) % P, top + p);
    }
    if (M > 0) {
        const int64_t ib = outerCount + 1;
        for (int64_t r = r0; r < T; ++r) {
            const size_t ri = static_cast<size_t>(r);
            const bool collapseTop = !model.OpenTop && r == T - 1;
            for (int64_t p = 0; p < P; ++p) {
                if (collapseTop) {
                    addVertex(centreX[ri], ringY[ri], centreZ[ri]);
                    continue;
                }
                double dx, dz;
                const double f = innerFactor(r, p, dx, dz);
                addVertex(centreX[ri] + dx * f, ringY[ri], centreZ[ri] + dz * f);
            }
        }
        // Inner wall, facing the cavity.
        for (int64_t k = 0; k + 1 < M; ++k) {
            for (int64_t p = 0; p < P; ++p) {
                const int64_t q = (p + 1) % P;
                const int64_t a = ib + k * P + p, b = ib + k * P + q, c = a + P, d = b + P;
                tri(a, b, c);
                tri(b, d, c);
            }
        }
        // Inside floor at the first inner ring, facing up.
        const size_t rf = static_cast<size_t>(r0);
        const int64_t cf = addVertex(centreX[rf], ringY[rf], centreZ[rf]);
        for (int64_t p = 0; p < P; ++p) tri(cf, ib + (p + 1) % P, ib + p);
        // Rim joining the outer and inner top rings (a flat lid when the top is closed).
        const int64_t it = ib + (M - 1) * P;
        for (int64_t p = 0; p < P; ++p) {
            const int64_t q = (p + 1) % P;
            tri(top + p, it + p, top + q);
            tri(it + p, it + q, top + q);
        }
    }
    return result;
}

}  // namespace Kelmora::Services::Loft
