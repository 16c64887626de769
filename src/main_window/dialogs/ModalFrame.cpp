/*
 * Builds the shared dialog frame and its footer buttons in the render tree. OpenModal leaves the
 * backdrop and the box open so that the caller's body and footer land inside the box, and
 * CloseModal closes those two; the calls must come in pairs. The ids of the backdrop, title and
 * close button are derived from the box's id, so that id has to be unique on the page.
 */
#include "main_window/dialogs/ModalFrame.h"

#include "main_window/dialogs/DialogIds.h"
#include "ports/DialogsPort.h"

namespace Kelmora::Components::Layout {

using namespace Platform;

void OpenModal(RenderTreeBuilder& b, const ModalSpec& spec) {
    const std::string id(spec.Id);
    // The handlers keep their own copy, since callers pass a temporary ModalSpec that is gone when
    // a click arrives.
    auto dismiss = spec.Dismiss;
    b.OpenElement("div");
    b.AddAttribute("class", DialogIds::BackdropClass);
    b.AddAttribute("data-testid", id + std::string(DialogIds::BackdropSuffix));
    if (spec.BackdropDismisses && dismiss) b.OnClick([dismiss] { dismiss(); });
    // Key events bubble, so this one handler on the backdrop also hears Escape from controls
    // inside the box, unless they stop it.
    if (dismiss)
        b.OnKeyDown([dismiss](const KeyboardEventArgs& e) {
            if (e.Key == "Escape" && !e.IsComposing) dismiss();
        });

    b.OpenElement("div");
    b.AddAttribute("class", DialogIds::BoxClass);
    b.AddAttribute("id", id);
    b.AddAttribute("role", "dialog");
    b.AddAttribute("aria-modal", "true");
    b.AddAttribute("aria-labelledby", id + std::string(DialogIds::TitleSuffix));
    // Without this a click inside the box would bubble to the backdrop and dismiss the dialog.
    b.SetEventOptions("click", {.StopPropagation = true});

    b.OpenElement("div");
    b.AddAttribute("class", DialogIds::HeaderClass);
    b.OpenElement("span");
    b.AddAttribute("id", id + std::string(DialogIds::TitleSuffix));
    b.AddContent(spec.Title);
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", DialogIds::SmallButtonClass);
    b.AddAttribute("id", id + std::string(DialogIds::CloseSuffix));
    b.AddAttribute("title", Services::DialogCaptions::Close);
    b.AddAttribute("aria-label", Services::DialogCaptions::Close);
    if (dismiss) b.OnClick([dismiss] { dismiss(); });
    // Passed as markup because plain content would show the entity's letters instead of the sign.
    b.AddMarkupContent(MarkupString("&times;"));
    b.CloseElement();
    b.CloseElement();
}

void CloseModal(RenderTreeBuilder& b) {
    b.CloseElement();  // box
    b.CloseElement();  // backdrop
}

void ModalButton(RenderTreeBuilder& b, std::string_view id, std::string_view caption, bool primary,
                 std::function<void()> onClick, bool autofocus) {
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", primary ? DialogIds::PrimaryButtonClass : DialogIds::SecondaryButtonClass);
    b.AddAttribute("id", id);
    b.AddAttribute("autofocus", autofocus);
    // onClick is called without a test, so it must hold a function.
    b.OnClick([onClick = std::move(onClick)] { onClick(); });
    b.AddContent(caption);
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
