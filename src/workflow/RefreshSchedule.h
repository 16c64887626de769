#pragma once
// The debounced and throttled forms of the mesh refresh, for inputs that fire in quick succession.
//
//   schedule.RefreshMeshDebounced();          // pickers, steppers, bound inputs: a draft refresh
//                                             // 120 ms after the last call, a full one 400 ms after
//   co_await schedule.RefreshMeshThrottled();       // pottery scale hold: at most once per 250 ms
//   co_await schedule.RefreshMeshThrottledWheel();  // profile pushes: once per 80 ms, as a draft
//   co_await schedule.CatchUpSkipped(false);  // end of a stroke: the refresh a throttle skipped
//
// It is the refresh port the panels' commands ask (awaited, started, debounced).
// Times come from the dispatcher's monotonic clock; the pending steps are cancelled by the next
// debounced call and when the window closes (Cancel, or destruction).
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "workflow/DocumentPort.h"

#include <chrono>
#include <memory>
#include <optional>

namespace Kelmora::Services {

using Platform::Task;

class Document;

class RefreshSchedule : public RefreshPort {
public:
    static constexpr std::chrono::milliseconds DraftDelay{120};
    static constexpr std::chrono::milliseconds FullDelay{400};
    static constexpr std::chrono::milliseconds ThrottleWindow{250};
    static constexpr std::chrono::milliseconds WheelWindow{80};

    RefreshSchedule(Platform::Dispatcher& dispatcher, Document& document);
    ~RefreshSchedule() override;
    RefreshSchedule(const RefreshSchedule&) = delete;
    RefreshSchedule& operator=(const RefreshSchedule&) = delete;

    void RefreshMeshDebounced() override;
    Task<Status> RefreshNow() override;
    void StartRefresh() override;
    Task<Status> RefreshMeshThrottled();
    Task<Status> RefreshMeshThrottledWheel();
    // A throttled form refused a refresh since the last one it let through.
    bool Skipped() const { return skipped_; }
    void ClearSkipped() { skipped_ = false; }
    // Makes up for a skipped refresh (or the caller's own pending one) at full quality.
    Task<Status> CatchUpSkipped(bool callerPending);
    // Cancels both pending debounce steps.
    void Cancel();

private:
    void Schedule(std::chrono::milliseconds delay, bool draft, const Platform::CancellationToken& token);
    Task<Status> Throttled(std::chrono::milliseconds window, bool draft);

    Platform::Dispatcher& dispatcher_;
    Document& document_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<Platform::CancellationSource> draftCts_, fullCts_;
    std::optional<Platform::Clock::TimePoint> lastThrottledAt_;  // none: never
    bool skipped_ = false;
};

}  // namespace Kelmora::Services
