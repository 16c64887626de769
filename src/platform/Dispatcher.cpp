/*
 * Runs posted handlers and coroutines on one io_context, which Run, RunPending or RunUntil drives
 * on the calling thread; errors that escape are reported and the loop goes on. A delay is a wait
 * on a timer. Under a ManualClock that timer does not expire by itself: Advance ends the wait by
 * cancelling it, just as a cancelled token does, and a shared flag tells the two apart.
 */
#include "platform/Dispatcher.h"

#include "model/Parallel.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace Kelmora::Platform {

void ManualClock::Register(TimePoint due, Waiter w) { waiters_.emplace(due, std::move(w)); }

void ManualClock::Advance(std::chrono::nanoseconds d) {
    now_ += std::chrono::duration_cast<TimePoint::duration>(d);
    utc_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    while (!waiters_.empty() && waiters_.begin()->first <= now_) {
        Waiter w = std::move(waiters_.begin()->second);
        // The entry leaves the map before its timer is cancelled; cancelling only queues the
        // waiting coroutine, which resumes when the dispatcher next runs handlers.
        waiters_.erase(waiters_.begin());
        *w.Fired = true;
        w.Timer->cancel();
    }
}

CancellationToken::Registration::~Registration() {
    // An id of 0 marks an empty or moved-from registration, and the weak pointer covers a state
    // that is already gone.
    if (auto s = state_.lock(); s && id_ != 0) s->Callbacks.erase(id_);
}

CancellationToken::Registration CancellationToken::Register(std::function<void()> fn) const {
    Registration r;
    if (!state_) return r;
    if (state_->Cancelled) {
        fn();
        return r;
    }
    r.id_ = state_->NextId++;
    r.state_ = state_;
    state_->Callbacks.emplace(r.id_, std::move(fn));
    return r;
}

void CancellationSource::Cancel() {
    if (state_->Cancelled) return;
    state_->Cancelled = true;
    // The callbacks are moved out first, so one that registers or unregisters another changes the
    // emptied map and not the one being looped over.
    auto callbacks = std::move(state_->Callbacks);
    state_->Callbacks.clear();
    for (auto& [id, fn] : callbacks) fn();
}

Dispatcher::Dispatcher(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = std::make_shared<SystemClock>();
    manual_ = dynamic_cast<ManualClock*>(clock_.get());
}

Dispatcher::~Dispatcher() {
    std::unique_ptr<asio::thread_pool> pool;
    {
        std::lock_guard lock(poolMutex_);
        // The pool is joined outside the lock: a running job that calls Workers() would otherwise
        // wait for the mutex while join waits for the job.
        pool = std::move(pool_);
    }
    if (pool) pool->join();
    // A manual clock may outlive us (its owner shares it): its delays must go while the
    // io_context they belong to is still here.
    if (manual_) manual_->waiters_.clear();
}

asio::thread_pool& Dispatcher::Workers() {
    std::lock_guard lock(poolMutex_);
    if (!pool_) {
        // A single CPU still gives 2 threads, and 32 CPUs give 8.
        unsigned n = std::clamp(AvailableCpuCount(), 2u, 8u);
        pool_ = std::make_unique<asio::thread_pool>(n);
    }
    return *pool_;
}

void Dispatcher::ReportError(std::exception_ptr error, const char* where) {
    ErrorInfo info = DescribeError(error);
    std::cerr << "kelmora: unhandled error in " << where << ": " << info.TypeName << ": " << info.Message << '\n';
    if (errorHook_) {
        try {
            errorHook_(info);
        } catch (...) {
            std::cerr << "kelmora: the error hook failed\n";
        }
    }
}

void Dispatcher::Post(std::function<void()> fn) {
    asio::post(ioc_, [this, fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
            ReportError(std::current_exception(), "a posted handler");
        }
    });
}

void Dispatcher::Spawn(Task<void> task) {
    asio::co_spawn(ioc_, std::move(task), [this](std::exception_ptr e) {
        if (!e) return;
        try {
            std::rethrow_exception(e);
        } catch (const OperationCanceled&) {
        } catch (...) {
            ReportError(e, "a task");
        }
    });
}

void Dispatcher::Run() {
    // The guard keeps run() from returning when the queue is empty; after an exception the loop
    // enters it again.
    auto guard = asio::make_work_guard(ioc_);
    stopping_ = false;
    ioc_.restart();
    while (!stopping_) {
        try {
            ioc_.run();
            break;
        } catch (...) {
            ReportError(std::current_exception(), "the dispatcher");
        }
    }
}

void Dispatcher::Stop() {
    stopping_ = true;
    ioc_.stop();
}

std::size_t Dispatcher::RunPending() {
    std::size_t total = 0;
    for (;;) {
        std::size_t n = 0;
        try {
            ioc_.restart();
            n = ioc_.poll();
        } catch (...) {
            ReportError(std::current_exception(), "the dispatcher");
            // A handler that threw counts as one that ran, so the loop polls again for those still
            // queued.
            n = 1;
        }
        if (n == 0) return total;
        total += n;
    }
}

bool Dispatcher::RunUntil(const std::function<bool()>& pred, Milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    auto guard = asio::make_work_guard(ioc_);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        try {
            ioc_.restart();
            // Waiting at most 10 ms for a handler lets the predicate and the timeout be checked
            // again even when nothing arrives.
            ioc_.run_one_for(Milliseconds(10));
        } catch (...) {
            ReportError(std::current_exception(), "the dispatcher");
        }
    }
    return true;
}

Task<void> Dispatcher::YieldOnce() {
    auto ex = co_await asio::this_coro::executor;
    co_await asio::post(ex, asio::use_awaitable);
}

Task<void> Dispatcher::Delay(Milliseconds d, CancellationToken token) {
    token.ThrowIfCancellationRequested();
    auto timer = std::make_shared<asio::steady_timer>(ioc_);
    auto fired = std::make_shared<bool>(false);
    if (manual_) {
        // Parked at the far end of time, the timer wakes only by a cancel; a delay of zero or less
        // gets the earliest time instead and completes without an Advance.
        timer->expires_at(asio::steady_timer::time_point::max());
        if (d.count() <= 0) {
            *fired = true;
            timer->expires_at(asio::steady_timer::time_point::min());
        } else {
            manual_->Register(manual_->Now() + d, {timer, fired});
        }
    } else {
        timer->expires_after(d);
    }
    // Held until the coroutine ends, since destroying the registration removes the callback and
    // the token could no longer end the wait.
    auto reg = token.Register([timer] { timer->cancel(); });
    boost::system::error_code ec;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (token.IsCancellationRequested()) {
        throw OperationCanceled();
    }
    // On a manual clock a delay that came due also ends with an error code, because Advance
    // cancelled its timer, so only the flag counts there.
    if (manual_ ? !*fired : static_cast<bool>(ec)) throw OperationCanceled();
}

} // namespace Kelmora::Platform
