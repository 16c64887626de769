#pragma once
// The busy overlay of an export, the splash and the end-user agreement overlay, drawn from
// OverlayState by the main component, and the splash's timed dismissal.
#include "main_window/overlays/OverlayState.h"
#include "platform/Ui.h"

#include <functional>
#include <string>

namespace Kelmora::Components::Layout {

// No buttons, no handlers: it stays until the export clears exportBusy.
void RenderBusyOverlay(Platform::RenderTreeBuilder& b, const OverlayState& s);

struct SplashTexts {
    std::string VersionLabel;  // before the version
    std::string Version;
    std::string Tagline;       // the second line
};
// No handlers: it cannot be dismissed early.
void RenderSplash(Platform::RenderTreeBuilder& b, const OverlayState& s, const SplashTexts& texts);

struct AgreementTexts {
    std::string Heading = "End-user licence agreement";
    std::string CheckBox = "I have read and accept the agreement";
    std::string Decline = "Decline and quit";
    std::string Accept = "Accept";
};
// The backdrop dismisses nothing; only the two buttons act. The text is shown as plain text.
void RenderAgreement(Platform::RenderTreeBuilder& b, OverlayState& s, std::function<Platform::Task<void>()> accept,
                     std::function<Platform::Task<void>()> decline, const AgreementTexts& texts = {});

inline constexpr Platform::Milliseconds SplashShowFor{5000};
inline constexpr Platform::Milliseconds SplashFadeFor{600};

// Fades the splash after SplashShowFor and removes it SplashFadeFor later, asking for a render at
// each step. The splash always goes: when a step fails the failure is logged and it goes at once.
// The caller keeps s alive until the task ends (the main component's InvokeAsync holds it).
Platform::Task<void> ScheduleSplashDismiss(Platform::Dispatcher& d, OverlayState& s, std::function<void()> render);

}  // namespace Kelmora::Components::Layout
