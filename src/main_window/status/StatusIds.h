#pragma once
// Ids and classes of the status bar, shared with the tests and the style sheet.
#include <string_view>

namespace Kelmora::Components::Layout::StatusIds {

inline constexpr std::string_view Bar = "status-bar";
inline constexpr std::string_view BarClass = "status-bar";
inline constexpr std::string_view CellClass = "status-cell";
inline constexpr std::string_view Document = "status-document";
inline constexpr std::string_view Height = "status-height";
inline constexpr std::string_view Scale = "status-scale";
inline constexpr std::string_view Mode = "status-mode";
inline constexpr std::string_view Display = "status-display";
inline constexpr std::string_view Text = "status-text";

// Fixed texts of the bar.
inline constexpr std::string_view UnsavedMarker = " \xE2\x80\xA2";  // a bullet after the name
inline constexpr std::string_view UnsavedTooltip = "Unsaved changes";
inline constexpr std::string_view HeightLabel = "Height ";
inline constexpr std::string_view ScaleLabel = "Scale ";
inline constexpr std::string_view Times = "\xC3\x97";

}  // namespace Kelmora::Components::Layout::StatusIds
