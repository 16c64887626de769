/*
 * Carries out the settings dialog's actions by writing to the settings store, then bringing the
 * window's fields, the page and the viewer into line with it. Open records what it switches off
 * and Close reads that record to put it back, so the two work as a pair through the shared dialog
 * state. Folder changes from typing, browsing and resetting all meet in StoreLibraryFolder. After
 * a design is loaded, one method switches on the features it needs and returns their names, and
 * another turns those names into a dialog.
 */
#include "workflow/SettingsCommands.h"

#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "model/NumberFormat.h"
#include "model/TypedNumber.h"
#include "model/WhiteSpace.h"
#include "ports/DialogsPort.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/PotteryMode.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Kelmora::Services {

namespace {
// An event that carries no boolean counts as false, so the switches below turn their feature off
// for it.
bool IsTrue(const Platform::ChangeEventArgs& e) {
    const bool* b = e.Bool();
    return b && *b;
}

// A relative path is refused before the disk is asked, even if such a folder exists. The
// error_code form of is_directory makes a failed lookup give false where the other form would
// throw.
bool IsUsableFolder(const std::string& text) {
    std::filesystem::path p(text);
    std::error_code ec;
    return p.is_absolute() && std::filesystem::is_directory(p, ec);
}
}  // namespace

SettingsCommands::SettingsCommands(Platform::Dispatcher& dispatcher, AppSettingsService& settings,
                                   const LocalizationService* loc, PageCalls& page, ViewerCalls& viewer, DialogsPort& dialogs,
                                   SettingsFields fields, SettingsLinks links)
    : dispatcher_(dispatcher), settings_(settings), loc_(loc), page_(page), viewer_(viewer), dialogs_(dialogs), f_(fields), links_(std::move(links)) {}

// Without a localization service the key itself is shown.
std::string SettingsCommands::T(std::string_view key) const {
    return loc_ ? std::string(loc_->Text(key)) : std::string(key);
}

void SettingsCommands::Changed() {
    if (links_.Changed) links_.Changed();
}

void SettingsCommands::CloseMenus() {
    if (links_.CloseMenus) links_.CloseMenus();
}

Task<void> SettingsCommands::Open() {
    CloseMenus();
    SettingsDialogState& d = *f_.Dialog;
    // The dialog starts on its first section with no message left from the last visit.
    d.section = SettingsDialogState::FirstSection;
    d.message.reset();
    d.messageIsError = false;
    // The three states are recorded before anything is switched off, because Close has only this
    // record to restore from. A true result also means that links_.Pottery is set, so the call
    // below needs no check of its own.
    const bool pottery = PotteryOn();
    d.openedInPottery = pottery;
    d.openedWithDock = *f_.ProfileDockOpen;
    d.openedWithGraphEditor = *f_.GraphEditorOpen;
    if (pottery) co_await links_.Pottery->TogglePotteryMode();
    *f_.ProfileDockOpen = false;
    *f_.GraphEditorOpen = false;
    d.open = true;
    Changed();
    co_await viewer_.NotifyLayoutChanged();
}

Task<void> SettingsCommands::Close() {
    SettingsDialogState& d = *f_.Dialog;
    d.open = false;
    d.message.reset();
    *f_.ProfileDockOpen = d.openedWithDock;
    *f_.GraphEditorOpen = d.openedWithGraphEditor;
    // The call is a toggle, so it is made only if the mode was on at opening and is off now; with
    // the mode already on it would switch it off.
    if (d.openedInPottery && links_.Pottery && !PotteryOn()) co_await links_.Pottery->TogglePotteryMode();
    Changed();
    co_await viewer_.NotifyLayoutChanged();
}

// Both results go to the dialog's message line, with the file's path on success and the store's
// error text on failure. The status text is left as it was.
void SettingsCommands::SaveToFile() {
    SettingsDialogState& d = *f_.Dialog;
    std::string error;
    if (settings_.SaveToFile(error)) {
        d.message = "✓ " + T("settings.saved") + ": " + settings_.GetSettingsFilePathDisplay();
        d.messageIsError = false;
    } else {
        d.message = T("settings.saveFailed") + error;
        d.messageIsError = true;
    }
    Changed();
}

// Callers clear messageIsError first, since the last check here would take an old error for a new
// one. The view in said is read after an await, so its text must outlive the coroutine; the
// callers pass literals.
Task<void> SettingsCommands::StoreLibraryFolder(std::string folder, std::string_view said) {
    SettingsDialogState& d = *f_.Dialog;
    settings_.SetLibraryFolderPath(folder);
    if (!settings_.LibraryFolderProblem().empty()) {
        // The store found it unusable after all and fell back to the default folder.
        *f_.StatusText = T("settings.libraryFolderRefused") + folder;
        d.message = *f_.StatusText;
        d.messageIsError = true;
    } else {
        d.message.reset();
    }
    // The library is reloaded after a refusal too, because the folder in use may then have changed
    // to the default.
    if (links_.ReloadLibrary) co_await links_.ReloadLibrary();
    // An error message, from the refusal above or set during the reload, keeps the success line
    // out of the status text.
    if (d.messageIsError && d.message) co_return;
    *f_.StatusText = T(said) + settings_.LibraryFolderPath();
}

Task<void> SettingsCommands::OnLibraryFolderChanged(std::optional<std::string> path) {
    SettingsDialogState& d = *f_.Dialog;
    // No value and blank text both become an empty string, which skips the folder check and
    // reaches the store as the request for the default.
    const std::string text(TrimWhite(path.value_or(std::string())));
    if (!text.empty() && !IsUsableFolder(text)) {
        *f_.StatusText = T("settings.libraryFolderRefused") + text;
        d.message = *f_.StatusText;
        d.messageIsError = true;
        co_return;
    }
    d.messageIsError = false;
    co_await StoreLibraryFolder(text, "settings.libraryFolderSet");
}

Task<void> SettingsCommands::ResetLibraryFolderToDefault() {
    f_.Dialog->messageIsError = false;
    co_await StoreLibraryFolder(std::string(), "settings.libraryFolderReset");
}

Task<void> SettingsCommands::BrowseLibraryFolder() {
    SettingsDialogState& d = *f_.Dialog;
    if (!(links_.IsDesktop && links_.IsDesktop()) || !links_.PickFolder) {
        // A browser's folder picker hands the page the files but never the folder's path.
        *f_.StatusText = T("files.libBrowseUnavailable");
        d.message = *f_.StatusText;
        d.messageIsError = true;
        co_return;
    }
    // PickFolder returns none for a failure as well as for a cancel. The text from before the pick
    // is kept so that a change in it can tell the two apart.
    const std::string said = *f_.StatusText;
    std::optional<std::string> picked = co_await links_.PickFolder();
    if (picked) {
        co_await OnLibraryFolderChanged(std::move(picked));
    } else if (*f_.StatusText != said) {
        // A failed or refused pick; a cancelled one says nothing.
        d.message = *f_.StatusText;
        d.messageIsError = true;
    }
}

bool SettingsCommands::PotteryOn() const { return links_.Pottery && links_.Pottery->ModeOn(); }

std::string SettingsCommands::BrowseTitle() const {
    return T(links_.IsDesktop && links_.IsDesktop() ? "files.libFolderDialogTitle" : "files.libBrowseUnavailable");
}

Task<void> SettingsCommands::OnDefaultPrinterChanged(std::optional<std::string> key) {
    if (key && links_.DefaultPrinterChanged) co_await links_.DefaultPrinterChanged(*key);
}

void SettingsCommands::OnExportQualityChanged(Models::MeshQuality quality) {
    settings_.SetDefaultExportQuality(quality);
    *f_.ExportQuality = quality;
}

std::optional<double> SettingsCommands::ParseNumber(std::string_view text) { return ParseTypedNumber(text); }

// The fallback covers both an event without text and text that does not parse.
double SettingsCommands::ParseDouble(const Platform::ChangeEventArgs& e, double fallback) {
    if (const std::string* t = e.Text())
        if (auto v = ParseNumber(*t)) return *v;
    return fallback;
}

// The result is a CSS length in rem, which is relative to the font size of the page's root
// element.
std::string SettingsCommands::UiTextScaleArgument(double scale) { return FormatFixed(scale, 2, 2) + "rem"; }

// The scale is read back from the store, so the page gets the value the store holds, whichever
// setter ran before.
Task<void> SettingsCommands::ApplyUiTextScale() { co_await page_.SetUiTextScale(UiTextScaleArgument(settings_.UiTextScale())); }

// Text that is not yet a number, as while typing, changes neither the store nor the page.
Task<void> SettingsCommands::OnUiTextScaleChanged(const Platform::ChangeEventArgs& e) {
    const std::string* t = e.Text();
    if (!t) co_return;
    auto v = ParseTypedNumber(*t);
    if (!v) co_return;
    settings_.SetUiTextScaleLive(*v);
    co_await ApplyUiTextScale();
}

Task<void> SettingsCommands::SetUiTextScalePreset(double value) {
    settings_.SetUiTextScale(value);
    co_await ApplyUiTextScale();
}

void SettingsCommands::OnExperimentalPrinterSimChanged(const Platform::ChangeEventArgs& e) {
    settings_.SetExperimentalPrinterSimulation(IsTrue(e));
    // The open tab belongs to the feature just switched off, so the panel moves to the first tab
    // before the window renders again.
    if (!settings_.ExperimentalPrinterSimulation() && *f_.ActiveSideTab == "print-simulation")
        *f_.ActiveSideTab = std::string(links_.FirstSideTab);
    Changed();
}

void SettingsCommands::OnExperimentalMultiLoftChanged(const Platform::ChangeEventArgs& e) {
    settings_.SetExperimentalMultiObjectLoft(IsTrue(e));
    Changed();
}

void SettingsCommands::OnExperimentalVantrelImportChanged(const Platform::ChangeEventArgs& e) {
    settings_.SetExperimentalVantrelImport(IsTrue(e));
    Changed();
}

void SettingsCommands::OnExperimentalPotteryChanged(const Platform::ChangeEventArgs& e) {
    settings_.SetExperimentalPotteryWheel(IsTrue(e));
    // This handler is no coroutine and cannot await the toggle, so it hands it to the dispatcher.
    // Changed below does not wait for the toggle to finish.
    if (!settings_.ExperimentalPotteryWheel() && PotteryOn()) dispatcher_.Spawn(links_.Pottery->TogglePotteryMode());
    Changed();
}

// Switches are only turned on here, never off, and one that is already on is not reported. An
// empty result therefore means that nothing changed.
std::vector<std::string> SettingsCommands::AutoEnableExperimentalsForLoadedModel(const Models::CeramicModel& model) {
    std::vector<std::string> features;
    bool primitives = std::any_of(model.DrawnLayers.begin(), model.DrawnLayers.end(),
                                  [](const auto& layer) { return !layer.Primitives.empty(); });
    // Primitives alone are not enough: the design must also be a loft in primitives mode.
    // Primitives kept in the layers of a design in another mode leave the switch alone.
    if (model.Mode == Models::ModelingMode::Loft && model.LoftingMode == Models::LoftingMode::Primitives && primitives &&
        !settings_.ExperimentalMultiObjectLoft()) {
        settings_.SetExperimentalMultiObjectLoft(true);
        features.push_back(T("settings.featureMultiLoft"));
    }
    if (!model.PotteryMarks.empty() && !settings_.ExperimentalPotteryWheel()) {
        settings_.SetExperimentalPotteryWheel(true);
        features.push_back(T("settings.featurePottery"));
    }
    return features;
}

// One name stands alone. For A, B and C the loop builds A, separator, B, and the last join then
// adds C; for two names only the join is used.
void SettingsCommands::NotifyAutoEnabledExperimentals(const std::vector<std::string>& features, const std::string& sourceName) {
    if (features.empty()) return;
    std::string list = features.back();
    if (features.size() > 1) {
        std::string head;
        for (size_t i = 0; i + 1 < features.size(); ++i) {
            if (i > 0) head += T("settings.listSeparator");
            head += features[i];
        }
        list = head + T("settings.listLastJoin") + features.back();
    }
    // Without a localization service the body is the bare list, and the source name is not shown.
    const std::string body = loc_ ? loc_->Format("settings.autoEnabledBody", {sourceName, list}) : list;
    dialogs_.OpenInfoModal(T("settings.autoEnabledTitle"), body, false);
}

}  // namespace Kelmora::Services
