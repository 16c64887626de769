#pragma once
// Routes the page's messages to the renderer and the script bridge, and hands both the connection.
#include "platform/Renderer.h"
#include "platform/ScriptBridge.h"

#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Platform {

class PageHub {
public:
    PageHub(Renderer& renderer, ScriptBridge& bridge) : renderer_(renderer), bridge_(bridge) {}

    void OnConnected(PageSink* sink);
    // One message from the page (JSON text); malformed messages are logged and dropped.
    void OnMessage(std::string_view text);
    void OnDisconnected();
    // The connection has sent what had piled up for the page.
    void OnCaughtUp();
    bool Connected() const { return sink_ != nullptr; }

    // Bounds of one message from the page, checked before it is parsed.
    static constexpr std::size_t MaxMessageDepth = 64;
    static constexpr std::size_t MaxMessageValues = 1'000'000;
    // What a message may cost once built, beyond twice its text: small values (an empty object is
    // dozens of bytes in memory for two of text) must not multiply a message many times over.
    static constexpr std::size_t MaxBuiltBytes = std::size_t(32) << 20;
    static constexpr std::size_t MaxLogBytes = 2000;
    static constexpr std::size_t ReleaseAfterBytes = std::size_t(8) << 20;
    enum class Verdict { Fine, Malformed, TooDeep, TooMany, TooCostly };
    // What the walk saw of the message's top level before it stopped: its type and call number.
    struct Shape {
        Verdict Result = Verdict::Malformed;
        std::string Type;
        std::optional<std::uint64_t> Id;  // when it is a number of 64 bits
    };
    static Verdict CheckShape(std::string_view text) { return ReadShape(text).Result; }
    static Shape ReadShape(std::string_view text);

private:
    void Handle(Json msg);
    // A message refused before it was read: a call waiting for it is told why.
    void Refused(const Shape& shape, std::string_view why);

    Renderer& renderer_;
    ScriptBridge& bridge_;
    PageSink* sink_ = nullptr;
};

} // namespace Kelmora::Platform
