// The reference mesh: an STL or OBJ file shown see-through beside the design, never part of it.
#include "files/FileService.h"
#include "main_window/MainLayout.h"
#include "main_window/files/FileCommands.h"
#include "model/Base64.h"
#include "model/WhiteSpace.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"

#include <cmath>
#include <limits>

namespace Kelmora::Components::Layout {

using Platform::Task;

namespace {
// Compares the end of the name without regard to case, so "Part.STL" matches ".stl". The length
// test comes first because the size subtraction below would wrap for a shorter name. The casts
// keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}
}  // namespace

// Gets one file from the page and hands it to ProcessPickedMesh. A failed call and an unreadable
// or empty file each set the status; cancelling leaves the status as it was.
Task<void> FileCommands::PickMeshFile() {
    m_.CloseAllMenus();
    auto reply = co_await m_.Page().PickFileAsBase64(".stl,.obj,model/stl,model/obj", int64_t(MaxReferenceMeshBytes));
    if (!reply) {
        SetStatus(T("files.meshPickFailed") + reply.Message());
        co_return;
    }
    if (reply->Cancelled) co_return;
    if (!reply->Ok || reply->ContentB64.empty()) {
        SetStatus(reply->Reason.empty() ? T("files.couldNotRead") : reply->Reason);
        co_return;
    }
    std::string name = reply->Name;
    // The ending chooses the parser later on, so a file without a name is read as STL.
    if (name.empty()) name = "mesh.stl";
    std::string content = std::move(reply->ContentB64);
    const int64_t size = reply->Size;
    co_await ProcessPickedMesh(std::move(name), std::move(content), size);
}

// Checks run from cheap to costly, and each refusal sets a status and returns. s.reference is
// written only after the viewer has accepted the mesh, so a refused file leaves the details of the
// earlier one untouched.
Task<void> FileCommands::ProcessPickedMesh(std::string name, std::string contentBase64, int64_t size) {
    auto& s = m_.State;
    if (IsBlank(name)) {
        SetStatus(T("files.meshNoName"));
        co_return;
    }
    const bool stl = EndsWithNoCase(name, FileTypes::Stl.Extension);
    if (!stl && !EndsWithNoCase(name, FileTypes::Obj.Extension)) {
        SetStatus(F("files.meshOnlyStlObj", name));
        co_return;
    }
    // The size is cut to whole units: 90000000 bytes show as 85. The limit in the text is a
    // literal and has to be changed together with MaxReferenceMeshBytes.
    auto tooLarge = [&](uint64_t bytes) { return F("files.meshTooLarge", name, std::to_string(bytes / 1048576), "80"); };
    if (size > int64_t(MaxReferenceMeshBytes)) {
        SetStatus(tooLarge(uint64_t(size)));
        co_return;
    }
    // The page's size is only its report: the decoded bytes are what counts.
    if (contentBase64.size() / 4 * 3 > MaxReferenceMeshBytes + 3) {
        // Four Base64 characters carry three bytes, and padding makes this estimate up to two
        // bytes too high: 8 characters ending in "==" count as 6 but decode to 4. The slack of 3
        // leaves borderline files to the exact check after decoding.
        SetStatus(tooLarge(contentBase64.size() / 4 * 3));
        co_return;
    }
    SetStatus(F("files.meshLoading", name));
    // Decoding and parsing run in one stretch without a pause, so other waiting work gets its turn
    // here first.
    co_await Platform::Dispatcher::YieldOnce();
    auto bytes = DecodeBase64(contentBase64);
    contentBase64.clear();
    if (!bytes) {
        SetStatus(F("files.meshDamaged", name));
        co_return;
    }
    if (bytes->size() > MaxReferenceMeshBytes) {
        SetStatus(tooLarge(bytes->size()));
        co_return;
    }
    // A binary STL begins with an 80-byte header and a 4-byte triangle count, so anything shorter
    // is turned away before parsing.
    if (stl && bytes->size() < 84) {
        SetStatus(F("files.meshTooShort", name, std::to_string(bytes->size())));
        co_return;
    }
    auto mesh = stl ? Services::FileService::ParseStl(*bytes, size_t(MaxReferenceTriangles))
                    : Services::FileService::ParseObj(*bytes, size_t(MaxReferenceTriangles));
    bytes.reset();
    if (!mesh) {
        // The parser gets the triangle limit as well, and its TooLarge answer is reported as a
        // limit rather than as an unreadable file.
        if (mesh.Is(ErrorKind::TooLarge)) {
            SetStatus(F("files.meshTooManyTriangles", std::to_string(MaxReferenceTriangles)));
            co_return;
        }
        SetStatus(F("files.meshUnreadable", name, stl ? "STL" : "OBJ", mesh.Message()));
        co_return;
    }
    if (mesh->Positions.empty() || mesh->Indices.empty()) {
        SetStatus(F("files.meshNoTriangles", name));
        co_return;
    }
    // STL files are Z-up, as ours are written: turned to the viewer's Y-up they stand on the plate.
    if (stl) Services::StlFile::TurnToYUp(mesh->Positions);
    const int64_t triangles = int64_t(mesh->Indices.size() / 3);
    if (triangles > MaxReferenceTriangles) {
        SetStatus(F("files.meshTooManyTriangles", std::to_string(MaxReferenceTriangles)));
        co_return;
    }
    // The box starts inside out, so the first finite value on an axis sets both ends. An axis
    // without one keeps lo above hi, which the check after the loop refuses. It is measured after
    // the turn to Y-up, so minY is the lowest height.
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<double>::max();
        hi[a] = -std::numeric_limits<double>::max();
    }
    for (size_t i = 0; i + 2 < mesh->Positions.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            const double v = mesh->Positions[i + a];
            // Skips only this coordinate; the vertex's other axes still count.
            if (!std::isfinite(v)) continue;
            if (v < lo[a]) lo[a] = v;
            if (v > hi[a]) hi[a] = v;
        }
    // A box without finite corners cannot be placed, centred or snapped.
    for (int a = 0; a < 3; ++a)
        if (!(lo[a] <= hi[a]) || !std::isfinite(lo[a]) || !std::isfinite(hi[a])) {
            SetStatus(F("files.meshNoTriangles", name));
            co_return;
        }
    Kelmora::Status shown = co_await m_.Viewer().SetReferenceMesh(mesh->Positions, mesh->Indices);
    if (!shown) {
        SetStatus(T("files.meshShowFailed") + shown.Message());
        co_return;
    }
    s.reference.minX = lo[0], s.reference.minY = lo[1], s.reference.minZ = lo[2];
    s.reference.maxX = hi[0], s.reference.maxY = hi[1], s.reference.maxZ = hi[2];
    s.reference.loaded = true;
    s.reference.name = name;
    s.reference.triangleCount = int32_t(triangles);
    // A new mesh starts unmoved, unturned and at scale 1, whatever was set for the one before.
    // Visibility and opacity carry over.
    ResetTemplateTransform();
    co_await PushTemplateState();
    SetStatus(F("files.meshLoaded", name, std::to_string(triangles)));
}

void FileCommands::ResetTemplateTransform() {
    auto& s = m_.State;
    s.reference.offsetX = s.reference.offsetY = s.reference.offsetZ = 0;
    s.reference.rotationX = s.reference.rotationY = s.reference.rotationZ = 0;
    s.reference.scale = 1;
}

// Sends the stored state to the viewer in a fixed order: visibility, opacity, transform. A false
// answer to either of the first two ends the push, and the window is then not told to redraw.
Task<void> FileCommands::PushTemplateState() {
    auto& s = m_.State;
    const bool visible = co_await m_.Viewer().SetReferenceVisible(s.reference.loaded && s.reference.visible);
    if (!visible) co_return;
    const bool opacity = co_await m_.Viewer().SetReferenceOpacity(s.reference.opacity);
    if (!opacity) co_return;
    co_await m_.Viewer().SetReferenceTransform(s.reference.offsetX, s.reference.offsetY, s.reference.offsetZ, s.reference.rotationX,
                                               s.reference.rotationY, s.reference.rotationZ, s.reference.scale);
    m_.StateHasChanged();
}

// The flag flips even with no mesh loaded; the viewer is still told to hide, and the choice takes
// effect with the next mesh.
Task<void> FileCommands::ToggleTemplateVisible() {
    m_.State.reference.visible = !m_.State.reference.visible;
    co_await PushTemplateState();
}

Task<void> FileCommands::TemplateCenter() {
    auto& s = m_.State;
    if (!s.reference.loaded) co_return;
    s.reference.offsetX = -(s.reference.minX + s.reference.maxX) / 2;
    s.reference.offsetZ = -(s.reference.minZ + s.reference.maxZ) / 2;
    co_await PushTemplateState();
}

Task<void> FileCommands::TemplateSnapToFloor() {
    auto& s = m_.State;
    if (!s.reference.loaded) co_return;
    // minY is measured at the file's own size, so it is scaled first: minY -5 at scale 2 gives an
    // offsetY of 10.
    s.reference.offsetY = -s.reference.minY * s.reference.scale;
    co_await PushTemplateState();
}

Task<void> FileCommands::ResetTemplateTransformAndPush() {
    ResetTemplateTransform();
    co_await PushTemplateState();
}

Task<void> FileCommands::ClearTemplate() {
    auto& s = m_.State;
    // Cleared before the wait, so centring or snapping started meanwhile returns at once. The old
    // box stays stored until the next load overwrites it.
    s.reference.loaded = false;
    s.reference.name.clear();
    s.reference.triangleCount = 0;
    co_await m_.Viewer().ClearReferenceMesh();
    SetStatus(T("files.meshRemoved"));
}

}  // namespace Kelmora::Components::Layout
