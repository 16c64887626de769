#pragma once
// The viewport's own controls: the bar at its top (camera reset, grid, ring editor, dimensions and
// the view picker with ten camera views) and the floating dimensions panel.
#include "main_window/common/MainState.h"
#include "main_window/menu/MenuEntries.h"
#include "model/NumberFormat.h"
#include "platform/Ui.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout {

namespace ViewportIds {
inline constexpr std::string_view ResetCamera = "vp-reset-camera";
inline constexpr std::string_view Grid = "vp-grid";
inline constexpr std::string_view RingEditor = "vp-ring-editor";
inline constexpr std::string_view Dimensions = "vp-dimensions";
inline constexpr std::string_view PickerWrap = "view-picker";
inline constexpr std::string_view PickerButton = "view-picker-button";
inline constexpr std::string_view PickerBackdrop = "view-picker-backdrop";
inline constexpr std::string_view PickerPanel = "view-picker-panel";
inline constexpr std::string_view PickerViewPrefix = "view-picker-";  // + the view name
inline constexpr std::string_view PickerAttribute = "data-view-picker";
inline constexpr std::string_view Panel = "dimensions-panel";
inline constexpr std::string_view PanelClose = "dimensions-close";
inline constexpr std::string_view UnitPrefix = "dimensions-unit-";  // + the unit key
inline constexpr std::string_view Anatomy = "dimensions-anatomy";
inline constexpr std::string_view HeightValue = "dim-height";
inline constexpr std::string_view BaseValue = "dim-base";
inline constexpr std::string_view RimValue = "dim-rim";
inline constexpr std::string_view WidestValue = "dim-widest";
inline constexpr std::string_view WidestNote = "dim-widest-note";
inline constexpr std::string_view WallValue = "dim-wall";
inline constexpr std::string_view VolumeValue = "dim-volume";
inline constexpr std::string_view PairSeparator = " \xC3\x97 ";
}  // namespace ViewportIds

struct ViewportProps {
    MainState* State = nullptr;
    std::function<std::string(std::string_view)> T;
    NumberCulture Culture;
    // The buttons' commands (ApplyView, ResetCamera, ToggleGrid, RingEditor, ToggleDimensions,
    // ToggleAnatomy, DimensionUnit; must be set); one that is not there leaves its button disabled.
    MenuCommands* Commands = nullptr;
};

void RenderViewportBar(Platform::RenderTreeBuilder& b, const ViewportProps& p);
// Drawn only while the dimensions are shown.
void RenderDimensionsPanel(Platform::RenderTreeBuilder& b, const ViewportProps& p);

// A height fraction as a whole percentage, halves to the even neighbour (0.125 -> 12).
int WholePercent(double fraction);
// A measured width, or width and depth when the design is oval.
std::string DimensionPair(double widthMm, double depthMm, bool oval, std::string_view unit, const NumberCulture& culture);
bool IsOval(const Models::CeramicModel& model);

}  // namespace Kelmora::Components::Layout
