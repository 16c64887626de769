/*
 * Fixed strings that name the side panel's tabs and controls, plus two helpers that build ids from
 * a tab key. One key serves for a tab's button and its body, which differ only in the prefix put
 * before it. Constants whose name ends in Prefix are not complete ids: the code that uses them
 * appends a key, a number or a name. MainState takes its first active tab from ShapeTab.
 */
#pragma once
// Keys of the side-panel tabs and ids of the shape tab's controls (shared with the tests).
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout::SideIds {

// Tab keys, in the order of the tab row. A tab button's id is TabPrefix + key, its body's
// BodyPrefix + key.
inline constexpr std::string_view ShapeTab = "shape";
inline constexpr std::string_view TextureTab = "texture";
inline constexpr std::string_view EffectTab = "effect";
inline constexpr std::string_view AnalysisTab = "analysis";
// The key's text differs from the constant's name: the button's id becomes
// "side-tab-print-simulation", not "side-tab-print".
inline constexpr std::string_view PrintTab = "print-simulation";
inline constexpr std::string_view LibraryTab = "library";
inline constexpr std::string_view TabPrefix = "side-tab-";
inline constexpr std::string_view BodyPrefix = "side-body-";
// Returns an owned string because the joined text exists nowhere else. TextureTab gives
// "side-tab-texture". The key is not checked, so an empty one yields the bare prefix.
inline std::string TabId(std::string_view key) { return std::string(TabPrefix) + std::string(key); }
// Given the same key as TabId, it names the body that belongs to that button: "side-body-texture"
// for TextureTab.
inline std::string BodyId(std::string_view key) { return std::string(BodyPrefix) + std::string(key); }

// Vessel section.
inline constexpr std::string_view VesselReset = "shape-reset";
inline constexpr std::string_view Name = "shape-name";
inline constexpr std::string_view Mode = "shape-mode";
inline constexpr std::string_view Height = "shape-height";
inline constexpr std::string_view Diameter = "shape-diameter";
// Begins with the whole text of Height, as DiameterLimit does with Diameter, so compare complete
// ids; a match on the beginning alone would find both elements.
inline constexpr std::string_view HeightLimit = "shape-height-limit";
inline constexpr std::string_view DiameterLimit = "shape-diameter-limit";
inline constexpr std::string_view ScaleUniform = "shape-scale-uniform";
inline constexpr std::string_view ScaleX = "shape-scale-x";
inline constexpr std::string_view ScaleY = "shape-scale-y";
inline constexpr std::string_view ScaleZ = "shape-scale-z";
inline constexpr std::string_view ScaleFactor = "shape-scale-factor";
inline constexpr std::string_view ScaleApply = "shape-scale-apply";
// The number follows the dash directly, from "shape-scale-quick-0" to "shape-scale-quick-4".
inline constexpr std::string_view QuickScalePrefix = "shape-scale-quick-";  // + 0..4
inline constexpr std::string_view ProfileShape = "shape-profile-shape";
inline constexpr std::string_view Chamfer = "shape-chamfer";

// Starter shapes and profile.
inline constexpr std::string_view StarterSection = "starter-section";
inline constexpr std::string_view StarterPicker = "starter-picker";
inline constexpr std::string_view StarterParam = "starter-param";
// The three ids above begin with this prefix too. A template named "section", "picker" or "param"
// would produce one of them again, so keep those names out of the templates.
inline constexpr std::string_view StarterPrefix = "starter-";  // + template name
inline constexpr std::string_view ProfileSection = "profile-section";
inline constexpr std::string_view ProfileDock = "profile-dock-toggle";
inline constexpr std::string_view DockedNote = "editor-docked-note";

// Loft.
inline constexpr std::string_view LoftingMode = "lofting-mode";
inline constexpr std::string_view LoftSmoothness = "loft-smoothness";
inline constexpr std::string_view LayerSection = "layer-section";
inline constexpr std::string_view LayerList = "layer-list";
// The number is a place in the list, not a lasting identity. Once the layer at position 0 is
// removed, the one that was "layer-row-1" is drawn as "layer-row-0", so an id kept across such an
// edit can point to another layer.
inline constexpr std::string_view LayerRowPrefix = "layer-row-";        // + position in the list
inline constexpr std::string_view LayerHeightPrefix = "layer-height-";  // + position
// Takes the same position as the row and height ids, so the three controls of one layer share
// their number: "layer-row-2", "layer-height-2" and "layer-delete-2".
inline constexpr std::string_view LayerDeletePrefix = "layer-delete-";  // + position
inline constexpr std::string_view LayerAdd = "layer-add";
inline constexpr std::string_view LayerDuplicate = "layer-duplicate";
inline constexpr std::string_view LayerEditorSection = "layer-editor-section";
inline constexpr std::string_view LayerDock = "layer-dock-toggle";
inline constexpr std::string_view LoftRotate = "loft-rotate";
inline constexpr std::string_view LoftRandom = "loft-random";
inline constexpr std::string_view ImageSection = "image-section";
inline constexpr std::string_view ImagePick = "image-pick";
inline constexpr std::string_view ImageStatus = "image-status";
inline constexpr std::string_view ImageProgress = "image-progress";  // filled by the page's contour script

// Wall and base layers.
inline constexpr std::string_view ClosedSolid = "wall-closed";
inline constexpr std::string_view WallThickness = "wall-thickness";
// The bottom's thickness is grouped with the wall ids; the "base-" ids start at BaseOffset.
inline constexpr std::string_view BottomThickness = "wall-bottom";
inline constexpr std::string_view OpenTop = "wall-open-top";
inline constexpr std::string_view BaseOffset = "base-offset";
inline constexpr std::string_view BaseHeight = "base-height";
inline constexpr std::string_view BaseCount = "base-count";
inline constexpr std::string_view BaseRatio = "base-ratio";

}  // namespace Kelmora::Components::Layout::SideIds
