/*
 * Applies surface effect edits to the model and requests the matching refresh: debounced for a
 * change of type, awaited for the cut-through switch. Each command goes through EnsureEffect, so
 * the optional settings exist before they are written.
 */
#include "workflow/EffectCommands.h"

#include "model/Enums.h"

#include <cmath>
#include <limits>

namespace Kelmora::Services {

// Type and CutThrough keep their values.
void ApplyCutThroughPreset(Models::SurfaceEffectSettings& e) {
    e.Density = 120;
    e.Width = 3;
    e.Depth = 3;
    e.CutAmount = 0.75;
    e.EdgeSoftness = 0.4;
    e.CellShape = Models::VoronoiCellShape::Smooth;
    e.CarveCurve = Models::VoronoiCarveCurve::Quadratic;
    e.Anisotropy = 1;
    e.Twist = 0;
    e.BorderNoise = 0;
    e.Invert = false;
    e.RaiseEdges = false;
    e.UnhollowArea = Models::VoronoiUnhollowArea::Both;
    e.UnhollowRange = 0.07;
    e.UnhollowRangeBottom = 0.07;
    e.UnhollowRangeTop = 0.07;
    e.RandomDepth = 0;
    e.DepthGradientTop = 1;
    e.DepthGradientBottom = 1;
    e.Pattern = Models::VoronoiSeedPattern::Hex;
    e.Jitter = 0;
}

int RoundCellCount(double value) {
    // NaN and infinities become 0. The limits are tested before the cast, since converting an
    // out-of-range double to int is undefined; 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(value);  // the default rounding mode: halves to even
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

Models::SurfaceEffectSettings& EffectCommands::EnsureEffect() {
    if (!model_->SurfaceEffect) model_->SurfaceEffect.emplace();
    return *model_->SurfaceEffect;
}

void EffectCommands::SelectEffectType(Models::SurfaceEffectType type) {
    EnsureEffect().Type = type;
    RefreshDebounced();
}

bool EffectCommands::OnEffectTypeChanged(const std::string* text) {
    // Null or unknown text changes nothing and starts no refresh.
    if (!text) return false;
    const auto type = Models::ParseEnum<Models::SurfaceEffectType>(*text);
    if (!type) return false;
    SelectEffectType(*type);
    return true;
}

Platform::Task<Status> EffectCommands::OnCutThroughToggled() {
    auto& e = EnsureEffect();
    // The preset is applied only on the step from off to on, so a repeated call while on keeps the
    // user's later adjustments.
    if (e.CutThrough && !cutThroughWasOn_) ApplyCutThroughPreset(e);
    cutThroughWasOn_ = e.CutThrough;
    co_return co_await refresh_->RefreshNow();
}

}  // namespace Kelmora::Services
