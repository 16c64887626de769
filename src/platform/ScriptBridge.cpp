/*
 * Keeps two tables: calls sent to the page that wait for an answer, by number, and object
 * references the page may call into, by token. An outgoing call passes through Deliver, which
 * files it before sending; OnReturn, FailUnusable or DetachPage later takes it out and completes
 * it. In the other direction OnInvoke looks up token and method name, and RunInvoke runs the
 * method and sends its outcome through Reply. Calls need AttachPage first; without a sink they
 * fail at once.
 */
#include "platform/ScriptBridge.h"
#include "platform/Renderer.h"

#include <random>

namespace Kelmora::Platform {

void ObjectReference::Release() {
    if (released_) return;
    released_ = true;
    // After the bridge is destroyed bridge_ is null, so this object must clear its own state and
    // not rely on the bridge to do it.
    target_ = nullptr;
    if (bridge_) bridge_->Release(*this);
}

ScriptBridge::ScriptBridge(Dispatcher& dispatcher) : dispatcher_(dispatcher) {
    // Tokens differ between runs so that a page cannot guess one from an earlier session.
    std::random_device rd;
    std::uniform_int_distribution<std::uint32_t> dist;
    static constexpr char hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) refPrefix_ += hex[dist(rd) & 15];
    refPrefix_ += '-';
}

ScriptBridge::~ScriptBridge() {
    // References may outlive the bridge in their holders' hands; clearing the back pointer keeps a
    // later Release from reaching a destroyed bridge.
    for (auto& [token, weak] : refs_)
        if (auto r = weak.lock()) r->bridge_ = nullptr;
}

// The failure travels in an already completed Pending, so callers meet it where they await, as
// with a failed answer.
std::shared_ptr<ScriptBridge::Pending> ScriptBridge::Refuse(std::string_view name) {
    auto cs = std::make_shared<Pending>(dispatcher_);
    cs->TrySetException(
        std::make_exception_ptr(ScriptDisconnectedException("No page is connected; " + std::string(name) + " was not called.")));
    return cs;
}

// Leaves the message open for Send to add the argument array and the closing brace: id 3 and name
// f give {"t":"call","id":3,"f":"f","a":
void ScriptBridge::StartCall(std::string& out, std::uint64_t id, std::string_view name) {
    out += "{\"t\":\"call\",\"id\":";
    out += std::to_string(id);
    out += ",\"f\":";
    AppendJsonString(out, name);
    out += ",\"a\":";
}

std::shared_ptr<ScriptBridge::Pending> ScriptBridge::RefuseTooLarge(std::string_view name) {
    auto cs = std::make_shared<Pending>(dispatcher_);
    cs->TrySetException(std::make_exception_ptr(ScriptException(
        "The arguments of " + std::string(name) + " are too large to send; it was not called.", "TooLarge")));
    return cs;
}

bool ScriptBridge::SendsBinary() const { return sink_ && sink_->TakesBinary(); }

std::shared_ptr<ScriptBridge::Pending> ScriptBridge::Deliver(std::uint64_t id, std::string_view name, std::shared_ptr<std::string> msg,
                                                           std::vector<BinaryFrame> frames) {
    auto cs = std::make_shared<Pending>(dispatcher_);
    // Filed before sending, so that a detach during SendText finds the call and fails it. Id 0
    // marks a call without a reply, which is never filed.
    if (id != 0) pending_.emplace(id, Waiting{cs, std::string(name)});
    sink_->SendText(std::move(msg));
    // A page that went away on the text gets no frames.
    for (auto& f : frames)
        if (sink_) sink_->SendBinary(std::move(f));
    return cs;
}

Task<std::shared_ptr<Json>> ScriptBridge::AwaitRaw(std::shared_ptr<Pending> cs) { co_return co_await cs->Wait(); }

Task<void> ScriptBridge::AwaitVoid(std::shared_ptr<Pending> cs, std::string) { co_await cs->Wait(); }

void ScriptBridge::OnReturn(Json& msg) {
    auto idIt = msg.find("id");
    if (idIt == msg.end() || !idIt->is_number_unsigned()) return FailUnusable(std::nullopt, "it has no usable call number");
    std::uint64_t id = idIt->get<std::uint64_t>();
    auto it = pending_.find(id);
    // With nextCall_ at 5, an unknown 3 is a finished call and is ignored, while 9 was never given
    // out and fails all waiting calls.
    if (it == pending_.end()) {
        // A second answer to a call that has ended is of no use, but harms none.
        if (id != 0 && id < nextCall_) return;
        return FailUnusable(std::nullopt, "its call number " + std::to_string(id) + " belongs to no call");
    }
    // Taken out of the table before completion, so code that resumes finds the call already gone.
    auto cs = std::move(it->second.Call);
    pending_.erase(it);
    auto ok = msg.find("ok");
    // A missing or non-boolean ok counts as failure; a success without v yields a JSON null.
    if (ok != msg.end() && ok->is_boolean() && ok->get<bool>()) {
        auto v = msg.find("v");
        cs->TrySetResult(std::make_shared<Json>(v == msg.end() ? Json() : std::move(*v)));
        return;
    }
    std::string type = "Error", message = "The page function failed.";
    if (auto e = msg.find("e"); e != msg.end() && e->is_object()) {
        if (auto t = e->find("type"); t != e->end() && t->is_string()) type = t->get<std::string>();
        if (auto m = e->find("message"); m != e->end() && m->is_string()) message = m->get<std::string>();
    }
    cs->TrySetException(std::make_exception_ptr(ScriptException(message, type)));
}

void ScriptBridge::OnRefusedReturn(std::optional<std::uint64_t> id, const std::string& why) {
    if (id && !pending_.contains(*id) && *id != 0 && *id < nextCall_) return;
    FailUnusable(id && pending_.contains(*id) ? id : std::nullopt, why);
}

void ScriptBridge::FailUnusable(std::optional<std::uint64_t> id, const std::string& why) {
    // Entries leave pending_ before any is completed, since resumed code may start new calls and
    // change the map.
    std::vector<Waiting> ended;
    if (id) {
        auto it = pending_.find(*id);
        if (it == pending_.end()) return;
        ended.push_back(std::move(it->second));
        pending_.erase(it);
    } else {
        for (auto& [n, w] : pending_) ended.push_back(std::move(w));
        pending_.clear();
    }
    for (auto& w : ended)
        w.Call->TrySetException(std::make_exception_ptr(
            ScriptException("The page's answer to " + w.Name + " could not be used: " + why + ".", "UnusableAnswer")));
}

void ScriptBridge::RefuseInvoke(std::uint64_t id, const std::string& why) {
    Reply(id, false, "", {"RefusedMessage", "The program refused the call: " + why + "."});
}

void ScriptBridge::AttachPage(PageSink* sink) { sink_ = sink; }

void ScriptBridge::DetachPage() {
    // Cleared before the calls fail, so a call started in response is refused instead of waiting
    // for a page that is gone.
    sink_ = nullptr;
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [id, w] : pending)
        w.Call->TrySetException(std::make_exception_ptr(ScriptDisconnectedException("The page went away before it answered.")));
}

ObjectReferencePtr ScriptBridge::CreateReferenceRaw(void* target, std::vector<BridgeMethod> methods, std::weak_ptr<void> alive,
                                                    bool watch) {
    auto ref = std::make_shared<ObjectReference>();
    ref->bridge_ = this;
    ref->target_ = target;
    ref->alive_ = std::move(alive);
    ref->watchAlive_ = watch;
    ref->token_ = refPrefix_ + std::to_string(nextRef_++);
    // The first of two methods with the same name stays, as emplace does not overwrite.
    for (auto& m : methods) ref->methods_.emplace(m.Name, std::move(m));
    // The table holds a weak pointer: the caller must keep the returned reference, or the page's
    // calls to it are refused.
    refs_.emplace(ref->token_, ref);
    return ref;
}

void ScriptBridge::Release(ObjectReference& ref) {
    ref.released_ = true;
    ref.target_ = nullptr;
    refs_.erase(ref.token_);
}

void ScriptBridge::Reply(std::uint64_t id, bool ok, const std::string& valueJson, const ErrorInfo& error) {
    // The page may have gone while the method ran, and id 0 means the message carried no usable
    // number to answer.
    if (!sink_ || id == 0) return;
    auto msg = std::make_shared<std::string>();
    *msg += "{\"t\":\"ret\",\"id\":";
    *msg += std::to_string(id);
    if (ok) {
        *msg += ",\"ok\":true,\"v\":";
        *msg += valueJson;
    } else {
        *msg += ",\"ok\":false,\"e\":{\"type\":";
        AppendJsonString(*msg, error.TypeName);
        *msg += ",\"message\":";
        AppendJsonString(*msg, error.Message);
        *msg += '}';
    }
    *msg += '}';
    sink_->SendText(std::move(msg));
}

// Reference, method and arguments are taken by value because the method may suspend: Invoke's
// closure and the args it reads by reference must live in this frame until it ends.
Task<void> ScriptBridge::RunInvoke(std::uint64_t id, ObjectReferencePtr ref, BridgeMethod method, Json args) {
    std::shared_ptr<void> hold = ref->keep_.lock();
    (void)hold;
    std::string result;
    try {
        result = co_await method.Invoke(ref->target_, args);
    } catch (...) {
        auto info = DescribeError(std::current_exception());
        Reply(id, false, "", info);
        co_return;
    }
    Reply(id, true, result, {});
}

void ScriptBridge::OnInvoke(Json& msg) {
    std::uint64_t id = 0;
    if (auto i = msg.find("id"); i != msg.end() && i->is_number_unsigned()) id = i->get<std::uint64_t>();
    auto text = [&](const char* key) {
        auto it = msg.find(key);
        return it != msg.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    std::string token = text("ref"), name = text("m");
    auto it = refs_.find(token);
    ObjectReferencePtr ref = it == refs_.end() ? nullptr : it->second.lock();
    // alive_ counts only when watchAlive_ is set; for targets that are not components it is empty,
    // and an empty weak pointer always reads as expired.
    if (!ref || ref->released_ || !ref->target_ || (ref->watchAlive_ && ref->alive_.expired())) {
        Reply(id, false, "", {"ObjectReferenceReleased", "The object reference was released; " + name + " was not called."});
        return;
    }
    auto m = ref->methods_.find(name);
    if (m == ref->methods_.end()) {
        Reply(id, false, "", {"MethodNotAllowed", "The object has no method named " + name + "."});
        return;
    }
    // A message without arguments suits a method that takes none. A wrong count or a non-array is
    // rejected in ReadArgs, inside RunInvoke's try, and so reaches the page as an error reply.
    Json args = Json::array();
    if (auto a = msg.find("a"); a != msg.end()) args = std::move(*a);
    dispatcher_.Spawn(RunInvoke(id, ref, m->second, std::move(args)));
}

} // namespace Kelmora::Platform
