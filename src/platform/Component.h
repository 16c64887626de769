#pragma once
// Components: the lifecycle, parameters, callbacks and services that every window part is written against.
#include "platform/Dispatcher.h"
#include "platform/Events.h"
#include "platform/Json.h"

#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace Kelmora::Platform {

class Renderer;
class RenderTreeBuilder;
class ScriptBridge;
struct ComponentState;

// Services reach components by injection: the program registers them once, components look them up.
class ServiceProvider {
public:
    template <class T>
    void Add(std::shared_ptr<T> service) {
        services_[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T>
    T* TryGet() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& Get() const {
        if (T* s = TryGet<T>()) return *s;
        throw std::logic_error(std::string("No service registered for ") + typeid(T).name());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

// Markup the program built itself or sanitised; the only way to put raw HTML into the page.
struct MarkupString {
    std::string Value;
    explicit MarkupString(std::string v) : Value(std::move(v)) {}
};

// A rendered element that script calls can take as an argument (canvases, drawing surfaces).
struct ElementReference {
    std::string Id;
    bool IsSet() const { return !Id.empty(); }
    void AppendJson(std::string& out) const {
        if (Id.empty()) {
            out += "null";
            return;
        }
        out += "{\"__kelEl\":";
        AppendJsonString(out, Id);
        out += '}';
    }
};

namespace detail {
// Starts t at once (up to its first suspension when on the dispatcher). onSuspended runs when it
// did not finish synchronously, onDone when it finished (with its error, if any).
void StartTask(Dispatcher& d, Task<void> t, std::function<void()> onSuspended,
               std::function<void(std::exception_ptr)> onDone);

template <class A, class F>
std::function<Task<void>(const A&)> NormalizeHandler(F f) {
    if constexpr (std::is_invocable_v<F&, const A&>) {
        using R = std::invoke_result_t<F&, const A&>;
        if constexpr (std::is_same_v<R, Task<void>>) {
            return [f = std::move(f)](const A& a) mutable { return f(a); };
        } else {
            return [f = std::move(f)](const A& a) mutable -> Task<void> {
                f(a);
                co_return;
            };
        }
    } else {
        static_assert(std::is_invocable_v<F&>, "a handler takes the event's arguments or nothing");
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_same_v<R, Task<void>>) {
            return [f = std::move(f)](const A&) mutable { return f(); };
        } else {
            return [f = std::move(f)](const A&) mutable -> Task<void> {
                f();
                co_return;
            };
        }
    }
}

struct NoArgs {};

// Tracks parameter assignments while a parent sets a child's parameters.
struct ParameterSink {
    bool Tracked = false;
    bool Changed = false;
};
ParameterSink*& CurrentParameterSink();
} // namespace detail

// Components are created by the renderer as shared objects; tasks and callbacks that run code of a
// component hold it until they end, even when it is disposed meanwhile.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Queues a render of this component (coalesced; rendered on the dispatcher).
    void StateHasChanged();
    // Runs fn on the interface thread (callable from any thread); fn may return Task<void>.
    template <class F>
    void InvokeAsync(F fn);

    std::uint64_t ComponentId() const { return id_; }
    bool IsDisposed() const { return disposed_; }
    // Expires when the component is disposed; held by callbacks and references to it.
    std::weak_ptr<void> AliveToken() const { return aliveWeak_; }

    template <class T>
    T& Service() const {
        return Services().Get<T>();
    }
    template <class T>
    T* TryService() const {
        return Services().TryGet<T>();
    }
    Dispatcher& GetDispatcher() const;
    ScriptBridge& Js() const;

protected:
    friend class Renderer;
    friend class RenderTreeBuilder;

    virtual void OnInitialized() {}
    virtual Task<void> OnInitializedAsync() { co_return; }
    virtual void OnParametersSet() {}
    virtual Task<void> OnParametersSetAsync() { co_return; }
    // Called once the page has applied the render; firstRender is true the first time.
    virtual void OnAfterRender(bool /*firstRender*/) {}
    virtual Task<void> OnAfterRenderAsync(bool /*firstRender*/) { co_return; }
    virtual bool ShouldRender() { return true; }
    virtual void Dispose() {}
    virtual void BuildRenderTree(RenderTreeBuilder& builder) = 0;

private:
    const ServiceProvider& Services() const;
    Renderer* renderer_ = nullptr;
    ComponentState* state_ = nullptr;
    std::uint64_t id_ = 0;
    bool disposed_ = false;
    std::shared_ptr<int> alive_;
    std::weak_ptr<int> aliveWeak_;  // never reassigned: safe to copy from any thread
};

// A parameter whose assignment by the parent tells whether the child must render again.
// Children whose parameters are all plain fields render with every render of their parent.
template <class T>
bool ParameterDiffers(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) return !(a == b);
    else return true;
}

template <class T>
class Parameter {
public:
    Parameter() = default;
    Parameter(T v) : value_(std::move(v)) {}
    Parameter& operator=(T v) {
        if (auto* sink = detail::CurrentParameterSink()) {
            sink->Tracked = true;
            if (ParameterDiffers(value_, v)) sink->Changed = true;
        }
        value_ = std::move(v);
        return *this;
    }
    const T& Get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; }

private:
    T value_{};
};

// A callback handed from a parent to a child. Invoking it runs the handler and renders the receiver.
template <class A = void>
class EventCallback {
    using Arg = std::conditional_t<std::is_void_v<A>, detail::NoArgs, A>;

public:
    EventCallback() = default;
    template <class F>
    EventCallback(Component* receiver, F fn)
        : fn_(MakeFn(std::move(fn))), receiver_(receiver), alive_(receiver ? receiver->AliveToken() : std::weak_ptr<void>()),
          keep_(receiver ? receiver->weak_from_this() : std::weak_ptr<Component>()), hasReceiver_(receiver != nullptr) {}

    bool HasDelegate() const { return static_cast<bool>(fn_); }
    bool operator==(const EventCallback& o) const { return HasDelegate() == o.HasDelegate(); }

    template <class U = A>
        requires(!std::is_void_v<U>)
    Task<void> InvokeAsync(U arg) const {
        return Run(fn_, receiver_, alive_, keep_, hasReceiver_, Arg(std::move(arg)));
    }
    template <class U = A>
        requires std::is_void_v<U>
    Task<void> InvokeAsync() const {
        return Run(fn_, receiver_, alive_, keep_, hasReceiver_, Arg{});
    }

private:
    using Fn = std::function<Task<void>(const Arg&)>;
    template <class F>
    static Fn MakeFn(F f) {
        if constexpr (std::is_void_v<A>) {
            if constexpr (std::is_same_v<std::invoke_result_t<F&>, Task<void>>)
                return [f = std::move(f)](const Arg&) mutable { return f(); };
            else
                return [f = std::move(f)](const Arg&) mutable -> Task<void> {
                    f();
                    co_return;
                };
        } else {
            return detail::NormalizeHandler<A>(std::move(f));
        }
    }
    // Takes copies so that a parent replacing the callback mid-way does not pull it from under us.
    static Task<void> Run(Fn fn, Component* receiver, std::weak_ptr<void> alive, std::weak_ptr<Component> keep, bool hasReceiver,
                          Arg arg) {
        if (!fn) co_return;
        if (hasReceiver && alive.expired()) co_return;
        std::shared_ptr<Component> hold = keep.lock();
        (void)hold;
        co_await fn(arg);
        if (hasReceiver && !alive.expired()) receiver->StateHasChanged();
    }

    Fn fn_;
    Component* receiver_ = nullptr;
    std::weak_ptr<void> alive_;
    std::weak_ptr<Component> keep_;
    bool hasReceiver_ = false;
};

template <class A>
bool ParameterDiffers(const EventCallback<A>& a, const EventCallback<A>& b) {
    return a.HasDelegate() != b.HasDelegate();
}

template <class F>
Task<void> RunHolding(std::shared_ptr<Component> hold, F fn);

template <class F>
void Component::InvokeAsync(F fn) {
    Dispatcher& d = GetDispatcher();
    std::weak_ptr<void> alive = aliveWeak_;
    std::weak_ptr<Component> keep = weak_from_this();
    d.Post([&d, alive, keep, fn = std::move(fn)]() mutable {
        if (alive.expired()) return;
        auto hold = keep.lock();
        if constexpr (std::is_same_v<std::invoke_result_t<F&>, Task<void>>) {
            d.Spawn(RunHolding(std::move(hold), std::move(fn)));
        } else {
            fn();
        }
    });
}

// Runs fn's coroutine while holding its component.
template <class F>
Task<void> RunHolding(std::shared_ptr<Component> hold, F fn) {
    (void)hold;
    co_await fn();
}

} // namespace Kelmora::Platform
