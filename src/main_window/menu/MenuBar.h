#pragma once
// The menu bar: a mark, the five menus drawn from the entry table, the display-mode buttons, and
// the appearance group (surface colour, export quality, reference visibility). It holds no logic:
// entries run their commands, the flags live in MainState.
#include "app/localization/LocalizationService.h"
#include "main_window/menu/MenuEntries.h"
#include "platform/Ui.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Components::Layout {

namespace MenuIds {
inline constexpr std::string_view Mark = "menu-mark";
inline constexpr std::string_view DropdownSuffix = "-dropdown";  // after the menu button's id
inline constexpr std::string_view LanguagePrefix = "language-";  // + the language code
inline constexpr std::string_view DisplayModePrefix = "display-";  // + the mode name
inline constexpr std::string_view SurfaceColor = "surface-color";
inline constexpr std::string_view ExportQuality = "export-quality";
inline constexpr std::string_view TemplateToggle = "template-toggle";
inline constexpr std::string_view ActiveClass = "active";
inline constexpr std::string_view CheckMark = "\xE2\x9C\x93";
}  // namespace MenuIds

// An icon of the window's icon set (class icon-<name>), hidden from screen readers.
void RenderMenuIcon(Platform::RenderTreeBuilder& b, std::string_view name);

struct MenuBarProps {
    Platform::Component* Owner = nullptr;  // receives the drop-down's value
    MainState* State = nullptr;
    MenuCommands* Commands = nullptr;  // the entries', display modes', language's and colour's
    bool ForeignImportOn = false, PotteryWheelOn = false;
    std::function<std::string(std::string_view)> T;
    std::vector<Services::LanguageOption> Languages;
    std::string CurrentCulture;
};

void RenderMenuBar(Platform::RenderTreeBuilder& b, const MenuBarProps& p);

// The display-mode buttons' texts.
std::string_view DisplayModeLabelKey(std::string_view mode);

}  // namespace Kelmora::Components::Layout
