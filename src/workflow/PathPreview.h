#pragma once
// The simulated print path in the viewer: switching the preview on and off, regenerating it after
// a change while it is shown. Relaxed simulations (the mass-spring pass, tens of milliseconds and
// more) run on a worker with a copy of the design, so the window keeps answering; requests that
// come while one runs are folded into one more run with the design as it is then, and a result
// that arrives after the preview was switched off is dropped.
#include "model/CeramicModel.h"
#include "model/PrinterConfig.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "viewer_bridge/Payloads.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

class ViewerCalls;
class GravityView;
class PathSimulationService;
class TextsPort;

using Platform::Task;

// The arguments of viewer.showPathPreview for one result.
struct PathPreviewArrays {
    std::vector<float> Positions;               // x, y, z per segment
    std::vector<float> Colors;                  // r, g, b by risk level
    std::optional<std::vector<float>> Ideal;    // x, ideal y, z; none when the ideal path is off
    std::vector<bool> InPierce;
    std::vector<float> Droop;
};
PathPreviewArrays MakePathPreviewArrays(const Models::PathSimulationResult& result, bool showIdealPath);

// Whether a simulation with these settings runs the relaxation pass (and so goes to a worker).
bool RelaxationRuns(const Models::PrintSimulationSettings& settings);

// What a mesh refresh asks of the print path after it (the path preview implements it).
class PrintPathPort {
public:
    virtual ~PrintPathPort() = default;
    virtual bool GravityViewActive() const = 0;
    // Whether the path follows this refresh: its switch, turned on while the gravity view is on.
    virtual bool ShownAfterRefresh() = 0;
    virtual Task<Status> RegenerateAndShowPath() = 0;
};

struct PathPreviewFields {
    Models::CeramicModel* Model = nullptr;
    bool* Shown = nullptr;  // shared with the gravity view and the mesh refresh
    std::optional<Models::PathSimulationResult>* LastResult = nullptr;
    std::string* StatusText = nullptr;
};

// What the preview uses besides the viewer and the simulation. Every member may be left empty.
struct PathPreviewServices {
    const TextsPort* Texts = nullptr;  // status texts in the interface language
    GravityView* Gravity = nullptr;    // shows the path with its droop instead of the design
    std::function<void()> Changed;     // render again (a worker result arrived, the view changed)
};

namespace PathPreviewTexts {
inline constexpr std::string_view RevolutionOnly = "print.previewRevolutionOnly";
inline constexpr std::string_view Failed = "print.pathFailed";  // followed by the reason
}  // namespace PathPreviewTexts

class PathPreview : public PrintPathPort {
public:
    PathPreview(Platform::Dispatcher& dispatcher, ViewerCalls& viewer, const PathSimulationService& simulation,
                PathPreviewFields fields, PathPreviewServices services = {});
    ~PathPreview() override;
    PathPreview(const PathPreview&) = delete;
    PathPreview& operator=(const PathPreview&) = delete;

    bool Shown() const { return *f_.Shown; }
    // On (revolution designs only; otherwise the status text says so) or off.
    Task<void> TogglePathPreview();
    Task<void> RefreshPathIfShown();
    // Off with its result dropped, when it is shown (the viewer may not answer).
    Task<void> Hide();
    // The clay colour of the path (a text that is no hex colour changes nothing).
    Task<void> SetClayColor(std::string hex);
    // The gravity view: the path with its droop instead of the design, and back.
    bool GravityViewActive() const override;
    bool ShownAfterRefresh() override;
    Task<void> RenderWithGravity();
    Task<void> RestoreModelView();
    // Simulates and shows; fewer than two segments leave the viewer as it was. Fails only when
    // the design cannot be simulated (the reason is in the error).
    Task<Status> RegenerateAndShowPath() override;
    // Runs started so far (tests, benchmark).
    int64_t Runs() const { return runs_; }
    bool Running() const { return running_; }

    // The window closes: results still on their way are dropped.
    void Close() { *alive_ = false; }

private:
    Task<Status> RunOnce();

    Platform::Dispatcher& dispatcher_;
    ViewerCalls& viewer_;
    const PathSimulationService& sim_;
    PathPreviewFields f_;
    PathPreviewServices sv_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool running_ = false;
    bool pending_ = false;
    int64_t runs_ = 0;
};

}  // namespace Kelmora::Services
