/*
 * Renders a column of controls beside plain elements that echo what their callbacks last stored,
 * so a browser script can act on a control and read the result by id. The stepper and the
 * drop-down write straight into the fields that the next render reads. The ask buttons go through
 * Ask, which awaits a dialog and stores the reply as text. The dialogs object has to exist before
 * the first render, because BuildRenderTree dereferences it to draw the dialogs.
 */
#include "widgethost/Gallery.h"

#include "editors/CustomDropdown.h"
#include "editors/RangeStepper.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/dialogs/DialogViews.h"

namespace Kelmora::Testing {

using namespace Platform;
using namespace Components;
using namespace Components::Layout;

void Gallery::OnInitialized() {
    // The dialogs work on the same dialogState_ that BuildRenderTree hands to the dialog
    // renderers; the callback gives them a way to redraw this component.
    dialogs_ = std::make_unique<Dialogs>(GetDispatcher(), dialogState_, [this] { StateHasChanged(); }, nullptr);
}

Task<void> Gallery::Ask(std::string kind) {
    if (kind == "confirm") {
        bool ok = co_await dialogs_->ConfirmAsync("Remove entry", "Remove \"Vase\" from the library?", "Remove", "Cancel");
        answer_ = ok ? "true" : "false";
    } else if (kind == "tri") {
        TriResult r = co_await dialogs_->ConfirmThreeAsync("Unsaved changes", "Save \"Vase\" before closing?", "Save",
                                                           "Discard", "Cancel");
        // The page shows the enum's number, so renumbering TriResult changes the text a browser
        // test reads.
        answer_ = std::to_string(static_cast<int>(r));
    } else {
        auto name = co_await dialogs_->PromptAsync("Save to library", "Name of the design", "Vase", "Save", "Cancel");
        // The prefix keeps typed text apart from no answer: typing null gives text:null, an empty
        // name gives text: and a missing value gives null.
        answer_ = name ? "text:" + *name : "null";
    }
    StateHasChanged();
}

void Gallery::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("id", "gallery");
    b.AddAttribute("style", "padding:16px;display:flex;flex-direction:column;gap:12px;max-width:420px");

    b.AddComponent<RangeStepper>([this](RangeStepper& s) {
        s.Id = "g-stepper";
        s.Value = value_;
        s.Min = 0;
        s.Max = 10;
        s.Step = 0.5;
        s.Title = std::string("Wall thickness");
        s.ValueChanged = EventCallback<double>(this, [this](double v) { value_ = v; });
        // Counted apart from value_, so the page shows that the callback fired even when the value
        // ends where it began.
        s.OnAfterChange = EventCallback<>(this, [this] { ++afterChanges_; });
    });
    b.OpenElement("div");
    b.AddAttribute("id", "g-value");
    b.AddContent(FormatNumber(value_));
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("id", "g-after");
    b.AddContent(afterChanges_);
    b.CloseElement();

    b.AddComponent<CustomDropdown<Models::SurfaceEffectType>>([this](CustomDropdown<Models::SurfaceEffectType>& d) {
        d.Id = "g-effect";
        d.Value = effect_;
        d.Items = DropdownTables::Get().EffectTypeItems;
        d.AriaLabel = std::string("Surface effect");
        d.ValueChanged = EventCallback<Models::SurfaceEffectType>(this, [this](Models::SurfaceEffectType v) { effect_ = v; });
    });
    b.OpenElement("div");
    b.AddAttribute("id", "g-effect-value");
    b.AddContent(Models::EnumName(effect_));
    b.CloseElement();

    for (const char* kind : {"confirm", "tri", "prompt"}) {
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", std::string("ask-") + kind);
        // The click handler outlives this pass of the loop, so it captures its own copy of the
        // kind.
        std::string k = kind;
        b.OnClick([this, k]() -> Task<void> { co_await Ask(k); });
        b.AddContent(std::string("Ask ") + kind);
        b.CloseElement();
    }
    b.OpenElement("div");
    b.AddAttribute("id", "g-answer");
    b.AddContent(answer_);
    b.CloseElement();
    b.CloseElement();

    // Drawn after the gallery's div is closed, which keeps the dialogs out of its flex column and
    // its 420px width limit.
    RenderInfoDialog(b, dialogState_, *dialogs_, MarkupString(""));
    RenderConfirmDialog(b, dialogState_, *dialogs_);
    RenderTriDialog(b, dialogState_, *dialogs_);
    RenderPromptDialog(b, dialogState_, *dialogs_);
}

}  // namespace Kelmora::Testing
