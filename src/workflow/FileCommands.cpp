// Saving, opening and the question before a design is replaced.
#include "workflow/FileCommands.h"
#include "ports/DialogsPort.h"

#include "app/AppStartup.h"
#include "app/localization/LocalizationService.h"
#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/FileService.h"
#include "files/ProjectFile.h"
#include "meshing/ModelingService.h"
#include "model/Base64.h"
#include "viewer_bridge/PageCalls.h"
#include "workflow/Document.h"
#include "workflow/SettingsCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace Kelmora::Services {

using Platform::FileDialogRequest;
using Platform::FileDialogResult;
using Platform::Task;
using Outcome = FileDialogResult::Outcome;
namespace fs = std::filesystem;

// Only the part after the last slash or backslash is searched, so a dot in a folder name does not
// count: "a.b/Pot" gives an empty string, "a.b/Pot.STL" gives ".stl", and "Pot." gives just ".".
std::string LowerExtension(std::string_view fileName) {
    const auto slash = fileName.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(last.substr(dot));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of a UTF-8 name can be where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The extension alone picks the folder: project extensions the project folder, mesh and G-code
// extensions the export folder, and everything else, a name without an extension included, the
// user folder.
std::string InitialSaveDirectory(std::string_view fileName) {
    try {
        const std::string ext = LowerExtension(fileName);
        FileService files;
        FolderResult folder;
        if (ext == FileTypes::Project.Extension || ext == ProjectFile::AlternativeExtension ||
            ext == ProjectFile::JsonExtension)
            folder = files.GetProjectDirectory();
        else if (ext == FileTypes::Stl.Extension || ext == FileTypes::Obj.Extension || ext == FileTypes::GCode.Extension ||
                 ext == ".3mf")
            folder = files.GetExportDirectory();
        else
            folder = files.GetUserDirectory();
        if (!folder) return {};
        return folder->string();
    } catch (...) {
        // The start folder is only a convenience, so an exception here ends as an empty string and
        // does not stop the dialog.
        return {};
    }
}

std::vector<std::string> ProjectExtensions() {
    return {std::string(FileTypes::Project.Extension), std::string(ProjectFile::AlternativeExtension),
            std::string(ProjectFile::JsonExtension)};
}

// The JSON extension is in this list and in ProjectExtensions, so the extension alone does not
// tell the two kinds of file apart.
std::vector<std::string> ForeignExtensions() {
    return {std::string(FileTypes::ForeignExtension), std::string(ProjectFile::JsonExtension)};
}

std::optional<std::string_view> MimeFromImageExt(std::string_view extension) {
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".webp") return "image/webp";
    return std::nullopt;
}

Result<std::string> RebuildImageDataUrl(std::string_view dataUrl, std::string_view fileName, uint64_t maxBytes) {
    const auto mime = MimeFromImageExt(LowerExtension(fileName));
    if (!mime) return Fail(ErrorKind::InvalidData, "not a PNG, JPEG or WebP file");
    // The comma divides the header from the data. Its absence is tested before the header is cut
    // out and searched for the Base64 marker.
    const auto comma = dataUrl.find(',');
    if (dataUrl.substr(0, 5) != "data:" || comma == std::string_view::npos ||
        dataUrl.substr(0, comma).find(";base64") == std::string_view::npos)
        return Fail(ErrorKind::InvalidData, "the image did not arrive as Base64 data");
    // A size far above the limit is refused before decoding.
    if ((comma < dataUrl.size() ? dataUrl.size() - comma - 1 : 0) / 4 * 3 > maxBytes + 3)
        return Fail(ErrorKind::TooLarge, "the image is larger than the limit");
    auto bytes = DecodeBase64(dataUrl.substr(comma + 1));
    if (!bytes) return Fail(ErrorKind::InvalidData, "the image data are damaged");
    if (bytes->empty()) return Fail(ErrorKind::InvalidData, "the image is empty");
    // The check before decoding counts whole groups of four characters and allows three bytes
    // extra, so the exact limit is enforced here. With maxBytes 10, 20 characters (15 bytes) are
    // refused early, while 16 characters (12 by the estimate, against 13) get decoded and are
    // refused here if they hold 11 or 12 bytes.
    if (bytes->size() > maxBytes) return Fail(ErrorKind::TooLarge, "the image is larger than the limit");
    // The URL is written anew from the decoded bytes. The media type named in the incoming header
    // is not carried over or compared with the extension.
    return "data:" + std::string(*mime) + ";base64," + EncodeBase64(*bytes);
}

// The fields and the first six services are dereferenced here and kept as references, so they must
// be set and must outlive this object. The remaining services stay pointers; the code here tests
// the localization, modeling and library services for null before using them.
FileCommands::FileCommands(FileServices sv, FileFields f, FileLinks links)
    : dispatcher_(*sv.Dispatcher), doc_(*sv.Doc), page_(*sv.Page), viewer_(*sv.Viewer), dialogs_(*sv.Dialogs),
      settingsCmds_(*sv.Settings), settings_(sv.AppSettings), loc_(sv.Loc), modeling_(sv.Modeling), library_(sv.Library),
      gcode_(sv.GCode), host_(sv.Host), links_(std::move(links)), model_(*f.Model), printer_(*f.Printer),
      exportQuality_(*f.ExportQuality), lastSavedStem_(*f.LastSavedStem), activeLibraryEntry_(*f.ActiveLibraryEntry),
      libraryEntries_(*f.LibraryEntries), selectedLayer_(*f.SelectedLayerIndex), statusText_(*f.StatusText),
      exportBusy_(*f.ExportBusy), exportTitle_(*f.ExportTitle), exportDetail_(*f.ExportDetail),
      imageDataUrl_(*f.ImageDataUrl), imageStatus_(*f.ImageStatus), imageStatusIsError_(*f.ImageStatusIsError),
      imageBusy_(*f.ImageBusy) {}

FileCommands::~FileCommands() = default;

void FileCommands::Changed() {
    if (links_.Changed) links_.Changed();
}

void FileCommands::CloseMenus() {
    if (links_.CloseMenus) links_.CloseMenus();
}

// Without the link the answer is false, and saving and opening go through the page.
bool FileCommands::IsDesktop() const { return links_.IsDesktop && links_.IsDesktop(); }

// The listing is gathered in a local and assigned in one step, so the window's list keeps its old
// content while the worker runs. With no library service, or after an exception, the list becomes
// empty, and the window renders again in each case.
Task<void> FileCommands::ReloadLibrary() {
    std::vector<LibraryEntry> entries;
    if (const LibraryService* lib = library_) {
        try {
            // The worker's function captures the service pointer only, not this object, so it
            // cannot touch the window's fields from another thread.
            std::function<LibraryListing()> list = [lib] { return lib->LoadAllAsync(); };
            auto listing = co_await dispatcher_.RunWorker(std::move(list));
            entries = std::move(listing.Entries);
        } catch (...) {
            entries.clear();
        }
    }
    libraryEntries_ = std::move(entries);
    Changed();
}

// Without a localization service the key itself is the text, so a status still shows something.
std::string FileCommands::T(std::string_view key) const { return loc_ ? std::string(loc_->Text(key)) : std::string(key); }

// Without a localization service the arguments are dropped and only the key is returned.
std::string FileCommands::FormatList(std::string_view key, std::initializer_list<std::string_view> args) const {
    return loc_ ? loc_->Format(key, args) : std::string(key);
}

void FileCommands::SetStatus(std::string text) {
    statusText_ = std::move(text);
    Changed();
}

// The cases are tested from the most specific to the general one, so a cancelled pick is not
// reported as a read error. A file with no content counts as unreadable, and the page's own reason
// is shown when it gave one.
bool FileCommands::PickedFile(const Result<OpenPickResult>& reply) {
    if (!reply) SetStatus(T("files.pickerFailed") + reply.Message());
    else if (reply->ApiUnavailable) SetStatus(T("files.pickerUnavailable"));
    else if (reply->Cancelled) SetStatus(T("files.noFileChosen"));
    else if (!reply->Ok || reply->Content.empty())
        SetStatus(reply->Reason.empty() ? T("files.couldNotRead") : reply->Reason);
    else return true;
    return false;
}

std::string CleanChosenSavePath(std::string_view path) {
    const fs::path p{std::string(path)};
    const std::string name = p.filename().string();
    const std::string clean = SanitizeFileName(name, Models::DefaultModelName);
    // When the name needs no change the path goes back exactly as chosen, not rebuilt from its
    // parts.
    if (clean == name) return std::string(path);
    return (p.parent_path() / clean).string();
}

std::optional<std::string> FileCommands::ChosenSaveTarget(const std::string& chosen) {
    std::string target = CleanChosenSavePath(chosen);
    std::error_code ec;
    // Only a name changed by the cleaning needs this test. symlink_status looks at the link
    // itself, so a link whose target is gone also counts as a taken name.
    if (target != chosen && fs::exists(fs::symlink_status(target, ec))) {
        SetStatus(F("files.cleanNameTaken", fs::path(target).filename().string()));
        return std::nullopt;
    }
    return target;
}

Task<FileDialogResult> FileCommands::ShowFileDialog(FileDialogRequest request) {
    if (dialogOpen_) co_return FileDialogResult{Outcome::Busy, {}, {}};
    // The flag is set before the dialog is awaited, so a request that arrives while this coroutine
    // is suspended finds it set.
    dialogOpen_ = true;
    // The destructor clears the flag on return and on an exception alike. Without it one failed
    // dialog would make each later request end as Busy.
    struct Closed {
        bool& Open;
        ~Closed() { Open = false; }
    } closed{dialogOpen_};
    co_return co_await FileDialogs().Show(std::move(request));
}

// The injected dialogs are asked for at each call and win over the host's. The host's are created
// at the first need and then kept, so the returned reference stays valid as long as this object.
NativeDialogs& FileCommands::FileDialogs() {
    if (links_.InjectedDialogs)
        if (NativeDialogs* injected = links_.InjectedDialogs()) return *injected;
    if (!ownDialogs_) ownDialogs_ = std::make_unique<HostDialogs>(host_, dispatcher_);
    return *ownDialogs_;
}

Task<FileDialogResult> FileCommands::PickSavePathDesktop(std::string fileName, FileType type) {
    FileDialogRequest r;
    r.Save = true;
    r.Title = T("files.saveDialogTitle");
    r.SuggestedName = fileName;
    r.StartFolder = InitialSaveDirectory(fileName);
    r.FilterName = std::string(type.Description);
    r.Extensions = {std::string(type.Extension)};
    // An exception becomes Unavailable, which SavePickerOrDownload treats as no native dialog, so
    // it goes on to the page's picker.
    try {
        co_return co_await ShowFileDialog(std::move(r));
    } catch (const std::exception& e) {
        co_return FileDialogResult{Outcome::Unavailable, {}, e.what()};
    }
}

Task<FileDialogResult> FileCommands::PickOpenPathDesktop(std::vector<std::string> extensions, std::string filter) {
    FileDialogRequest r;
    r.Save = false;
    r.Title = T("files.openDialogTitle");
    // InitialSaveDirectory reads only the extension, so the rest of this name has no effect and no
    // such file has to exist.
    r.StartFolder = InitialSaveDirectory("x.kel");
    r.FilterName = std::move(filter);
    r.Extensions = std::move(extensions);
    try {
        co_return co_await ShowFileDialog(std::move(r));
    } catch (const std::exception& e) {
        co_return FileDialogResult{Outcome::Unavailable, {}, e.what()};
    }
}

void FileCommands::AdoptSavedName(std::string_view savedName, std::string_view extension, uint64_t mark, bool clearDirty) {
    // A name from the browser's picker comes as the user typed it: the one name rule first.
    const std::string stem = ProjectFile::StemOf(SanitizeFileName(savedName, Models::DefaultModelName));
    // With no usable stem nothing is adopted: the remembered name, the design's name and the
    // unsaved state stay as they were.
    if (stem.empty()) return;
    // The stem is remembered for each file type; only a project file goes on to rename the design
    // and to clear its unsaved state.
    lastSavedStem_ = stem;
    if (LowerExtension(extension) == FileTypes::Project.Extension) {
        if (model_.Name != stem) {
            model_.Name = stem;
        }
        // The mark dates from before the dialog opened, which lets the document tell the edits the
        // file holds from those made while the save was running.
        if (clearDirty) doc_.ClearDirtySince(mark);
    }
}

// ---- saving ---------------------------------------------------------------------------------

Task<void> FileCommands::SaveProject() { co_await SaveProjectInternal(false); }
Task<void> FileCommands::SaveProjectAs() { co_await SaveProjectInternal(true); }

Task<void> FileCommands::SaveProjectInternal(bool saveAs) {
    // The text is a snapshot taken before any dialog, so edits made while one is open are not in
    // the file. A design that cannot be serialized stops here, before the user is asked for a
    // path.
    auto text = ProjectFile::Serialize(model_);
    if (!text) {
        SetStatus(T("files.saveFailed") + text.Message());
        co_return;
    }
    // Both commands ask where to save; they differ only in the suggested name. Save as starts from
    // the design, plain save also takes the last saved stem into account.
    std::string stem;
    if (saveAs) {
        stem = SaveAsName(model_);
        if (stem.empty()) stem = std::string(Models::DefaultModelName);
    } else {
        stem = DefaultProjectStem(lastSavedStem_, model_);
    }
    stem = SanitizeFileStem(stem, Models::DefaultModelName);
    co_await SavePickerOrDownload(stem + std::string(FileTypes::Project.Extension), std::move(*text), false, FileTypes::Project);
}

Task<bool> FileCommands::SavePickerOrDownload(std::string fileName, std::string content, bool isBase64, FileType type) {
    // The edits up to here are what the file holds.
    const uint64_t mark = doc_.EditMark();
    // Three ways are tried in order: the native dialog, the page's save picker, a plain download.
    // Cancelled and Busy end the command, and only Unavailable falls through to the page.
    if (IsDesktop()) {
        FileDialogResult r = co_await PickSavePathDesktop(fileName, type);
        if (r.Kind == Outcome::Cancelled) {
            SetStatus(T("files.saveCancelled"));
            co_return false;
        }
        if (r.Kind == Outcome::Busy) {
            SetStatus(T("files.dialogBusy"));
            co_return false;
        }
        if (r.Kind == Outcome::Chosen) {
            std::optional<std::string> target = ChosenSaveTarget(r.Path);
            if (!target) co_return false;
            r.Path = std::move(*target);
            // The content can be moved into the worker's function because each path from here
            // returns, so the page's way below never sees the emptied string. Base64 is decoded on
            // the worker too.
            std::function<Kelmora::Status()> write = [path = r.Path, content = std::move(content), isBase64]() -> Kelmora::Status {
                if (!isBase64) return WriteFileAtomic(fs::path(path), std::string_view(content));
                auto bytes = DecodeBase64(content);
                if (!bytes) return Fail(ErrorKind::InvalidData, "the content is not Base64");
                return WriteFileAtomic(fs::path(path), std::span<const uint8_t>(*bytes));
            };
            Kelmora::Status written = co_await dispatcher_.RunWorker(std::move(write));
            if (!written) {
                SetStatus(T("files.saveFailed") + written.Message());
                co_return false;
            }
            // The name is adopted only after the write succeeded, and it is taken from the cleaned
            // path, not from the one typed in the dialog.
            AdoptSavedName(fs::path(r.Path).filename().string(), type.Extension, mark, true);
            SetStatus(T("files.savedTo") + r.Path);
            co_return true;
        }
        // No native dialog: the page's way below.
    }

    // The content is not moved here, since the download below still needs it when this call fails.
    auto picked = co_await page_.SaveFileAs(fileName, content, isBase64, std::string(type.Description),
                                                std::string(type.MimeType), std::string(type.Extension));
    if (picked) {
        // An empty name is a successful reply that means the user cancelled. Only an error reply
        // leads on to the download.
        if (picked->empty()) {
            SetStatus(T("files.saveCancelled"));
            co_return false;
        }
        AdoptSavedName(*picked, type.Extension, mark, true);
        SetStatus(T("files.saved") + SanitizeFileName(*picked, Models::DefaultModelName));
        co_return true;
    }
    // No save picker (or it failed): a plain download. The design stays unsaved: the program
    // cannot know where the browser put the file.
    Kelmora::Status downloaded;
    if (isBase64) {
        auto bytes = DecodeBase64(content);
        if (!bytes) downloaded = Fail(ErrorKind::InvalidData, "the content is not Base64");
        else downloaded = co_await page_.DownloadBytes(fileName, std::move(*bytes), std::string(type.MimeType));
    } else {
        downloaded = co_await page_.DownloadText(fileName, std::move(content), std::string(type.MimeType));
    }
    if (!downloaded) {
        SetStatus(T("files.downloadFailed") + downloaded.Message());
        co_return false;
    }
    SetStatus(F("files.downloaded", fileName));
    // A finished download still returns false, and the name is not adopted.
    co_return false;
}

// ---- the question before a design is replaced -------------------------------------------------

Task<bool> FileCommands::ConfirmReplaceDirtyDesign() {
    if (!doc_.IsDirty()) co_return true;
    const TriResult answer = co_await dialogs_.ConfirmThreeAsync(
        T("files.unsavedTitle"), F("files.unsavedMessage", model_.Name), T("files.unsavedSave"),
        T("files.unsavedDiscard"), T("files.cancel"));
    if (answer == TriResult::Cancel) co_return false;
    // The second choice is Discard. Any answer other than this and Cancel is Save and goes on
    // below.
    if (answer == TriResult::SecondChoice) co_return true;
    // SaveProjectInternal returns no result, so the unsaved state read after it tells whether the
    // save worked. A cancelled dialog or a failed write leaves the design dirty and stops the
    // replacement.
    co_await SaveProjectInternal(false);
    // Go on only when the design is safe in a file (a download leaves it unsaved).
    co_return !doc_.IsDirty();
}

// ---- opening --------------------------------------------------------------------------------

Task<void> FileCommands::OpenProject() {
    CloseMenus();
    // The question comes before the file picker, so Cancel ends the command with no file chosen
    // and the design untouched.
    const bool goOn = co_await ConfirmReplaceDirtyDesign();
    if (!goOn) co_return;
    if (IsDesktop()) {
        FileDialogResult r = co_await PickOpenPathDesktop(
ProjectExtensions(), std::string(FileTypes::Project.Description));
        if (r.Kind == Outcome::Cancelled) {
            SetStatus(T("files.noFileChosen"));
            co_return;
        }
        if (r.Kind == Outcome::Busy) {
            SetStatus(T("files.dialogBusy"));
            co_return;
        }
        if (r.Kind == Outcome::Chosen) {
            // The file is read on a worker and with a size bound. The function holds its own copy
            // of the path.
            std::function<Result<std::string>()> read = [path = r.Path] {
                return ReadFileBounded(fs::path(path), ProjectFile::MaxFileBytes);
            };
            Result<std::string> bytes = co_await dispatcher_.RunWorker(std::move(read));
            if (!bytes) {
                SetStatus(T("files.openFailed") + bytes.Message());
                co_return;
            }
            std::vector<uint8_t> data(bytes->begin(), bytes->end());
            co_await LoadProjectFromBytes(std::move(data), fs::path(r.Path).filename().string());
            co_return;
        }
    }
    // Reached in the browser, and on the desktop when the native dialog was unavailable. The page
    // delivers text where the desktop way has bytes, hence the two loaders.
    auto reply = co_await page_.PickTextFile(
        std::string(FileTypes::Project.Description), std::string(FileTypes::Project.MimeType), ProjectExtensions());
    if (!PickedFile(reply)) co_return;
    if (reply->Content.size() > MaxOpenBytes) {
        SetStatus(T("files.tooLarge"));
        co_return;
    }
    // Locals first: GCC 12 mishandles a conditional among a co_await's arguments.
    std::string name = reply->Name;
    // The page may send no name, but the loader and the status line both need one.
    if (name.empty()) name = "project.kel";
    std::string content = std::move(reply->Content);
    co_await LoadProjectFromText(std::move(content), std::move(name));
}

// The caller must have checked that the outcome holds a model, as both loaders do. The parameters
// are taken by value so that they live in the coroutine's frame across the await.
Task<void> FileCommands::Adopt(ProjectLoadOutcome loaded, std::string fileName) {
    // The new design is moved into the window's own object, so references to that object stay
    // valid. The old design is gone from here on.
    model_ = std::move(*loaded.Model);
    lastSavedStem_ = loaded.Stem;
    // The library entry and the selected layer belonged to the old design. An old index could lie
    // beyond the new design's layers, so it goes back to -1, no selection.
    activeLibraryEntry_.reset();
    selectedLayer_ = -1;
    // What the design needs is switched on, as for a design from the library.
    auto enabled = settingsCmds_.AutoEnableExperimentalsForLoadedModel(model_);
    SetStatus(ProjectLoader::OpenedStatus(fileName, loaded.Notice));
    co_await doc_.ShowReplacedDesign();
    // The message about switched-on features comes after the new design is shown. The list was
    // gathered before, because showing the design may already depend on those features.
    settingsCmds_.NotifyAutoEnabledExperimentals(enabled, fileName);
}

// A failed load returns before Adopt, so the current design, its name and its unsaved state are
// kept.
Task<bool> FileCommands::LoadProjectFromBytes(std::vector<uint8_t> bytes, std::string fileName) {
    auto loaded = ProjectLoader::FromBytes(bytes, fileName);
    if (!loaded.Ok || !loaded.Model) {
        SetStatus(ProjectLoader::FailureStatus(loaded, fileName));
        co_return false;
    }
    // A profile with fewer than two points has no segment to revolve, so the default one takes its
    // place. Without the modeling service it stays as loaded.
    if (modeling_ && loaded.Model->RevolutionProfile.size() < 2)
        loaded.Model->RevolutionProfile = modeling_->CreateDefaultRevolutionProfile();
    if (!loaded.Model->Texture) loaded.Model->Texture.emplace();
    co_await Adopt(std::move(loaded), std::move(fileName));
    co_return true;
}

// Unlike the bytes way, the default profile is handed to the loader instead of being filled in
// afterwards. It is empty when there is no modeling service.
Task<bool> FileCommands::LoadProjectFromText(std::string text, std::string fileName) {
    std::vector<Models::ProfilePoint> defaults;
    if (modeling_) defaults = modeling_->CreateDefaultRevolutionProfile();
    auto loaded = ProjectLoader::FromText(text, fileName, defaults);
    if (!loaded.Ok || !loaded.Model) {
        SetStatus(ProjectLoader::FailureStatus(loaded, fileName));
        co_return false;
    }
    co_await Adopt(std::move(loaded), std::move(fileName));
    co_return true;
}

}  // namespace Kelmora::Services
