// The settings dialog's commands (workflow/SettingsCommands.h) get the window's fields; the
// dialog is drawn from their context.
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/MainLayout.h"
#include "main_window/settings/SettingsDialog.h"
#include "workflow/FileCommands.h"
#include "workflow/PotteryMode.h"
#include "workflow/PrintCommands.h"
#include "workflow/SettingsCommands.h"

namespace Kelmora::Components::Layout {

// Made once, on first use, which the first render brings about. SetUpPottery must come earlier:
// the pottery pointer is copied below and would otherwise stay null for good.
Services::SettingsCommands& MainLayout::SettingsCmds() {
    if (settingsCommands_) return *settingsCommands_;
    Services::SettingsFields f;
    f.Dialog = &State.settings;
    f.StatusText = &State.statusText;
    f.ExportQuality = &State.exportQuality;
    f.ActiveSideTab = &State.activeSidePanelTab;
    // Given by pointer, so the settings commands can both read and change whether the dock and the
    // graph editor are open.
    f.ProfileDockOpen = &State.profileDockOpen;
    f.GraphEditorOpen = &State.graphEditorOpen;
    Services::SettingsLinks links;
    links.CloseMenus = CloseMenusCall();
    links.Changed = RedrawCall();
    // The links call back into the window when they are used, not when they are made. Files(), for
    // instance, is not touched until a library folder is picked.
    links.ReloadLibrary = [this] { return ReloadLibraryAsync(); };
    links.FirstSideTab = StateKeys::FirstSideTab;
    links.IsDesktop = [this] { return IsDesktopPlatform(); };
    links.PickFolder = [this] { return Files().PickLibraryFolder(); };
    links.Pottery = pottery_.get();
    // The printer commands are made when first used (their services may be missing until then).
    links.DefaultPrinterChanged = [this](std::string key) { return Print().OnDefaultPrinterChanged(std::move(key)); };
    settingsCommands_ = std::make_unique<Services::SettingsCommands>(GetDispatcher(), *AppSettings, Loc, *page_, *viewer_,
                                                                     DialogsPort(), f, std::move(links));
    return *settingsCommands_;
}

void MainLayout::AddSettingsHooks(FrameHooks& h) {
    // The context is copied into the hook. Its status is that of this render, while the dialog's
    // own state is reached by pointer and is current when drawn.
    SettingsDialogContext c;
    c.Receiver = this;
    c.State = &State.settings;
    c.Settings = AppSettings;
    c.Commands = &SettingsCmds();
    c.Rendering = &Rendering();
    c.Status = FieldStatus();
    h.Settings = [c](Platform::RenderTreeBuilder& b) { RenderSettingsDialog(b, c); };
}

}  // namespace Kelmora::Components::Layout
