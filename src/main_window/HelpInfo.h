#pragma once
// The Help menu's information entries: the quick start, the list of shortcuts and the about text,
// shown in the information notice in the interface language. Only the about text shows the
// notice's extra block (the program's name and version).
#include "platform/Component.h"
#include "ports/DialogsPort.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout {

using TextLookup = std::function<std::string(std::string_view key)>;

namespace HelpKeys {
inline constexpr std::string_view QuickStartTitle = "help.quickStartTitle";
inline constexpr std::string_view QuickStart = "help.quickStart";
inline constexpr std::string_view ShortcutsTitle = "help.shortcutsTitle";
inline constexpr std::string_view Shortcuts = "help.shortcuts";
inline constexpr std::string_view AboutTitle = "help.aboutTitle";
inline constexpr std::string_view About = "help.about";
}  // namespace HelpKeys

inline constexpr std::string_view ApplicationVersion = "0.1.0";

void HelpQuickStart(Services::DialogsPort& dialogs, const TextLookup& t);
void HelpShortcuts(Services::DialogsPort& dialogs, const TextLookup& t);
void HelpAbout(Services::DialogsPort& dialogs, const TextLookup& t);

// The about notice's extra block.
Platform::MarkupString AboutBlock();

}  // namespace Kelmora::Components::Layout
