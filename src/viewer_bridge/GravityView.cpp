/*
 * Swaps the viewport between the model's surface and the simulated path. On entering, active_ is
 * set last, so an exception from the callback leaves it unchanged and the model is not yet hidden.
 */
#include "viewer_bridge/GravityView.h"

namespace Kelmora::Services {

Task<void> GravityView::RenderWithGravity(Models::CeramicModel& model,
                                          const std::function<Task<void>()>& regenerateAndShowPath) {
    model.PrintSimulation.SimulateDrooping = true;
    pathPreviewShown_ = true;
    if (regenerateAndShowPath) co_await regenerateAndShowPath();
    co_await viewer_.SetModelVisible(false);
    active_ = true;
}

Task<void> GravityView::RestoreModelView() {
    active_ = false;
    co_await viewer_.SetModelVisible(true);
    co_await viewer_.ClearPathPreview();
    pathPreviewShown_ = false;
}

} // namespace Kelmora::Services
