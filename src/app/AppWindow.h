#pragma once
// The application's one window: title, default size and position, and the saved geometry,
// restored when sane and stored on every size change and when the window goes.
#include "app/settings/Preferences.h"
#include "platform/host/Host.h"

#include <memory>

namespace Kelmora {

struct AppWindow {
    // What the host needs to open the window; geometry goes to and from prefs.
    static Platform::WindowOptions Options(std::shared_ptr<Services::Preferences> prefs);
};

}  // namespace Kelmora
