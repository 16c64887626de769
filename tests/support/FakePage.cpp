/*
 * Plays the page's side of the script bridge: it reads the program's JSON messages, records them
 * and sends scripted answers back. SendText keeps render batches and returns until a test takes
 * them, and matches a call that wants an answer with the script set through On. Respond then
 * answers through DeliverAnswer or queues the call's id, which Answer and Fail release oldest
 * first. Answers travel as dispatcher tasks, so a test must let the dispatcher run before it sees
 * their effect.
 */
#include "support/FakePage.h"

#include <stdexcept>

namespace Kelmora::Testing {

FunctionScript& FunctionScript::Returns(Json value) {
    kind_ = Kind::Value;
    value_ = std::move(value);
    return *this;
}

FunctionScript& FunctionScript::Fails(std::string message, std::string type) {
    kind_ = Kind::Failure;
    errorMessage_ = std::move(message);
    errorType_ = std::move(type);
    return *this;
}

FunctionScript& FunctionScript::Computes(std::function<Json(const Json&)> fn) {
    kind_ = Kind::Computed;
    compute_ = std::move(fn);
    return *this;
}

// Sets only the delay and not the kind, so it combines with Returns, Fails or Computes in either
// order. Held calls ignore it, since Answer and Fail deliver with no delay.
FunctionScript& FunctionScript::After(std::chrono::milliseconds delay) {
    delay_ = delay;
    return *this;
}

// Applies to calls that arrive from now on. Giving the function another script later does not
// release ids already queued; those still need Answer or Fail.
FunctionScript& FunctionScript::Holds() {
    kind_ = Kind::Held;
    return *this;
}

FakePage::FakePage(Platform::Dispatcher& dispatcher, std::function<void(std::string)> deliver)
    : dispatcher_(dispatcher), deliver_(std::move(deliver)) {}

// The reference stays valid while other functions are added, because a std::map does not move its
// elements.
FunctionScript& FakePage::On(std::string_view function) {
    auto it = scripts_.find(function);
    if (it == scripts_.end()) it = scripts_.emplace(std::string(function), FunctionScript{}).first;
    return it->second;
}

std::vector<PageCall> FakePage::CallsTo(std::string_view function) const {
    std::vector<PageCall> out;
    for (const auto& c : calls_)
        if (c.Function == function) out.push_back(c);
    return out;
}

// The pointer leads into calls_, so it holds only until the next call is recorded or ClearCalls
// runs.
const PageCall* FakePage::LastCall(std::string_view function) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->Function == function) return &*it;
    return nullptr;
}

std::size_t FakePage::CallCount(std::string_view function) const {
    std::size_t n = 0;
    for (const auto& c : calls_) n += c.Function == function ? 1 : 0;
    return n;
}

std::size_t FakePage::HeldCount(std::string_view function) const {
    auto it = held_.find(function);
    return it == held_.end() ? 0 : it->second.size();
}

bool FakePage::Answer(std::string_view function, Json value) {
    auto it = held_.find(function);
    if (it == held_.end() || it->second.empty()) return false;
    std::uint64_t id = it->second.front();
    it->second.pop_front();
    DeliverAnswer(id, true, value, {}, {}, std::chrono::milliseconds(0));
    return true;
}

bool FakePage::Fail(std::string_view function, std::string message, std::string type) {
    auto it = held_.find(function);
    if (it == held_.end() || it->second.empty()) return false;
    std::uint64_t id = it->second.front();
    it->second.pop_front();
    DeliverAnswer(id, false, nullptr, type, message, std::chrono::milliseconds(0));
    return true;
}

// The swap empties the list, so each batch is handed out once; RenderCount keeps its total.
std::vector<std::uint64_t> FakePage::TakeRenderBatches() {
    std::vector<std::uint64_t> out;
    out.swap(batches_);
    return out;
}

std::vector<Json> FakePage::TakeReturns() {
    std::vector<Json> out;
    out.swap(returns_);
    return out;
}

void FakePage::SendText(std::shared_ptr<const std::string> message) {
    Json msg = Json::parse(*message);
    const std::string type = msg.value("t", std::string());
    if (type == "render") {
        ++renders_;
        batches_.push_back(msg.at("b").get<std::uint64_t>());
    } else if (type == "call") {
        PageCall call{msg.at("f").get<std::string>(), std::move(msg.at("a")), msg.at("id").get<std::uint64_t>()};
        // Recorded before the check for an answer, so that fire-and-forget calls with id 0 are
        // counted too.
        calls_.push_back(call);
        if (!call.WantsAnswer()) return;
        auto it = scripts_.find(call.Function);
        if (it != scripts_.end()) {
            Respond(call, it->second);
        } else if (strict_) {
            DeliverAnswer(call.Id, false, nullptr, "Error", "Could not find '" + call.Function + "'.", std::chrono::milliseconds(0));
        } else {
            DeliverAnswer(call.Id, true, nullptr, {}, {}, std::chrono::milliseconds(0));
        }
    } else if (type == "ret") {
        returns_.push_back(std::move(msg));
    }
}

void FakePage::Respond(const PageCall& call, const FunctionScript& script) {
    switch (script.kind_) {
    case FunctionScript::Kind::Value:
        DeliverAnswer(call.Id, true, script.value_, {}, {}, script.delay_);
        break;
    case FunctionScript::Kind::Failure:
        DeliverAnswer(call.Id, false, nullptr, script.errorType_, script.errorMessage_, script.delay_);
        break;
    case FunctionScript::Kind::Computed:
        try {
            // Runs during the send, even when a delay is set: the answer reflects the state at the
            // time of the call, and only its delivery waits.
            Json v = script.compute_(call.Args);
            DeliverAnswer(call.Id, true, v, {}, {}, script.delay_);
        } catch (const std::exception& e) {
            DeliverAnswer(call.Id, false, nullptr, "Error", e.what(), script.delay_);
        }
        break;
    case FunctionScript::Kind::Held:
        held_[call.Function].push_back(call.Id);
        break;
    }
}

void FakePage::DeliverAnswer(std::uint64_t id, bool ok, const Json& value, const std::string& type, const std::string& message,
                             std::chrono::milliseconds delay) {
    // A success reads like {"t":"ret","id":7,"ok":true,"v":5}; a failure carries "e" with type and
    // message in place of "v".
    Json ret = {{"t", "ret"}, {"id", id}, {"ok", ok}};
    if (ok) ret["v"] = value;
    else ret["e"] = {{"type", type}, {"message", message}};
    std::string text = ret.dump();
    // Never inside the send: the program gets the answer later, as from a real page.
    if (delay.count() <= 0) {
        dispatcher_.Post([deliver = deliver_, text = std::move(text)] { deliver(text); });
        return;
    }
    // The text and the callback are captured by value, as the arguments are gone when the delay
    // ends. The page itself must still exist when the task starts, because dispatcher_ is reached
    // through this.
    dispatcher_.Launch([this, delay, deliver = deliver_, text = std::move(text)]() -> Platform::Task<void> {
        co_await dispatcher_.Delay(delay);
        deliver(text);
    });
}

}  // namespace Kelmora::Testing
