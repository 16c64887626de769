/*
 * Asks the main window's questions and delivers their answers. Asking fills the shared
 * DialogState, raises the visible flag, requests a render and suspends the calling coroutine; a
 * Resolve call lowers the flag, takes the completion source out of the state and completes it. The
 * three kinds of question have separate fields, so a new one replaces a pending one of its own
 * kind and leaves the others waiting. The information notice has no source, and no command waits
 * for it.
 */
#include "main_window/dialogs/Dialogs.h"

#include "model/WhiteSpace.h"

namespace Kelmora::Components::Layout {

using namespace Platform;

namespace {
// Takes a pending source out of its field, leaving it empty.
template <class T>
std::optional<CompletionSource<T>> Take(std::optional<CompletionSource<T>>& field) {
    // Moving from an optional leaves it engaged with a moved-from value, so the reset is what
    // makes the field read as empty.
    std::optional<CompletionSource<T>> taken = std::move(field);
    field.reset();
    return taken;
}
}  // namespace

Dialogs::Dialogs(Dispatcher& dispatcher, DialogState& state, std::function<void()> render, std::function<void()> closeMenus)
    : dispatcher_(dispatcher), s_(state), render_(std::move(render)), closeMenus_(std::move(closeMenus)) {}

void Dialogs::OpenInfoModal(std::string title, std::string text, bool showExtraBlock) {
    if (closeMenus_) closeMenus_();
    s_.infoTitle = std::move(title);
    s_.infoBody = std::move(text);
    s_.infoExtraBlock = showExtraBlock;
    s_.infoVisible = true;
    // Commands open notices in the middle of their work, not only from a click.
    if (render_) render_();
}

void Dialogs::CloseInfoModal() { s_.infoVisible = false; }

// A superseded question is answered only once the new one is stored and its render queued,
// so its command resumes with the new question already on screen.
Task<bool> Dialogs::ConfirmAsync(std::string title, std::string message, std::string okCaption, std::string cancelCaption) {
    // Taken out before the new source is stored: overwriting the field would lose the earlier
    // source, and its command would get no answer.
    auto old = Take(s_.confirmPromise);
    s_.confirmTitle = std::move(title);
    s_.confirmMessage = std::move(message);
    s_.confirmOkLabel = std::move(okCaption);
    s_.confirmCancelLabel = std::move(cancelCaption);
    CompletionSource<bool> pending(dispatcher_);
    // The field holds a copy while this coroutine waits on the local one, which relies on copies
    // sharing one result. ResolveConfirm can therefore empty the field without ending the wait.
    s_.confirmPromise = pending;
    s_.confirmVisible = true;
    if (render_) render_();
    if (old) old->TrySetResult(false);
    co_return co_await pending.Wait();
}

Task<TriResult> Dialogs::ConfirmThreeAsync(std::string title, std::string message, std::string firstCaption,
                                           std::string secondCaption, std::string cancelCaption) {
    auto old = Take(s_.triPromise);
    s_.triTitle = std::move(title);
    s_.triMessage = std::move(message);
    s_.triFirstLabel = std::move(firstCaption);
    s_.triSecondLabel = std::move(secondCaption);
    s_.triCancelLabel = std::move(cancelCaption);
    CompletionSource<TriResult> pending(dispatcher_);
    s_.triPromise = pending;
    s_.triVisible = true;
    if (render_) render_();
    if (old) old->TrySetResult(TriResult::Cancel);
    co_return co_await pending.Wait();
}

Task<std::optional<std::string>> Dialogs::PromptAsync(std::string title, std::string message, std::string initialText,
                                                      std::string okCaption, std::string cancelCaption) {
    auto old = Take(s_.promptPromise);
    s_.promptTitle = std::move(title);
    s_.promptMessage = std::move(message);
    s_.promptValue = std::move(initialText);
    s_.promptOkLabel = std::move(okCaption);
    s_.promptCancelLabel = std::move(cancelCaption);
    CompletionSource<std::optional<std::string>> pending(dispatcher_);
    s_.promptPromise = pending;
    s_.promptVisible = true;
    if (render_) render_();
    if (old) old->TrySetResult(std::nullopt);
    co_return co_await pending.Wait();
}

void Dialogs::ResolveConfirm(bool answer) {
    s_.confirmVisible = false;
    // Taking the source empties the field, so a second answer, as from a double click, finds
    // nothing to complete.
    if (auto p = Take(s_.confirmPromise)) p->TrySetResult(answer);
}

void Dialogs::ResolveTri(TriResult answer) {
    s_.triVisible = false;
    if (auto p = Take(s_.triPromise)) p->TrySetResult(answer);
}

void Dialogs::ResolvePrompt(std::optional<std::string> answer) {
    s_.promptVisible = false;
    // The source is taken whatever the answer is, so a blank text ends the question like Cancel
    // instead of leaving the prompt open.
    auto p = Take(s_.promptPromise);
    if (answer && IsBlank(*answer)) answer.reset();
    if (p) p->TrySetResult(std::move(answer));
}

void Dialogs::OnPromptKeyDown(const KeyboardEventArgs& e) {
    // During composition Enter accepts the input method's candidate; answering here would close
    // the prompt on half-typed text.
    if (e.IsComposing) return;
    if (e.Key == SubmitKey) ResolvePrompt(s_.promptValue);
    else if (e.Key == CancelKey) ResolvePrompt(std::nullopt);
}

}  // namespace Kelmora::Components::Layout
