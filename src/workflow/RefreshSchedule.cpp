/*
 * Turns bursts of input into fewer mesh rebuilds of one document. The debounced path cancels its
 * two waiting steps and launches new ones, while the throttled path rebuilds at once or only
 * records a skip for CatchUpSkipped to make good. Both throttled forms share one start time and
 * one skip flag.
 */
#include "workflow/RefreshSchedule.h"

#include "workflow/Document.h"

namespace Kelmora::Services {

RefreshSchedule::RefreshSchedule(Platform::Dispatcher& dispatcher, Document& document)
    : dispatcher_(dispatcher), document_(document) {}

RefreshSchedule::~RefreshSchedule() {
    *alive_ = false;
    Cancel();
}

void RefreshSchedule::Cancel() {
    if (draftCts_) draftCts_->Cancel();
    if (fullCts_) fullCts_->Cancel();
}

void RefreshSchedule::RefreshMeshDebounced() {
    document_.MarkDirty();
    Cancel();
    // Cancel leaves the old sources cancelled, so new ones are needed to hand out live tokens.
    draftCts_.emplace();
    fullCts_.emplace();
    Schedule(DraftDelay, true, draftCts_->Token());
    Schedule(FullDelay, false, fullCts_->Token());
}

Task<Status> RefreshSchedule::RefreshNow() { co_return co_await document_.RefreshMesh(); }

void RefreshSchedule::StartRefresh() {
    dispatcher_.Launch([&doc = document_]() -> Task<void> { co_await doc.RefreshMesh(); });
}

void RefreshSchedule::Schedule(std::chrono::milliseconds delay, bool draft, const Platform::CancellationToken& token) {
    // The step copies the shared flag, which outlives the schedule; after the wait it must be read
    // before document_, a member.
    dispatcher_.Launch([this, alive = alive_, delay, draft, token]() -> Task<void> {
        try {
            co_await dispatcher_.Delay(delay, token);
        } catch (const Platform::OperationCanceled&) {
            co_return;
        }
        if (!*alive || token.IsCancellationRequested()) co_return;
        // A failure is already in the status text; nobody waits for this step.
        co_await document_.RefreshMesh({.Draft = draft});
    });
}

// With a 250 ms window, calls at 0, 100 and 260 ms run, skip and run: a skipped call does not move
// the start time.
Task<Status> RefreshSchedule::Throttled(std::chrono::milliseconds window, bool draft) {
    const auto now = dispatcher_.GetClock().Now();
    if (lastThrottledAt_ && now - *lastThrottledAt_ < window) {
        skipped_ = true;
        co_return Status();
    }
    lastThrottledAt_ = now;
    skipped_ = false;
    co_return co_await document_.RefreshMesh({.Draft = draft});
}

Task<Status> RefreshSchedule::RefreshMeshThrottled() { co_return co_await Throttled(ThrottleWindow, false); }

Task<Status> RefreshSchedule::RefreshMeshThrottledWheel() { co_return co_await Throttled(WheelWindow, true); }

Task<Status> RefreshSchedule::CatchUpSkipped(bool callerPending) {
    if (!skipped_ && !callerPending) co_return Status();
    // The catch-up counts as a throttled run, so the next throttled call waits out its window.
    lastThrottledAt_ = dispatcher_.GetClock().Now();
    skipped_ = false;
    co_return co_await document_.RefreshMesh();
}

}  // namespace Kelmora::Services
