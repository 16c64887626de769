/*
 * Draws the information notice and the yes/no, three-way and text questions from DialogState into
 * the render tree. Each dialog function returns without output while its visible flag is false;
 * otherwise it opens the modal frame, writes body and footer, and closes the footer before the
 * frame. Drawing leaves the flags alone: the handlers call Dialogs, which lowers them and answers
 * the waiting command. Those handlers run after the function has returned, so the Dialogs object,
 * and for the prompt the DialogState, must outlive the rendered tree.
 */
#include "main_window/dialogs/DialogViews.h"

#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/ModalFrame.h"

namespace Kelmora::Components::Layout {

using namespace Platform;
namespace Ids = DialogIds;

namespace {
void Body(RenderTreeBuilder& b, const std::string& text) {
    b.OpenElement("div");
    b.AddAttribute("class", Ids::BodyClass);
    b.AddContent(text);
    b.CloseElement();
}
// Leaves its div open: the caller adds the buttons and then closes it before CloseModal, which
// closes just the box and the backdrop.
void OpenFooter(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", Ids::FooterClass);
}
}  // namespace

void RenderInfoDialog(RenderTreeBuilder& b, const DialogState& s, Dialogs& d, const MarkupString& extraBlock) {
    if (!s.infoVisible) return;
    Dialogs* dp = &d;
    OpenModal(b, {Ids::Info, s.infoTitle, [dp] { dp->CloseInfoModal(); }});
    if (s.infoExtraBlock) {
        b.OpenElement("div");
        b.AddAttribute("class", Ids::ExtraBlockClass);
        b.AddMarkupContent(extraBlock);
        b.CloseElement();
    }
    Body(b, s.infoBody);
    OpenFooter(b);
    ModalButton(b, Ids::InfoOk, Services::DialogCaptions::Close, true, [dp] { dp->CloseInfoModal(); }, true);
    b.CloseElement();
    CloseModal(b);
}

void RenderConfirmDialog(RenderTreeBuilder& b, const DialogState& s, Dialogs& d) {
    if (!s.confirmVisible) return;
    Dialogs* dp = &d;
    // Leaving through the frame counts as a refusal, the same false the Cancel button gives, so
    // the waiting command still gets an answer.
    OpenModal(b, {Ids::Confirm, s.confirmTitle, [dp] { dp->ResolveConfirm(false); }});
    Body(b, s.confirmMessage);
    OpenFooter(b);
    ModalButton(b, Ids::ConfirmCancel, s.confirmCancelLabel, false, [dp] { dp->ResolveConfirm(false); });
    ModalButton(b, Ids::ConfirmOk, s.confirmOkLabel, true, [dp] { dp->ResolveConfirm(true); }, true);
    b.CloseElement();
    CloseModal(b);
}

void RenderTriDialog(RenderTreeBuilder& b, const DialogState& s, Dialogs& d) {
    if (!s.triVisible) return;
    Dialogs* dp = &d;
    OpenModal(b, {Ids::Tri, s.triTitle, [dp] { dp->ResolveTri(TriResult::Cancel); }});
    Body(b, s.triMessage);
    OpenFooter(b);
    ModalButton(b, Ids::TriCancel, s.triCancelLabel, false, [dp] { dp->ResolveTri(TriResult::Cancel); });
    ModalButton(b, Ids::TriSecond, s.triSecondLabel, false, [dp] { dp->ResolveTri(TriResult::SecondChoice); });
    ModalButton(b, Ids::TriFirst, s.triFirstLabel, true, [dp] { dp->ResolveTri(TriResult::FirstChoice); }, true);
    b.CloseElement();
    CloseModal(b);
}

void RenderPromptDialog(RenderTreeBuilder& b, DialogState& s, Dialogs& d) {
    if (!s.promptVisible) return;
    Dialogs* dp = &d;
    DialogState* sp = &s;
    OpenModal(b, {Ids::Prompt, s.promptTitle, [dp] { dp->ResolvePrompt(std::nullopt); }});
    b.OpenElement("div");
    b.AddAttribute("class", Ids::BodyClass);
    b.OpenElement("div");
    b.AddAttribute("style", "margin-bottom:8px");
    b.AddContent(s.promptMessage);
    b.CloseElement();
    b.OpenElement("input");
    b.AddAttribute("type", "text");
    b.AddAttribute("id", Ids::PromptInput);
    // An empty message would leave the field without an accessible name, so the title stands in.
    b.AddAttribute("aria-label", s.promptMessage.empty() ? s.promptTitle : s.promptMessage);
    b.AddAttribute("style", "width:100%;box-sizing:border-box");
    b.AddAttribute("autofocus");
    // The input event fires as the text changes, so promptValue is current when Enter is pressed
    // inside the field; a change event would come too late for that.
    b.BindValue(s.promptValue, "input");
    // Enter and Escape are the prompt's own: they must not reach the frame's Escape as well.
    b.OnKeyDown([dp](const KeyboardEventArgs& e) { dp->OnPromptKeyDown(e); }, {.StopPropagation = true});
    b.CloseElement();
    b.CloseElement();
    OpenFooter(b);
    ModalButton(b, Ids::PromptCancel, s.promptCancelLabel, false, [dp] { dp->ResolvePrompt(std::nullopt); });
    // Reads promptValue through the pointer at the click, not the text present when the dialog was
    // drawn. No autofocus is asked for here because the input above has it.
    ModalButton(b, Ids::PromptOk, s.promptOkLabel, true, [dp, sp] { dp->ResolvePrompt(sp->promptValue); });
    b.CloseElement();
    CloseModal(b);
}

}  // namespace Kelmora::Components::Layout
