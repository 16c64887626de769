// The end-user agreement: shown at start until the current version is accepted; declining quits.
#include "app/Agreement.h"
#include "app/AppStartup.h"
#include "app/StartupTrace.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/MainLayout.h"

namespace Kelmora::Components::Layout {

Platform::Task<void> MainLayout::LoadAndCheckEula() {
    // (GCC 12 mishandles a capturing lambda made inside the co_await expression.)
    std::function<Result<std::string>()> read = [path = AgreementPath] { return Services::Agreement::Read(path); };
    Result<std::string> text = co_await GetDispatcher().RunWorker(std::move(read));
    if (!text) {
        // The program stays usable, but the missing agreement is not passed over in silence.
        State.overlays.eulaText.clear();
        StartupTrace::Log("Agreement: not shown", text.Message());
        State.statusText = Loc->Format("status.eulaUnreadable", {text.Message()});
        StateHasChanged();
        co_return;
    }
    State.overlays.eulaText = std::move(*text);
    if (AppSettings->AcceptedEulaVersion() != Services::Agreement::CurrentVersion) {
        State.overlays.eulaVisible = true;
        State.overlays.eulaAgreeChecked = false;
        StateHasChanged();
    }
}

void MainLayout::AcceptEula() {
    // The accept button works only once the box is ticked, whatever the page sent.
    if (!State.overlays.eulaAgreeChecked) {
        State.statusText = T("status.eulaTickFirst");
        return;
    }
    AppSettings->RecordEulaAcceptance(std::string(Services::Agreement::CurrentVersion),
                                      std::string(Services::Agreement::AppVersion));
    State.overlays.eulaVisible = false;
}

Platform::Task<void> MainLayout::DeclineEula() {
    try {
        if (Host && Host->Host) Host->Host->Quit();
    } catch (...) {
    }
    co_await Platform::Dispatcher::YieldOnce();
    if (!IsDisposed()) {
        State.statusText = T("status.eulaDeclined");
        StateHasChanged();
    }
}

}  // namespace Kelmora::Components::Layout
