/*
 * Turns the slope of the side profile into one normal per vertex of a revolved wall, swept round
 * the axis by the ring's cosines and sines. The outer wall comes first, from the interpolated
 * samples; a closed solid then gets its inner wall from a second profile computed out of those
 * same samples. The sample count, ring count and vertex order must match the mesh being shaded,
 * since normals are written by position alone. Vertices not reached keep zero.
 */
#include "meshing/MeshNormals.h"

#include <algorithm>
#include <cmath>

#include "meshing/MeshResult.h"
#include "model/ProfileInterpolation.h"
#include "meshing/RevolutionLayout.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

std::vector<double> ComputeAnalyticalNormals(const Models::CeramicModel& model, Models::MeshQuality quality,
                                             int vertexCount, int outerVertexCount) {
    // No revolution mesh has more vertices than the budget; a larger count is
    // not one of ours, and gets no normals rather than an unbounded array.
    if (vertexCount > MaxMeshVertices) return {};
    std::vector<double> normals(static_cast<size_t>(std::max(vertexCount, 0)) * 3, 0.0);
    const auto& profile = model.RevolutionProfile;
    if (profile.size() < 2 || outerVertexCount <= 0) return normals;

    const RevolutionDensity density = RevolutionDensityFor(quality);
    const int S = density.Segments;
    // Kept in 64 bits until the check below; dividing the budget by S + 1 avoids a product, and
    // passing it makes the narrowing to int fit.
    const int64_t samples64 = RevolutionSampleCount(profile.size(), density.ProfileFactor);
    // The mesher refuses such a grid, so there is no mesh to give normals to.
    if (samples64 > MaxMeshVertices / (S + 1)) return normals;
    const int N = static_cast<int>(samples64);

    const std::vector<Models::ProfilePoint> samples = InterpolateProfile(profile, N);
    const RingTrig trig = MakeRingTrig(S);
    const size_t length = normals.size();

    // Outer slopes in profile fractions, once per sample.
    std::vector<double> dX(static_cast<size_t>(N)), dY(static_cast<size_t>(N));
    for (int j = 0; j < N; ++j) {
        int lo = std::max(j - 1, 0), hi = std::min(j + 1, N - 1);
        dX[j] = samples[hi].X - samples[lo].X;
        dY[j] = samples[hi].Y - samples[lo].Y;
    }
    for (int r = 0; r <= S; ++r) {
        const double c = trig.Cos[r], s = trig.Sin[r];
        for (int j = 1; j <= N - 2; ++j) {
            size_t index = static_cast<size_t>(r) * static_cast<size_t>(N) + static_cast<size_t>(j);
            // The index grows with j, so the rest of this column would also fall past a short
            // array.
            if (3 * index + 2 >= length) break;
            double* n = &normals[3 * index];
            double L = std::sqrt(dX[j] * dX[j] + dY[j] * dY[j]);
            if (L < 1e-9) {
                n[0] = c; n[1] = 0; n[2] = s;
            } else {
                // The profile tangent turned a quarter, away from the axis where the profile
                // rises: dX = 3, dY = 4 gives L = 5 and (0.8c, -0.6, 0.8s).
                n[0] = dY[j] / L * c; n[1] = -dX[j] / L; n[2] = dY[j] / L * s;
            }
        }
    }
    if (!model.ClosedSolid) return normals;

    const double H = std::max(1.0, model.Height * model.ScaleY * model.ScaleUniform);
    const double R = (model.Diameter > 0 ? model.Diameter : 80.0) / 2.0;
    const double meanScale = (model.ScaleX * model.ScaleUniform + model.ScaleZ * model.ScaleUniform) / 2.0;
    const double wall = Models::BuiltWallMm(model);
    const double bottom = std::max(0.0, model.BottomThickness);
    std::vector<InnerProfileSample> inner;
    const int j0 = ComputeInnerProfile(samples, H, R, meanScale, wall, bottom, model.OpenTop, inner);
    // Without an inner wall, everything after the outer one stays zero.
    if (j0 < 0) return normals;

    const int M = N - j0;
    std::vector<double> dR(static_cast<size_t>(M)), dYi(static_cast<size_t>(M));
    for (int t = 0; t < M; ++t) {
        int lo = std::max(t - 1, 0), hi = std::min(t + 1, M - 1);
        dR[t] = inner[j0 + hi].Radius - inner[j0 + lo].Radius;
        dYi[t] = inner[j0 + hi].Height - inner[j0 + lo].Height;
    }
    // Inner vertices start after S + 1 outer columns of N rows: S = 64 and N = 100 give 6500. Each
    // inner column has only M rows, as it starts at sample j0.
    const size_t base = static_cast<size_t>(S + 1) * static_cast<size_t>(N);
    for (int r = 0; r <= S; ++r) {
        const double c = trig.Cos[r], s = trig.Sin[r];
        for (int t = 1; t <= M - 2; ++t) {
            size_t index = base + static_cast<size_t>(r) * static_cast<size_t>(M) + static_cast<size_t>(t);
            if (3 * index + 2 >= length) break;
            double* n = &normals[3 * index];
            double L = std::sqrt(dR[t] * dR[t] + dYi[t] * dYi[t]);
            if (L < 1e-9) {
                n[0] = -c; n[1] = 0; n[2] = -s;
            } else {
                // Signs are opposite to the outer wall's, because the clay lies on the far side:
                // dR = 3, dYi = 4 gives (-0.8c, 0.6, -0.8s).
                n[0] = -dYi[t] / L * c; n[1] = dR[t] / L; n[2] = -dYi[t] / L * s;
            }
        }
    }
    return normals;
}

}  // namespace Kelmora::Services
