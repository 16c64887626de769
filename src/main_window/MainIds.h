#pragma once
// Stable ids of the elements the application shell draws, shared with the tests.
#include <string_view>

namespace Kelmora::Components::Layout::Ids {
inline constexpr std::string_view HelpButton = "help-open";
inline constexpr std::string_view LanguageMenu = "language-menu";
inline constexpr std::string_view LanguageEntryPrefix = "language-";  // + the language code
}  // namespace Kelmora::Components::Layout::Ids
