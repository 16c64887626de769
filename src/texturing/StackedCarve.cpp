/*
 * Counts the stages that can carve into the outer wall, decides from that count whether their sum
 * needs a cap, and applies the cap to a displaced mesh. The limiter compares each vertex with its
 * position before displacement, so the caller must keep those positions.
 */
#include "texturing/StackedCarve.h"

#include <algorithm>
#include <cmath>

#include "model/Parallel.h"
#include "model/WallRules.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

namespace {

int InwardStages(const Models::CeramicModel& model, bool distanceField) {
    if (!std::isfinite(Models::MaxInwardCarveMm(model))) return 0;
    int stages = model.PotteryMarks.empty() ? 0 : 1;
    if (!distanceField) {
        if (model.Texture && TextureService::IsActive(*model.Texture)) ++stages;
        if (model.SurfaceEffect && model.SurfaceEffect->Type != Models::SurfaceEffectType::None) ++stages;
    }
    return stages;
}

}  // namespace

bool StacksInwardCarves(const Models::CeramicModel& model, bool distanceField) {
    return InwardStages(model, distanceField) >= 2;
}

bool LimitsInwardCarve(const Models::CeramicModel& model, bool distanceField) {
    const int stages = InwardStages(model, distanceField);
    return stages >= 2 || (stages == 1 && !distanceField && !Models::CarveShare(model).Uniform());
}

void LimitStackedCarve(std::span<double> vertices, std::span<const double> undisplaced, double maxInwardMm,
                       const Models::CarveShare* share) {
    // The negated test also turns away NaN, and an infinite limit means there is nothing to
    // enforce.
    if (!(maxInwardMm >= 0) || !std::isfinite(maxInwardMm)) return;
    const size_t count = std::min(vertices.size(), undisplaced.size()) / 3;
    double* out = vertices.data();
    const double* before = undisplaced.data();
    ParallelForChunks(count, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            double* p = out + 3 * i;
            const double* q = before + 3 * i;
            const double r0 = std::hypot(q[0], q[2]);
            // With r0 = 40 and a limit of 1.5 the floor is 38.5; a vertex pushed to 37 is scaled
            // by 38.5 / 37, which keeps its angle and height.
            const double least = r0 - (share ? maxInwardMm * share->At(q[0], q[2]) : maxInwardMm);
            if (!(least > 0)) continue;  // a wall this close to the axis has no room to spare anyway
            const double r = std::hypot(p[0], p[2]);
            if (r >= least || !std::isfinite(r)) continue;
            if (r > 1e-9) {
                const double s = least / r;
                p[0] *= s;
                p[2] *= s;
            } else {
                // Too near the axis the displaced point has no usable direction, so the
                // undisplaced one supplies it.
                p[0] = q[0] / r0 * least;
                p[2] = q[2] / r0 * least;
            }
        }
    }, 0, 8192);
}

}  // namespace Kelmora::Services
