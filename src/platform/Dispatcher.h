#pragma once
// The interface thread: one io_context, coroutine commands, cancellable delays, worker tasks
// and completion sources. All component state lives on this thread; nothing here needs locks
// except posting and completing from other threads.
#include "platform/Errors.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Kelmora::Platform {

namespace asio = boost::asio;

template <class T = void>
using Task = asio::awaitable<T>;

using Milliseconds = std::chrono::milliseconds;

// Time source of the dispatcher. Tests use ManualClock to drive delays by hand.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual std::chrono::system_clock::time_point UtcNow() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point UtcNow() const override { return std::chrono::system_clock::now(); }
};

// A clock that only moves when Advance is called; delays awaited on it complete then.
// Used from the dispatcher's thread only (the test thread that runs it).
class ManualClock final : public Clock {
public:
    TimePoint Now() const override { return now_; }
    std::chrono::system_clock::time_point UtcNow() const override { return utc_; }
    void SetUtc(std::chrono::system_clock::time_point t) { utc_ = t; }
    // Moves the time on and wakes every delay that is due, earliest first.
    void Advance(std::chrono::nanoseconds d);

private:
    friend class Dispatcher;
    struct Waiter {
        std::shared_ptr<asio::steady_timer> Timer;
        std::shared_ptr<bool> Fired;
    };
    void Register(TimePoint due, Waiter w);
    TimePoint now_{};
    std::chrono::system_clock::time_point utc_{};
    std::multimap<TimePoint, Waiter> waiters_;
};

struct CancelState {
    bool Cancelled = false;
    std::uint64_t NextId = 1;
    std::map<std::uint64_t, std::function<void()>> Callbacks;
};

// Cancellation requested on the interface thread, observed by delays and by code that checks it.
class CancellationToken {
public:
    CancellationToken() = default;
    bool IsCancellationRequested() const { return state_ && state_->Cancelled; }
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceled();
    }

    // Calls fn when cancellation is requested (at once if it already was); ends with the returned object.
    class Registration {
    public:
        Registration() = default;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        Registration(Registration&& o) noexcept : state_(std::move(o.state_)), id_(o.id_) { o.id_ = 0; }
        ~Registration();

    private:
        friend class CancellationToken;
        std::weak_ptr<CancelState> state_;
        std::uint64_t id_ = 0;
    };
    Registration Register(std::function<void()> fn) const;

private:
    friend class CancellationSource;
    friend class Registration;
    explicit CancellationToken(std::shared_ptr<CancelState> s) : state_(std::move(s)) {}
    std::shared_ptr<CancelState> state_;
};

class CancellationSource {
public:
    CancellationSource() : state_(std::make_shared<CancelState>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->Cancelled; }
    // Runs the registered callbacks once; a second call does nothing.
    void Cancel();

private:
    std::shared_ptr<CancelState> state_;
};

// Receives errors that escaped a handler, a task or a callback.
using ErrorHook = std::function<void(const ErrorInfo&)>;

class Dispatcher {
public:
    explicit Dispatcher(std::shared_ptr<Clock> clock = nullptr);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    asio::io_context& Context() { return ioc_; }
    asio::any_io_executor Executor() { return ioc_.get_executor(); }
    Clock& GetClock() { return *clock_; }

    // True on the thread that runs the dispatcher.
    bool IsOnThread() { return ioc_.get_executor().running_in_this_thread(); }

    // Queues fn to run on the interface thread; callable from any thread. Errors are reported.
    void Post(std::function<void()> fn);
    // Starts a coroutine on the interface thread; an escaping error is reported (a cancellation is not).
    void Spawn(Task<void> task);
    // Starts a coroutine lambda, keeping the lambda (and its captures) alive until it ends:
    // Spawn([&]() -> Task<void> {...}()) would leave the coroutine with a dead closure.
    template <class F>
    void Launch(F fn);

    // Runs handlers on the calling thread until Stop; errors escaping handlers are reported, never fatal.
    void Run();
    void Stop();
    // Tests: runs every handler that is ready now, repeatedly, until none is left; returns how many ran.
    std::size_t RunPending();
    // Tests: runs handlers until pred holds or the timeout passes (for worker results); returns pred().
    bool RunUntil(const std::function<bool()>& pred, Milliseconds timeout = Milliseconds(5000));

    void SetErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }
    const ErrorHook& GetErrorHook() const { return errorHook_; }
    // Logs the error and hands it to the hook.
    void ReportError(std::exception_ptr error, const char* where);

    // Lets every handler queued before it run, then resumes.
    static Task<void> YieldOnce();
    // Waits on the dispatcher's clock; throws OperationCanceled when the token is cancelled.
    Task<void> Delay(Milliseconds d, CancellationToken token = {});

    // Runs fn on a worker thread; the result (or error) comes back on the interface thread.
    template <class F>
    auto RunWorker(F fn) -> Task<std::invoke_result_t<F>>;

    asio::thread_pool& Workers();

private:
    asio::io_context ioc_;
    std::shared_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    ErrorHook errorHook_;
    std::mutex poolMutex_;
    std::unique_ptr<asio::thread_pool> pool_;
    std::atomic<bool> stopping_{false};
};

namespace detail {
struct Unit {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;
} // namespace detail

// An awaitable result completed by someone else (a dialog, a worker, a page reply).
// Completing resumes the waiters later on the dispatcher, never inside the completing call;
// only the first completion counts. Completing is allowed from any thread.
template <class T = void>
class CompletionSource {
public:
    explicit CompletionSource(Dispatcher& d) : s_(std::make_shared<State>(d)) {}

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        return Complete([&](State& s) { s.Value.emplace(std::move(value)); });
    }
    template <class U = T>
        requires std::is_void_v<U>
    bool TrySetResult() {
        return Complete([](State& s) { s.Value.emplace(); });
    }
    bool TrySetException(std::exception_ptr e) {
        return Complete([&](State& s) { s.Error = std::move(e); });
    }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(OperationCanceled())); }

    bool IsCompleted() const {
        std::lock_guard lock(s_->Mutex);
        return s_->Done;
    }

    // Awaits the completion; call on the interface thread.
    Task<T> Wait() const {
        auto s = s_;
        bool done;
        {
            std::lock_guard lock(s->Mutex);
            done = s->Done;
        }
        if (!done) {
            boost::system::error_code ec;
            co_await s->Timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
        std::lock_guard lock(s->Mutex);
        if (s->Error) std::rethrow_exception(s->Error);
        if constexpr (!std::is_void_v<T>) co_return *s->Value;
    }

private:
    struct State {
        explicit State(Dispatcher& d) : Timer(d.Context()), Executor(d.Executor()) {
            Timer.expires_at(asio::steady_timer::time_point::max());
        }
        std::mutex Mutex;
        bool Done = false;
        std::optional<detail::Stored<T>> Value;
        std::exception_ptr Error;
        asio::steady_timer Timer;
        asio::any_io_executor Executor;
    };

    template <class F>
    bool Complete(F&& set) {
        {
            std::lock_guard lock(s_->Mutex);
            if (s_->Done) return false;
            s_->Done = true;
            set(*s_);
        }
        // Wake the waiters through the queue, so the completing caller goes on first.
        asio::post(s_->Executor, [s = s_] { s->Timer.cancel(); });
        return true;
    }

    std::shared_ptr<State> s_;
};

// Keeps the callable alive in the coroutine's own frame while its coroutine runs.
template <class F>
Task<void> RunOwned(F fn) {
    co_await fn();
}

template <class F>
void Dispatcher::Launch(F fn) {
    Spawn(RunOwned(std::move(fn)));
}

template <class F>
auto Dispatcher::RunWorker(F fn) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    CompletionSource<R> done(*this);
    asio::post(Workers(), [done, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                done.TrySetResult();
            } else {
                done.TrySetResult(fn());
            }
        } catch (...) {
            done.TrySetException(std::current_exception());
        }
    });
    co_return co_await done.Wait();
}

} // namespace Kelmora::Platform
