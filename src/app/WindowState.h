#pragma once
// The window's saved geometry: read at start and applied when sane, stored on every size change
// and when the window goes, unless the window looks minimised or the values are not sane.
#include "app/settings/Preferences.h"
#include "platform/host/Host.h"

#include <string_view>

namespace Kelmora {

using Platform::WindowGeometry;

namespace WindowKeys {
inline constexpr std::string_view Width = "window.width";
inline constexpr std::string_view Height = "window.height";
inline constexpr std::string_view X = "window.x";
inline constexpr std::string_view Y = "window.y";
}  // namespace WindowKeys

struct WindowState {
    static constexpr std::string_view Title = "Kelmora";
    static bool AreSane(double x, double y, double width, double height);
    static bool IsMinimized(const WindowGeometry& g);
    // The saved geometry, or all four defaults when any value is not sane.
    static WindowGeometry Restore(const Services::Preferences& prefs);
    // Stores g unless it looks minimised or is not sane; true when it was stored.
    static bool SaveNow(Services::Preferences& prefs, const WindowGeometry& g);
};

}  // namespace Kelmora
