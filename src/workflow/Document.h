#pragma once
// The current design and everything that keeps the viewer in step with it: the single-flight mesh
// refresh, the unsaved-changes state, and the displays that follow each refresh (pottery geometry,
// print path, profile handles, dimensions, layer highlight).
//
//   doc.Model().Height = 180;            // a command changes the design...
//   co_await doc.RefreshMesh();          // ...and asks for a refresh (never throws; see Status)
//   co_await doc.RefreshMesh({.Draft = true});   // one quality step lower
//   co_await doc.RefreshMesh({.Force = true});   // starts at once even while a run is marked active
//   doc.MarkDirty();                     // an edit that rebuilds no mesh (name, plate, print settings)
//   co_await doc.ShowReplacedDesign();   // after a new design or a load: refresh, then clean
//   doc.ClearDirtySince(mark);           // after a save that began at mark = doc.EditMark()
//
// One run at a time. Requests during a run coalesce into one follow-up run, built at full quality
// when any of them asked for it; the task of each request completes when a run that shows the
// design as it was at the request has ended (or failed). A run marked active for more than
// 5000 ms is taken over; a taken-over run stops at its next step and changes nothing more.
// Everything runs on the dispatcher; full-quality builds run on a worker with a copy of the design.
#include "model/CeramicModel.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "platform/ScriptBridge.h"
#include "workflow/DocumentPort.h"
#include "workflow/MeshRefresh.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Services {

using Platform::Task;

class ViewerCalls;
class PageCalls;
class PrintPathPort;
class DimensionsPort;

// The fields of the window's state record that the document works on.
struct DocumentFields {
    Models::CeramicModel* Model = nullptr;
    bool* Dirty = nullptr;              // shown by the status bar, asked by the exit command
    std::string* StatusText = nullptr;  // refresh messages go here
    // The object the page calls for profile-handle drags (made on first use, kept by the window).
    const Platform::ObjectReferencePtr* RingEditorCallbacks = nullptr;
};

// What the document asks of the window and of the displays beside the mesh. Every member may be
// left empty.
struct DocumentLinks {
    std::function<RefreshSituation()> Situation;  // read at the start of each run
    // The print path, brought up to date after each refresh while it is shown; a failure of its
    // regeneration fails the refresh.
    PrintPathPort* Path = nullptr;
    // The dimension overlay: pushed after each refresh while it is shown.
    DimensionsPort* Dimensions = nullptr;
    // A new or opened design is about to be shown (editors tied to the one before close).
    std::function<void()> DesignReplaced;
    // The window should render again (status text or dirty state changed outside an event).
    std::function<void()> Changed;
};

struct DocumentOptions {
    std::chrono::milliseconds StuckAfter{5000};
    // Builds above the draft quality run on a worker.
    bool OffloadFullBuilds = true;
};

class Document : public DocumentPort {
public:
    Document(Platform::Dispatcher& dispatcher, ViewerCalls& viewer, PageCalls& page, MeshBuildServices services,
             DocumentFields fields, DocumentLinks links, DocumentOptions options = {});
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Models::CeramicModel& Model() { return *fields_.Model; }
    const Models::CeramicModel& Model() const { return *fields_.Model; }

    // ---- refresh -------------------------------------------------------------------------
    Task<Status> RefreshMesh(RefreshRequest request = {}) override;
    // The next request takes over at once (after a pottery command failed mid-run).
    void ForceNextRun() { forceNext_ = true; }
    bool RefreshRunning() const { return owner_.has_value(); }
    bool RefreshPending() const { return pending_.Any; }
    // Runs the layer highlight and the profile handles on their own (layer selection, ring editor).
    Task<void> UpdateLayerHighlight();
    Task<void> ShowRingEditorAsync();

    // ---- dirty state ---------------------------------------------------------------------
    bool IsDirty() const { return *fields_.Dirty; }
    bool DirtyTrackingOn() const { return trackingOn_; }
    // From the end of the first render on, every request and MarkDirty marks the design.
    void StartDirtyTracking() { trackingOn_ = true; }
    // An edit of the saved document that rebuilds no mesh.
    void MarkDirty() override;
    void ClearDirty();
    // A count of the edits so far; ClearDirtySince clears only when none came after the mark.
    uint64_t EditMark() const { return edits_; }
    void ClearDirtySince(uint64_t mark);
    // A new or loaded design is in Model(): refreshes, waits for the run that shows it, and marks
    // the design clean unless it was edited meanwhile.
    Task<Status> ShowReplacedDesign();

    // A notice a field put in the status text (a value kept in range): the texture summaries of
    // the refreshes after it leave it there until the status says something else or a field
    // edit keeps nothing (an empty text).
    void KeepStatus(std::string text) { keptStatus_ = std::move(text); }

    // ---- what the last refresh made -------------------------------------------------------
    bool SdfLoftAvailable() const { return sdfLoftAvailable_; }
    void SetSdfLoftAvailable(bool available) { sdfLoftAvailable_ = available; }
    const std::vector<double>& LastMeshVertices() const;
    const std::vector<uint32_t>& LastMeshIndices() const;
    int LastOuterVertexCount() const { return lastOuterVertexCount_; }
    int64_t HeightmapBuilds() const { return heightmapBuilds_; }
    int64_t RunsStarted() const { return runsStarted_; }
    // The quality of the last mesh built (and whether it was a draft).
    Models::MeshQuality LastBuildQuality() const { return lastQuality_; }
    double ResolvedCellsAround() const { return Services::ResolvedCellsAround(Model()); }
    double ResolvedCellsTall() const { return Services::ResolvedCellsTall(Model()); }

    // The window closes: nothing started before runs on afterwards.
    void Close();

private:
    using WaiterPtr = std::shared_ptr<Platform::CompletionSource<Status>>;
    struct PendingRuns {
        bool Any = false;
        bool Draft = true;  // every pending request asked for a draft
        std::vector<WaiterPtr> Waiters;
    };
    struct BuiltMesh;

    Task<Status> RunLoop(bool draft, std::vector<WaiterPtr> waiters);
    Task<Status> RunOnce(uint64_t id, bool draft, std::shared_ptr<bool> alive);
    Task<Status> FollowUps(uint64_t id, const RefreshSituation& situation, std::shared_ptr<bool> alive);
    bool Owns(uint64_t id, const std::shared_ptr<bool>& alive) const { return *alive && owner_ == id; }
    void MarkForRequest();
    void SyncDirtyToPage();
    void SetStatus(std::string text);
    WaiterPtr NewWaiter();
    static void Complete(std::vector<WaiterPtr>& waiters, const Status& status);

    Platform::Dispatcher& dispatcher_;
    ViewerCalls& viewer_;
    PageCalls& page_;
    MeshBuildServices services_;
    DocumentFields fields_;
    DocumentLinks links_;
    DocumentOptions options_;
    std::string keptStatus_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Single flight.
    std::optional<uint64_t> owner_;
    Platform::Clock::TimePoint ownerStartedAt_{};
    std::vector<WaiterPtr> runWaiters_;
    PendingRuns pending_;
    uint64_t nextRunId_ = 0;
    uint64_t revision_ = 0;  // one per request: a build for an older revision is dropped
    bool forceNext_ = false;
    int64_t runsStarted_ = 0;

    // Dirty state.
    bool trackingOn_ = false;
    bool dirtySentToPage_ = false;
    uint64_t edits_ = 0;

    // Kept between runs.
    std::unique_ptr<MeshWorkspace> workspace_;
    std::shared_ptr<BuiltMesh> lastMesh_;
    int lastOuterVertexCount_ = 0;
    Models::MeshQuality lastQuality_ = Models::MeshQuality::Medium;
    int64_t heightmapBuilds_ = 0;
    bool sdfLoftAvailable_ = false;
    bool takeoverWarned_ = false;  // the next run keeps the stuck-run warning
};

}  // namespace Kelmora::Services
