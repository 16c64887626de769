#pragma once
// The composition root: makes every service once, in a fixed order, and registers it with the
// service provider through which components receive them. Nothing here is a global.
//
// A component reads a service with Service<T>() (for example Service<AppSettingsService>()).
#include "app/settings/Preferences.h"
#include "platform/Component.h"
#include "platform/ScriptBridge.h"
#include "platform/host/Host.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora {

struct AppStartupOptions {
    std::shared_ptr<Services::Preferences> Prefs;  // none: the preferences file
    std::optional<std::filesystem::path> SettingsFile, LegacySettingsFile;
    std::string PlatformCulture;                   // empty: the process environment's
    Platform::Host* Host = nullptr;                // the window or browser host (not owned)
    std::vector<std::string>* Registered = nullptr;  // receives the registered names in order
};

class AppStartup {
public:
    // Registers the services into services (which holds the script bridge already). Writes the
    // first four steps of the start-up trace; makes sure the user folders exist (a failure is
    // ignored).
    static void CreateApp(Platform::ServiceProvider& services, Platform::Dispatcher& dispatcher,
                          AppStartupOptions options = {});
    // Starts removing what saves killed midway left behind (the program's own folders, and the
    // library folder's own files when the user moved it) on a worker thread; done, if given, gets
    // the count there, and the start-up trace notes it. Called once the window's toolkit is up.
    static void StartTemporarySweep(Platform::ServiceProvider& services, Platform::Dispatcher& dispatcher,
                                    std::function<void(std::size_t removed)> done = {});
};

// The host for services: the window's quit and device queries.
struct HostAccess {
    Platform::Host* Host = nullptr;
    bool IsDesktopHost() const { return Host && Host->IsDesktopHost(); }
};

}  // namespace Kelmora
