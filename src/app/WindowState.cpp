/*
 * Decides which window geometry may be stored and which may be applied. Saving and restoring share
 * one range check, so stored values that have since been damaged or edited are judged by the same
 * limits as a live window.
 */
#include "app/WindowState.h"

#include <cmath>

namespace Kelmora {

bool WindowState::AreSane(double x, double y, double width, double height) {
    if (std::isnan(x) || std::isnan(y) || std::isnan(width) || std::isnan(height)) return false;
    // The limits are inclusive and also reject infinities: 600 by 400 at -1000, -1000 passes,
    // while a width of 599 fails whatever the other values are.
    return width >= 600 && width <= 10000 && height >= 400 && height <= 10000 && x >= -1000 && x <= 10000 &&
           y >= -1000 && y <= 10000;
}

bool WindowState::IsMinimized(const WindowGeometry& g) {
    return g.Width < 200 || g.Height < 200 || g.X < -1000 || g.Y < -1000;
}

WindowGeometry WindowState::Restore(const Services::Preferences& prefs) {
    WindowGeometry def;
    WindowGeometry g;
    g.Width = prefs.GetDouble(WindowKeys::Width, def.Width);
    g.Height = prefs.GetDouble(WindowKeys::Height, def.Height);
    g.X = prefs.GetDouble(WindowKeys::X, def.X);
    g.Y = prefs.GetDouble(WindowKeys::Y, def.Y);
    if (!AreSane(g.X, g.Y, g.Width, g.Height)) return def;
    return g;
}

bool WindowState::SaveNow(Services::Preferences& prefs, const WindowGeometry& g) {
    if (IsMinimized(g)) return false;
    if (!AreSane(g.X, g.Y, g.Width, g.Height)) return false;
    // Both checks come before the first write, so a refused geometry leaves the four stored values
    // as they were.
    prefs.SetDouble(WindowKeys::X, g.X);
    prefs.SetDouble(WindowKeys::Y, g.Y);
    prefs.SetDouble(WindowKeys::Width, g.Width);
    prefs.SetDouble(WindowKeys::Height, g.Height);
    return true;
}

}  // namespace Kelmora
