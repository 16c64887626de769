// Direct displacement: the texture evaluated at every vertex, without a height map.
// The only reader of the texture mask.
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Numeric.h"
#include "texturing/TextureGraphLink.h"
#include "texturing/TextureScope.h"
#include "texturing/TextureService.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

// Moves the outer vertices along their radius. The array holds x, y, z triples with y as the
// height; y and the angle around the axis are kept. With no active texture or no positive height
// the vertices come back unchanged.
std::vector<double> TextureService::ApplyTexture(std::vector<double> vertices, const Models::TextureSettings& texture,
                                                 const Models::CeramicModel& model, int outerVertexCount) const {
    const bool is1D = Is1DActive(texture);
    const bool is2D = Is2DActive(texture);
    if (!is1D && !is2D) return vertices;

    const double inwardLimit = Models::MaxInwardCarveMm(model);
    std::shared_ptr<const TextureGraph> graph;
    // Resolved once, ahead of the loop, because resolving builds a new graph each time.
    if (is2D && IsGraphPreset(texture.Type2D)) graph = ResolveTextureGraph(texture);

    const size_t total = vertices.size() / 3;
    // A count below 1 or above the number of vertices means the whole mesh; otherwise just the
    // leading vertices are moved.
    const size_t count = outerVertexCount >= 1 && static_cast<size_t>(outerVertexCount) <= total
                             ? static_cast<size_t>(outerVertexCount)
                             : total;
    const double H = model.Height * model.ScaleY * model.ScaleUniform;
    if (!(H > 0)) return vertices;

    const double A = std::max(texture.TextureAmplitude, 0.0);
    const double s = std::max(texture.PatternSparse, 0.05);
    // RotateEffect is a percentage of a full turn over the height: 25 twists the pattern by a
    // quarter turn from bottom to top.
    const double tau = texture.RotateEffect / 100 * TwoPi;
    const double Hh = std::max(H, 1.0);
    const double rho = texture.CellRotationDeg * Pi / 180;
    const double R0 = (model.Diameter > 0 ? model.Diameter : 80.0) / 2;
    const double re = std::max(R0 * 0.55 * (model.ScaleX + model.ScaleZ) / 2 * model.ScaleUniform, 1.0);
    const double C = std::max(TwoPi * re, 1.0);
    // An explicit spacing wins; otherwise the cell size is 22 mm times the pattern size, divided
    // by s. Diameter 80 with unit scales gives re = 22 and C = 138.2, so size 1 and s = 1 make
    // about 6.28 cells around.
    const double N = texture.SpacingMmX > 0.05 ? std::max(C / texture.SpacingMmX, 2.0)
                                               : std::max(C / (22 * std::max(texture.RowPatternSize, 0.05) / s), 2.0);
    const double M = texture.SpacingMmY > 0.05 ? std::max(H / texture.SpacingMmY, 2.0)
                                               : std::max(H / (22 * std::max(texture.ColumnPatternSize, 0.05) / s), 2.0);
    const Models::TextureMask* mask = nullptr;
    // The data size must match width times height, or the mask is ignored. The 64-bit product
    // keeps large dimensions from overflowing.
    if (texture.MaskEnabled && texture.Mask && texture.Mask->Width > 0 && texture.Mask->Height > 0 &&
        static_cast<int64_t>(texture.Mask->Data.size()) == int64_t{texture.Mask->Width} * int64_t{texture.Mask->Height})
        mask = &*texture.Mask;
    const bool stepped = is1D && texture.RotateGroup >= 1 && std::fabs(texture.RotateAngle) > 0.0001;

    for (size_t i = 0; i < count; ++i) {
        double* p = vertices.data() + 3 * i;
        const double x = p[0], y = p[1], z = p[2];
        const double r = std::sqrt(x * x + z * z);
        // Near the axis the direction of the radius is undefined. The negated test also skips a
        // NaN radius.
        if (!(r >= 0.001)) continue;
        const double theta = std::atan2(z, x);
        const double v = y / H;
        if (!TextureScope::ContainsUnclamped(texture, v, H)) continue;

        double a = theta;
        // Only the sampling angle a is turned; the vertex is put back at theta, so the pattern
        // rotates and the mesh does not.
        if (stepped) a = theta + (TruncToInt(v * Hh) / texture.RotateGroup) * texture.RotateAngle * Pi / 180;
        else if (is2D) a = theta + v * tau;

        double t;
        if (is1D) t = Sample1D(texture, a, v, s);
        else if (graph) t = EvaluateTextureGraph(*graph, texture, a, v, r, H, R0);
        else t = Sample2D(texture, a, v, N, M, rho);
        if (texture.Inverted) t = -t;

        double m = 1;
        if (mask) {
            // Read at the turned angle, so the mask follows the twist of the pattern.
            m = mask->Sample(a / TwoPi, v);
            if (m <= 0.001) continue;
        }
        // Only the inward move is limited: t = -1, A = 2 and a limit of 1.5 give -1.5, while +2
        // outward passes whole. The floor at 0 below keeps a vertex from crossing the axis.
        const double d = std::max(t * A * m, -inwardLimit);
        const double rNew = std::max(r + d, 0.0);
        p[0] = rNew * std::cos(theta);
        p[2] = rNew * std::sin(theta);
    }
    return vertices;
}

}  // namespace Kelmora::Services
