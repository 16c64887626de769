#pragma once
// The pick-shapes dialog: which starter shapes (profiles or cross-sections) the shape editors
// offer. One ticked row per offered shape; the ticks stay staged until accepted.
#include "platform/Ui.h"

#include <cstddef>
#include <string>

namespace Kelmora::Components::Layout {

class MainLayout;

// The list look the choosing dialogs share.
namespace PickListIds {
inline constexpr const char* ListClass = "pick-list";
inline constexpr const char* RowClass = "pick-row";
inline constexpr const char* GlyphClass = "pick-glyph";
}  // namespace PickListIds

namespace PickShapesIds {
inline constexpr const char* Dialog = "pick-shapes";
inline constexpr const char* List = "pick-shapes-list";
inline constexpr const char* Accept = "pick-shapes-accept";
inline constexpr const char* Cancel = "pick-shapes-cancel";
// The check box of the entry at that place in the list.
inline std::string Box(std::size_t index) { return "pick-shape-" + std::to_string(index); }
}  // namespace PickShapesIds

// Draws the dialog while State.pickShapesOpen.
void RenderPickShapes(Platform::RenderTreeBuilder& b, MainLayout& main);

}  // namespace Kelmora::Components::Layout
