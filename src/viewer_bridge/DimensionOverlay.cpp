/*
 * Keeps the viewport's dimension overlay in step with the model and the shared settings in s_. The
 * toggles and the unit setter change a setting first and then push; the push sends either a hidden
 * payload or freshly measured values.
 */
#include "viewer_bridge/DimensionOverlay.h"

#include "model/Measures.h"

#include <cmath>

namespace Kelmora::Services {

DimensionsPayload DimensionOverlay::BuildPayload(const Models::CeramicModel& m) const {
    Models::WidestDiameter widest = MaxDiameter(m);
    DimensionsPayload p;
    p.visible = true;
    p.unit = s_.dimensionUnit;
    p.widthMm = widest.XMm;
    p.depthMm = widest.ZMm;
    p.heightMm = VesselHeightMm(m);
    // Compares the scales, not the measured widths: 1.0 against 1.0005 still counts as round.
    p.isOval = std::fabs(m.ScaleX - m.ScaleZ) > 0.001;
    if (s_.anatomyShown) {
        for (auto& a : ComputeAnatomy(m)) p.anatomy.push_back({a.Letter, a.Name, a.Hr, a.DxMm, a.DzMm});
    }
    p.showAnatomy = s_.anatomyShown;
    return p;
}

Task<void> DimensionOverlay::PushDimensionsToViewport(const Models::CeramicModel& model) {
    try {
        if (!s_.dimensionsShown) {
            co_await viewer_.SetDimensions(DimensionsHiddenPayload{});
            co_return;
        }
        // Measured inside the try, so a failure here ends as quietly as a failed send.
        DimensionsPayload payload = BuildPayload(model);
        co_await viewer_.SetDimensions(std::move(payload));
    } catch (const std::exception&) {
        // Measuring or sending failed: the overlay stays as the viewer has it.
    }
}

Task<void> DimensionOverlay::ToggleDimensions(const Models::CeramicModel& model) {
    // The flag stays flipped even when the push fails, since the push swallows standard
    // exceptions.
    s_.dimensionsShown = !s_.dimensionsShown;
    co_await PushDimensionsToViewport(model);
}

Task<void> DimensionOverlay::SetDimensionUnit(const Models::CeramicModel& model, std::string unit) {
    s_.dimensionUnit = std::move(unit);
    // While hidden, the new unit is only stored; the next visible payload carries it.
    if (s_.dimensionsShown) co_await PushDimensionsToViewport(model);
}

Task<void> DimensionOverlay::ToggleDimensionsAnatomy(const Models::CeramicModel& model) {
    s_.anatomyShown = !s_.anatomyShown;
    if (s_.dimensionsShown) co_await PushDimensionsToViewport(model);
}

} // namespace Kelmora::Services
