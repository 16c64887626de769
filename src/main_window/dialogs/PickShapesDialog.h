#pragma once
// The pick-shapes dialog: which starter shapes (profiles or cross-sections) the shape editors
// offer. One ticked row per offered shape; the ticks stay staged until accepted.
#include "platform/Ui.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Kelmora::Services {
class AppSettingsService;
class TextsPort;
}  // namespace Kelmora::Services

namespace Kelmora::Components::Layout {

// The dialog's state: the offered rows (key, glyph, name), the ticks staged so far and what
// Accept does with them.
struct PickShapesState {
    bool open = false;
    std::string title;
    std::vector<std::tuple<std::string, std::string, std::string>> items;
    std::set<std::string> staged;
    std::function<void(std::set<std::string>)> onConfirm;
};

void OpenPickShapes(PickShapesState& s, std::string title, std::vector<std::tuple<std::string, std::string, std::string>> items,
                    const std::set<std::string>& enabled, std::function<void(std::set<std::string>)> onConfirm);
// The dialog over the starter profiles or the cross-section shapes, ticked as the settings enable
// them; its Accept stores the ticked ones in the settings.
void PickStarterShapes(PickShapesState& s, Services::AppSettingsService& settings, const Services::TextsPort& texts);
void PickCrossSectionShapes(PickShapesState& s, Services::AppSettingsService& settings, const Services::TextsPort& texts);
void StagePickShape(PickShapesState& s, const std::string& key, bool ticked);
void ConfirmPickShapes(PickShapesState& s);
void CancelPickShapes(PickShapesState& s);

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

// Draws the dialog while it is open; intro: the line above the list.
void RenderPickShapes(Platform::RenderTreeBuilder& b, PickShapesState& s, std::string_view intro);

}  // namespace Kelmora::Components::Layout
