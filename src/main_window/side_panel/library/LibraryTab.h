#pragma once
// The side panel's model-library tab: saving the design into the library, the library folder,
// and one card per saved design (a click loads it, its delete button removes it).
#include "files/ModelLibrary.h"
#include "platform/Ui.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::function<Platform::Task<void>()> Save;
    // The folder field (its text as typed, none when the event had no value) and its label.
    std::function<Platform::Task<void>(std::optional<std::string>)> FolderChanged;
    std::string FolderLabel;
    // The folder picker, with its label and tooltip (the tooltip says when there is none).
    std::function<Platform::Task<void>()> Browse;
    std::string BrowseLabel, BrowseTitle;
    // Back to the default folder, with its tooltip.
    std::function<Platform::Task<void>()> Reset;
    std::string ResetTitle;
    std::function<Platform::Task<void>(Services::LibraryEntry)> Load, Remove;
};

void RenderLibraryTab(Platform::RenderTreeBuilder& b, const LibraryTabProps& p);

}  // namespace Kelmora::Components::Layout
