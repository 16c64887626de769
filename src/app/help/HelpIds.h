#pragma once
// Ids and classes of the help viewer, shared with the tests and the style sheet.
#include <string_view>

namespace Kelmora::Components::HelpIds {
inline constexpr std::string_view Backdrop = "help-backdrop";
inline constexpr std::string_view Dialog = "help-dialog";
inline constexpr std::string_view Title = "help-title";
inline constexpr std::string_view Close = "help-close";
inline constexpr std::string_view ChapterList = "help-chapters";
inline constexpr std::string_view ChapterPrefix = "help-chapter-";  // + slug
inline constexpr std::string_view ChapterClass = "help-chapter";
inline constexpr std::string_view SelectedSuffix = " help-chapter-selected";
inline constexpr std::string_view Content = "help-content";
inline constexpr std::string_view Loading = "help-loading";
inline constexpr std::string_view Failure = "help-failure";
inline constexpr std::string_view LastError = "help-last-error";
inline constexpr std::string_view Document = "help-document";
// Passed to the page with the viewer's reference: where chapter links are followed.
inline constexpr std::string_view LinkScope = "#help-content";
}  // namespace Kelmora::Components::HelpIds
