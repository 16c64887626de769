#pragma once
// Commands behind the settings dialog that are not the settings store's own: the library folder,
// the default printer and the export quality.
#include "model/Enums.h"
#include "platform/Ui.h"

#include <optional>
#include <string>

namespace Kelmora::Components::Layout {
class MainLayout;
}

namespace Kelmora::Components::Layout::SettingsCommands {

// A blank text selects the default library folder; any other text must be the full path of an
// existing folder, or it is refused (the folder in use stays) with a message. A folder taken is
// stored, the library reloaded and named in the status text.
Platform::Task<void> OnLibraryFolderChanged(MainLayout& m, std::optional<std::string> path);
Platform::Task<void> ResetLibraryFolderToDefault(MainLayout& m);
// The window's folder picker, its folder checked and stored as a typed one; the browser has no
// picker that gives a path, so there the path stays typed and the status says so.
Platform::Task<void> BrowseLibraryFolder(MainLayout& m);
// The browse buttons' tooltip: what the picker is for, or why the browser has none.
std::string BrowseTitle(MainLayout& m);

// Stores the key; a key of the preset table also becomes the build plate of the open design.
Platform::Task<void> OnDefaultPrinterChanged(MainLayout& m, std::optional<std::string> key);

// The stored default first, then the quality in use.
void OnExportQualityChanged(MainLayout& m, Models::MeshQuality quality);

}  // namespace Kelmora::Components::Layout::SettingsCommands
