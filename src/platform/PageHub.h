#pragma once
// Routes the page's messages to the renderer and the script bridge, and hands both the connection.
#include "platform/Renderer.h"
#include "platform/ScriptBridge.h"

#include <string_view>

namespace Kelmora::Platform {

class PageHub {
public:
    PageHub(Renderer& renderer, ScriptBridge& bridge) : renderer_(renderer), bridge_(bridge) {}

    void OnConnected(PageSink* sink);
    // One message from the page (JSON text); malformed messages are logged and dropped.
    void OnMessage(std::string_view text);
    void OnDisconnected();
    bool Connected() const { return sink_ != nullptr; }

    // Bounds of one message from the page, checked before it is parsed.
    static constexpr std::size_t MaxMessageDepth = 64;
    static constexpr std::size_t MaxMessageValues = 1'000'000;
    static constexpr std::size_t MaxLogBytes = 2000;
    static constexpr std::size_t ReleaseAfterBytes = std::size_t(8) << 20;
    enum class Verdict { Fine, Malformed, TooDeep, TooMany };
    static Verdict CheckShape(std::string_view text);

private:
    void Handle(Json msg);

    Renderer& renderer_;
    ScriptBridge& bridge_;
    PageSink* sink_ = nullptr;
};

} // namespace Kelmora::Platform
