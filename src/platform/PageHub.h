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

private:
    Renderer& renderer_;
    ScriptBridge& bridge_;
    PageSink* sink_ = nullptr;
};

} // namespace Kelmora::Platform
