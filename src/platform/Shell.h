#pragma once
// The runtime's parts wired together: services, renderer, script bridge and the page hub,
// with the root component (a hidden test root when KELMORA_TEST_ROOT=1).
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

    // Starts the root component chosen for this run.
    void StartRoot();
    // Disposes the components (before the dispatcher stops).
    void Shutdown();

private:
    Dispatcher& dispatcher_;
    ServiceProvider services_;
    std::shared_ptr<ScriptBridge> bridge_;
    Renderer renderer_;
    PageHub hub_;
};

// The stand-in main window until the real one replaces it.
class MinimalRoot : public Component {
protected:
    void BuildRenderTree(RenderTreeBuilder& b) override;
};

} // namespace Kelmora::Platform
