#pragma once
// The dimension overlay: width, depth and height labels and, on request, the five anatomy
// markers, in millimetres or inches. Pushing it never fails: any failure leaves the viewer as it was.
#include "model/CeramicModel.h"
#include "viewer_bridge/ViewCommands.h"
#include "viewer_bridge/ViewerCalls.h"

#include <string>

namespace Kelmora::Services {

// What a command that changed the design's size asks of the overlay: whether it is shown and
// the labels pushed again.
class DimensionsPort {
public:
    virtual ~DimensionsPort() = default;
    virtual bool Shown() const = 0;
    virtual Task<void> PushDimensionsToViewport(const Models::CeramicModel& model) = 0;
};

class DimensionOverlay : public DimensionsPort {
public:
    // state: where the switches and unit are kept; none: in the overlay itself.
    explicit DimensionOverlay(ViewerCalls& viewer, ViewState* state = nullptr) : viewer_(viewer), s_(state ? *state : own_) {}
    DimensionOverlay(const DimensionOverlay&) = delete;
    DimensionOverlay& operator=(const DimensionOverlay&) = delete;

    bool Shown() const override { return s_.dimensionsShown; }
    bool AnatomyShown() const { return s_.anatomyShown; }
    const std::string& Unit() const { return s_.dimensionUnit; }

    Task<void> ToggleDimensions(const Models::CeramicModel& model);
    // Stored as given; the inch text labels in inches, anything else in millimetres.
    Task<void> SetDimensionUnit(const Models::CeramicModel& model, std::string unit);
    Task<void> ToggleDimensionsAnatomy(const Models::CeramicModel& model);
    Task<void> PushDimensionsToViewport(const Models::CeramicModel& model) override;

    // The payload sent while the overlay is on.
    DimensionsPayload BuildPayload(const Models::CeramicModel& model) const;

private:
    ViewerCalls& viewer_;
    ViewState own_;
    ViewState& s_;
};

} // namespace Kelmora::Services
