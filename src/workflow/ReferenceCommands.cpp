/*
 * Loads an STL or OBJ mesh picked in the page as a reference in the viewer and keeps its
 * placement. PickMeshFile gets the file as Base64 and hands it to ProcessPickedMesh, which checks,
 * decodes, parses and measures it and passes it to the viewer. ReferenceState is written only
 * after the viewer has accepted the mesh, so a refused file leaves the fields of the previous one.
 * The other commands change that state first and then send it with PushTemplateState.
 */
#include "workflow/ReferenceCommands.h"

#include "app/localization/LocalizationService.h"
#include "files/FileService.h"
#include "files/StlFile.h"
#include "model/Base64.h"
#include "model/WhiteSpace.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/FileTypes.h"

#include <cmath>
#include <limits>

namespace Kelmora::Services {

using Platform::Task;

namespace {
// Compares from the end, so "Vase.STL" matches ".stl". The casts to unsigned char are needed
// because std::tolower is undefined for negative values, which bytes of UTF-8 names can have.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}
}  // namespace

ReferenceCommands::ReferenceCommands(ViewerCalls& viewer, PageCalls& page, const LocalizationService* loc,
                                     ReferenceFields fields, ReferenceLinks links)
    : viewer_(viewer), page_(page), loc_(loc), f_(fields), links_(std::move(links)) {}

// Without a localization service the key itself is shown; Format does the same and drops its
// arguments.
std::string ReferenceCommands::T(std::string_view key) const {
    return loc_ ? std::string(loc_->Text(key)) : std::string(key);
}

std::string ReferenceCommands::Format(std::string_view key, std::initializer_list<std::string_view> args) const {
    return loc_ ? loc_->Format(key, args) : std::string(key);
}

// Asks for a render after each text, so messages set in the middle of a load can appear.
// StatusText must be set; only Changed may be empty.
void ReferenceCommands::SetStatus(std::string text) {
    *f_.StatusText = std::move(text);
    if (links_.Changed) links_.Changed();
}

Task<void> ReferenceCommands::PickMeshFile() {
    if (links_.CloseMenus) links_.CloseMenus();
    auto reply = co_await page_.PickFileAsBase64(".stl,.obj,model/stl,model/obj", int64_t(MaxReferenceMeshBytes));
    // Here the call to the page failed; below, the page answered but could not read the file and
    // may give its own reason. A cancelled pick lies between them and leaves the status text
    // alone.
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
    // A file without a name is taken as STL, because the extension alone decides which parser
    // runs.
    if (name.empty()) name = "mesh.stl";
    std::string content = std::move(reply->ContentB64);
    const int64_t size = reply->Size;
    co_await ProcessPickedMesh(std::move(name), std::move(content), size);
}

// The cheap checks on name and size come before decoding and parsing. Name and content are taken
// by value because the coroutine suspends and uses the name afterwards, when a caller's string
// could be gone.
Task<void> ReferenceCommands::ProcessPickedMesh(std::string name, std::string contentBase64, int64_t size) {
    ReferenceState& r = *f_.Reference;
    if (IsBlank(name)) {
        SetStatus(T("files.meshNoName"));
        co_return;
    }
    const bool stl = EndsWithNoCase(name, FileTypes::Stl.Extension);
    if (!stl && !EndsWithNoCase(name, FileTypes::Obj.Extension)) {
        SetStatus(F("files.meshOnlyStlObj", name));
        co_return;
    }
    // Whole megabytes, rounded down: 100000000 bytes are shown as 95. The "80" is fixed text, so
    // it has to be changed together with MaxReferenceMeshBytes.
    auto tooLarge = [&](uint64_t bytes) { return F("files.meshTooLarge", name, std::to_string(bytes / 1048576), "80"); };
    if (size > int64_t(MaxReferenceMeshBytes)) {
        SetStatus(tooLarge(uint64_t(size)));
        co_return;
    }
    // The page's size is only its report: the decoded bytes are what counts.
    if (contentBase64.size() / 4 * 3 > MaxReferenceMeshBytes + 3) {
        // Four Base64 characters stand for three bytes, but padding makes this estimate up to two
        // bytes too high, hence the slack of 3 in the test. The exact size is tested after
        // decoding.
        SetStatus(tooLarge(contentBase64.size() / 4 * 3));
        co_return;
    }
    SetStatus(F("files.meshLoading", name));
    // Gives the loading text a chance to be drawn: from here to the viewer call nothing suspends,
    // so decoding and parsing run in one go.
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
    // A binary STL starts with an 80-byte header and a 4-byte triangle count, so anything shorter
    // cannot hold even these.
    if (stl && bytes->size() < 84) {
        SetStatus(F("files.meshTooShort", name, std::to_string(bytes->size())));
        co_return;
    }
    auto mesh = stl ? FileService::ParseStl(*bytes, size_t(MaxReferenceTriangles))
                    : FileService::ParseObj(*bytes, size_t(MaxReferenceTriangles));
    // The file's bytes are dropped before the mesh goes to the viewer, so they do not take up
    // memory during that call.
    bytes.reset();
    if (!mesh) {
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
    if (stl) StlFile::TurnToYUp(mesh->Positions);
    const int64_t triangles = int64_t(mesh->Indices.size() / 3);
    if (triangles > MaxReferenceTriangles) {
        SetStatus(F("files.meshTooManyTriangles", std::to_string(MaxReferenceTriangles)));
        co_return;
    }
    // Measured after the STL turn, so minY is the lowest point as the viewer shows it. The start
    // values are reversed so that the first finite coordinate replaces both; an axis without one
    // keeps lo above hi and is refused below.
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<double>::max();
        hi[a] = -std::numeric_limits<double>::max();
    }
    for (size_t i = 0; i + 2 < mesh->Positions.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            const double v = mesh->Positions[i + a];
            // Skips the single coordinate, not the whole vertex: a NaN in X still lets that
            // vertex's Y and Z count.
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
    Kelmora::Status shown = co_await viewer_.SetReferenceMesh(mesh->Positions, mesh->Indices);
    if (!shown) {
        SetStatus(T("files.meshShowFailed") + shown.Message());
        co_return;
    }
    // These are the bounds of the mesh as loaded, before offset, rotation and scale.
    r.minX = lo[0], r.minY = lo[1], r.minZ = lo[2];
    r.maxX = hi[0], r.maxY = hi[1], r.maxZ = hi[2];
    r.loaded = true;
    r.name = name;
    r.triangleCount = int32_t(triangles);
    // The placement of the previous mesh must not carry over to this one. Visibility and opacity
    // are kept, so a hidden reference stays hidden after a new load.
    ResetTemplateTransform();
    co_await PushTemplateState();
    SetStatus(F("files.meshLoaded", name, std::to_string(triangles)));
}

// Changes the fields only; the viewer follows at the next PushTemplateState.
void ReferenceCommands::ResetTemplateTransform() {
    ReferenceState& r = *f_.Reference;
    r.offsetX = r.offsetY = r.offsetZ = 0;
    r.rotationX = r.rotationY = r.rotationZ = 0;
    r.scale = 1;
}

// Sends visibility, opacity and transform in that order. A false reply to either of the first two
// ends the sequence, and then Changed is not called. With no mesh loaded, visibility is sent as
// false whatever the user chose.
Task<void> ReferenceCommands::PushTemplateState() {
    ReferenceState& r = *f_.Reference;
    const bool visible = co_await viewer_.SetReferenceVisible(r.loaded && r.visible);
    if (!visible) co_return;
    const bool opacity = co_await viewer_.SetReferenceOpacity(r.opacity);
    if (!opacity) co_return;
    co_await viewer_.SetReferenceTransform(r.offsetX, r.offsetY, r.offsetZ, r.rotationX,
                                               r.rotationY, r.rotationZ, r.scale);
    if (links_.Changed) links_.Changed();
}

// Works without a mesh too: the choice is kept and applies to the next one loaded.
Task<void> ReferenceCommands::ToggleTemplateVisible() {
    f_.Reference->visible = !f_.Reference->visible;
    co_await PushTemplateState();
}

Task<void> ReferenceCommands::TemplateCenter() {
    ReferenceState& r = *f_.Reference;
    if (!r.loaded) co_return;
    r.offsetX = -(r.minX + r.maxX) / 2;
    r.offsetZ = -(r.minZ + r.maxZ) / 2;
    co_await PushTemplateState();
}

Task<void> ReferenceCommands::TemplateSnapToFloor() {
    ReferenceState& r = *f_.Reference;
    if (!r.loaded) co_return;
    // minY is unscaled, so it is multiplied first: a lowest point of -5 at scale 2 gives an offset
    // of 10.
    r.offsetY = -r.minY * r.scale;
    co_await PushTemplateState();
}

Task<void> ReferenceCommands::ResetTemplateTransformAndPush() {
    ResetTemplateTransform();
    co_await PushTemplateState();
}

// Bounds and placement stay in the state, but centring and snapping test loaded first, and the
// next load overwrites both. The flag is cleared before the viewer call, so a command that runs
// while it is pending already sees no mesh.
Task<void> ReferenceCommands::ClearTemplate() {
    ReferenceState& r = *f_.Reference;
    r.loaded = false;
    r.name.clear();
    r.triangleCount = 0;
    co_await viewer_.ClearReferenceMesh();
    SetStatus(T("files.meshRemoved"));
}

}  // namespace Kelmora::Services
