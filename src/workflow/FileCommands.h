#pragma once
// The file commands of the window: save and save as, open, the STL / OBJ / G-code exports,
// the foreign project import, the model library and the profile traced from
// an image. In the desktop window the host's native dialogs choose paths and the program writes
// the files itself (atomically, after the content is ready); in the browser the page's pickers,
// its save picker and downloads carry the files.
//
// The window hands in the fields it keeps (FileFields), the services and the calls it owns.
//
// Files: FileCommands.cpp (saving, opening, the replace question), FileExport.cpp,
// FileLibrary.cpp (library, foreign import, image profile). The reference mesh has its own
// commands (workflow/ReferenceCommands.h).
#include "files/ModelLibrary.h"
#include "files/ProjectFile.h"
#include "model/CeramicModel.h"
#include "model/PrinterConfig.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "viewer_bridge/Payloads.h"
#include "workflow/FileTypes.h"
#include "workflow/ModelLibraryPort.h"
#include "workflow/NativeDialogs.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

struct LibraryEntry;
class LibraryService;
class AppSettingsService;
class LocalizationService;
class ModelingService;
class GCodeService;
class Document;
class PageCalls;
class ViewerCalls;
class DialogsPort;
class SettingsCommands;

using Platform::Task;

inline constexpr double MaxModelDiameter = 600;  // mm
// The hidden file input the page opens when it has no picker of its own.
inline constexpr std::string_view HiddenOpenInputId = "kel-open-input";

// The folder a desktop dialog starts in for a file name (by its extension); empty on any failure.
std::string InitialSaveDirectory(std::string_view fileName);
// The media type for a lower-case image extension with its dot: .png, .jpg / .jpeg, .webp.
std::optional<std::string_view> MimeFromImageExt(std::string_view extension);
// The extension of a file name's last path element, lower case, with its dot; empty when none.
std::string LowerExtension(std::string_view fileName);
// The data URL rebuilt from its decoded bytes with the media type of the name's extension;
// refuses a URL that is not Base64, an unknown extension and more than maxBytes decoded bytes.
Result<std::string> RebuildImageDataUrl(std::string_view dataUrl, std::string_view fileName, uint64_t maxBytes = MaxImageBytes);

// A path chosen in a save dialog with its file name through the one name rule (the folder kept).
std::string CleanChosenSavePath(std::string_view path);

// The extensions the open dialogs and pickers offer.
std::vector<std::string> ProjectExtensions();
std::vector<std::string> ForeignExtensions();

// The window's fields these commands work on (all must be set).
struct FileFields {
    Models::CeramicModel* Model = nullptr;
    Models::PrinterConfig* Printer = nullptr;  // what G-code export uses
    Models::MeshQuality* ExportQuality = nullptr;
    std::optional<std::string>* LastSavedStem = nullptr;
    std::optional<LibraryEntry>* ActiveLibraryEntry = nullptr;
    std::vector<LibraryEntry>* LibraryEntries = nullptr;  // the library's listing
    int* SelectedLayerIndex = nullptr;
    std::string* StatusText = nullptr;
    // The busy overlay an export shows.
    bool* ExportBusy = nullptr;
    std::string* ExportTitle = nullptr;
    std::string* ExportDetail = nullptr;
    // The profile traced from an image: the image shown and the line under it.
    std::optional<std::string>* ImageDataUrl = nullptr;
    std::optional<std::string>* ImageStatus = nullptr;
    bool* ImageStatusIsError = nullptr;
    bool* ImageBusy = nullptr;  // the page is tracing its outline
};

// What the commands ask of the window. Empty members do nothing.
struct FileLinks {
    std::function<void()> CloseMenus;
    std::function<void()> Changed;  // render again
    std::function<bool()> IsDesktop;  // the host's native dialogs choose paths
    // A design put in without the document's replace (the foreign import): the editors and tabs follow.
    std::function<void()> DesignReplaced;
    // The native dialogs a test put in; none: the host's.
    std::function<NativeDialogs*()> InjectedDialogs;
};

// The services the commands use; the pointers may be null where a service is optional.
struct FileServices {
    Platform::Dispatcher* Dispatcher = nullptr;
    Document* Doc = nullptr;
    PageCalls* Page = nullptr;
    ViewerCalls* Viewer = nullptr;
    DialogsPort* Dialogs = nullptr;
    SettingsCommands* Settings = nullptr;  // switches on what a loaded design needs
    AppSettingsService* AppSettings = nullptr;
    const LocalizationService* Loc = nullptr;
    const ModelingService* Modeling = nullptr;
    const LibraryService* Library = nullptr;
    const GCodeService* GCode = nullptr;
    Platform::Host* Host = nullptr;
};

class FileCommands : public ModelLibraryPort {
public:
    FileCommands(FileServices services, FileFields fields, FileLinks links);
    ~FileCommands();

    // Saving.
    Task<void> SaveProject();
    Task<void> SaveProjectAs();
    Task<void> SaveProjectInternal(bool saveAs);
    // Stores content (text, or Base64 of bytes) the way the platform allows; sets the status.
    // True when the file was stored under a name the program knows (not a download).
    Task<bool> SavePickerOrDownload(std::string fileName, std::string content, bool isBase64, FileType type);

    // Before a command replaces the design: true to go on. A dirty design asks
    // Save / Discard / Cancel; Save saves first and goes on only when the save succeeded.
    Task<bool> ConfirmReplaceDirtyDesign();

    // Opening.
    Task<void> OpenProject();
    // The loaders (also for the hidden input and tests).
    Task<bool> LoadProjectFromBytes(std::vector<uint8_t> bytes, std::string fileName);
    Task<bool> LoadProjectFromText(std::string text, std::string fileName);

    // Exports.
    Task<void> ExportStl();
    Task<void> ExportObj();
    Task<void> ExportGCode();
    bool ExportRunning() const { return exportRunning_; }

    // Foreign import.
    Task<void> ImportVantrelProject();
    bool ApplyVantrelText(const std::string& fileName, const std::string& json);

    // Model library (the library tab calls these).
    Task<void> SaveToLibrary() override;
    Task<void> LoadFromLibrary(LibraryEntry entry) override;
    Task<void> RemoveFromLibrary(LibraryEntry entry) override;
    // Lists the library folder again (on a worker); an unreadable folder lists nothing.
    Task<void> ReloadLibrary();
    // The desktop folder picker, opened at the library folder: the chosen path, or none (cancelled,
    // failed or busy; the last two say so in the status text). The caller checks and stores it.
    Task<std::optional<std::string>> PickLibraryFolder();
    bool LibraryEntryExists(std::string_view name) const;
    std::string SuggestUniqueLibraryName(std::string_view baseName) const;

    // Profile from an image.
    Task<void> OpenIntelligentImagePicker();
    Task<void> ProcessIntelligentImageDataUrl(std::string dataUrl, std::string name);
    // Puts back the profile and diameter from before the last applied image.
    Task<bool> UndoImageProfile();
    bool CanUndoImageProfile() const { return imageUndo_.has_value(); }

private:
    struct ExportContent;
    Task<void> ExportMesh(bool stl);
    Task<Platform::FileDialogResult> PickSavePathDesktop(std::string fileName, FileType type);
    Task<Platform::FileDialogResult> PickOpenPathDesktop(std::vector<std::string> extensions, std::string filter);
    NativeDialogs& FileDialogs();
    // One file dialog at a time: a second request while one is open gets Busy.
    Task<Platform::FileDialogResult> ShowFileDialog(Platform::FileDialogRequest request);
    // The chosen path cleaned by the name rule; none (with the status set) when the cleaned name
    // would replace another file that the dialog never asked about.
    std::optional<std::string> ChosenSaveTarget(const std::string& chosen);
    bool dialogOpen_ = false;
    std::unique_ptr<NativeDialogs> ownDialogs_;
    void AdoptSavedName(std::string_view savedName, std::string_view extension, uint64_t mark, bool clearDirty);
    std::string T(std::string_view key) const;
    // Formatting outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
    template <class... A>
    std::string F(std::string_view key, const A&... args) const {
        return FormatList(key, {std::string_view(args)...});
    }
    std::string FormatList(std::string_view key, std::initializer_list<std::string_view> args) const;
    void SetStatus(std::string text);
    // Shows why the page's file picker gave no file; true when it gave one with content.
    bool PickedFile(const Result<OpenPickResult>& reply);

    // A loaded project becomes the design; the status names the file.
    Task<void> Adopt(ProjectLoadOutcome loaded, std::string fileName);
    void Changed();
    void CloseMenus();
    bool IsDesktop() const;

    Platform::Dispatcher& dispatcher_;
    Document& doc_;
    PageCalls& page_;
    ViewerCalls& viewer_;
    DialogsPort& dialogs_;
    SettingsCommands& settingsCmds_;
    AppSettingsService* settings_;
    const LocalizationService* loc_;
    const ModelingService* modeling_;
    const LibraryService* library_;
    const GCodeService* gcode_;
    Platform::Host* host_;
    FileLinks links_;
    Models::CeramicModel& model_;
    Models::PrinterConfig& printer_;
    Models::MeshQuality& exportQuality_;
    std::optional<std::string>& lastSavedStem_;
    std::optional<LibraryEntry>& activeLibraryEntry_;
    std::vector<LibraryEntry>& libraryEntries_;
    int& selectedLayer_;
    std::string& statusText_;
    bool& exportBusy_;
    std::string& exportTitle_;
    std::string& exportDetail_;
    std::optional<std::string>& imageDataUrl_;
    std::optional<std::string>& imageStatus_;
    bool& imageStatusIsError_;
    bool& imageBusy_;
    bool exportRunning_ = false;
    struct ImageUndo {
        std::vector<Models::ProfilePoint> Profile;
        double Diameter = 0;
    };
    std::optional<ImageUndo> imageUndo_;
};

}  // namespace Kelmora::Services
