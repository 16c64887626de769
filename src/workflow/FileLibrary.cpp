// The model library commands, the foreign project import and the profile traced from an image.
#include "app/AppStartup.h"
#include "app/settings/AppSettingsService.h"
#include "files/AtomicWrite.h"
#include "files/ForeignImport.h"
#include "files/ModelLibrary.h"
#include "files/ProjectFile.h"
#include "workflow/SettingsCommands.h"
#include "workflow/FileCommands.h"
#include "ports/DialogsPort.h"
#include "meshing/ModelingService.h"
#include "model/Base64.h"
#include "model/WhiteSpace.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace Kelmora::Services {

using Platform::FileDialogResult;
using Platform::Task;
namespace fs = std::filesystem;

namespace {
// The sizes are compared first because std::equal would otherwise read past a shorter b. The casts
// are needed because tolower is undefined for a negative char.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// ---- model library ----------------------------------------------------------------------------

bool FileCommands::LibraryEntryExists(std::string_view name) const {
    // Looks only at the listing held in memory, which can be behind the folder. A blank name never
    // counts as taken.
    if (IsBlank(name)) return false;
    return std::any_of(libraryEntries_.begin(), libraryEntries_.end(),
                       [&](const LibraryEntry& e) { return EqualNoCase(e.Name, name); });
}

// Returns the trimmed base name if it is free, otherwise the first free number from 2 up. With
// "Vase" and "Vase (2)" taken, the result is "Vase (3)". When 999 is taken too, it falls back to
// the copy suffix.
std::string FileCommands::SuggestUniqueLibraryName(std::string_view baseName) const {
    std::string b(TrimWhite(baseName));
    if (b.empty()) b = std::string(Models::DefaultModelName);
    if (!LibraryEntryExists(b)) return b;
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = b + " (" + std::to_string(n) + ")";
        if (!LibraryEntryExists(candidate)) return candidate;
    }
    return b + " (copy)";
}

// Settles the name and whether to replace, then saves a copy of the design on a worker. Leaving
// any of the dialogs with cancel ends the command without a status text.
Task<void> FileCommands::SaveToLibrary() {
    if (!library_) co_return;
    std::string name = model_.Name;
    bool replace = false;
    // Offers a free name built from the design's own. A blank answer comes back as nullopt, which
    // the callers treat as a cancel.
    auto askName = [&](std::string title, std::string message) -> Task<std::optional<std::string>> {
        auto typed = co_await dialogs_.PromptAsync(std::move(title), std::move(message), SuggestUniqueLibraryName(model_.Name),
                                                           T("files.ok"), T("files.cancel"));
        if (IsBlank(typed)) co_return std::nullopt;
        co_return *typed;
    };
    // A design tied to a library entry is asked about that entry, even if its own name has since
    // changed. Otherwise only a name already in the listing raises a question, and a new name goes
    // straight to the save.
    if (activeLibraryEntry_) {
        const std::string entryName = activeLibraryEntry_->Name;
        auto answer = co_await dialogs_.ConfirmThreeAsync(T("files.libFromLibraryTitle"), F("files.libFromLibraryMessage", entryName),
                                                                  T("files.libOverwrite"), T("files.libNewName"), T("files.cancel"));
        if (answer == TriResult::Cancel) co_return;
        if (answer == TriResult::FirstChoice) {
            // Overwriting uses the entry's name, not the design's. A design opened from "Vase" and
            // renamed "Bowl" is saved as "Vase" again.
            name = entryName;
            replace = true;
        } else {
            auto typed = co_await askName(T("files.libNewNameTitle"), T("files.libNewNameMessage"));
            if (!typed) co_return;
            name = *typed;
        }
    } else if (LibraryEntryExists(model_.Name)) {
        auto answer = co_await dialogs_.ConfirmThreeAsync(T("files.libExistsTitle"), F("files.libExistsMessage", model_.Name),
                                                                  T("files.libOverwrite"), T("files.libOtherName"), T("files.cancel"));
        if (answer == TriResult::Cancel) co_return;
        if (answer == TriResult::FirstChoice) {
            replace = true;
        } else {
            auto typed = co_await askName(T("files.libOtherNameTitle"), T("files.libOtherNameMessage"));
            if (!typed) co_return;
            name = *typed;
        }
    }
    // The store receives only the design, with no separate name, so the chosen name has to be in
    // the design before the copy for the worker is made.
    if (!IsBlank(name)) model_.Name = name;

    std::optional<Platform::Bytes> image = co_await viewer_.CaptureThumbnail(ViewerCalls::ThumbnailSize);
    // A picture over the limit is dropped and the design is saved without it; a missing picture
    // does not stop the save either.
    if (image && image->size() > LibraryService::MaxThumbnailBytes) image.reset();
    // Taken before the design is copied, so edits made while the worker saves fall after the mark
    // and are not cleared with it.
    const uint64_t mark = doc_.EditMark();
    const LibraryService* lib = library_;
    // Each call copies the design and picture afresh, so a retry after the question below saves
    // the design as it stands by then. The closure holds the library pointer and those copies, and
    // does not reach back into this object from the worker.
    auto save = [&](bool replaceExisting) -> Task<LibrarySaveResult> {
        std::function<LibrarySaveResult()> run = [lib, model = model_, image, replaceExisting]() mutable {
            // The span points into the closure's own picture, which lives until SaveAsync has
            // returned.
            std::optional<std::span<const uint8_t>> bytes;
            if (image) bytes = std::span<const uint8_t>(*image);
            return lib->SaveAsync(model, bytes, replaceExisting);
        };
        co_return co_await dispatcher_.RunWorker(std::move(run));
    };
    LibrarySaveResult entry = co_await save(replace);
    if (!entry && entry.Is(ErrorKind::AlreadyExists)) {
        // A typed name (or a listing that is behind) meets a file of the library: ask before replacing it.
        const bool overwrite = co_await dialogs_.ConfirmAsync(T("files.libExistsTitle"), F("files.libExistsMessage", entry.Message()),
                                                                      T("files.libOverwrite"), T("files.cancel"));
        if (!overwrite) co_return;
        // The user has agreed by now, so this attempt may replace the file. Its result takes the
        // place of the first and goes through the same failure check.
        entry = co_await save(true);
    }
    if (!entry) {
        SetStatus(F("files.libSaveFailed", lib->FolderPath().string()) + " " + entry.Message());
        co_return;
    }
    // From now on the design belongs to this entry, so the next save offers to overwrite it.
    activeLibraryEntry_ = *entry;
    doc_.ClearDirtySince(mark);
    co_await ReloadLibrary();
    // Set after the reload, so this is the text that remains.
    SetStatus(F("files.libSaved", entry->Name));
}

// The entry is taken by value because the coroutine outlives the call and the listing may be
// reloaded during its waits. Just one question is asked: about the unsaved changes if there are
// any, otherwise about the load itself.
Task<void> FileCommands::LoadFromLibrary(LibraryEntry entry) {
    if (!library_) co_return;
    if (doc_.IsDirty()) {
        const bool goOn = co_await ConfirmReplaceDirtyDesign();
        if (!goOn) co_return;
    } else {
        const bool yes = co_await dialogs_.ConfirmAsync(T("files.libLoadTitle"), F("files.libLoadMessage", entry.Name),
                                                                T("files.libLoad"), T("files.cancel"));
        if (!yes) co_return;
    }
    const LibraryService* lib = library_;
    std::function<LibraryLoadResult()> run = [lib, entry] { return lib->LoadAsync(entry); };
    LibraryLoadResult loaded = co_await dispatcher_.RunWorker(std::move(run));
    // The current design is replaced only further down, so a failed load leaves it, its selection
    // and its entry as they were.
    if (!loaded) {
        SetStatus(F("files.libLoadFailed", entry.Name));
        co_return;
    }
    Models::CeramicModel design = std::move(loaded->Model);
    // Fills in what a stored design may lack. A side profile needs two points to form a line, so a
    // shorter one is replaced by the default when the modeling service is present.
    if (!design.Texture) design.Texture.emplace();
    if (design.RevolutionProfile.size() < 2 && modeling_) design.RevolutionProfile = modeling_->CreateDefaultRevolutionProfile();
    model_ = std::move(design);
    // The selection belonged to the replaced design and may not exist in the new one.
    selectedLayer_ = -1;
    // Done before the design is shown, so the features it needs are already on by then. The notice
    // about them waits until after the load status.
    auto enabled = settingsCmds_.AutoEnableExperimentalsForLoadedModel(model_);
    activeLibraryEntry_ = entry;
    // Forgets the file the previous design was saved to, so its name is not suggested for this
    // one.
    lastSavedStem_.reset();
    co_await doc_.ShowReplacedDesign();
    SetStatus(F("files.libLoaded", entry.Name));
    settingsCmds_.NotifyAutoEnabledExperimentals(enabled, entry.Name);
}

Task<void> FileCommands::RemoveFromLibrary(LibraryEntry entry) {
    if (!library_) co_return;
    const bool yes = co_await dialogs_.ConfirmAsync(T("files.libRemoveTitle"), F("files.libRemoveMessage", entry.Name),
                                                            T("files.libRemove"), T("files.cancel"));
    if (!yes) co_return;
    const LibraryService* lib = library_;
    // The store deletes only this entry's own project and thumbnail inside the library folder.
    std::function<bool()> run = [lib, entry] { return lib->DeleteAsync(entry); };
    const bool deleted = co_await dispatcher_.RunWorker(std::move(run));
    // Matched by project path and not by display name. Without this the next save would offer to
    // overwrite an entry that has been removed.
    if (activeLibraryEntry_ && EqualNoCase(activeLibraryEntry_->ProjectPath, entry.ProjectPath))
        activeLibraryEntry_.reset();
    // The listing is read again whether or not the delete worked, so it shows what the folder
    // really holds.
    co_await ReloadLibrary();
    SetStatus(F(deleted ? "files.libRemoved" : "files.libRemoveFailed", entry.Name));
}

// Returns the chosen folder, or nullopt in every other case. A busy or unavailable dialog and an
// exception are told in the status; a plain cancel is silent.
Task<std::optional<std::string>> FileCommands::PickLibraryFolder() {
    Platform::FileDialogRequest r;
    r.Save = false;
    r.Folder = true;
    r.Title = T("files.libFolderDialogTitle");
    if (settings_) r.StartFolder = settings_->LibraryFolderPath();
    FileDialogResult picked;
    try {
        picked = co_await ShowFileDialog(std::move(r));
    } catch (const std::exception& e) {
        SetStatus(T("files.libBrowseFailed") + e.what());
        co_return std::nullopt;
    }
    if (picked.Kind == FileDialogResult::Outcome::Busy) {
        SetStatus(T("files.dialogBusy"));
        co_return std::nullopt;
    }
    // A pick the dialog could not turn into a path (a folder with no local path) is said, not dropped.
    if (picked.Kind == FileDialogResult::Outcome::Unavailable) {
        SetStatus(T("files.libBrowseFailed") + (picked.Error.empty() ? T("files.libBrowseUnavailable") : picked.Error));
        co_return std::nullopt;
    }
    if (picked.Kind != FileDialogResult::Outcome::Chosen || picked.Path.empty()) co_return std::nullopt;
    co_return picked.Path;
}

// ---- foreign import ---------------------------------------------------------------------------

bool FileCommands::ApplyVantrelText(const std::string& fileName, const std::string& json) {
    // Parses the whole text before touching the design, so a failed import changes nothing but the
    // status.
    auto outcome = VantrelImportService::Import(json, fileName);
    if (!outcome) {
        // The message for invalid data is shown on its own; other failures get the general import
        // prefix.
        if (VantrelImportService::FailureOf(outcome) == VantrelImportFailure::InvalidData)
            SetStatus(outcome.Message());
        else
            SetStatus(T("files.importFailed") + outcome.Message());
        return false;
    }
    // Copied out first, because the outcome is moved into AdoptDesign before the status is built.
    std::vector<std::string> warnings = outcome->Warnings;
    std::vector<Models::ProfilePoint> defaults;
    if (modeling_) defaults = modeling_->CreateDefaultRevolutionProfile();
    // The current design is handed in as well, so it must still be intact at this call. The
    // defaults are empty when there is no modeling service.
    model_ = VantrelImportService::AdoptDesign(std::move(*outcome), model_, defaults);
    activeLibraryEntry_.reset();
    selectedLayer_ = -1;
    lastSavedStem_ = ProjectFile::StemOf(fileName);
    if (links_.DesignReplaced) links_.DesignReplaced();
    SetStatus(VantrelImportService::ImportedStatus(fileName, warnings));
    return true;
}

// Gets a name and a text from the desktop dialog or from the page, then treats both alike. A
// desktop dialog that ends neither cancelled, busy nor chosen falls through to the page's picker.
Task<void> FileCommands::ImportVantrelProject() {
    CloseMenus();
    const bool goOn = co_await ConfirmReplaceDirtyDesign();
    if (!goOn) co_return;
    std::optional<std::pair<std::string, std::string>> picked;  // name, text
    if (IsDesktop()) {
        FileDialogResult r = co_await PickOpenPathDesktop(
            ForeignExtensions(), T("files.foreignLabel"));
        if (r.Kind == FileDialogResult::Outcome::Cancelled) {
            SetStatus(T("files.noFileChosen"));
            co_return;
        }
        if (r.Kind == FileDialogResult::Outcome::Busy) {
            SetStatus(T("files.dialogBusy"));
            co_return;
        }
        if (r.Kind == FileDialogResult::Outcome::Chosen) {
            // The read runs on a worker and is bounded by the import's size limit, so a huge file
            // is not loaded whole.
            std::function<Result<std::string>()> read = [path = r.Path] {
                return ReadFileBounded(fs::path(path), VantrelImportService::MaxFileBytes);
            };
            Result<std::string> bytes = co_await dispatcher_.RunWorker(std::move(read));
            const std::string name = fs::path(r.Path).filename().string();
            if (!bytes) {
                SetStatus(F("files.importDecodeFailed", name, bytes.Message()));
                co_return;
            }
            picked.emplace(name, DecodeUtf8Lossy(std::span<const uint8_t>(
                                     reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())));
        }
    }
    if (!picked) {
        auto reply = co_await page_.PickTextFile(T("files.foreignLabel"), std::string(FileTypes::Project.MimeType),
                                                     ForeignExtensions());
        if (!PickedFile(reply)) co_return;
        std::string name = reply->Name;
        if (name.empty()) name = "design.vantrel";
        picked.emplace(std::move(name), std::move(reply->Content));
    }
    if (ApplyVantrelText(picked->first, picked->second)) {
        // Imported designs start unsaved.
        co_await doc_.RefreshMesh();
        // Follows the refresh, and is skipped when the import failed and the old design is still
        // there.
        doc_.MarkDirty();
    }
}

// ---- profile from an image --------------------------------------------------------------------

Task<void> FileCommands::OpenIntelligentImagePicker() {
    // Clears the outcome of an earlier try, so an old error does not stay beside a picker that is
    // then cancelled.
    imageStatusIsError_ = false;
    imageStatus_ = std::string();
    const bool goOn = co_await ConfirmReplaceDirtyDesign();
    if (!goOn) co_return;
    auto fail = [&](std::string text) {
        imageStatusIsError_ = true;
        imageStatus_ = std::move(text);
        Changed();
    };
    // The page gets the limit of 8 MiB, or 8388608 bytes, along with the accepted types.
    auto reply = co_await page_.PickImageAsDataUrl(".png,.jpg,.jpeg,.webp,image/png,image/jpeg,image/webp", int64_t(MaxImageBytes));
    if (!reply) {
        fail(T("files.imagePickFailed") + reply.Message());
        co_return;
    }
    // Tested before Ok, so that closing the picker is not reported as a failure.
    if (reply->Cancelled) co_return;
    if (!reply->Ok || reply->DataUrl.empty()) {
        fail(reply->Reason.empty() ? T("files.couldNotRead") : reply->Reason);
        co_return;
    }
    // An image without a name is treated as a PNG, which also lets it pass the extension check
    // below.
    const std::string name = reply->Name.empty() ? std::string("image.png") : reply->Name;
    if (!MimeFromImageExt(LowerExtension(name))) {
        fail(T("files.imageUnsupported"));
        co_return;
    }
    // The page's data URL is rebuilt from its decoded bytes, with the type of the extension.
    auto rebuilt = RebuildImageDataUrl(reply->DataUrl, name);
    if (!rebuilt) {
        fail(rebuilt.Is(ErrorKind::TooLarge) ? F("files.imageTooLarge", name) : T("files.imageFailed") + rebuilt.Message());
        co_return;
    }
    co_await ProcessIntelligentImageDataUrl(std::move(*rebuilt), name);
}

// Has the page trace the outline, checks the answer in full, and only then replaces the side
// profile and diameter of the design.
Task<void> FileCommands::ProcessIntelligentImageDataUrl(std::string dataUrl, std::string name) {
    auto fail = [&](std::string text) {
        imageStatusIsError_ = true;
        imageStatus_ = std::move(text);
        Changed();
    };
    imageBusy_ = true;
    imageStatusIsError_ = false;
    imageStatus_ = F("files.imageTracing", name);
    Changed();
    // Clears the flag if the call to the page throws. On the normal path the flag is cleared right
    // after the call, because the redraws below must already show the tracing as finished.
    struct NotBusy {
        bool& Busy;
        ~NotBusy() { Busy = false; }
    } notBusy{imageBusy_};
    auto contour = co_await page_.ExtractContour(dataUrl, 32);
    imageBusy_ = false;
    if (!contour) {
        fail(T("files.imageFailed") + contour.Message());
        co_return;
    }
    if (!contour->ok || contour->points.size() < 3) {
        fail(contour->reason.empty() ? T("files.imageNoContour") : contour->reason);
        co_return;
    }
    // The page's answer is bounded here: a sane aspect and at most MaxContourPoints points.
    const double aspect = contour->aspect;
    // NaN compares false with both bounds and would pass them, so finiteness is tested on its own.
    if (!std::isfinite(aspect) || aspect < MinContourAspect || aspect > MaxContourAspect || contour->points.size() > MaxContourPoints) {
        fail(T("files.imageNoContour"));
        co_return;
    }
    // Collected apart from the design, so one bad point ends the import with the old profile
    // untouched.
    std::vector<Models::ProfilePoint> profile;
    profile.reserve(contour->points.size());
    for (const auto& p : contour->points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            fail(T("files.imageNoContour"));
            co_return;
        }
        Models::ProfilePoint point;
        // Points slightly outside the unit square are pulled to its edge: 1.02 becomes 1 and -0.01
        // becomes 0. NaN would pass through clamp unchanged, hence the check above.
        point.X = std::clamp(p.x, 0.0, 1.0);
        point.Y = std::clamp(p.y, 0.0, 1.0);
        point.Interpolation = static_cast<Models::PointInterpolation>(0);
        profile.push_back(point);
    }
    // Must come before the profile is cleared. It holds one step only, so tracing a second image
    // replaces what the first one kept.
    imageUndo_ = ImageUndo{model_.RevolutionProfile, model_.Diameter};
    model_.RevolutionProfile.clear();
    for (auto& p : profile) model_.RevolutionProfile.push_back(p);
    // The diameter follows from the height and the aspect of the outline. A height of 200 with
    // aspect 0.5 gives 100; a height of 100 with aspect 0.05 gives 5, which is raised to 10.
    // MaxModelDiameter caps the other end.
    model_.Diameter = std::min(std::max(10.0, model_.Height * aspect), MaxModelDiameter);
    imageDataUrl_ = std::move(dataUrl);
    imageStatus_ = F("files.imageApplied", name, std::to_string(profile.size()));
    imageStatusIsError_ = false;
    Changed();
    Kelmora::Status refreshed = co_await doc_.RefreshMesh();
    // A failed refresh is reported, but the traced profile stays in the design and can still be
    // undone.
    if (!refreshed) fail(T("files.imageFailed") + refreshed.Message());
}

// Returns false when there is nothing to undo. Only the profile and diameter go back, so other
// edits made since the trace are kept.
Task<bool> FileCommands::UndoImageProfile() {
    if (!imageUndo_) co_return false;
    auto undo = std::move(*imageUndo_);
    // Emptied before the refresh is awaited, so a second call during that wait finds nothing and
    // cannot apply the same step twice.
    imageUndo_.reset();
    model_.RevolutionProfile.clear();
    for (auto& p : undo.Profile) model_.RevolutionProfile.push_back(p);
    model_.Diameter = undo.Diameter;
    imageStatus_ = T("files.imageUndone");
    imageStatusIsError_ = false;
    co_await doc_.RefreshMesh();
    co_return true;
}

}  // namespace Kelmora::Services
