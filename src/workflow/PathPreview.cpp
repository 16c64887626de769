/*
 * Turns a simulated print path into viewer arrays and keeps no more than one run going at a time.
 * The switch, the last result and the status text are reached through pointers, so other holders
 * can change them while a coroutine waits. RegenerateAndShowPath is the gate that folds requests
 * together; RunOnce does one simulation, stores the result, announces it through Changed and hands
 * the arrays to the viewer. After waiting for a run or the worker, a coroutine checks its own copy
 * of alive_ before it touches a member again.
 */
#include "workflow/PathPreview.h"

#include "ports/TextsPort.h"
#include "printing/PathSimulationService.h"
#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/RenderingCommands.h"
#include "viewer_bridge/ViewerCalls.h"

#include <exception>
#include <utility>

namespace Kelmora::Services {

namespace {

// Anything other than 0 or 1, negative values included, takes the third colour, so no risk level
// reads outside the table.
void PutRiskColor(float* rgb, int32_t risk) {
    static constexpr float Colors[3][3] = {{0.37f, 0.66f, 0.42f}, {0.83f, 0.66f, 0.3f}, {0.77f, 0.33f, 0.33f}};
    const float* c = Colors[risk == 0 ? 0 : risk == 1 ? 1 : 2];
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
}

// Clears the running mark when a run ends however it ends, unless the owner is gone.
struct RunningMark {
    // This flag is shared and outlives the owner, while Running points into the owner and may be
    // written only as long as the flag is true.
    std::shared_ptr<bool> Alive;
    bool* Running;
    ~RunningMark() {
        if (*Alive) *Running = false;
    }
};

}  // namespace

// Each segment fills three neighbouring floats: segment 2 goes to places 6, 7 and 8. The ideal
// path has the same X and Z as the simulated one and differs only in height. Without segments the
// arrays are empty, but Ideal is still present when it was asked for.
PathPreviewArrays MakePathPreviewArrays(const Models::PathSimulationResult& result, bool showIdealPath) {
    const size_t n = result.Segments.size();
    PathPreviewArrays a;
    a.Positions.resize(3 * n);
    a.Colors.resize(3 * n);
    a.InPierce.resize(n);
    a.Droop.resize(n);
    if (showIdealPath) a.Ideal.emplace(3 * n);
    float* pos = a.Positions.data();
    float* col = a.Colors.data();
    float* ideal = a.Ideal ? a.Ideal->data() : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const auto& s = result.Segments[i];
        pos[3 * i] = static_cast<float>(s.X);
        pos[3 * i + 1] = static_cast<float>(s.Y);
        pos[3 * i + 2] = static_cast<float>(s.Z);
        PutRiskColor(col + 3 * i, s.RiskLevel);
        if (ideal) {
            ideal[3 * i] = static_cast<float>(s.X);
            ideal[3 * i + 1] = static_cast<float>(s.IdealY);
            ideal[3 * i + 2] = static_cast<float>(s.Z);
        }
        a.InPierce[i] = s.InPierce;
        a.Droop[i] = static_cast<float>(s.DroopMm);
    }
    return a;
}

// With physics switched on but a gravity scale of 0, or exactly 0.001, this is false and RunOnce
// simulates in place instead of on a worker.
bool RelaxationRuns(const Models::PrintSimulationSettings& s) { return s.UsePhysicsSim && s.GravityScale > 0.001; }

PathPreview::PathPreview(Platform::Dispatcher& dispatcher, ViewerCalls& viewer, const PathSimulationService& simulation,
                         PathPreviewFields fields, PathPreviewServices services)
    : dispatcher_(dispatcher), viewer_(viewer), sim_(simulation), f_(fields), sv_(std::move(services)) {}

// Coroutines still waiting hold their own reference to this flag, so they can read false from it
// after the object is gone.
PathPreview::~PathPreview() { *alive_ = false; }

Task<void> PathPreview::TogglePathPreview() {
    auto alive = alive_;
    // The mode is checked only when switching on, so a preview still shown after the design left
    // revolution mode can be switched off.
    if (!*f_.Shown && f_.Model->Mode != Models::ModelingMode::Revolution) {
        if (f_.StatusText && sv_.Texts) *f_.StatusText = sv_.Texts->Text(PathPreviewTexts::RevolutionOnly);
        co_return;
    }
    *f_.Shown = !*f_.Shown;
    if (*f_.Shown) {
        // If a run is already in flight this returns success at once, and a failure of the
        // follow-up run goes to the call that started the first one. The switch stays on after a
        // failure.
        Status shown = co_await RegenerateAndShowPath();
        if (!*alive) co_return;
        if (!shown && f_.StatusText) *f_.StatusText = (sv_.Texts ? std::string(sv_.Texts->Text(PathPreviewTexts::Failed)) : std::string()) + shown.Message();
        co_return;
    }
    // Off: the result goes even when the viewer does not answer.
    f_.LastResult->reset();
    (void)co_await viewer_.ClearPathPreview();
}

Task<void> PathPreview::Hide() {
    if (!*f_.Shown) co_return;
    *f_.Shown = false;
    f_.LastResult->reset();
    (void)co_await viewer_.ClearPathPreview();
}

Task<void> PathPreview::RefreshPathIfShown() {
    if (*f_.Shown) (void)co_await RegenerateAndShowPath();
}

Task<void> PathPreview::SetClayColor(std::string hex) {
    co_await RenderingCommands::SetClayColor(*f_.Model, std::move(hex), [this] { return RefreshPathIfShown(); });
}

bool PathPreview::GravityViewActive() const { return sv_.Gravity && sv_.Gravity->Active(); }

bool PathPreview::ShownAfterRefresh() {
    if (GravityViewActive()) *f_.Shown = true;
    return *f_.Shown;
}

Task<void> PathPreview::RenderWithGravity() {
    if (!sv_.Gravity) co_return;
    co_await sv_.Gravity->RenderWithGravity(*f_.Model, [this]() -> Task<void> { (void)co_await RegenerateAndShowPath(); });
    if (sv_.Changed) sv_.Changed();
}

Task<void> PathPreview::RestoreModelView() {
    if (!sv_.Gravity) co_return;
    co_await sv_.Gravity->RestoreModelView();
    // The preview is off now: its figures would describe a path no longer shown.
    f_.LastResult->reset();
    if (sv_.Changed) sv_.Changed();
}

Task<Status> PathPreview::RegenerateAndShowPath() {
    // Three requests during one run set the same flag and lead to one more run, not three.
    if (running_) {
        // The run in flight goes round once more with the design as it is then.
        pending_ = true;
        co_return Status();
    }
    running_ = true;
    auto alive = alive_;
    // Clears running_ on each way out, exceptions included. Left set, it would make later calls
    // raise pending_ without anything running.
    RunningMark mark{alive, &running_};
    Status last;
    do {
        // Cleared before the run, not after it, so a request that arrives while RunOnce waits is
        // not lost.
        pending_ = false;
        last = co_await RunOnce();
        // The loop condition reads a member, so this check has to come first.
        if (!*alive) co_return last;
    } while (pending_);
    co_return last;
}

Task<Status> PathPreview::RunOnce() {
    auto alive = alive_;
    ++runs_;
    Models::PathSimulationResult result;
    std::string error;
    if (RelaxationRuns(f_.Model->PrintSimulation)) {
        struct Out {
            Models::PathSimulationResult Result;
            std::string Error;
        };
        // The worker gets a copy of the design; it sees nothing of this object.
        std::function<Out()> work = [sim = &sim_, copy = *f_.Model] {
            Out o;
            // An exception in the worker becomes an error text and then takes the same path as a
            // failure the simulation reports itself.
            try {
                o.Result = sim->Simulate(copy, &o.Error);
            } catch (const std::exception& e) {
                o.Error = e.what();
            }
            return o;
        };
        Out out = co_await dispatcher_.RunWorker(std::move(work));
        if (!*alive) co_return Status();
        // Switched off meanwhile, or a newer request waits: this result shows an old design.
        if (!*f_.Shown || pending_) co_return Status();
        result = std::move(out.Result);
        error = std::move(out.Error);
    } else {
        // Nothing is awaited on this branch, so it needs no check for a result that has become
        // stale.
        result = sim_.Simulate(*f_.Model, &error);
    }
    // An empty error text is the only sign of success. On failure the old result goes before
    // Changed is called, so what is rendered then has no figures of an earlier path.
    if (!error.empty()) {
        f_.LastResult->reset();
        if (sv_.Changed) sv_.Changed();
        co_return Fail(ErrorKind::TooLarge, error);
    }
    *f_.LastResult = std::move(result);
    if (sv_.Changed) sv_.Changed();
    const Models::PathSimulationResult& r = **f_.LastResult;
    // A path of one segment or none is still stored and announced above; only the viewer call is
    // left out.
    if (r.Segments.size() < 2) co_return Status();
    const auto& settings = f_.Model->PrintSimulation;
    // The arrays are copies made before the viewer is awaited, because r refers into LastResult,
    // which Hide can reset in the meantime.
    PathPreviewArrays a = MakePathPreviewArrays(r, settings.ShowIdealPath);
    (void)co_await viewer_.ShowPathPreview(std::move(a.Positions), std::move(a.Colors), std::move(a.Ideal),
                                           std::move(a.InPierce), std::move(a.Droop), MakePathPreviewOptions(settings));
    co_return Status();
}

}  // namespace Kelmora::Services
