#pragma once
// The side panel's model-library tab: saving the design into the library, the library folder,
// and one card per saved design (a click loads it, its delete button removes it).
#include "files/ModelLibrary.h"
#include "platform/Ui.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {
class ModelLibraryPort;
class SettingsCommands;
}  // namespace Kelmora::Services

namespace Kelmora::Components::Layout {

namespace LibraryIds {
inline constexpr std::string_view Section = "library-section";
inline constexpr std::string_view Save = "library-save";
inline constexpr std::string_view Folder = "library-folder";
inline constexpr std::string_view Browse = "library-browse";
inline constexpr std::string_view Reset = "library-reset";
inline constexpr std::string_view Empty = "library-empty";
inline constexpr std::string_view CardPrefix = "library-card-";      // + position in the list
inline constexpr std::string_view DeletePrefix = "library-delete-";  // + position
inline std::string CardId(size_t i) { return std::string(CardPrefix) + std::to_string(i); }
inline std::string DeleteId(size_t i) { return std::string(DeletePrefix) + std::to_string(i); }
}  // namespace LibraryIds

// A thumbnail is shown only from a PNG or JPEG data URL in Base64; anything else shows none.
bool IsShownThumbnail(std::string_view url);
// The card's date: local "YYYY-MM-DD HH:MM" (an unspecified value as it stands).
std::string LibraryDateText(const Models::DateTime& t);
// The entry the design was loaded from, or last saved to: same project path, letter case aside.
bool IsCurrentEntry(const Services::LibraryEntry& entry, const std::optional<Services::LibraryEntry>& loaded);

struct LibraryTabProps {
    const std::vector<Services::LibraryEntry>* Entries = nullptr;
    const std::optional<Services::LibraryEntry>* Loaded = nullptr;
    std::string FolderPath;
    Services::ModelLibraryPort* Library = nullptr;  // save, load and remove (must be set)
    // The folder field (its text as typed, none when the event had no value), the folder picker
    // and the reset to the default folder; none: the field changes nothing, the buttons are disabled.
    Services::SettingsCommands* Settings = nullptr;
    std::string FolderLabel;
    std::string BrowseLabel, BrowseTitle;  // the tooltip says when there is no picker
    std::string ResetTitle;
};

void RenderLibraryTab(Platform::RenderTreeBuilder& b, const LibraryTabProps& p);

}  // namespace Kelmora::Components::Layout
