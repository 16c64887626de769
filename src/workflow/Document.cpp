/*
 * Brings the viewer in step with the design through one refresh path: RefreshMesh either queues a
 * request or enters RunLoop, RunLoop gives each pass an id in owner_, RunOnce builds and uploads
 * the mesh, and FollowUps updates the displays that depend on it. State can change during every
 * co_await, so a run compares its id with owner_ afterwards and stops once another run has taken
 * over. The shared alive_ flag outlives the object and must be tested first, before any member is
 * touched. Callers whose request was queued or inherited wait on completion sources that move
 * between runWaiters_ and pending_.
 */
#include "workflow/Document.h"

#include "meshing/LayerResampling.h"
#include "meshing/ModelingService.h"
#include "meshing/PotteryMarks.h"
#include "model/Measures.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/PathPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Kelmora::Services {

// Held by shared_ptr because an upload and the viewer's mesh source may still read these buffers
// after a newer run has replaced lastMesh_.
struct Document::BuiltMesh {
    std::vector<double> Vertices;
    std::vector<uint32_t> Indices;
    std::vector<double> Normals;
    int Outer = 0;
};

namespace {
// Lets the mesh accessors return a reference before the first mesh exists.
const std::vector<double> NoVertices;
const std::vector<uint32_t> NoIndices;

// The result of a run that lost its ownership or whose window closed. RunLoop replaces it with the
// newer run's result while that run is still active.
Status Superseded() { return Fail(ErrorKind::Cancelled, "The refresh was taken over by a newer one."); }
}  // namespace

Document::Document(Platform::Dispatcher& dispatcher, ViewerCalls& viewer, PageCalls& page, MeshBuildServices services,
                   DocumentFields fields, DocumentLinks links, DocumentOptions options)
    : dispatcher_(dispatcher),
      viewer_(viewer),
      page_(page),
      services_(services),
      fields_(fields),
      links_(std::move(links)),
      options_(options) {
    // The first member returned is the shared pointer itself, which keeps the three spans valid.
    // It also raises the use count, so RunOnce won't recycle these buffers while the viewer holds
    // them.
    viewer_.SetMeshSource([this] {
        if (!lastMesh_) return MeshSpans{};
        return MeshSpans{lastMesh_, lastMesh_->Vertices, lastMesh_->Indices, lastMesh_->Normals};
    });
}

Document::~Document() { Close(); }

// Runs once; the destructor's call after an explicit Close returns at the flag. Suspended
// coroutines hold their own copy of the flag and see false when they resume, and queued callers
// get a Cancelled status instead of waiting forever.
void Document::Close() {
    if (!*alive_) return;
    *alive_ = false;
    viewer_.SetMeshSource(nullptr);
    const Status closed = Fail(ErrorKind::Cancelled, "The window closed.");
    Complete(runWaiters_, closed);
    Complete(pending_.Waiters, closed);
    pending_ = {};
}

// The reference holds only until a later run builds a mesh, which may reuse or release these
// vectors.
const std::vector<double>& Document::LastMeshVertices() const { return lastMesh_ ? lastMesh_->Vertices : NoVertices; }
const std::vector<uint32_t>& Document::LastMeshIndices() const { return lastMesh_ ? lastMesh_->Indices : NoIndices; }

Document::WaiterPtr Document::NewWaiter() { return std::make_shared<Platform::CompletionSource<Status>>(dispatcher_); }

// The list is emptied before any result is set, so code set off by a result can add new waiters
// without disturbing this loop.
void Document::Complete(std::vector<WaiterPtr>& waiters, const Status& status) {
    auto taken = std::move(waiters);
    waiters.clear();
    for (auto& w : taken) w->TrySetResult(status);
}

void Document::SetStatus(std::string text) { *fields_.StatusText = std::move(text); }

// ---- dirty state -----------------------------------------------------------------------------

void Document::MarkForRequest() {
    // Counted even while tracking is off, so a mark taken with EditMark notices every edit.
    ++edits_;
    if (!trackingOn_) return;
    *fields_.Dirty = true;
    SyncDirtyToPage();
}

void Document::MarkDirty() {
    const bool was = *fields_.Dirty;
    MarkForRequest();
    // Asks for a new render only when the flag really flipped; repeated edits of a dirty design
    // stay quiet.
    if (*fields_.Dirty != was && links_.Changed) links_.Changed();
}

void Document::ClearDirty() {
    *fields_.Dirty = false;
    SyncDirtyToPage();
    if (links_.Changed) links_.Changed();
}

void Document::ClearDirtySince(uint64_t mark) {
    if (edits_ == mark) ClearDirty();
}

void Document::SyncDirtyToPage() {
    // Compares with the value last handed to a launch, not with one the page confirmed, so a
    // failed call isn't repeated until the flag flips again.
    if (*fields_.Dirty == dirtySentToPage_) return;
    dirtySentToPage_ = *fields_.Dirty;
    // Not awaited: the page hears the flips in order; a failed call is ignored.
    dispatcher_.Launch([this, alive = alive_, dirty = dirtySentToPage_]() -> Task<void> {
        // The launched task may start after Close, when page_ must no longer be used.
        if (!*alive) co_return;
        co_await page_.SetDirty(dirty);
    });
}

Task<Status> Document::ShowReplacedDesign() {
    auto alive = alive_;
    if (links_.DesignReplaced) links_.DesignReplaced();
    // Taken after DesignReplaced, so edits made while editors close are covered. With edits_ at 7
    // the mark is 8, which the refresh reaches; one more edit during the wait makes it 9 and the
    // design stays dirty.
    const uint64_t mark = edits_ + 1;  // the refresh below counts as one edit
    // A design with more marks than pottery mode keeps loses its oldest ones, and says so.
    auto& marks = Model().PotteryMarks;
    const size_t loaded = marks.size();
    // The oldest marks sit at the front. This must happen before the refresh so that the build
    // sees the shortened list.
    if (loaded > PotteryMarks::MaxMarks) marks.erase(marks.begin(), marks.end() - PotteryMarks::MaxMarks);
    Status st = co_await RefreshMesh();
    if (!*alive) co_return st;
    ClearDirtySince(mark);
    // The design brought its own build plate: the viewer shows that one (a failure is ignored).
    (void)co_await viewer_.SetBuildPlate(MakeBuildPlatePayload(Model().BuildPlate));
    if (!*alive) co_return st;
    // Written only after a successful refresh, so a failure's message stays visible, and after the
    // run so its texture summary can't overwrite it.
    if (st && loaded > PotteryMarks::MaxMarks && fields_.StatusText)
        *fields_.StatusText = "The design had " + std::to_string(loaded) + " pottery marks; the newest " +
                              std::to_string(PotteryMarks::MaxMarks) + " were kept.";
    co_return st;
}

// ---- single flight ---------------------------------------------------------------------------

Task<Status> Document::RefreshMesh(RefreshRequest request) {
    auto alive = alive_;
    if (!*alive) co_return Fail(ErrorKind::Cancelled, "The window closed.");
    // Edit count and revision advance before the first suspension, so a build already on the
    // worker finds out that its design is outdated.
    MarkForRequest();
    ++revision_;
    const bool force = request.Force || std::exchange(forceNext_, false);
    bool draft = request.Draft;
    std::vector<WaiterPtr> inherited;
    if (owner_) {
        const auto elapsed = dispatcher_.GetClock().Now() - ownerStartedAt_;
        // A run exactly at the limit still counts as healthy, and the request queues behind it.
        if (!force && elapsed <= options_.StuckAfter) {
            // The first queued request decides alone, later ones can only raise the quality:
            // draft, full, draft gives true, false, false, so the follow-up run is built in full.
            pending_.Draft = (pending_.Any ? pending_.Draft : true) && request.Draft;
            pending_.Any = true;
            auto w = NewWaiter();
            pending_.Waiters.push_back(w);
            co_return co_await w->Wait();
        }
        // A forced takeover is intended and gives no warning.
        if (!force) {
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f", ms);
            SetStatus(std::string(RefreshTexts::StuckRunPrefix) + buf + std::string(RefreshTexts::StuckRunSuffix));
            takeoverWarned_ = true;
        }
        // The run still marked active is given up: it stops at its next step, and this run
        // shows what its requests and the pending ones asked for.
        owner_.reset();
        // Callers of the abandoned run and the queued ones move to this run, which completes them
        // with its own status. The new build is a draft only if this request and the queued ones
        // all allow it.
        inherited = std::move(runWaiters_);
        runWaiters_.clear();
        if (pending_.Any) draft = draft && pending_.Draft;
        for (auto& w : pending_.Waiters) inherited.push_back(std::move(w));
        pending_ = {};
    }
    co_return co_await RunLoop(draft, std::move(inherited));
}

Task<Status> Document::RunLoop(bool draft, std::vector<WaiterPtr> waiters) {
    auto alive = alive_;
    std::optional<Status> first;
    for (;;) {
        // Ids are never reused, so an old run can't mistake a later run's ownership for its own.
        const uint64_t id = ++nextRunId_;
        owner_ = id;
        ownerStartedAt_ = dispatcher_.GetClock().Now();
        runWaiters_ = std::move(waiters);
        waiters.clear();
        ++runsStarted_;
        Status st = co_await RunOnce(id, draft, alive);
        if (!*alive) co_return st;
        if (owner_ != id) {
            // Taken over: the run that took over shows this request's design as well.
            if (!owner_) co_return st;
            auto w = NewWaiter();
            runWaiters_.push_back(w);
            co_return co_await w->Wait();
        }
        owner_.reset();
        Complete(runWaiters_, st);
        if (!first) first = st;
        if (links_.Changed) links_.Changed();
        // A failed run still lets the pending request run.
        if (!pending_.Any) break;
        draft = pending_.Draft;
        // Queued callers become the next pass's waiters, and pending_ is reset so that requests
        // arriving during that pass collect afresh.
        waiters = std::move(pending_.Waiters);
        pending_ = {};
    }
    // Done once after the last pass, not for each coalesced run, and also when the mesh failed.
    co_await UpdateLayerHighlight();
    co_return *first;
}

Task<Status> Document::RunOnce(uint64_t id, bool draft, std::shared_ptr<bool> alive) {
    const RefreshSituation situation = links_.Situation ? links_.Situation() : RefreshSituation{};
    const Models::CeramicModel& model = Model();
    MeshBuildChoice choice;
    choice.Quality = ChooseQuality(model, situation, draft);
    choice.Draft = draft;
    choice.Mesher = ChooseMesher(model, sdfLoftAvailable_);
    choice.HeightmapSize = situation.Mobile ? 512 : 1024;
    // Consumed here so that only one run shields the stuck-run warning from its texture summary.
    const bool warned = std::exchange(takeoverWarned_, false);

    // The workspace leaves the member for the length of the build. A run that takes over meanwhile
    // finds none and makes its own, so two builds never share one.
    std::unique_ptr<MeshWorkspace> ws = workspace_ ? std::move(workspace_) : std::make_unique<MeshWorkspace>();
    const int64_t mapsBefore = ws->HeightmapBuilds;
    const uint64_t revision = revision_;
    MeshBuildOutcome outcome;
    std::string thrown;
    // Low quality is built directly on the dispatcher; other qualities go to the worker unless
    // offloading is off.
    if (options_.OffloadFullBuilds && choice.Quality != Models::MeshQuality::Low) {
        // The worker gets a copy of the design and the workspace; it sees nothing of this object.
        struct Job {
            std::unique_ptr<MeshWorkspace> Workspace;
            MeshBuildOutcome Outcome;
            std::string Thrown;
        };
        auto job = std::make_shared<Job>();
        job->Workspace = std::move(ws);
        std::function<std::shared_ptr<Job>()> work = [job, copy = model, choice, sv = services_] {
            try {
                job->Outcome = BuildViewportMesh(copy, choice, sv, *job->Workspace);
            } catch (const std::exception& e) {
                // The exception travels back as text and becomes an ordinary failed outcome below,
                // as it does for a build on the dispatcher.
                job->Thrown = e.what();
            }
            return job;
        };
        job = co_await dispatcher_.RunWorker(std::move(work));
        if (!*alive) co_return Superseded();
        ws = std::move(job->Workspace);
        outcome = std::move(job->Outcome);
        thrown = std::move(job->Thrown);
        // Ownership is checked before any result is stored. The workspace is still worth keeping,
        // unless the newer run has already put its own back.
        if (owner_ != id) {
            if (!workspace_) workspace_ = std::move(ws);
            co_return Superseded();
        }
        // If the build began at revision 4 and a request made it 5, the mesh is dropped. That
        // request has set pending_.Any, so RunLoop goes round again and completes the waiters
        // moved here.
        if (revision_ != revision) {
            // The design moved on while the worker built: show the newer one instead, and let
            // this run's callers wait for it.
            heightmapBuilds_ += ws->HeightmapBuilds - mapsBefore;
            workspace_ = std::move(ws);
            for (auto& w : runWaiters_) pending_.Waiters.push_back(std::move(w));
            runWaiters_.clear();
            co_return Status();
        }
    } else {
        try {
            outcome = BuildViewportMesh(model, choice, services_, *ws);
        } catch (const std::exception& e) {
            thrown = e.what();
        }
    }
    heightmapBuilds_ += ws->HeightmapBuilds - mapsBefore;
    if (!thrown.empty()) {
        outcome.Ok = false;
        outcome.Error = thrown;
    }
    bool errorShown = warned;
    // Later runs choose their mesher without the SDF loft until SetSdfLoftAvailable turns it on
    // again. The run itself goes on if the outcome still holds a mesh.
    if (outcome.SdfFailure) {
        sdfLoftAvailable_ = false;
        SetStatus(std::string(RefreshTexts::SdfFailedPrefix) + *outcome.SdfFailure);
        errorShown = true;
    }
    if (!outcome.Ok) {
        workspace_ = std::move(ws);
        std::string text = std::string(RefreshTexts::MeshFailedPrefix) + outcome.Error;
        SetStatus(text);
        co_return Fail(ErrorKind::InvalidData, std::move(text));
    }
    // Recognised by comparing texts: once any other message replaces the notice, summaries may
    // appear again.
    const bool noticeShown = !keptStatus_.empty() && *fields_.StatusText == keptStatus_;
    if (outcome.TextureSummary && !errorShown && !noticeShown) SetStatus(std::move(*outcome.TextureSummary));

    // The new mesh takes the place of the last one; the last one's buffers (when nobody holds
    // them any more) become the next build's.
    std::shared_ptr<BuiltMesh> mesh =
        lastMesh_ && lastMesh_.use_count() == 1 ? std::move(lastMesh_) : std::make_shared<BuiltMesh>();
    std::swap(mesh->Vertices, ws->Mesh.Vertices);
    std::swap(mesh->Indices, ws->Mesh.Indices);
    mesh->Normals = std::move(outcome.Normals);
    mesh->Outer = ws->Mesh.OuterVertexCount;
    lastMesh_ = mesh;
    lastQuality_ = choice.Quality;
    workspace_ = std::move(ws);

    // The local pointer keeps the spans valid during the upload even if a takeover replaces
    // lastMesh_.
    const bool uploaded = co_await viewer_.SetMesh(mesh->Vertices, mesh->Indices, mesh->Normals);
    if (!Owns(id, alive)) co_return Superseded();
    if (!uploaded) {
        SetStatus(std::string(RefreshTexts::UploadFailed));
        co_return Fail(ErrorKind::IoFailure, std::string(RefreshTexts::UploadFailed));
    }
    lastOuterVertexCount_ = mesh->Outer;
    co_return co_await FollowUps(id, situation, alive);
}

// The situation is a reference into RunOnce's frame, valid because RunOnce awaits this call. Order
// matters: a print path failure ends the refresh before the profile handles and dimensions are
// updated.
Task<Status> Document::FollowUps(uint64_t id, const RefreshSituation& situation, std::shared_ptr<bool> alive) {
    if (situation.PotteryModeOn) {
        const Models::CeramicModel& m = Model();
        // The height sent is at least 1 mm: a scaled height of 0.4 goes out as 1.
        co_await viewer_.SetPotteryGeometry(lastOuterVertexCount_, std::max(1.0, ScaledHeightMm(m)),
                                            EffectiveRadiusBaseMm(m), m.WallThickness);
        if (!Owns(id, alive)) co_return Superseded();
    }
    PrintPathPort* const printPath = links_.Path;
    const bool gravity = printPath && printPath->GravityViewActive();
    if (printPath && printPath->ShownAfterRefresh()) {
        Status path = co_await printPath->RegenerateAndShowPath();
        if (!Owns(id, alive)) co_return Superseded();
        if (!path) {
            SetStatus(std::string(RefreshTexts::FollowUpFailedPrefix) + path.Message());
            co_return path;
        }
        // The gravity view hides the solid model, and only after the path has been regenerated
        // successfully.
        if (gravity) co_await viewer_.SetModelVisible(false);
    } else {
        co_await viewer_.ClearPathPreview();
    }
    if (!Owns(id, alive)) co_return Superseded();
    if (situation.RingEditorOn && Model().Mode == Models::ModelingMode::Revolution) {
        co_await ShowRingEditorAsync();
        if (!Owns(id, alive)) co_return Superseded();
    }
    if (links_.Dimensions && links_.Dimensions->Shown()) {
        co_await links_.Dimensions->PushDimensionsToViewport(Model());
        if (!Owns(id, alive)) co_return Superseded();
    }
    co_return Status();
}

// ---- follow-up displays ----------------------------------------------------------------------

Task<void> Document::UpdateLayerHighlight() {
    auto alive = alive_;
    const RefreshSituation situation = links_.Situation ? links_.Situation() : RefreshSituation{};
    std::vector<double> points = LayerResampling::LayerHighlightOutline(Model(), situation.SelectedLayerIndex);
    // An empty outline removes the old highlight, so it can't stay behind on a changed design.
    if (points.empty()) {
        co_await viewer_.ClearLayerHighlight();
        co_return;
    }
    if (!*alive) co_return;
    co_await viewer_.ShowLayerHighlight(std::move(points));
}

Task<void> Document::ShowRingEditorAsync() {
    const Models::CeramicModel& m = Model();
    const auto& profile = m.RevolutionProfile;
    // Fewer than two points make no curve; nothing is sent and the viewer keeps what it shows.
    if (profile.size() < 2) co_return;
    ProfileEditorPayload payload;
    payload.handles.reserve(profile.size());
    for (const auto& p : profile) payload.handles.push_back({p.X, p.Y});
    // Eight samples per profile point, at least 64: 5 points give 40 and are raised to 64, 10
    // points give 80.
    const int count = std::max(static_cast<int>(8 * profile.size()), 64);
    for (const auto& p : ModelingService::InterpolateProfile(profile, count)) payload.curve.push_back({p.X, p.Y});
    payload.height = ScaledHeightMm(m);
    payload.radiusBase = EffectiveRadiusBaseMm(m);
    payload.scaleX = m.ScaleX * m.ScaleUniform;
    payload.scaleZ = m.ScaleZ * m.ScaleUniform;
    Platform::ObjectReferencePtr callbacks = fields_.RingEditorCallbacks ? *fields_.RingEditorCallbacks : nullptr;
    // Handles appear only once their callbacks are attached, so a failed attachment doesn't leave
    // handles whose drags go unanswered.
    if (co_await viewer_.SetRingEditorCallbacks(std::move(callbacks))) co_await viewer_.ShowRingEditor(std::move(payload));
}

}  // namespace Kelmora::Services
