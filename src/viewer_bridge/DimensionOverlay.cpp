#include "viewer_bridge/DimensionOverlay.h"

#include "model/Measures.h"

#include <cmath>

namespace Kelmora::Services {

DimensionsPayload DimensionOverlay::BuildPayload(const Models::CeramicModel& m) const {
    Models::WidestDiameter widest = MaxDiameter(m);
    DimensionsPayload p;
    p.visible = true;
    p.unit = unit_;
    p.widthMm = widest.XMm;
    p.depthMm = widest.ZMm;
    p.heightMm = VesselHeightMm(m);
    p.isOval = std::fabs(m.ScaleX - m.ScaleZ) > 0.001;
    if (anatomyShown_) {
        for (auto& a : ComputeAnatomy(m)) p.anatomy.push_back({a.Letter, a.Name, a.Hr, a.DxMm, a.DzMm});
    }
    p.showAnatomy = anatomyShown_;
    return p;
}

Task<void> DimensionOverlay::PushDimensionsToViewport(const Models::CeramicModel& model) {
    try {
        if (!shown_) {
            co_await viewer_.SetDimensions(DimensionsHiddenPayload{});
            co_return;
        }
        DimensionsPayload payload = BuildPayload(model);
        co_await viewer_.SetDimensions(std::move(payload));
    } catch (const std::exception&) {
        // Measuring or sending failed: the overlay stays as the viewer has it.
    }
}

Task<void> DimensionOverlay::ToggleDimensions(const Models::CeramicModel& model) {
    shown_ = !shown_;
    co_await PushDimensionsToViewport(model);
}

Task<void> DimensionOverlay::SetDimensionUnit(const Models::CeramicModel& model, std::string unit) {
    unit_ = std::move(unit);
    if (shown_) co_await PushDimensionsToViewport(model);
}

Task<void> DimensionOverlay::ToggleDimensionsAnatomy(const Models::CeramicModel& model) {
    anatomyShown_ = !anatomyShown_;
    if (shown_) co_await PushDimensionsToViewport(model);
}

} // namespace Kelmora::Services
