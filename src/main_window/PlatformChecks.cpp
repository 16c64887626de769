/*
 * Both checks go through Ask, each with its own cache slot and its own pair of matching platforms.
 */
#include "main_window/PlatformChecks.h"

namespace Kelmora::Components::Layout {

using Platform::DevicePlatform;

bool PlatformChecks::Ask(std::optional<bool>& cache, DevicePlatform first, DevicePlatform second) {
    if (cache) return *cache;
    try {
        ++queries_;
        // An empty query throws after being counted and lands in the catch below, so the cache is
        // filled on either path.
        if (!query_) throw std::bad_function_call();
        const DevicePlatform p = query_();
        cache = p == first || p == second;
    } catch (...) {
        cache = false;
    }
    return *cache;
}

bool PlatformChecks::IsMobilePlatform() { return Ask(mobile_, DevicePlatform::iOS, DevicePlatform::Android); }

bool PlatformChecks::IsDesktopPlatform() { return Ask(desktop_, DevicePlatform::Gtk, DevicePlatform::MacCatalyst); }

}  // namespace Kelmora::Components::Layout
