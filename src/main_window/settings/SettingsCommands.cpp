/*
 * Checks and applies changes to the library folder, the default printer and the export quality. A
 * typed or picked folder goes through OnLibraryFolderChanged and then Store, while a reset goes to
 * Store directly with no path. Results reach the user through statusText and through
 * settingsMessage with its error flag, which are set together on a refusal.
 */
#include "main_window/settings/SettingsCommands.h"

#include "app/settings/AppSettingsService.h"
#include "files/FileNames.h"
#include "main_window/MainLayout.h"
#include "main_window/files/FileCommands.h"
#include "workflow/PrintCommands.h"
#include "model/BuildPlate.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"

#include <filesystem>
#include <system_error>

namespace Kelmora::Components::Layout::SettingsCommands {

namespace {
// A relative path is refused because its meaning would change with the working directory. The
// error_code overload makes a failed lookup count as "not a folder" instead of throwing.
bool IsUsableFolder(const std::string& text) {
    std::filesystem::path p(text);
    std::error_code ec;
    return p.is_absolute() && std::filesystem::is_directory(p, ec);
}

// Both callers await this at once, which keeps the string behind the folder reference alive. They
// also clear the error flag first, so a flag found set after the reload is a new one.
Platform::Task<void> Store(MainLayout& m, const std::string& folder) {
    m.AppSettings->SetLibraryFolderPath(folder);
    if (!m.AppSettings->LibraryFolderProblem().empty()) {
        // The store found it unusable after all and fell back to the default folder.
        m.State.statusText = m.T("settings.libraryFolderRefused") + folder;
        m.State.settingsMessage = m.State.statusText;
        m.State.settingsMessageIsError = true;
    } else {
        m.State.settingsMessage.reset();
    }
    co_await m.ReloadLibraryAsync();
    // Ends here after a refusal, so that the success text doesn't replace the reason.
    if (m.State.settingsMessageIsError && m.State.settingsMessage) co_return;
    // The path is read back from the store because an empty argument stands for the default folder
    // and would name nothing.
    m.State.statusText = m.T("settings.libraryFolderSet") + m.AppSettings->LibraryFolderPath();
}
}  // namespace

Platform::Task<void> OnLibraryFolderChanged(MainLayout& m, std::optional<std::string> path) {
    const std::string text(TrimWhite(path.value_or(std::string())));
    if (!text.empty() && !IsUsableFolder(text)) {
        m.State.statusText = m.T("settings.libraryFolderRefused") + text;
        m.State.settingsMessage = m.State.statusText;
        m.State.settingsMessageIsError = true;
        co_return;
    }
    m.State.settingsMessageIsError = false;
    co_await Store(m, text);
}

Platform::Task<void> ResetLibraryFolderToDefault(MainLayout& m) {
    m.State.settingsMessageIsError = false;
    co_await Store(m, std::string());
}

Platform::Task<void> BrowseLibraryFolder(MainLayout& m) {
    if (!m.IsDesktopPlatform()) {
        // A browser's folder picker hands the page the files but never the folder's path.
        m.State.statusText = m.T("files.libBrowseUnavailable");
        m.State.settingsMessage = m.State.statusText;
        m.State.settingsMessageIsError = true;
        co_return;
    }
    // A copy, to be compared after the await: with nothing picked, a changed status text is the
    // only sign that the picker reported something.
    const std::string said = m.State.statusText;
    std::optional<std::string> picked = co_await m.Files().PickLibraryFolder();
    if (picked) {
        co_await OnLibraryFolderChanged(m, std::move(picked));
    } else if (m.State.statusText != said) {
        // A failed or refused pick; a cancelled one says nothing.
        m.State.settingsMessage = m.State.statusText;
        m.State.settingsMessageIsError = true;
    }
}

std::string BrowseTitle(MainLayout& m) {
    return m.T(m.IsDesktopPlatform() ? "files.libFolderDialogTitle" : "files.libBrowseUnavailable");
}

Platform::Task<void> OnDefaultPrinterChanged(MainLayout& m, std::optional<std::string> key) {
    // The printer command stores the setting, puts the plate on and fits the design into it.
    if (key) co_await m.Print().OnDefaultPrinterChanged(*key);
}

void OnExportQualityChanged(MainLayout& m, Models::MeshQuality quality) {
    m.AppSettings->SetDefaultExportQuality(quality);
    // The window state holds its own copy of the quality, which the store's setter isn't given
    // here.
    m.State.exportQuality = quality;
}

}  // namespace Kelmora::Components::Layout::SettingsCommands
