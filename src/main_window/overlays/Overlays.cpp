/*
 * Draws three overlays that cover the window, and runs the timer that takes the splash away. Each
 * Render function reads OverlayState and adds nothing when its visibility flag is off, so callers
 * may call them on every render. Elements are opened and closed by hand, and the order of the
 * CloseElement calls alone decides the nesting. The agreement also writes back to the state
 * through its checkbox, and its buttons hand over to the caller's accept and decline.
 * ScheduleSplashDismiss changes the splash flags and asks for a render after each change.
 */
#include "main_window/overlays/Overlays.h"

#include "main_window/dialogs/DialogIds.h"
#include "main_window/overlays/OverlayIds.h"

#include <iostream>

namespace Kelmora::Components::Layout {

using namespace Platform;
namespace Ids = OverlayIds;

void RenderBusyOverlay(RenderTreeBuilder& b, const OverlayState& s) {
    if (!s.exportBusy) return;
    b.OpenElement("div");
    b.AddAttribute("class", Ids::BusyClass);
    b.AddAttribute("id", Ids::Busy);
    b.AddAttribute("role", "status");
    b.AddAttribute("aria-busy", "true");
    b.OpenElement("div");
    b.AddAttribute("class", "busy-box");
    b.AddMarkupContent(MarkupString("<div class=\"busy-spinner\" aria-hidden=\"true\"></div>"));
    b.OpenElement("div");
    b.AddAttribute("id", Ids::BusyTitle);
    b.AddAttribute("class", "busy-title");
    b.AddContent(s.exportOverlayTitle);
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("id", Ids::BusyDetail);
    b.AddAttribute("class", "busy-detail");
    b.AddContent(s.exportOverlayDetail);
    b.CloseElement();
    b.CloseElement();
    b.CloseElement();
}

void RenderSplash(RenderTreeBuilder& b, const OverlayState& s, const SplashTexts& texts) {
    if (!s.splashVisible) return;
    b.OpenElement("div");
    // The base class stays while fading: the result is "splash" at first and "splash
    // splash-fading" once splashFading is set.
    b.AddAttribute("class", std::string(Ids::SplashClass) + (s.splashFading ? std::string(Ids::SplashFadingClass) : ""));
    b.AddAttribute("id", Ids::Splash);
    b.AddAttribute("aria-hidden", "true");
    b.OpenElement("div");
    b.AddAttribute("class", "splash-card");
    b.AddMarkupContent(MarkupString(
        "<svg class=\"splash-art\" viewBox=\"0 0 64 64\" width=\"96\" height=\"96\" aria-hidden=\"true\">"
        "<path d=\"M22 8h20v4c0 4-6 6-6 12 0 5 12 9 12 22 0 8-6 12-16 12S16 54 16 46c0-13 12-17 12-22 0-6-6-8-6-12z\" "
        "fill=\"#b86b45\" stroke=\"#6f3a23\" stroke-width=\"2\"/></svg>"));
    b.OpenElement("div");
    b.AddAttribute("class", "splash-text");
    b.OpenElement("div");
    b.AddAttribute("class", "splash-version");
    // Trailing spaces of the label are dropped because the separator brings its own: "Version  "
    // with "1.2" gives "Version · 1.2". A label made of spaces alone ends up empty, and the
    // empty() test stops the loop there.
    std::string label = texts.VersionLabel;
    while (!label.empty() && label.back() == ' ') label.pop_back();
    b.AddContent(label + " \xC2\xB7 " + texts.Version);
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", "splash-tagline");
    b.AddContent(texts.Tagline);
    b.CloseElement();
    b.CloseElement();
    b.AddMarkupContent(MarkupString("<div class=\"splash-name\">Kelmora</div>"));
    b.AddMarkupContent(MarkupString("<div class=\"splash-bar\" aria-hidden=\"true\"></div>"));
    b.CloseElement();
    b.CloseElement();
}

void RenderAgreement(RenderTreeBuilder& b, OverlayState& s, std::function<Task<void>()> accept,
                     std::function<Task<void>()> decline, const AgreementTexts& texts) {
    // This flag only controls drawing. Neither button clears it here, so accept and decline must
    // change the state themselves if the dialog is to go.
    if (!s.eulaVisible) return;
    namespace D = DialogIds;
    b.OpenElement("div");
    b.AddAttribute("class", D::BackdropClass);
    b.AddAttribute("data-testid", Ids::AgreementBackdrop);
    b.AddAttribute("style", "z-index:4000");
    b.OpenElement("div");
    b.AddAttribute("class", D::BoxClass);
    b.AddAttribute("id", Ids::Agreement);
    b.AddAttribute("role", "dialog");
    b.AddAttribute("aria-modal", "true");
    b.AddAttribute("aria-labelledby", "agreement-heading");
    b.AddAttribute("style", "width:min(720px,94vw)");
    b.SetEventOptions("click", {.StopPropagation = true});
    b.OpenElement("h2");
    b.AddAttribute("id", "agreement-heading");
    b.AddAttribute("class", D::HeaderClass);
    b.AddAttribute("style", "margin:0;font-size:17px");
    b.AddContent(texts.Heading);
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", D::BodyClass);
    b.AddAttribute("style", "padding:0");
    b.OpenElement("div");
    b.AddAttribute("id", Ids::AgreementText);
    b.AddAttribute("tabindex", "0");
    b.AddAttribute("style", "max-height:50vh;overflow:auto;padding:14px;white-space:pre-wrap;font-size:13px");
    b.AddContent(s.eulaText);
    b.CloseElement();
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", D::FooterClass);
    b.AddAttribute("style", "flex-direction:column;align-items:stretch");
    b.OpenElement("label");
    b.AddAttribute("style", "display:flex;gap:8px;align-items:center");
    b.OpenElement("input");
    b.AddAttribute("type", "checkbox");
    b.AddAttribute("id", Ids::AgreementCheck);
    b.AddAttribute("checked", s.eulaAgreeChecked);
    // The handler runs after this function has returned, so it keeps a pointer to the caller's
    // state. That state must outlive the rendered dialog.
    OverlayState* sp = &s;
    b.OnChange([sp](const ChangeEventArgs& e) {
        // An event that carries no bool gives a null pointer and counts as unticked, which keeps
        // Accept disabled.
        const bool* v = e.Bool();
        sp->eulaAgreeChecked = v && *v;
    });
    b.CloseElement();
    b.AddContent(texts.CheckBox);
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("style", "display:flex;justify-content:flex-end;gap:8px");
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", D::SecondaryButtonClass);
    b.AddAttribute("id", Ids::AgreementDecline);
    // Calling an empty std::function would throw, so a missing callback is replaced by a coroutine
    // that finishes at once. Accept does the same.
    b.OnClick([decline] { return decline ? decline() : []() -> Task<void> { co_return; }(); });
    b.AddContent(texts.Decline);
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", D::PrimaryButtonClass);
    b.AddAttribute("id", Ids::AgreementAccept);
    // Follows the checkbox as of this render; a tick takes effect on the button when the dialog is
    // drawn again.
    b.AddAttribute("disabled", !s.eulaAgreeChecked);
    b.OnClick([accept] { return accept ? accept() : []() -> Task<void> { co_return; }(); });
    b.AddContent(texts.Accept);
    b.CloseElement();
    b.CloseElement();
    b.CloseElement();
    b.CloseElement();
    b.CloseElement();
}

Task<void> ScheduleSplashDismiss(Dispatcher& d, OverlayState& s, std::function<void()> render) {
    // Call this only from inside a catch block. The bare throw raises the exception being handled
    // again so that its type can be told apart here; with no exception in flight it would end the
    // program.
    auto log = [](const char* step) {
        try {
            throw;
        } catch (const std::exception& e) {
            std::cerr << "kelmora: splash " << step << " failed: " << e.what() << "; removing it now\n";
        } catch (...) {
            std::cerr << "kelmora: splash " << step << " failed; removing it now\n";
        }
    };
    // Both waits and the first render share one try block, so a failure in any of them skips what
    // is left of the fade and goes straight to the removal.
    try {
        co_await d.Delay(SplashShowFor);
        s.splashFading = true;
        if (render) render();
        co_await d.Delay(SplashFadeFor);
    } catch (...) {
        log("fade");
    }
    // Stands outside both try blocks so that it runs whether or not the fade worked, and before
    // the render, which has to see the flag already cleared.
    s.splashVisible = false;
    // A failing render is logged here and does not leave the task; the flag is already false, so
    // the next successful render omits the splash.
    try {
        if (render) render();
    } catch (...) {
        log("removal");
    }
}

}  // namespace Kelmora::Components::Layout
