#pragma once
// Ids, test ids and class names of the modal dialogs, shared with the tests and the style sheet.
#include <string_view>

namespace Kelmora::Components::Layout::DialogIds {

// The modal frame every dialog of the window uses.
inline constexpr std::string_view BackdropClass = "modal-backdrop";
inline constexpr std::string_view BoxClass = "modal-box";
inline constexpr std::string_view HeaderClass = "modal-header";
inline constexpr std::string_view BodyClass = "modal-body";
inline constexpr std::string_view FooterClass = "modal-footer";
inline constexpr std::string_view SmallButtonClass = "small-button";
inline constexpr std::string_view PrimaryButtonClass = "primary-button";
inline constexpr std::string_view SecondaryButtonClass = "secondary-button";
inline constexpr std::string_view ExtraBlockClass = "info-extra";

// Dialog ids; the backdrop carries the id with BackdropSuffix as its test id, the title TitleSuffix,
// the header's close button CloseSuffix.
inline constexpr std::string_view Info = "info-dialog";
inline constexpr std::string_view Confirm = "confirm-dialog";
inline constexpr std::string_view Tri = "tri-dialog";
inline constexpr std::string_view Prompt = "prompt-dialog";
inline constexpr std::string_view BackdropSuffix = "-backdrop";
inline constexpr std::string_view TitleSuffix = "-title";
inline constexpr std::string_view CloseSuffix = "-close";

// Footer buttons.
inline constexpr std::string_view InfoOk = "info-ok";
inline constexpr std::string_view ConfirmCancel = "confirm-cancel";
inline constexpr std::string_view ConfirmOk = "confirm-ok";
inline constexpr std::string_view TriCancel = "tri-cancel";
inline constexpr std::string_view TriSecond = "tri-second";
inline constexpr std::string_view TriFirst = "tri-first";
inline constexpr std::string_view PromptCancel = "prompt-cancel";
inline constexpr std::string_view PromptOk = "prompt-ok";
// The prompt's text field, addressed by the page.
inline constexpr std::string_view PromptInput = "prompt-input";

}  // namespace Kelmora::Components::Layout::DialogIds
