#pragma once
// The settings dialog's commands: opening and closing it (it puts back what it closed), the
// explicit save to file, the library folder, the default printer and export quality, the text
// scale and the experimental switches, and their switching-on for a loaded design. The settings
// store persists every setter at once; these commands add what the window does around it.
#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "platform/Dispatcher.h"
#include "platform/Events.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

class AppSettingsService;
class LocalizationService;
class PageCalls;
class ViewerCalls;
class DialogsPort;
class PotteryMode;

using Platform::Task;

// The settings dialog's own state: open, its tab, its message line and what opening it closed.
struct SettingsDialogState {
    static constexpr const char* FirstSection = "general";
    bool open = false;
    std::string section = FirstSection;
    std::optional<std::string> message;
    bool messageIsError = false;
    bool openedInPottery = false, openedWithDock = false, openedWithGraphEditor = false;
};

// The window's fields these commands work on (all must be set).
struct SettingsFields {
    SettingsDialogState* Dialog = nullptr;
    std::string* StatusText = nullptr;
    Models::MeshQuality* ExportQuality = nullptr;
    std::string* ActiveSideTab = nullptr;
    bool* ProfileDockOpen = nullptr;
    bool* GraphEditorOpen = nullptr;
};

// What the commands ask of the window and the commands they call. Empty members do nothing.
struct SettingsLinks {
    std::function<void()> CloseMenus;
    std::function<void()> Changed;  // render again
    std::function<Task<void>()> ReloadLibrary;
    // The printer command: stores the default, puts its plate on and fits the design into it.
    std::function<Task<void>(std::string key)> DefaultPrinterChanged;
    std::string_view FirstSideTab;  // where a tab that goes away falls back to
    std::function<bool()> IsDesktop;  // the window host's dialogs are there
    // The desktop folder picker: the chosen path, or none (a failure says so in the status text).
    std::function<Task<std::optional<std::string>>()> PickFolder;
    // Left while the dialog is open and when its switch goes off; none: there is no pottery mode.
    PotteryMode* Pottery = nullptr;
};

class SettingsCommands {
public:
    SettingsCommands(Platform::Dispatcher& dispatcher, AppSettingsService& settings, const LocalizationService* loc,
                     PageCalls& page, ViewerCalls& viewer, DialogsPort& dialogs, SettingsFields fields, SettingsLinks links);

    // The dialog closes the pottery mode, the dock and the graph editor while open.
    Task<void> Open();
    void CloseMenus();
    // A text in the interface language.
    std::string T(std::string_view key) const;
    Task<void> Close();
    void SaveToFile();

    // A blank text selects the default library folder; any other text must be the full path of an
    // existing folder, or it is refused (the folder in use stays) with a message. A folder taken is
    // stored, the library reloaded and named in the status text.
    Task<void> OnLibraryFolderChanged(std::optional<std::string> path);
    Task<void> ResetLibraryFolderToDefault();
    // The window's folder picker, its folder checked and stored as a typed one; the browser has no
    // picker that gives a path, so there the path stays typed and the status says so.
    Task<void> BrowseLibraryFolder();
    // The browse buttons' tooltip: what the picker is for, or why the browser has none.
    std::string BrowseTitle() const;
    // Stores the key; a key of the preset table also becomes the build plate of the open design.
    Task<void> OnDefaultPrinterChanged(std::optional<std::string> key);
    // The stored default first, then the quality in use.
    void OnExportQualityChanged(Models::MeshQuality quality);

    // The text scale: live while the slider moves, stored from a preset; the page follows.
    Task<void> ApplyUiTextScale();
    Task<void> OnUiTextScaleChanged(const Platform::ChangeEventArgs& e);
    Task<void> SetUiTextScalePreset(double value);
    static std::string UiTextScaleArgument(double scale);

    void OnExperimentalPrinterSimChanged(const Platform::ChangeEventArgs& e);
    void OnExperimentalMultiLoftChanged(const Platform::ChangeEventArgs& e);
    void OnExperimentalVantrelImportChanged(const Platform::ChangeEventArgs& e);
    void OnExperimentalPotteryChanged(const Platform::ChangeEventArgs& e);
    // A loaded design that needs a switched-off feature switches it on; the names of those switched.
    std::vector<std::string> AutoEnableExperimentalsForLoadedModel(const Models::CeramicModel& model);
    void NotifyAutoEnabledExperimentals(const std::vector<std::string>& features, const std::string& sourceName);

    // A typed number (model/TypedNumber.h); ParseDouble gives fallback for text that is none.
    static std::optional<double> ParseNumber(std::string_view text);
    static double ParseDouble(const Platform::ChangeEventArgs& e, double fallback);

private:
    bool PotteryOn() const;
    // said: the status text's key for a folder that was taken.
    Task<void> StoreLibraryFolder(std::string folder, std::string_view said);
    void Changed();

    Platform::Dispatcher& dispatcher_;
    AppSettingsService& settings_;
    const LocalizationService* loc_;
    PageCalls& page_;
    ViewerCalls& viewer_;
    DialogsPort& dialogs_;
    SettingsFields f_;
    SettingsLinks links_;
};

}  // namespace Kelmora::Services
