#include "platform/Shell.h"

namespace Kelmora::Platform {

Shell::Shell(Dispatcher& dispatcher)
    : dispatcher_(dispatcher), bridge_(std::make_shared<ScriptBridge>(dispatcher)), renderer_(dispatcher, services_),
      hub_(renderer_, *bridge_) {
    services_.Add(bridge_);
}

Shell::~Shell() { Shutdown(); }

void Shell::StartRoot() { StartRoot<MinimalRoot>(); }

void Shell::Shutdown() { renderer_.DisposeRoot(); }

void MinimalRoot::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("main");
    b.AddAttribute("class", "kel-minimal");
    b.Element("h1", [&] { b.AddContent("Kelmora"); });
    b.Element("p", [&] { b.AddContent("Design ceramic vessels for clay 3D printers."); });
    b.CloseElement();
}

} // namespace Kelmora::Platform
