/*
 * Plays the page's side of the script bridge in tests: SendText parses each outgoing message,
 * keeps the name and arguments of the calls, and posts a reply that the dispatcher later hands to
 * the bridge's OnReturn. PageFixture ties dispatcher, bridge and page together, and its Run drains
 * the dispatcher so that a coroutine and the replies it waits for finish inside one plain call.
 * Failures and answers must be set before the call they are for, because the reply is built when
 * the message arrives.
 */
#pragma once
// A page that records every call it gets and answers at once: null by default, a set value, or a
// failure for the functions told to fail. Tasks run on a manual dispatcher.
#include "platform/ScriptBridge.h"
#include "platform/Renderer.h"

#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Services::Testing {

using Platform::Json;

struct Call {
    std::string Name;
    Json Args;
};

class RecordingPage : public Platform::PageSink {
public:
    explicit RecordingPage(Platform::Dispatcher& d, Platform::ScriptBridge& bridge) : dispatcher_(d), bridge_(bridge) {
        bridge_.AttachPage(this);
    }
    ~RecordingPage() override { bridge_.DetachPage(); }

    void SendText(std::shared_ptr<const std::string> message) override {
        Json msg = Json::parse(*message);
        if (msg["t"] != "call") return;
        Calls.push_back({msg["f"].get<std::string>(), msg["a"]});
        std::uint64_t id = msg["id"].get<std::uint64_t>();
        // A call with id 0 is recorded like the others but gets no reply.
        if (id == 0) return;
        std::string name = msg["f"].get<std::string>();
        Json ret;
        // A failure set for a name wins over an answer set for it; Succeed removes only the
        // failure, so the answer then counts again.
        if (auto f = failures_.find(name); f != failures_.end()) {
            ret = {{"t", "ret"}, {"id", id}, {"ok", false}, {"e", {{"type", "Error"}, {"message", f->second}}}};
        } else {
            Json value = nullptr;
            if (auto a = answers_.find(name); a != answers_.end()) value = a->second;
            ret = {{"t", "ret"}, {"id", id}, {"ok", true}, {"v", value}};
        }
        // The reply is captured by value because the local is gone by the time the posted task
        // runs.
        dispatcher_.Post([this, ret]() mutable { bridge_.OnReturn(ret); });
    }

    bool TakesBinary() const override { return Binary; }
    void SendBinary(Platform::BinaryFrame frame) override { Frames.push_back(std::move(frame)); }
    bool Binary = false;  // takes large arrays as binary frames
    std::vector<Platform::BinaryFrame> Frames;

    void FailWith(const std::string& name, const std::string& message) { failures_[name] = message; }
    void Succeed(const std::string& name) { failures_.erase(name); }
    void Answer(const std::string& name, Json value) { answers_[name] = std::move(value); }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& c : Calls) out.push_back(c.Name);
        return out;
    }
    std::vector<Call> Calls;

private:
    Platform::Dispatcher& dispatcher_;
    Platform::ScriptBridge& bridge_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, Json> answers_;
};

struct PageFixture : ::testing::Test {
    // The order of these members matters: page is destroyed first, so its DetachPage still reaches
    // a live bridge.
    Platform::Dispatcher dispatcher{std::make_shared<Platform::ManualClock>()};
    Platform::ScriptBridge bridge{dispatcher};
    RecordingPage page{dispatcher, bridge};

    // Runs the task to its end; its error, if any, is rethrown here.
    template <class T>
    T Run(Platform::Task<T> task) {
        // An optional cannot hold void, so a void task stores a bool instead.
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
        std::exception_ptr error;
        bool done = false;
        dispatcher.Launch([&, t = std::move(task)]() mutable -> Platform::Task<void> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await std::move(t);
                    result = true;
                } else {
                    result = co_await std::move(t);
                }
            } catch (...) {
                error = std::current_exception();
            }
            // Reached after success and after a caught error alike, so a false value means the
            // task is still suspended, not that it failed.
            done = true;
        });
        dispatcher.RunPending();
        EXPECT_TRUE(done) << "the task did not finish";
        if (error) std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>) return std::move(*result);
    }
};

} // namespace Kelmora::Services::Testing
