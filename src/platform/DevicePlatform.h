#pragma once
// What the host reports as the device platform. Kelmora's own hosts are the GTK window and a
// browser; the others are kept so that a query from elsewhere still has a name.
#include <cstdint>

namespace Kelmora::Platform {

enum class DevicePlatform : int32_t { Unknown = 0, Android, iOS, MacCatalyst, macOS, WinUI, Tizen, Gtk, Browser };

}  // namespace Kelmora::Platform
