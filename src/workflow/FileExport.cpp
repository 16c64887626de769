// The STL, OBJ and G-code exports. The mesh is built from a copy of the design on a worker, so
// edits meanwhile cannot reach it; one export runs at a time and the busy overlay shows it.
#include "app/AppStartup.h"
#include "app/settings/AppSettingsService.h"
#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/ObjFile.h"
#include "files/ProjectFile.h"
#include "files/StlFile.h"
#include "workflow/FileCommands.h"
#include "ports/DialogsPort.h"
#include "model/Base64.h"
#include "printing/GCodeService.h"
#include "workflow/PrintCommands.h"
#include "workflow/Document.h"
#include "workflow/ExportMesh.h"

#include <memory>
#include <filesystem>
#include <functional>

namespace Kelmora::Services {

using Platform::FileDialogResult;
using Platform::Task;
namespace fs = std::filesystem;

namespace {

// Puts a comma before a digit when the number of digits from it to the end is a multiple of three.
// For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test i > 0
// keeps 123456 from starting with a comma.
std::string Count(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Clears the busy overlay and the running flag however the export ends.
struct ExportGuard {
    // Both flags are references, so the guard writes straight into the owner's members, which must
    // outlive it.
    bool& Running;
    bool& Busy;
    std::function<void()> Changed;
    // Runs on each co_return and when an exception leaves the export. The flags are cleared before
    // Changed, so a redraw it causes already sees the export as over.
    ~ExportGuard() {
        Running = false;
        Busy = false;
        if (Changed) Changed();
    }
};

}  // namespace

Task<void> FileCommands::ExportStl() { co_await ExportMesh(true); }
Task<void> FileCommands::ExportObj() { co_await ExportMesh(false); }

// Shared path of both mesh exports: ask for a target, build the mesh on a worker, then write it to
// the chosen path or, without one, hand the encoded content to the picker or download.
Task<void> FileCommands::ExportMesh(bool stl) {
    CloseMenus();
    // The flag is tested and set with no co_await in between, so a second call cannot slip past.
    // The guard is made only after this return, so a refused call does not clear the flag of the
    // export still running.
    if (exportRunning_) {
        SetStatus(T("files.exportAlreadyRunning"));
        co_return;
    }
    exportRunning_ = true;
    ExportGuard guard{exportRunning_, exportBusy_, links_.Changed};
    const FileType type = stl ? FileTypes::Stl : FileTypes::Obj;
    const std::string stem =
        SanitizeFileStem(DefaultProjectStem(lastSavedStem_, model_), Models::DefaultModelName);
    const std::string fileName = stem + std::string(type.Extension);

    // Stays empty off the desktop, and also when the desktop dialog ends in none of the three
    // outcomes handled below. Both cases continue to the picker or download at the end.
    std::optional<std::string> path;
    if (IsDesktop()) {
        FileDialogResult r = co_await PickSavePathDesktop(fileName, type);
        if (r.Kind == FileDialogResult::Outcome::Cancelled) {
            SetStatus(T("files.saveCancelled"));
            co_return;
        }
        if (r.Kind == FileDialogResult::Outcome::Busy) {
            SetStatus(T("files.dialogBusy"));
            co_return;
        }
        if (r.Kind == FileDialogResult::Outcome::Chosen) {
            path = ChosenSaveTarget(r.Path);
            if (!path) co_return;
        }
    }

    // Copied once, so the mesh and the status texts name the same quality even if the setting
    // changes during the waits.
    const Models::MeshQuality q = exportQuality_;
    const std::string qualityName = AppSettingsService::QualityName(q);
    exportBusy_ = true;
    exportTitle_ = T(stl ? "files.exportingStl" : "files.exportingObj");
    exportDetail_ = T("files.exportBuilding");
    statusText_ = F("files.exportBuildingStatus", qualityName);
    Changed();
    // Lets the overlay and its texts be shown before the build starts.
    co_await Platform::Dispatcher::YieldOnce();

    ExportMeshOptions options{doc_.SdfLoftAvailable()};
    // The worker fills the report and this coroutine reads it after the await. Shared ownership
    // keeps it alive for both.
    auto report = std::make_shared<ExportMeshReport>();
    // The design is copied here, after the dialog has closed, so changes made while it was open
    // are still part of the export.
    std::function<MeshResult()> build = [model = model_, q, options, report] {
        return BuildExportMesh(model, q, options, report.get());
    };
    MeshResult mesh = co_await dispatcher_.RunWorker(std::move(build));
    const std::string loose = report->LoosePiecesLeftOut > 0 ? F("files.exportLoosePieces", Count(report->LoosePiecesLeftOut)) : std::string();
    // A failure that still brought vertices does not end the export here; it has to pass the
    // emptiness check below.
    if (!mesh.Ok() && mesh.Vertices.empty()) {
        SetStatus(T("files.exportFailed") + mesh.Failure.Message);
        co_return;
    }
    if (mesh.Vertices.empty() || mesh.Indices.empty()) {
        SetStatus(T("files.exportEmpty"));
        co_return;
    }
    // Three indices make one triangle, so 36 indices are reported as 12. The count is taken now
    // because the mesh is moved into a closure further down.
    const std::string triangles = Count(mesh.Indices.size() / 3);
    exportDetail_ = F("files.exportTriangles", triangles);
    Changed();
    co_await Platform::Dispatcher::YieldOnce();

    if (path) {
        // Streamed into a temporary file beside the target, renamed over it when whole.
        std::function<Kelmora::Status()> write = [mesh = std::move(mesh), p = *path, stem, stl]() -> Kelmora::Status {
            return WriteFileAtomicStreamed(fs::path(p), [&](const ByteSink& sink) -> Kelmora::Status {
                return stl ? StlFile::WriteStlBinary(mesh.Vertices, mesh.Indices, stem, sink)
                           : ObjFile::WriteObjAscii(mesh.Vertices, mesh.Indices, stem, sink);
            });
        };
        Kelmora::Status written = co_await dispatcher_.RunWorker(std::move(write));
        if (!written) {
            SetStatus(T("files.exportFailed") + written.Message());
            co_return;
        }
        // The stem of the written file feeds DefaultProjectStem, from which the next export takes
        // its suggested name.
        lastSavedStem_ = ProjectFile::StemOf(fs::path(*path).filename().string());
        SetStatus(F("files.exported", *path, triangles, qualityName) + loose);
        co_return;
    }

    // STL is binary and is turned into Base64 text, while OBJ is already text and goes as it is.
    // The stl flag is passed on with the content below; G-code, also plain text, passes false
    // there.
    std::function<Result<std::string>()> encode = [mesh = std::move(mesh), stem, stl]() -> Result<std::string> {
        if (stl) {
            auto bytes = StlFile::BuildStlBinary(mesh.Vertices, mesh.Indices, stem);
            if (!bytes) return bytes.TakeError();
            return EncodeBase64(*bytes);
        }
        auto text = ObjFile::BuildObjAscii(mesh.Vertices, mesh.Indices, stem);
        if (!text) return text.TakeError();
        return std::move(*text);
    };
    Result<std::string> content = co_await dispatcher_.RunWorker(std::move(encode));
    if (!content) {
        SetStatus(T("files.exportFailed") + content.Message());
        co_return;
    }
    // The overlay goes before any picker opens.
    exportBusy_ = false;
    // Only the overlay ends here. The guard still holds the running flag, so another mesh export
    // is refused while the picker is open.
    Changed();
    const bool saved = co_await SavePickerOrDownload(fileName, std::move(*content), stl, type);
    // The suffix is added to whatever status stands after the save. When nothing was saved, that
    // status is left alone.
    if (saved) SetStatus(statusText_ + F("files.exportedSuffix", triangles, qualityName) + loose);
}

// Checks the design, asks about parts that would be left out, and generates the text directly,
// without a worker, overlay or running flag.
Task<void> FileCommands::ExportGCode() {
    CloseMenus();
    const GCodeService* gcode = gcode_;
    if (!gcode) {
        SetStatus(T("files.exportFailed"));
        co_return;
    }
    // A design that cannot be printed as it stands gets no G-code, and the status says why.
    if (Kelmora::Status ok = CheckGCodeExport(
            model_, printer_,
            [this](std::string_view key, std::initializer_list<std::string_view> args) { return FormatList(key, args); });
        !ok) {
        SetStatus(ok.Message());
        co_return;
    }
    // The rings follow the side profile only: what else the design has is named, and the user chooses.
    const std::string leftOut = GCodeLeavesOutText(
        model_, [this](std::string_view key, std::initializer_list<std::string_view> args) { return FormatList(key, args); });
    // An empty text means nothing is left out, so no question is asked.
    if (!leftOut.empty()) {
        const bool go = co_await dialogs_.ConfirmAsync(T(PrintTexts::GCodeAskTitle), leftOut,
                                                               T(PrintTexts::GCodeAskExport), T("files.cancel"));
        if (!go) {
            SetStatus(T(PrintTexts::GCodeCancelled));
            co_return;
        }
    }
    auto text = gcode->GenerateGCode(model_, printer_);
    if (!text) {
        SetStatus(T("files.exportFailed") + text.Message());
        co_return;
    }
    const std::string stem =
        SanitizeFileStem(DefaultProjectStem(lastSavedStem_, model_), Models::DefaultModelName);
    co_await SavePickerOrDownload(stem + std::string(FileTypes::GCode.Extension), std::move(*text), false, FileTypes::GCode);
}

}  // namespace Kelmora::Services
