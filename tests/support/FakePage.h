#pragma once
// A recording stand-in for the page: it keeps every script-bridge call with its JSON arguments
// and answers each page function as the test scripted it (a value, a failure, a delay, or held
// until the test answers). Render batches are counted and acknowledged by the TestRenderer.
#include "platform/Renderer.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Testing {

using Platform::Json;

// One call of a page function as the program sent it.
struct PageCall {
    std::string Function;
    Json Args;                // the argument array
    std::uint64_t Id = 0;     // 0 for a call that wants no answer (fire and forget)
    bool WantsAnswer() const { return Id != 0; }
};

// How one page function answers. The last instruction given wins.
class FunctionScript {
public:
    FunctionScript& Returns(Json value);
    // The call fails on the program's side with a ScriptException of that type and message.
    FunctionScript& Fails(std::string message, std::string type = "Error");
    // The answer is computed from the call's arguments; an exception thrown there becomes a failure.
    FunctionScript& Computes(std::function<Json(const Json& args)> fn);
    // The answer comes after this long on the test clock (TestRenderer::Advance).
    FunctionScript& After(std::chrono::milliseconds delay);
    // No answer until the test gives one with FakePage::Answer or FakePage::Fail.
    FunctionScript& Holds();

private:
    friend class FakePage;
    enum class Kind { Value, Failure, Computed, Held };
    Kind kind_ = Kind::Value;
    Json value_;
    std::string errorType_, errorMessage_;
    std::function<Json(const Json&)> compute_;
    std::chrono::milliseconds delay_{0};
};

class FakePage : public Platform::PageSink {
public:
    // deliver hands an answer (a page message as JSON text) to the program on its dispatcher.
    FakePage(Platform::Dispatcher& dispatcher, std::function<void(std::string)> deliver);

    // The script of one page function (created on first use). Unscripted functions answer null,
    // or fail as the real page does for a missing function once Strict() was called.
    FunctionScript& On(std::string_view function);
    void Strict(bool strict = true) { strict_ = strict; }

    // Every call so far, in order, and the calls of one function.
    const std::vector<PageCall>& Calls() const { return calls_; }
    std::vector<PageCall> CallsTo(std::string_view function) const;
    // The last call of the function; null when there was none.
    const PageCall* LastCall(std::string_view function) const;
    std::size_t CallCount(std::string_view function) const;
    void ClearCalls() { calls_.clear(); }

    // Answers the oldest held call of the function; false when none is waiting.
    bool Answer(std::string_view function, Json value);
    bool Fail(std::string_view function, std::string message, std::string type = "Error");
    std::size_t HeldCount(std::string_view function) const;

    // Render batches the program sent and not yet acknowledged (the TestRenderer takes them).
    std::vector<std::uint64_t> TakeRenderBatches();
    std::size_t RenderCount() const { return renders_; }
    // Answers to the page's own calls of object references.
    std::vector<Json> TakeReturns();

    void SendText(std::shared_ptr<const std::string> message) override;

private:
    void Respond(const PageCall& call, const FunctionScript& script);
    void DeliverAnswer(std::uint64_t id, bool ok, const Json& value, const std::string& type, const std::string& message,
                       std::chrono::milliseconds delay);

    Platform::Dispatcher& dispatcher_;
    std::function<void(std::string)> deliver_;
    std::map<std::string, FunctionScript, std::less<>> scripts_;
    std::vector<PageCall> calls_;
    std::map<std::string, std::deque<std::uint64_t>, std::less<>> held_;
    std::vector<std::uint64_t> batches_;
    std::vector<Json> returns_;
    std::size_t renders_ = 0;
    bool strict_ = false;
};

}  // namespace Kelmora::Testing
