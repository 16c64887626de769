#pragma once
// A runtime with a fake page: messages the program sends are collected, the page's answers are fed in.
#include "platform/PageHub.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kelmora::Platform::Testing {

class FakePage : public PageSink {
public:
    void SendText(std::shared_ptr<const std::string> message) override { Sent.push_back(Json::parse(*message)); }
    bool TakesBinary() const override { return Binary; }
    void SendBinary(BinaryFrame frame) override { Frames.push_back(std::move(frame)); }
    std::vector<Json> Sent;
    bool Binary = false;  // a page that takes large arrays as binary frames
    std::vector<BinaryFrame> Frames;

    std::vector<Json> Take(const std::string& type) {
        std::vector<Json> out, rest;
        for (auto& m : Sent) (m["t"] == type ? out : rest).push_back(std::move(m));
        Sent = std::move(rest);
        return out;
    }
};

struct RuntimeFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Dispatcher dispatcher{clock};
    ServiceProvider services;
    std::shared_ptr<ScriptBridge> bridge = std::make_shared<ScriptBridge>(dispatcher);
    Renderer renderer{dispatcher, services};
    PageHub hub{renderer, *bridge};
    FakePage page;
    std::vector<ErrorInfo> errors;

    RuntimeFixture() {
        services.Add(bridge);
        dispatcher.SetErrorHook([this](const ErrorInfo& e) { errors.push_back(e); });
    }
    ~RuntimeFixture() override {
        renderer.DisposeRoot();
        dispatcher.RunPending();
    }

    // Runs fn as the interface thread would, then everything it queued.
    template <class F>
    void OnUi(F fn) {
        dispatcher.Post(std::move(fn));
        dispatcher.RunPending();
    }
    // Connects the fake page; by default it applies the first, full render at once.
    void Connect(bool apply = true) {
        OnUi([this] {
            hub.OnConnected(&page);
            hub.OnMessage(R"({"t":"ready"})");
        });
        if (apply) ApplyRenders();
    }
    void Send(const Json& msg) {
        OnUi([this, text = msg.dump()] { hub.OnMessage(text); });
    }
    // Applies every render batch the page got (acknowledges them); returns them.
    std::vector<Json> ApplyRenders() {
        auto batches = page.Take("render");
        for (auto& b : batches) Send({{"t", "ack"}, {"b", b["b"]}});
        return batches;
    }
    void Click(const std::string& handler, std::uint64_t seq = 1, const std::string& name = "click") {
        Send({{"t", "ev"}, {"s", seq}, {"h", handler}, {"n", name}, {"a", Json::object()}});
    }
    void Change(const std::string& handler, const Json& value, std::uint64_t seq = 1, const std::string& name = "change") {
        Send({{"t", "ev"}, {"s", seq}, {"h", handler}, {"n", name}, {"a", {{"type", name}, {"value", value}}}});
    }
};

// An argument of `Size` bytes (byte i is i % 251): a binary frame when large and the page takes
// frames, else Base64 text. Bytes are only made when written, so a size past the bounds costs nothing.
struct PatternBytes {
    std::size_t Size = 0;
    void AppendJson(std::string& out) const {
        AppendBytesOrText(
            out, Size,
            [&](std::span<std::byte> frame) {
                for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::byte(i % 251);
            },
            [&] {
                Bytes b(Size);
                for (std::size_t i = 0; i < Size; ++i) b[i] = std::uint8_t(i % 251);
                Platform::AppendJson(out, b);
            });
    }
    static bool Matches(std::span<const std::byte> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != std::byte(i % 251)) return false;
        return true;
    }
};

// The handler id the page sees on the first element carrying attr="value".
inline std::string HandlerOf(const std::string& html, const std::string& marker, const std::string& event = "click") {
    auto at = html.find(marker);
    if (at == std::string::npos) return {};
    auto start = html.rfind('<', at);
    auto end = html.find('>', at);
    std::string tag = html.substr(start, end - start);
    std::string key = "data-ke-" + event + "=\"";
    auto h = tag.find(key);
    if (h == std::string::npos) return {};
    h += key.size();
    return tag.substr(h, tag.find('"', h) - h);
}

} // namespace Kelmora::Platform::Testing
