/*
 * Builds the bridge before the renderer and hub, and disposes the root component while all of them
 * still exist.
 */
#include "platform/Shell.h"

namespace Kelmora::Platform {

Shell::Shell(Dispatcher& dispatcher)
    : dispatcher_(dispatcher), bridge_(std::make_shared<ScriptBridge>(dispatcher)), renderer_(dispatcher, services_),
      hub_(renderer_, *bridge_) {
    services_.Add(bridge_);
}

Shell::~Shell() { Shutdown(); }

void Shell::Shutdown() { renderer_.DisposeRoot(); }

} // namespace Kelmora::Platform
