#pragma once
// The dimension overlay: width, depth and height labels and, on request, the five anatomy
// markers, in millimetres or inches. Pushing it never fails: any failure leaves the viewer as it was.
#include "model/CeramicModel.h"
#include "viewer_bridge/ViewerCalls.h"

#include <string>

namespace Kelmora::Services {

class DimensionOverlay {
public:
    explicit DimensionOverlay(ViewerCalls& viewer) : viewer_(viewer) {}

    bool Shown() const { return shown_; }
    bool AnatomyShown() const { return anatomyShown_; }
    const std::string& Unit() const { return unit_; }

    Task<void> ToggleDimensions(const Models::CeramicModel& model);
    // Stored as given; the inch text labels in inches, anything else in millimetres.
    Task<void> SetDimensionUnit(const Models::CeramicModel& model, std::string unit);
    Task<void> ToggleDimensionsAnatomy(const Models::CeramicModel& model);
    Task<void> PushDimensionsToViewport(const Models::CeramicModel& model);

    // The payload sent while the overlay is on.
    DimensionsPayload BuildPayload(const Models::CeramicModel& model) const;

private:
    ViewerCalls& viewer_;
    bool shown_ = false;
    bool anatomyShown_ = false;
    std::string unit_ = std::string(ViewerTexts::UnitMetric);
};

} // namespace Kelmora::Services
