#pragma once
// The dialogs port of the main window: asking stores the question in DialogState, leaves one
// completion source pending and asks for a render; answering hides the dialog and completes the
// source. The waiting command resumes later on the dispatcher, never inside the answering call.
#include "main_window/dialogs/DialogState.h"
#include "platform/Events.h"

#include <functional>

namespace Kelmora::Components::Layout {

class Dialogs final : public Services::DialogsPort {
public:
    // render asks the main component for a render; closeMenus closes the menu bar's menus.
    Dialogs(Platform::Dispatcher& dispatcher, DialogState& state, std::function<void()> render,
            std::function<void()> closeMenus);

    void OpenInfoModal(std::string title, std::string text, bool showExtraBlock) override;
    void CloseInfoModal();

    Platform::Task<bool> ConfirmAsync(std::string title, std::string message, std::string okCaption,
                                      std::string cancelCaption) override;
    Platform::Task<TriResult> ConfirmThreeAsync(std::string title, std::string message, std::string firstCaption,
                                                std::string secondCaption, std::string cancelCaption) override;
    Platform::Task<std::optional<std::string>> PromptAsync(std::string title, std::string message, std::string initialText,
                                                           std::string okCaption, std::string cancelCaption) override;

    void ResolveConfirm(bool answer);
    void ResolveTri(TriResult answer);
    // A blank answer (empty or only white space) counts as no answer; any other text passes unchanged.
    void ResolvePrompt(std::optional<std::string> answer);
    // Enter answers with the text typed so far, Escape with no text; keys of an input-method
    // composition and every other key do nothing.
    void OnPromptKeyDown(const Platform::KeyboardEventArgs& e);

    static constexpr const char* SubmitKey = "Enter";
    static constexpr const char* CancelKey = "Escape";

private:
    Platform::Dispatcher& dispatcher_;
    DialogState& s_;
    std::function<void()> render_;
    std::function<void()> closeMenus_;
};

}  // namespace Kelmora::Components::Layout
