// The main component's lifecycle: first render, disposal, and the service-event re-renders.
#include "main_window/MainLayout.h"

#include "workflow/PotteryMode.h"

#include "app/AppStartup.h"
#include "app/StartupTrace.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "workflow/Document.h"

namespace Kelmora::Components::Layout {

// Ties the window component to the events that redraw it and to its orderly end. The language and
// settings handlers go through InvokeAsync and finish with StateHasChanged, which draws the window
// again from State. OnAfterRenderAsync starts the viewer sequence once, and Dispose takes back
// what initialisation set up, from the document and the error hook to the service subscriptions.
// Checks() settles the platform answers on first use and keeps them for the component's life.
std::string MainLayout::T(std::string_view key) const {
    return Loc ? std::string(Loc->Text(key)) : std::string(key);
}

std::function<void(std::string)> MainLayout::FieldStatus() {
    return [this](std::string text) {
        // The document gets the text before the move below empties it. It also gets an empty text,
        // which otherwise leaves the status line alone and asks for no redraw.
        Doc().KeepStatus(text);
        if (text.empty()) return;
        State.statusText = std::move(text);
        StateHasChanged();
    };
}

Platform::Task<void> MainLayout::OnAfterRenderAsync(bool firstRender) {
    // The sequence asks for redraws itself, so without this test each of them would start it
    // again.
    if (!firstRender) co_return;
    StartupTrace::Log("Main window: first render shown");
    // The shortcut keys are handed to the page beside the first-render steps; nothing waits for them.
    InvokeAsync([this]() -> Platform::Task<void> { co_await AttachShortcutKeys(); });
    co_await RunFirstRenderSequence();
}

PlatformChecks& MainLayout::Checks() {
    if (!platformChecks_) {
        // One answer per run: every main component of the process shares the first checks made.
        static std::shared_ptr<PlatformChecks> shared;
        if (auto injected = TryService<PlatformChecks>()) {
            // The provider keeps ownership of an injected service, hence the deleter that does
            // nothing. The static stays untouched, so these answers do not reach other components.
            platformChecks_ = std::shared_ptr<PlatformChecks>(injected, [](PlatformChecks*) {});
        } else {
            if (!shared) {
                // The host's answers are copied into two flags because the lambda lives on in the
                // static, longer than this component may. With no host the platform is Unknown; a
                // host that is not a desktop one gives Browser.
                const bool desktop = Host && Host->IsDesktopHost();
                const bool known = Host && Host->Host;
                shared = std::make_shared<PlatformChecks>([desktop, known] {
                    if (!known) return Platform::DevicePlatform::Unknown;
                    return desktop ? Platform::DevicePlatform::Gtk : Platform::DevicePlatform::Browser;
                });
            }
            platformChecks_ = shared;
        }
    }
    return *platformChecks_;
}

void MainLayout::Dispose() {
    if (pottery_) pottery_->Dispose();
    ReleaseChrome();
    // The document holds a pointer to State.profileHandlesRef, so it is closed before that
    // reference is released below.
    CloseDocument();
    GetDispatcher().SetErrorHook(previousErrorHook_);
    if (State.profileHandlesRef) {
        State.profileHandlesRef->Release();
        State.profileHandlesRef.reset();
    }
    if (Loc && cultureSub_) Loc->CultureChanged.Disconnect(cultureSub_);
    if (AppSettings && settingsSub_) AppSettings->Changed.Disconnect(settingsSub_);
    // Zero stands for "not connected", so a repeated call disconnects nothing twice.
    cultureSub_ = settingsSub_ = 0;
}

void MainLayout::SetLanguage(const std::string& code) {
    Loc->SetCulture(code);
    CloseAllMenus();
}

void MainLayout::HandleCultureChanged() {
    InvokeAsync([this] {
        // The printing services get their new texts first, so that the redraw already shows them.
        SyncPrintTexts();
        StateHasChanged();
    });
}

void MainLayout::HandleAppSettingsChanged() {
    InvokeAsync(RedrawCall());
}

std::function<void()> MainLayout::RedrawCall() {
    return [this] { StateHasChanged(); };
}

std::function<void()> MainLayout::CloseMenusCall() {
    return [this] { CloseAllMenus(); };
}

void MainLayout::CloseAllMenus() {
    // Only flags change here; a caller that needs a redraw asks for it separately.
    State.fileMenuOpen = State.editMenuOpen = State.viewMenuOpen = State.toolsMenuOpen = State.helpMenuOpen = false;
    State.viewPickerOpen = false;
}

void MainLayout::OpenInfoModal(std::string title, std::string body, bool flag) {
    dialogs_->OpenInfoModal(std::move(title), std::move(body), flag);
}


}  // namespace Kelmora::Components::Layout
