#pragma once
// The pattern library dialog: the patterns folder, an import button with the last action's
// result, and one row per user pattern (preview, name, delete). The list is read from the
// library on every render.
#include "platform/Ui.h"

namespace Kelmora::Services {
class PatternLibraryCommands;
}

namespace Kelmora::Components::Layout {

namespace PatternLibraryIds {
inline constexpr const char* Dialog = "pattern-library";
inline constexpr const char* Folder = "pattern-library-folder";
inline constexpr const char* Import = "pattern-library-import";
inline constexpr const char* Message = "pattern-library-message";
inline constexpr const char* List = "pattern-library-list";
inline constexpr const char* Empty = "pattern-library-empty";
inline constexpr const char* RowPrefix = "pattern-row-";        // + pattern id
inline constexpr const char* DeletePrefix = "pattern-delete-";  // + pattern id
inline constexpr const char* CloseButton = "pattern-library-done";
inline constexpr const char* RowClass = "pick-row";
inline constexpr const char* PreviewClass = "pick-preview";
}  // namespace PatternLibraryIds

// Draws the dialog while its state is open.
void RenderPatternLibrary(Platform::RenderTreeBuilder& b, Services::PatternLibraryCommands& commands);

}  // namespace Kelmora::Components::Layout
