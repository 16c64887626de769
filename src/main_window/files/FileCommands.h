#pragma once
// The file commands of the main window: save and save as, open, the STL / OBJ / G-code exports,
// the foreign project import, the model library and the profile traced from
// an image. In the desktop window the host's native dialogs choose paths and the program writes
// the files itself (atomically, after the content is ready); in the browser the page's pickers,
// its save picker and downloads carry the files.
//
// Files: FileCommands.cpp (saving, opening, the replace question), FileExport.cpp,
// FileLibrary.cpp (library, foreign import, image profile). The reference mesh has its own
// commands (workflow/ReferenceCommands.h).
#include "main_window/files/NativeDialogs.h"
#include "model/CeramicModel.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "viewer_bridge/Payloads.h"
#include "workflow/FileTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {
struct LibraryEntry;
}

namespace Kelmora::Components::Layout {

class MainLayout;

using Services::FileType;
namespace FileTypes = Services::FileTypes;
using Services::MaxContourAspect;
using Services::MaxContourPoints;
using Services::MaxImageBytes;
using Services::MaxOpenBytes;
using Services::MaxReferenceMeshBytes;
using Services::MaxReferenceTriangles;
using Services::MinContourAspect;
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

class FileCommands {
public:
    explicit FileCommands(MainLayout& main) : m_(main) {}

    // Saving.
    Platform::Task<void> SaveProject();
    Platform::Task<void> SaveProjectAs();
    Platform::Task<void> SaveProjectInternal(bool saveAs);
    // Stores content (text, or Base64 of bytes) the way the platform allows; sets the status.
    // True when the file was stored under a name the program knows (not a download).
    Platform::Task<bool> SavePickerOrDownload(std::string fileName, std::string content, bool isBase64, FileType type);

    // Before a command replaces the design: true to go on. A dirty design asks
    // Save / Discard / Cancel; Save saves first and goes on only when the save succeeded.
    Platform::Task<bool> ConfirmReplaceDirtyDesign();

    // Opening.
    Platform::Task<void> OpenProject();
    // The loaders (also for the hidden input and tests).
    Platform::Task<bool> LoadProjectFromBytes(std::vector<uint8_t> bytes, std::string fileName);
    Platform::Task<bool> LoadProjectFromText(std::string text, std::string fileName);

    // Exports.
    Platform::Task<void> ExportStl();
    Platform::Task<void> ExportObj();
    Platform::Task<void> ExportGCode();
    bool ExportRunning() const { return exportRunning_; }

    // Foreign import.
    Platform::Task<void> ImportVantrelProject();
    bool ApplyVantrelText(const std::string& fileName, const std::string& json);

    // Model library (the library tab calls these).
    Platform::Task<void> SaveToLibrary();
    Platform::Task<void> LoadFromLibrary(Services::LibraryEntry entry);
    Platform::Task<void> RemoveFromLibrary(Services::LibraryEntry entry);
    Platform::Task<void> OnLibraryFolderChanged(std::string value);
    Platform::Task<void> ResetLibraryFolderToDefault();
    // The desktop folder picker, opened at the library folder: the chosen path, or none (cancelled,
    // failed or busy; the last two say so in the status text). The caller checks and stores it.
    Platform::Task<std::optional<std::string>> PickLibraryFolder();
    bool LibraryEntryExists(std::string_view name) const;
    std::string SuggestUniqueLibraryName(std::string_view baseName) const;

    // Profile from an image.
    Platform::Task<void> OpenIntelligentImagePicker();
    Platform::Task<void> ProcessIntelligentImageDataUrl(std::string dataUrl, std::string name);
    // Puts back the profile and diameter from before the last applied image.
    Platform::Task<bool> UndoImageProfile();
    bool CanUndoImageProfile() const { return imageUndo_.has_value(); }

private:
    struct ExportContent;
    Platform::Task<void> ExportMesh(bool stl);
    Platform::Task<Platform::FileDialogResult> PickSavePathDesktop(std::string fileName, FileType type);
    Platform::Task<Platform::FileDialogResult> PickOpenPathDesktop(std::vector<std::string> extensions, std::string filter);
    NativeDialogs& Dialogs();
    // One file dialog at a time: a second request while one is open gets Busy.
    Platform::Task<Platform::FileDialogResult> ShowFileDialog(Platform::FileDialogRequest request);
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
    bool PickedFile(const Result<Services::OpenPickResult>& reply);

    MainLayout& m_;
    bool exportRunning_ = false;
    struct ImageUndo {
        std::vector<Models::ProfilePoint> Profile;
        double Diameter = 0;
    };
    std::optional<ImageUndo> imageUndo_;
};

}  // namespace Kelmora::Components::Layout
