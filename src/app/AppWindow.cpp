/*
 * Fills in the window options the host works from, linking its restore, resize and destroy events
 * to the saved geometry.
 */
#include "app/AppWindow.h"

#include "app/StartupTrace.h"
#include "app/WindowState.h"

namespace Kelmora {

Platform::WindowOptions AppWindow::Options(std::shared_ptr<Services::Preferences> prefs) {
    StartupTrace::Log("Window: creating");
    Platform::WindowOptions o;
    o.Title = std::string(WindowState::Title);
    o.Default = WindowGeometry{};
    // Each callback holds its own shared pointer, so the preferences outlive this call for as long
    // as the options are kept.
    o.Restore = [prefs]() -> std::optional<WindowGeometry> { return WindowState::Restore(*prefs); };
    o.OnSizeChanged = [prefs](const WindowGeometry& g) { WindowState::SaveNow(*prefs, g); };
    o.OnDestroying = [prefs](const WindowGeometry& g) { WindowState::SaveNow(*prefs, g); };
    o.Trace = [](std::string_view step) { StartupTrace::Log(step); };
    return o;
}

}  // namespace Kelmora
