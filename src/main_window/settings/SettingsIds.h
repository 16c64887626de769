/*
 * Names the settings dialog's tabs and elements in one place, so that the drawing code and
 * whatever looks the elements up use the same text. Most constants are complete ids, the tab names
 * are keys held in the dialog's state, and the prefixes become ids once a suffix is added. All
 * resulting ids must differ from each other.
 */
#pragma once
// Element ids and keys of the settings dialog (tests and the page find the controls by them).
#include <string_view>

namespace Kelmora::Components::Layout::SettingsIds {

// The three tabs; the first is where the dialog opens (MainState's first settings section).
inline constexpr std::string_view TabGeneral = "general";
// Drawing compares the state's section with these keys, so a changed key must be changed wherever
// a section is set.
inline constexpr std::string_view TabRendering = "rendering";
inline constexpr std::string_view TabExperimental = "experimental";
// The key "rendering" gives the id "settings-tab-rendering".
inline constexpr std::string_view TabPrefix = "settings-tab-";  // followed by the tab key

inline constexpr std::string_view Panel = "settings-panel";
// The panel's aria-labelledby points to this id, so the title gives the dialog its spoken name.
inline constexpr std::string_view Title = "settings-title";
inline constexpr std::string_view Close = "settings-close";
inline constexpr std::string_view CloseFooter = "settings-close-footer";
inline constexpr std::string_view Content = "settings-content";
inline constexpr std::string_view SaveToFile = "settings-save-file";
// Present only while there is a message to show, so a lookup may find nothing.
inline constexpr std::string_view Message = "settings-message";

// General tab.
inline constexpr std::string_view TextScaleSlider = "settings-text-scale";
inline constexpr std::string_view TextScaleValue = "settings-text-scale-value";
// Shares its start with the id of the value text above; the two can't clash as long as the
// suffixes are numbers.
inline constexpr std::string_view TextScalePresetPrefix = "settings-text-scale-";  // 100, 115, 130, 150
inline constexpr std::string_view Height = "settings-default-height";
inline constexpr std::string_view Diameter = "settings-default-diameter";
inline constexpr std::string_view Wall = "settings-default-wall";
inline constexpr std::string_view Bottom = "settings-default-bottom";
inline constexpr std::string_view ClosedSolid = "settings-default-closed-solid";
inline constexpr std::string_view OpenTop = "settings-default-open-top";
inline constexpr std::string_view LibraryFolder = "settings-library-folder";
inline constexpr std::string_view LibraryBrowse = "settings-library-browse";
inline constexpr std::string_view LibraryReset = "settings-library-reset";
inline constexpr std::string_view MeshQuality = "settings-mesh-quality";
inline constexpr std::string_view ExportQuality = "settings-export-quality";
inline constexpr std::string_view Printer = "settings-default-printer";
inline constexpr std::string_view SurfaceColor = "settings-surface-color";
// The colour written out as text, beside the input that changes it.
inline constexpr std::string_view SurfaceColorText = "settings-surface-color-text";
inline constexpr std::string_view FilePath = "settings-file-path";

// Experimental tab.
inline constexpr std::string_view ExpPottery = "settings-exp-pottery";
inline constexpr std::string_view ExpPrinterSim = "settings-exp-printer-sim";
inline constexpr std::string_view ExpMultiLoft = "settings-exp-multi-loft";
inline constexpr std::string_view ExpForeignImport = "settings-exp-foreign-import";

// Rendering tab: one id per field ("render-" and the field's name; lights "render-key-intensity").
inline constexpr std::string_view RenderPrefix = "render-";
// This id and the four below begin like the field ids, so no rendering field may be named copy,
// reset, paste, apply or status.
inline constexpr std::string_view RenderCopy = "render-copy";
inline constexpr std::string_view RenderReset = "render-reset";
inline constexpr std::string_view RenderPaste = "render-paste";
inline constexpr std::string_view RenderApply = "render-apply";
inline constexpr std::string_view RenderStatus = "render-status";

}  // namespace Kelmora::Components::Layout::SettingsIds
