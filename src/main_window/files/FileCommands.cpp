// Saving, opening and the question before a design is replaced.
#include "main_window/files/FileCommands.h"

#include "app/AppStartup.h"
#include "app/LocalizationService.h"
#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/FileService.h"
#include "files/ProjectFile.h"
#include "main_window/MainLayout.h"
#include "workflow/SettingsCommands.h"
#include "meshing/ModelingService.h"
#include "model/Base64.h"
#include "viewer_bridge/PageCalls.h"
#include "workflow/Document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace Kelmora::Components::Layout {

using Platform::FileDialogRequest;
using Platform::FileDialogResult;
using Platform::Task;
using Outcome = FileDialogResult::Outcome;
namespace fs = std::filesystem;

// The folder part is cut off first, so a dot in a folder name is not taken for an extension:
// "a.b/part" gives an empty string, "a.b/Part.STL" gives ".stl". The dot is kept in the result,
// and both slash kinds count as separators.
std::string LowerExtension(std::string_view fileName) {
    const auto slash = fileName.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(last.substr(dot));
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Chooses the start folder from the extension alone: project files, exports and everything else
// have a folder each. A start folder is a convenience, so a missing folder or an exception yields
// an empty string and the dialog can still be shown.
std::string InitialSaveDirectory(std::string_view fileName) {
    try {
        const std::string ext = LowerExtension(fileName);
        Services::FileService files;
        Services::FolderResult folder;
        if (ext == FileTypes::Project.Extension || ext == Services::ProjectFile::AlternativeExtension ||
            ext == Services::ProjectFile::JsonExtension)
            folder = files.GetProjectDirectory();
        else if (ext == FileTypes::Stl.Extension || ext == FileTypes::Obj.Extension || ext == FileTypes::GCode.Extension ||
                 ext == ".3mf")
            folder = files.GetExportDirectory();
        else
            folder = files.GetUserDirectory();
        if (!folder) return {};
        return folder->string();
    } catch (...) {
        return {};
    }
}

std::vector<std::string> ProjectExtensions() {
    return {std::string(FileTypes::Project.Extension), std::string(Services::ProjectFile::AlternativeExtension),
            std::string(Services::ProjectFile::JsonExtension)};
}

// The JSON extension is also in ProjectExtensions, so the extension alone does not tell a project
// from a foreign file.
std::vector<std::string> ForeignExtensions() {
    return {std::string(FileTypes::ForeignExtension), std::string(Services::ProjectFile::JsonExtension)};
}

// Expects a lower-case extension with its dot, as LowerExtension returns it; ".PNG" would not
// match.
std::optional<std::string_view> MimeFromImageExt(std::string_view extension) {
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".webp") return "image/webp";
    return std::nullopt;
}

// Writes the data URL anew with a media type taken from the file name, whatever type the incoming
// URL states. For "a.PNG", "data:application/octet-stream;base64,QUJD" becomes
// "data:image/png;base64,QUJD". Decoding and encoding again means damaged Base64 ends in an error
// instead of being passed on.
Result<std::string> RebuildImageDataUrl(std::string_view dataUrl, std::string_view fileName, uint64_t maxBytes) {
    const auto mime = MimeFromImageExt(LowerExtension(fileName));
    if (!mime) return Fail(ErrorKind::InvalidData, "not a PNG, JPEG or WebP file");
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
    // The estimate above ignores padding and allows three bytes of slack, so the exact size
    // decides here. With a limit of 10, 16 characters estimate to 12 and pass the first test; they
    // decode to 10 bytes with two padding signs and are accepted, or to 12 without padding and are
    // refused.
    if (bytes->size() > maxBytes) return Fail(ErrorKind::TooLarge, "the image is larger than the limit");
    return "data:" + std::string(*mime) + ";base64," + EncodeBase64(*bytes);
}

FileCommands& MainLayout::Files() {
    // Created at first use and kept, so the open-dialog flag and the fallback dialogs live across
    // commands.
    if (!files_) files_ = std::make_shared<FileCommands>(*this);
    return *files_;
}

std::string FileCommands::T(std::string_view key) const { return m_.T(key); }

std::string FileCommands::FormatList(std::string_view key, std::initializer_list<std::string_view> args) const {
    // Without a localization service the bare key is shown and the arguments are dropped.
    return m_.Loc ? m_.Loc->Format(key, args) : std::string(key);
}

void FileCommands::SetStatus(std::string text) {
    m_.State.statusText = std::move(text);
    m_.StateHasChanged();
}

// Returns true when there is content to load; in the other cases it has set a status, so the
// caller can just stop. The error test comes first because the other tests read through the reply.
// An empty file counts as unreadable, and the page's own reason is preferred over the general
// text.
bool FileCommands::PickedFile(const Result<Services::OpenPickResult>& reply) {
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
    const std::string clean = Services::SanitizeFileName(name, Models::DefaultModelName);
    // A name that needs no cleaning returns the path exactly as chosen, not rebuilt from its
    // parts.
    if (clean == name) return std::string(path);
    return (p.parent_path() / clean).string();
}

// Gives the path to write to, or nothing after setting a status. When cleaning has changed the
// name, the result is a file the user did not choose, so an existing one there is refused rather
// than overwritten. An unchanged name is not tested.
std::optional<std::string> FileCommands::ChosenSaveTarget(const std::string& chosen) {
    std::string target = CleanChosenSavePath(chosen);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as a
    // taken name.
    if (target != chosen && fs::exists(fs::symlink_status(target, ec))) {
        SetStatus(F("files.cleanNameTaken", fs::path(target).filename().string()));
        return std::nullopt;
    }
    return target;
}

Task<FileDialogResult> FileCommands::ShowFileDialog(FileDialogRequest request) {
    // No suspension lies between this test and setting the flag, so a second command on the
    // dispatcher sees the dialog as open and gets Busy.
    if (dialogOpen_) co_return FileDialogResult{Outcome::Busy, {}, {}};
    dialogOpen_ = true;
    // The destructor clears the flag when the coroutine ends, also when Show throws; otherwise
    // later requests would stay Busy.
    struct Closed {
        bool& Open;
        ~Closed() { Open = false; }
    } closed{dialogOpen_};
    co_return co_await Dialogs().Show(std::move(request));
}

// A registered NativeDialogs service takes precedence and is looked up at each call; the fallback
// is built once, with a null host when the layout has none.
NativeDialogs& FileCommands::Dialogs() {
    if (auto* injected = m_.TryService<NativeDialogs>()) return *injected;
    if (!ownDialogs_) ownDialogs_ = std::make_unique<HostDialogs>(m_.Host ? m_.Host->Host : nullptr, m_.GetDispatcher());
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
    try {
        co_return co_await ShowFileDialog(std::move(r));
    } catch (const std::exception& e) {
        // An exception becomes the Unavailable outcome, which SavePickerOrDownload answers by
        // going on to the page's picker.
        co_return FileDialogResult{Outcome::Unavailable, {}, e.what()};
    }
}

Task<FileDialogResult> FileCommands::PickOpenPathDesktop(std::vector<std::string> extensions, std::string filter) {
    FileDialogRequest r;
    r.Save = false;
    r.Title = T("files.openDialogTitle");
    // The name is made up: InitialSaveDirectory looks at its extension alone.
    r.StartFolder = InitialSaveDirectory("x.kel");
    r.FilterName = std::move(filter);
    r.Extensions = std::move(extensions);
    try {
        co_return co_await ShowFileDialog(std::move(r));
    } catch (const std::exception& e) {
        co_return FileDialogResult{Outcome::Unavailable, {}, e.what()};
    }
}

// Takes over the name a file was saved under. The extension is that of the file type, not of the
// name: an export changes just the remembered stem, while a project also renames the model and
// clears its dirty state. The mark was taken before the picker opened, so it stands for the
// content that was written and not for later edits.
void FileCommands::AdoptSavedName(std::string_view savedName, std::string_view extension, uint64_t mark, bool clearDirty) {
    // A name from the browser's picker comes as the user typed it: the one name rule first.
    const std::string stem = Services::ProjectFile::StemOf(Services::SanitizeFileName(savedName, Models::DefaultModelName));
    // Without a usable stem nothing is adopted, and the design also keeps its dirty state.
    if (stem.empty()) return;
    m_.State.lastSavedStem = stem;
    if (LowerExtension(extension) == FileTypes::Project.Extension) {
        if (m_.State.model.Name != stem) {
            m_.State.model.Name = stem;
        }
        if (clearDirty) m_.Doc().ClearDirtySince(mark);
    }
}

// ---- saving ---------------------------------------------------------------------------------

Task<void> FileCommands::SaveProject() { co_await SaveProjectInternal(false); }
Task<void> FileCommands::SaveProjectAs() { co_await SaveProjectInternal(true); }

// Both commands go through the picker; saveAs changes just the suggested name. The design is
// serialized before the picker opens, so edits made while it is open are not in the file.
Task<void> FileCommands::SaveProjectInternal(bool saveAs) {
    auto text = Services::ProjectFile::Serialize(m_.State.model);
    if (!text) {
        SetStatus(T("files.saveFailed") + text.Message());
        co_return;
    }
    std::string stem;
    if (saveAs) {
        stem = Services::SaveAsName(m_.State.model);
        if (stem.empty()) stem = std::string(Models::DefaultModelName);
    } else {
        // A plain save starts from the stem remembered from the last save or load, while Save As
        // starts from the model.
        stem = Services::DefaultProjectStem(m_.State.lastSavedStem, m_.State.model);
    }
    stem = Services::SanitizeFileStem(stem, Models::DefaultModelName);
    co_await SavePickerOrDownload(stem + std::string(FileTypes::Project.Extension), std::move(*text), false, FileTypes::Project);
}

// Tries the native dialog, then the page's save picker, then a plain download. True means the file
// was written under a known name; false covers cancelling, errors and also a download that worked.
// A status text is set on each of these ways out.
Task<bool> FileCommands::SavePickerOrDownload(std::string fileName, std::string content, bool isBase64, FileType type) {
    // The edits up to here are what the file holds.
    const uint64_t mark = m_.Doc().EditMark();
    if (m_.IsDesktopPlatform()) {
        FileDialogResult r = co_await PickSavePathDesktop(fileName, type);
        if (r.Kind == Outcome::Cancelled) {
            SetStatus(T("files.saveCancelled"));
            co_return false;
        }
        if (r.Kind == Outcome::Busy) {
            SetStatus(T("files.dialogBusy"));
            co_return false;
        }
        // An outcome other than Cancelled, Busy or Chosen leaves this block and continues with the
        // page's picker.
        if (r.Kind == Outcome::Chosen) {
            std::optional<std::string> target = ChosenSaveTarget(r.Path);
            if (!target) co_return false;
            r.Path = std::move(*target);
            // The content can be moved into the job because this branch returns on each path, so
            // the page's code below does not meet the emptied string. The job owns its path and
            // data and touches no member from the worker.
            std::function<Kelmora::Status()> write = [path = r.Path, content = std::move(content), isBase64]() -> Kelmora::Status {
                if (!isBase64) return Services::WriteFileAtomic(fs::path(path), std::string_view(content));
                auto bytes = DecodeBase64(content);
                if (!bytes) return Fail(ErrorKind::InvalidData, "the content is not Base64");
                return Services::WriteFileAtomic(fs::path(path), std::span<const uint8_t>(*bytes));
            };
            Kelmora::Status written = co_await m_.GetDispatcher().RunWorker(std::move(write));
            if (!written) {
                SetStatus(T("files.saveFailed") + written.Message());
                co_return false;
            }
            AdoptSavedName(fs::path(r.Path).filename().string(), type.Extension, mark, true);
            SetStatus(T("files.savedTo") + r.Path);
            co_return true;
        }
        // No native dialog: the page's way below.
    }

    // Content is passed without a move, since the download below still needs it if the picker is
    // missing or fails.
    auto picked = co_await m_.Page().SaveFileAs(fileName, content, isBase64, std::string(type.Description),
                                                std::string(type.MimeType), std::string(type.Extension));
    if (picked) {
        // An empty name means the user cancelled, which must not end in a download; a reply
        // without a value means the picker did not work.
        if (picked->empty()) {
            SetStatus(T("files.saveCancelled"));
            co_return false;
        }
        AdoptSavedName(*picked, type.Extension, mark, true);
        SetStatus(T("files.saved") + Services::SanitizeFileName(*picked, Models::DefaultModelName));
        co_return true;
    }
    // No save picker (or it failed): a plain download. The design stays unsaved: the program
    // cannot know where the browser put the file.
    Kelmora::Status downloaded;
    if (isBase64) {
        // Decoded here because DownloadBytes takes raw bytes, while the picker above was given the
        // Base64 text with its flag.
        auto bytes = DecodeBase64(content);
        if (!bytes) downloaded = Fail(ErrorKind::InvalidData, "the content is not Base64");
        else downloaded = co_await m_.Page().DownloadBytes(fileName, std::move(*bytes), std::string(type.MimeType));
    } else {
        downloaded = co_await m_.Page().DownloadText(fileName, std::move(content), std::string(type.MimeType));
    }
    if (!downloaded) {
        SetStatus(T("files.downloadFailed") + downloaded.Message());
        co_return false;
    }
    SetStatus(F("files.downloaded", fileName));
    co_return false;
}

// ---- the question before a design is replaced -------------------------------------------------

Task<bool> FileCommands::ConfirmReplaceDirtyDesign() {
    if (!m_.Doc().IsDirty()) co_return true;
    const Services::TriResult answer = co_await m_.DialogsPort().ConfirmThreeAsync(
        T("files.unsavedTitle"), F("files.unsavedMessage", m_.State.model.Name), T("files.unsavedSave"),
        T("files.unsavedDiscard"), T("files.cancel"));
    if (answer == Services::TriResult::Cancel) co_return false;
    // Discarding clears nothing here: the design and its dirty state stay until a new one is
    // loaded, so cancelling the file dialog afterwards loses no work.
    if (answer == Services::TriResult::SecondChoice) co_return true;
    // The save has no result to test, as it may be cancelled or fail, so the dirty state is read
    // afterwards instead.
    co_await SaveProjectInternal(false);
    // Go on only when the design is safe in a file (a download leaves it unsaved).
    co_return !m_.Doc().IsDirty();
}

// ---- opening --------------------------------------------------------------------------------

Task<void> FileCommands::OpenProject() {
    m_.CloseAllMenus();
    // Asked before the file picker opens, so the user does not choose a file and then learn that
    // the design is unsaved.
    const bool goOn = co_await ConfirmReplaceDirtyDesign();
    if (!goOn) co_return;
    if (m_.IsDesktopPlatform()) {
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
            // The size limit is passed to the read, which runs on a worker with its own copy of
            // the path.
            std::function<Result<std::string>()> read = [path = r.Path] {
                return Services::ReadFileBounded(fs::path(path), Services::ProjectFile::MaxFileBytes);
            };
            Result<std::string> bytes = co_await m_.GetDispatcher().RunWorker(std::move(read));
            if (!bytes) {
                SetStatus(T("files.openFailed") + bytes.Message());
                co_return;
            }
            std::vector<uint8_t> data(bytes->begin(), bytes->end());
            co_await LoadProjectFromBytes(std::move(data), fs::path(r.Path).filename().string());
            co_return;
        }
    }
    // Reached on other platforms and when the native dialog was unavailable; this way delivers
    // text instead of bytes.
    auto reply = co_await m_.Page().PickTextFile(
        std::string(FileTypes::Project.Description), std::string(FileTypes::Project.MimeType), ProjectExtensions());
    if (!PickedFile(reply)) co_return;
    // The page has already delivered the text, so this limit spares the parsing, not the transfer.
    if (reply->Content.size() > MaxOpenBytes) {
        SetStatus(T("files.tooLarge"));
        co_return;
    }
    // Locals first: GCC 12 mishandles a conditional among a co_await's arguments.
    std::string name = reply->Name;
    // The loader uses the name for the stem and the status text, so a nameless reply gets a plain
    // one.
    if (name.empty()) name = "project.kel";
    std::string content = std::move(reply->Content);
    co_await LoadProjectFromText(std::move(content), std::move(name));
}

namespace {
// Moves the loaded model into the state, so loaded.Model must hold a value and is not to be used
// afterwards. The library entry and the selected layer belonged to the former design; an old index
// could point past the new layers.
void Adopt(MainLayout& m, Services::ProjectLoadOutcome& loaded) {
    m.State.model = std::move(*loaded.Model);
    m.State.lastSavedStem = loaded.Stem;
    m.State.activeLibraryEntry.reset();
    m.State.selectedLayerIndex = -1;
}
}  // namespace

Task<bool> FileCommands::LoadProjectFromBytes(std::vector<uint8_t> bytes, std::string fileName) {
    auto loaded = Services::ProjectLoader::FromBytes(bytes, fileName);
    // Tested before Adopt, so a file that cannot be loaded leaves the current design as it was.
    if (!loaded.Ok || !loaded.Model) {
        SetStatus(Services::ProjectLoader::FailureStatus(loaded, fileName));
        co_return false;
    }
    // Fewer than two points make no outline, so the default profile replaces them. Without a
    // modeling service the profile stays as loaded.
    if (m_.Modeling && loaded.Model->RevolutionProfile.size() < 2)
        loaded.Model->RevolutionProfile = m_.Modeling->CreateDefaultRevolutionProfile();
    if (!loaded.Model->Texture) loaded.Model->Texture.emplace();
    const std::string notice = loaded.Notice;
    Adopt(m_, loaded);
    // What the design needs is switched on, as for a design from the library.
    auto enabled = m_.SettingsCmds().AutoEnableExperimentalsForLoadedModel(m_.State.model);
    SetStatus(Services::ProjectLoader::OpenedStatus(fileName, notice));
    // The needed settings are switched on before this call, so the new design is first shown with
    // them; the notice about them comes after.
    co_await m_.Doc().ShowReplacedDesign();
    m_.SettingsCmds().NotifyAutoEnabledExperimentals(enabled, fileName);
    co_return true;
}

// Follows the same steps as LoadProjectFromBytes, but hands the default profile to the loader
// instead of repairing the model after loading.
Task<bool> FileCommands::LoadProjectFromText(std::string text, std::string fileName) {
    std::vector<Models::ProfilePoint> defaults;
    // Without a modeling service the loader gets an empty default profile.
    if (m_.Modeling) defaults = m_.Modeling->CreateDefaultRevolutionProfile();
    auto loaded = Services::ProjectLoader::FromText(text, fileName, defaults);
    if (!loaded.Ok || !loaded.Model) {
        SetStatus(Services::ProjectLoader::FailureStatus(loaded, fileName));
        co_return false;
    }
    const std::string notice = loaded.Notice;
    Adopt(m_, loaded);
    // Reads the model from the state, because Adopt has moved it out of loaded.
    auto enabled = m_.SettingsCmds().AutoEnableExperimentalsForLoadedModel(m_.State.model);
    SetStatus(Services::ProjectLoader::OpenedStatus(fileName, notice));
    co_await m_.Doc().ShowReplacedDesign();
    m_.SettingsCmds().NotifyAutoEnabledExperimentals(enabled, fileName);
    co_return true;
}

}  // namespace Kelmora::Components::Layout
