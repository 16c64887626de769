/*
 * Fixes the element ids of the print tab in one place, so that the renderer and any lookup use the
 * same string. The values are inline constexpr views over literals: including the header in
 * several sources is fine, and the views stay valid for the whole run. An id has to be unique in
 * the page, so a new one must not repeat a value used elsewhere.
 */
#pragma once
// Ids of the print tab's controls (shared with the tests).
#include <string_view>

namespace Kelmora::Components::Layout::PrintIds {

inline constexpr std::string_view Tab = "print-tab";

// Build plate.
inline constexpr std::string_view PlateSection = "plate-section";
inline constexpr std::string_view PlateVisible = "plate-visible";
inline constexpr std::string_view PrinterConfig = "printer-config";  // the configuration G-code uses
inline constexpr std::string_view Manufacturer = "plate-manufacturer";
inline constexpr std::string_view Preset = "plate-preset";
inline constexpr std::string_view ShapeRect = "plate-shape-rect";
inline constexpr std::string_view ShapeRound = "plate-shape-round";
// Width and depth exist only for a rectangular plate and the diameter only for a round one, so a
// lookup has to expect one group to be absent.
inline constexpr std::string_view Width = "plate-width";
inline constexpr std::string_view Depth = "plate-depth";
inline constexpr std::string_view Diameter = "plate-diameter";
inline constexpr std::string_view Height = "plate-height";
// The outer box of the fit line; the next three ids are inside it, and the preset part is left out
// for a generic or unknown printer.
inline constexpr std::string_view Fit = "plate-fit";
inline constexpr std::string_view FitPreset = "plate-fit-preset";
inline constexpr std::string_view FitSize = "plate-fit-size";
inline constexpr std::string_view FitBadge = "plate-fit-badge";
inline constexpr std::string_view GCodeCentre = "plate-gcode-centre";  // the G-code centres elsewhere

// Print path.
inline constexpr std::string_view PathSection = "path-section";
inline constexpr std::string_view PreviewToggle = "path-preview-toggle";
inline constexpr std::string_view PathCaption = "path-gcode-caption";  // what the G-code leaves out
inline constexpr std::string_view LayerHeight = "sim-layer-height";
inline constexpr std::string_view ClayDiameter = "sim-clay-diameter";
inline constexpr std::string_view ClayDensity = "sim-clay-density";
inline constexpr std::string_view Droop = "sim-droop";
inline constexpr std::string_view GravityScale = "sim-gravity";
inline constexpr std::string_view EdgeDrop = "sim-edge-drop";
inline constexpr std::string_view EdgePullback = "sim-edge-pullback";
inline constexpr std::string_view SettleBias = "sim-settle-bias";
inline constexpr std::string_view Smoothing = "sim-smoothing";
inline constexpr std::string_view Jitter = "sim-jitter";
inline constexpr std::string_view Steps = "sim-steps";
inline constexpr std::string_view IdealPath = "sim-ideal-path";
inline constexpr std::string_view Physics = "sim-physics";
// This and the next two are rendered only while the physics simulation is switched on.
inline constexpr std::string_view Stiffness = "sim-stiffness";
inline constexpr std::string_view Damping = "sim-damping";
inline constexpr std::string_view Duration = "sim-duration";
inline constexpr std::string_view ClayColor = "sim-clay-color";
inline constexpr std::string_view ClayColorText = "sim-clay-color-text";
inline constexpr std::string_view TubeMode = "sim-tube";
// Not an id by itself: the number is the index into PrintTab::Swatches, so reordering that array
// changes which colour an id means.
inline constexpr std::string_view SwatchPrefix = "clay-swatch-";  // + 0..5
inline constexpr std::string_view GravityView = "gravity-view";
// Present only while the gravity view is active.
inline constexpr std::string_view RestoreView = "gravity-restore";
inline constexpr std::string_view LastPath = "last-path";
inline constexpr std::string_view LastPathSag = "last-path-sag";

}  // namespace Kelmora::Components::Layout::PrintIds
