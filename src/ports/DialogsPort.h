#pragma once
// How commands ask the user: an information notice, and three awaitable questions. Commands hold
// only this port, never the window's components; the main window implements it.
//
// Asking again while a question of the same kind is open answers the open one with its refusal
// (false, Cancel, no text). Answers never resume the asking command inside the answering call.
#include "platform/Dispatcher.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Kelmora::Services {

enum class TriResult : int32_t { Cancel = 0, FirstChoice = 1, SecondChoice = 2 };

class DialogsPort {
public:
    virtual ~DialogsPort() = default;

    // Shows a notice; nothing waits for it. text is plain text.
    virtual void OpenInfoModal(std::string title, std::string text, bool showExtraBlock) = 0;
    virtual Platform::Task<bool> ConfirmAsync(std::string title, std::string message, std::string okCaption,
                                              std::string cancelCaption) = 0;
    virtual Platform::Task<TriResult> ConfirmThreeAsync(std::string title, std::string message, std::string firstCaption,
                                                        std::string secondCaption, std::string cancelCaption) = 0;
    // The typed text, or no text when the user cancelled or left it blank.
    virtual Platform::Task<std::optional<std::string>> PromptAsync(std::string title, std::string message,
                                                                   std::string initialText, std::string okCaption,
                                                                   std::string cancelCaption) = 0;
};

// The default captions: every asking command uses Cancel for its cancelling button.
namespace DialogCaptions {
inline constexpr const char* Ok = "OK";
inline constexpr const char* Cancel = "Cancel";
inline constexpr const char* Second = "No";
inline constexpr const char* Close = "Close";
}  // namespace DialogCaptions

}  // namespace Kelmora::Services
