#pragma once
// The gravity view: the viewport shows the simulated printed clay path with droop instead of the
// model's surface. The path itself comes from the print-path preview, handed in as a callback.
#include "model/CeramicModel.h"
#include "viewer_bridge/ViewerCalls.h"

#include <functional>

namespace Kelmora::Services {

class GravityView {
public:
    explicit GravityView(ViewerCalls& viewer) : viewer_(viewer) {}

    bool Active() const { return active_; }
    // Shared with the print-path preview.
    bool& PathPreviewShown() { return pathPreviewShown_; }
    bool PathPreviewShown() const { return pathPreviewShown_; }

    // Turns droop on, shows the path (an error of the simulation ends the command with the view off)
    // and hides the model.
    Task<void> RenderWithGravity(Models::CeramicModel& model, const std::function<Task<void>()>& regenerateAndShowPath);
    Task<void> RestoreModelView();

private:
    ViewerCalls& viewer_;
    bool active_ = false;
    bool pathPreviewShown_ = false;
};

} // namespace Kelmora::Services
