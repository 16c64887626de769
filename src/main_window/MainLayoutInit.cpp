// The main component's initialisation: the starting design with the user's defaults, the option
// lists and printer presets, the language and settings subscriptions, and the library listing.
#include "app/Agreement.h"
#include "app/AppStartup.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "files/ModelLibrary.h"
#include "main_window/ErrorStatus.h"
#include "main_window/MainLayout.h"
#include "meshing/ModelingService.h"
#include "printing/AnalysisService.h"
#include "printing/Printability.h"
#include "printing/PrinterConfigService.h"
#include "texturing/TextureService.h"
#include "workflow/FileCommands.h"

namespace Kelmora::Components::Layout {

void MainLayout::OnInitialized() {
    AppSettings = &Service<Services::AppSettingsService>();
    Loc = &Service<Services::LocalizationService>();
    Modeling = &Service<Services::ModelingService>();
    Textures = &Service<Services::TextureService>();
    PrinterConfigs = &Service<Services::PrinterConfigService>();
    Library = TryService<Services::LibraryService>();
    Host = TryService<HostAccess>();
    Printability = TryService<Services::PrintabilityCheck>();
    Analysis = TryService<Services::AnalysisService>();
    SyncPrintTexts();
    if (AgreementPath.empty()) AgreementPath = Services::Agreement::DefaultPath();
    dialogs_ = std::make_unique<Dialogs>(GetDispatcher(), State.dialogs, RedrawCall(), CloseMenusCall());
    // An error that escapes a handler or a started command is logged by the dispatcher and shown
    // in the status text; the window keeps running.
    // The hook that was there before (a test's recorder) still hears every error.
    previousErrorHook_ = GetDispatcher().GetErrorHook();
    GetDispatcher().SetErrorHook([this, alive = AliveToken(), previous = previousErrorHook_](const Platform::ErrorInfo& e) {
        if (previous) previous(e);
        if (alive.expired()) return;
        ShowEscapedError(State, e);
        StateHasChanged();
    });
    SetUpDocument();
}

Platform::Task<void> MainLayout::OnInitializedAsync() {
    State.model = Modeling->CreateNewModel(std::string(StartupModelName));
    AppSettings->ApplyDefaultsToNewModel(&State.model);
    State.textures1D = Textures->Get1DTextures();
    State.textures2D = Textures->Get2DTextures();
    State.printerPresets = PrinterConfigs->GetPresets();
    if (!State.printerPresets.empty()) State.printerConfig = State.printerPresets.front();
    State.exportQuality = AppSettings->DefaultExportQuality();
    State.surfaceColorHex = AppSettings->DefaultSurfaceColorHex();
    cultureSub_ = Loc->CultureChanged.Connect([this] { HandleCultureChanged(); });
    settingsSub_ = AppSettings->Changed.Connect([this] { HandleAppSettingsChanged(); });
    ReportSettingsLoadIssue();
    co_await ReloadLibraryAsync();
    State.initialized = true;
}

Platform::Task<void> MainLayout::ReloadLibraryAsync() { co_await Files().ReloadLibrary(); }

void MainLayout::ReportSettingsLoadIssue() {
    const Services::SettingsLoadIssue& issue = AppSettings->LoadIssue();
    using K = Services::SettingsLoadIssue::Kind;
    if (issue.What == K::Unreadable) State.statusText = Loc->Format("status.settingsUnreadable", {issue.Detail});
    else if (issue.What == K::OddValues) State.statusText = Loc->Format("status.settingsOddValues", {issue.Detail});
    else if (auto folder = AppSettings->RejectedStoredLibraryFolder())
        State.statusText = Loc->Format("status.libraryFolderRejected", {*folder});
}

}  // namespace Kelmora::Components::Layout
