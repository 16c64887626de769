/*
 * Picks the host that shows the page: the window if it is wanted, built in and can be created, the
 * browser otherwise.
 */
#include "platform/host/BrowserHost.h"
#include "platform/host/Host.h"

#ifdef KELMORA_HAVE_WINDOW
#include "platform/host/gtk/GtkHost.h"
#endif

namespace Kelmora::Platform {

std::unique_ptr<Host> CreateHost(bool browserOnly, WindowOptions options) {
#ifdef KELMORA_HAVE_WINDOW
    if (!browserOnly)
        if (auto window = GtkHost::TryCreate(std::move(options))) return window;
#else
    (void)browserOnly;
    (void)options;
#endif
    return std::make_unique<BrowserHost>();
}

}  // namespace Kelmora::Platform
