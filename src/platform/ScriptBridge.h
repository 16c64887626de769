#pragma once
// Calls of named page functions with JSON arguments, and object references through which the
// page calls allow-listed methods of C++ objects. Used on the interface thread only.
#include "platform/CallAttachments.h"
#include "platform/Component.h"
#include "platform/Dispatcher.h"
#include "platform/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Kelmora::Platform {

class PageSink;
class ScriptBridge;

// One method the page may call through an object reference: arguments in, a JSON text of the result out.
struct BridgeMethod {
    std::string Name;
    std::function<Task<std::string>(void* target, const Json& args)> Invoke;
};

// Wraps one object for the page. The page passes the token back to call the listed methods;
// handing the same reference over again gives the page the same object.
class ObjectReference {
public:
    const std::string& Token() const { return token_; }
    bool IsReleased() const { return released_; }
    // Ends the page's access; later calls through it are refused.
    void Release();
    void AppendJson(std::string& out) const {
        out += "{\"__kelObj\":";
        AppendJsonString(out, token_);
        out += '}';
    }

private:
    friend class ScriptBridge;
    ScriptBridge* bridge_ = nullptr;
    std::string token_;
    void* target_ = nullptr;
    std::weak_ptr<void> alive_;
    std::weak_ptr<void> keep_;  // a component target is held while a call runs
    bool watchAlive_ = false;
    bool released_ = false;
    std::unordered_map<std::string, BridgeMethod> methods_;
};

using ObjectReferencePtr = std::shared_ptr<ObjectReference>;

namespace detail {
template <class R>
struct MethodResult;
template <class R>
struct MethodResult<Task<R>> {
    using Type = R;
};
template <class T>
Task<std::string> ResultText(Task<T> t) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(t);
        co_return std::string("null");
    } else {
        T v = co_await std::move(t);
        co_return ToJsonText(v);
    }
}
template <class... A, std::size_t... I>
std::tuple<std::decay_t<A>...> ReadArgs(const Json& args, std::index_sequence<I...>) {
    if (!args.is_array()) throw ScriptResultException("The arguments are not an array.");
    if (args.size() != sizeof...(A))
        throw ScriptResultException("Expected " + std::to_string(sizeof...(A)) + " arguments, got " + std::to_string(args.size()) + ".");
    return std::tuple<std::decay_t<A>...>(FromJson<std::decay_t<A>>(args[I])...);
}
} // namespace detail

namespace detail {
template <class C, class R, class... A, class Call>
BridgeMethod MakeMethod(std::string name, Call call) {
    BridgeMethod m;
    m.Name = std::move(name);
    m.Invoke = [call](void* target, const Json& args) -> Task<std::string> {
        auto values = ReadArgs<A...>(args, std::index_sequence_for<A...>{});
        C* self = static_cast<C*>(target);
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&... a) { call(self, a...); }, values);
            co_return std::string("null");
        } else if constexpr (requires { typename MethodResult<R>::Type; }) {
            R t = std::apply([&](auto&... a) { return call(self, a...); }, values);
            co_return co_await ResultText(std::move(t));
        } else {
            R r = std::apply([&](auto&... a) { return call(self, a...); }, values);
            co_return ToJsonText(r);
        }
    };
    return m;
}
} // namespace detail

// Makes an allow-listed method from a member function returning void, a value, Task<void> or Task<T>.
template <class C, class R, class... A>
BridgeMethod Method(std::string name, R (C::*fn)(A...)) {
    return detail::MakeMethod<C, R, A...>(std::move(name), [fn](C* self, auto&... a) { return (self->*fn)(a...); });
}
template <class C, class R, class... A>
BridgeMethod Method(std::string name, R (C::*fn)(A...) const) {
    return detail::MakeMethod<C, R, A...>(std::move(name), [fn](C* self, auto&... a) { return (self->*fn)(a...); });
}

// Note: GCC 12 cannot keep a braced list (std::vector<double>{...}) as a temporary inside a co_await
// expression ("array used as initializer"); put such arguments in a local first.
class ScriptBridge {
public:
    // Limit of one text message in either direction. Arrays of a call may travel apart as binary
    // frames (CallAttachments), within CallAttachments::MaxTotalBytes.
    static constexpr std::size_t MaxMessageBytes = std::size_t(192) << 20;

    explicit ScriptBridge(Dispatcher& dispatcher);
    ~ScriptBridge();

    // Calls a page function and waits until it has returned (or its promise settled).
    template <class... A>
    Task<void> InvokeVoidAsync(std::string_view name, A&&... args) {
        auto cs = Send(name, true, [&](std::string& out) { AppendArgs(out, args...); });
        return AwaitVoid(std::move(cs), std::string(name));
    }
    // Calls a page function and converts its answer to T (text, bool, number arrays, Json, records).
    template <class T, class... A>
    Task<T> InvokeAsync(std::string_view name, A&&... args) {
        auto cs = Send(name, true, [&](std::string& out) { AppendArgs(out, args...); });
        return AwaitTyped<T>(std::move(cs), std::string(name));
    }
    // Calls a page function without waiting for it; a failure is only logged by the page.
    template <class... A>
    void InvokeFireAndForget(std::string_view name, A&&... args) {
        Send(name, false, [&](std::string& out) { AppendArgs(out, args...); });
    }

    // An object reference to target; the page may call only the listed methods. For components the
    // reference also ends when the component is disposed.
    template <class C>
    ObjectReferencePtr CreateReference(C& target, std::vector<BridgeMethod> methods) {
        std::weak_ptr<void> alive, keep;
        bool watch = false;
        if constexpr (std::is_base_of_v<Component, C>) {
            alive = target.AliveToken();
            keep = target.weak_from_this();
            watch = true;
        }
        auto ref = CreateReferenceRaw(static_cast<void*>(&target), std::move(methods), std::move(alive), watch);
        ref->keep_ = std::move(keep);
        return ref;
    }
    void Release(ObjectReference& ref);
    std::size_t LiveReferenceCount() const { return refs_.size(); }

    // The page's side.
    void AttachPage(PageSink* sink);
    // Fails every call still waiting for an answer.
    void DetachPage();
    bool Connected() const { return sink_ != nullptr; }
    // Whether large arrays travel as binary frames (else as Base64 text within MaxMessageBytes).
    bool SendsBinary() const;
    // A "ret" message: the answer to one of our calls.
    void OnReturn(Json& msg);
    // An answer refused before it was read (why says for what): the call with that id fails. An
    // answer with no usable id, or one never given to a call, fails every call still waiting,
    // since the one it belonged to cannot be told.
    void OnRefusedReturn(std::optional<std::uint64_t> id, const std::string& why);
    // An "invoke" refused before it was read: the page's call fails.
    void RefuseInvoke(std::uint64_t id, const std::string& why);
    // An "invoke" message: the page calls a method through an object reference.
    void OnInvoke(Json& msg);

private:
    using Pending = CompletionSource<std::shared_ptr<Json>>;
    template <class... A>
    static void AppendArgs(std::string& out, const A&... args) {
        out += '[';
        bool first = true;
        (
            [&] {
                if (!first) out += ',';
                first = false;
                AppendJson(out, args);
            }(),
            ...);
        (void)first;
        out += ']';
    }
    // Writes the call message (arguments straight into it, no second copy) and sends it.
    // Large arrays go as binary frames after the text when the page takes them.
    template <class W>
    std::shared_ptr<Pending> Send(std::string_view name, bool wantReply, W&& writeArgs) {
        if (!sink_) return Refuse(name);
        std::uint64_t id = wantReply ? nextCall_++ : 0;
        auto msg = std::make_shared<std::string>();
        StartCall(*msg, id, name);
        if (!SendsBinary()) {
            writeArgs(*msg);
            *msg += '}';
            return Deliver(id, name, std::move(msg), {});
        }
        CallAttachments bin(nextBinary_);
        writeArgs(*msg);
        if (bin.TooLarge()) return RefuseTooLarge(name);
        std::vector<BinaryFrame> frames;
        if (!bin.Empty()) {
            // Sequences are 1 to 2^32-1 on the wire.
            if (++nextBinary_ == 0) nextBinary_ = 1;
            bin.AppendListing(*msg);
            frames = bin.TakeFrames();
        }
        *msg += '}';
        return Deliver(id, name, std::move(msg), std::move(frames));
    }
    std::shared_ptr<Pending> Refuse(std::string_view name);
    std::shared_ptr<Pending> RefuseTooLarge(std::string_view name);
    static void StartCall(std::string& out, std::uint64_t id, std::string_view name);
    std::shared_ptr<Pending> Deliver(std::uint64_t id, std::string_view name, std::shared_ptr<std::string> msg,
                                     std::vector<BinaryFrame> frames);
    // Ends the call with that id (or, when there is none such, every waiting call) with an error.
    void FailUnusable(std::optional<std::uint64_t> id, const std::string& why);
    static Task<std::shared_ptr<Json>> AwaitRaw(std::shared_ptr<Pending> cs);
    static Task<void> AwaitVoid(std::shared_ptr<Pending> cs, std::string name);
    template <class T>
    static Task<T> AwaitTyped(std::shared_ptr<Pending> cs, std::string name) {
        std::shared_ptr<Json> v = co_await AwaitRaw(std::move(cs));
        try {
            co_return FromJson<T>(*v);
        } catch (const ScriptResultException& e) {
            throw ScriptResultException(name + ": " + e.what());
        }
    }
    ObjectReferencePtr CreateReferenceRaw(void* target, std::vector<BridgeMethod> methods, std::weak_ptr<void> alive, bool watch);
    void Reply(std::uint64_t id, bool ok, const std::string& valueJson, const ErrorInfo& error);
    Task<void> RunInvoke(std::uint64_t id, ObjectReferencePtr ref, BridgeMethod method, Json args);

    Dispatcher& dispatcher_;
    PageSink* sink_ = nullptr;
    std::uint64_t nextCall_ = 1;
    std::uint32_t nextBinary_ = 1;
    std::uint64_t nextRef_ = 1;
    std::string refPrefix_;
    struct Waiting {
        std::shared_ptr<Pending> Call;
        std::string Name;
    };
    std::map<std::uint64_t, Waiting> pending_;
    std::unordered_map<std::string, std::weak_ptr<ObjectReference>> refs_;
};

} // namespace Kelmora::Platform
