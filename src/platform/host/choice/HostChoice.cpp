/*
 * Tries the window first and treats a null result as a reason to use the browser, not as an error.
 */
#include "platform/host/choice/HostChoice.h"

#include "platform/host/BrowserHost.h"

#ifdef KELMORA_HAVE_WINDOW
#include "platform/host/gtk/GtkHost.h"
#include "platform/host/gtk/GtkNotice.h"
#endif

#include <iostream>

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

void ShowStartupNotice(bool browserOnly, const std::string& title, const std::string& text) {
    // Written first and in every build, so the text is not lost when no message box can be shown.
    std::cerr << "kelmora: " << text << '\n';
#ifdef KELMORA_HAVE_WINDOW
    if (!browserOnly) ShowGtkNotice(title, text);
#else
    (void)browserOnly;
    (void)title;
#endif
}

}  // namespace Kelmora::Platform
