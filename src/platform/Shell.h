#pragma once
// The runtime's parts wired together: services, renderer, script bridge and the page hub,
// with the root component.
#include "platform/PageHub.h"
#include "platform/Ui.h"

#include <memory>

namespace Kelmora::Platform {

class Shell {
public:
    explicit Shell(Dispatcher& dispatcher);
    ~Shell();

    ServiceProvider& Services() { return services_; }
    Renderer& GetRenderer() { return renderer_; }
    ScriptBridge& Bridge() { return *bridge_; }
    PageHub& Hub() { return hub_; }

    // Starts the root component (the program's, or the test host's).
    template <class T>
    void StartRoot() {
        renderer_.SetRoot<T>();
    }
    // Disposes the components (before the dispatcher stops).
    void Shutdown();

private:
    Dispatcher& dispatcher_;
    ServiceProvider services_;
    std::shared_ptr<ScriptBridge> bridge_;
    Renderer renderer_;
    PageHub hub_;
};

} // namespace Kelmora::Platform
