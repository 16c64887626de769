/*
 * Turns typed requests into calls of the page's viewer functions and packs large number arrays
 * into binary frames or Base64. Calls wrapped in Ignoring give false on failure, those wrapped in
 * Reporting give the error, and the bare ones let the failure reach the caller. SetMesh remembers
 * the indices the page has confirmed, so that a mesh with the same indices is sent without them.
 * ApplyRendering shares the shading state with it: normals withheld under flat shading are sent
 * once smooth shading is applied.
 */
#include "viewer_bridge/ViewerCalls.h"

#include "model/Base64.h"
#include "viewer_bridge/Colors.h"
#include "viewer_bridge/IndexRuns.h"
#include "viewer_bridge/PageFunctions.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Kelmora::Services {

namespace {
namespace P = Platform;

// Values narrowed to To (little-endian, as the page reads them): a frame of the call, or Base64
// written straight into the text in chunks of 12 KiB (a multiple of three bytes, so that they join
// into one text).
template <class To, class From>
void AppendNarrowed(std::string& out, std::span<const From> values) {
    // Counted in elements: 3072 floats or 6144 16-bit values. Each full chunk of 12288 bytes
    // becomes 16384 characters without padding; padding in the middle would break the joined text.
    constexpr std::size_t Chunk = 12288 / sizeof(To);
    static_assert(Chunk * sizeof(To) % 3 == 0);
    P::AppendBytesOrText(
        out, values.size() * sizeof(To),
        [&](std::span<std::byte> frame) {
            auto* t = reinterpret_cast<To*>(frame.data());
            // Doubles lose precision as floats. For 16-bit indices the caller must have made sure
            // that no value exceeds 65535, since larger ones would be cut off.
            for (std::size_t i = 0; i < values.size(); ++i) t[i] = static_cast<To>(values[i]);
        },
        [&] {
            // Base64 takes four characters for three bytes; the extra 8 leave room for padding and
            // the two quotes, so the text need not grow again during the loop.
            out.reserve(out.size() + values.size() * sizeof(To) * 4 / 3 + 8);
            out += '"';
            std::array<To, Chunk> chunk;
            for (std::size_t i = 0; i < values.size(); i += Chunk) {
                // The last chunk may be shorter, and it is the only one that can end in padding.
                // 7000 floats go as 3072, 3072 and 856.
                std::size_t n = std::min(Chunk, values.size() - i);
                for (std::size_t k = 0; k < n; ++k) chunk[k] = static_cast<To>(values[i + k]);
                AppendBase64(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), n * sizeof(To)));
            }
            out += '"';
        });
}

// Raw bytes (the runs of the indices): a frame, or Base64 in the text.
struct BytesBase64 {
    // A view, not a copy: the bytes must outlive the writing of the call.
    std::span<const uint8_t> Values;
    void AppendJson(std::string& out) const {
        P::AppendBytesOrText(
            out, Values.size(), [&](std::span<std::byte> frame) { std::memcpy(frame.data(), Values.data(), frame.size()); },
            [&] {
                out += '"';
                AppendBase64(out, Values);
                out += '"';
            });
    }
};

enum class IndexForm { Runs, U16, U32 };

// The indices argument of viewer.setMesh: {"count":n,"runs":bytes}, {"u16":bytes} or the 32-bit
// values themselves.
struct MeshIndices {
    // Both spans are borrowed. Runs is read only in the Runs form, but Values is needed there as
    // well, for the count.
    std::span<const uint32_t> Values;
    std::span<const uint8_t> Runs;
    IndexForm Form;
    void AppendJson(std::string& out) const {
        if (Form == IndexForm::Runs) {
            out += "{\"count\":";
            // The number of decoded indices, not the number of run bytes.
            out += std::to_string(Values.size());
            out += ",\"runs\":";
            BytesBase64{Runs}.AppendJson(out);
            out += '}';
        } else if (Form == IndexForm::U16) {
            out += "{\"u16\":";
            AppendNarrowed<uint16_t>(out, Values);
            out += '}';
        } else {
            Uint32Base64{Values}.AppendJson(out);
        }
    }
    // Size before any Base64 growth, which FitsOneCall adds itself. 30000 indices count as 60000
    // bytes in 16-bit form and 120000 in 32-bit form.
    uint64_t Bytes() const {
        return Form == IndexForm::Runs ? Runs.size() : Values.size() * (Form == IndexForm::U16 ? 2 : 4);
    }
};
} // namespace

void Float32Base64::AppendJson(std::string& out) const { AppendNarrowed<float>(out, Values); }

void Uint32Base64::AppendJson(std::string& out) const {
    // The values already have their final width, so their memory is sent as it stands, without the
    // chunked conversion.
    BytesBase64{std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Values.data()), Values.size() * 4)}.AppendJson(out);
}

void ViewerCalls::ForgetPageMesh() {
    // No list has this length, so the next SetMesh sends its indices, even if they are empty.
    heldIndexCount_ = -1;
    heldIndices_.clear();
    normalsLeftOut_ = false;
}

Task<bool> ViewerCalls::Init(std::string viewportElementId) {
    // A viewer set up again holds no mesh.
    ForgetPageMesh();
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::Init, viewportElementId));
}

Task<bool> ViewerCalls::SetSurfaceColor(std::string hex) {
    // Refused here without calling the page; the caller can't tell this from a failed call.
    if (!IsHexColor(hex)) co_return false;
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetSurfaceColor, hex));
}

// Sends the mesh and leaves out what the page does not need: indices it already holds, and normals
// under flat shading. The spans are borrowed across the await, and the indices are read again
// afterwards, so the caller must keep the arrays alive and unchanged until the task ends.
Task<bool> ViewerCalls::SetMesh(std::span<const double> positions, std::span<const uint32_t> indices,
                                std::span<const double> normals) {
    std::optional<MeshIndices> idx;
    // The count is tested first because std::equal reads as many held entries as there are new
    // ones. It also rules out a stale list, since the count is -1 whenever the page's indices are
    // not known.
    if (heldIndexCount_ != static_cast<int64_t>(indices.size()) ||
        !std::equal(indices.begin(), indices.end(), heldIndices_.begin())) {
        // Writes into a member buffer that idx then points to, so it must not be refilled while
        // idx is in use.
        EncodeIndexRuns(indices, indexRuns_);
        // An empty list has no maximum to read, hence the zero.
        uint32_t max = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
        IndexForm form = max <= 0xFFFF ? IndexForm::U16 : IndexForm::U32;
        // Runs must be strictly smaller to be chosen. For 3000 indices up to 65535 the plain form
        // takes 6000 bytes, so runs win at 5999 or fewer.
        if (indexRuns_.size() < indices.size() * (form == IndexForm::U16 ? 2 : 4)) form = IndexForm::Runs;
        idx = MeshIndices{indices, indexRuns_, form};
    }
    std::optional<Float32Base64> nrm;
    if (!normals.empty() && !flatShading_) nrm = Float32Base64{normals};
    // Positions and normals are counted at 4 bytes a number, as they travel as floats: 1000
    // vertices with three coordinates each make 12000 bytes.
    uint64_t bytes = uint64_t(positions.size()) * 4 + (idx ? idx->Bytes() : 0) + (nrm ? normals.size() * 4 : 0);
    // Tested before the held state is touched: a mesh that is too large is never sent, so the
    // record of the page's indices stays valid.
    if (!FitsOneCall(bytes)) co_return false;
    // Until the page confirms, what it holds is unknown.
    heldIndexCount_ = -1;
    if (!co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetMesh, Float32Base64{positions}, idx, nrm))) co_return false;
    // A copy of its own, since the caller's array may be gone or changed by the next comparison.
    heldIndices_.assign(indices.begin(), indices.end());
    heldIndexCount_ = static_cast<int64_t>(indices.size());
    // True only if the caller gave normals and they were withheld; a mesh that came without any
    // has nothing to send later.
    normalsLeftOut_ = !normals.empty() && !nrm;
    co_return true;
}

bool ViewerCalls::FitsOneCall(uint64_t bytes) const {
    // As binary frames the bytes themselves; as Base64 text 4 characters per 3 bytes, plus the
    // message around them.
    if (js_.SendsBinary()) return bytes <= std::min(maxMessageBytes_, P::CallAttachments::MaxTotalBytes);
    // 3,000,000 bytes count as 4,001,024. The division rounds down, and the 1024 also has to cover
    // the few characters lost by that and the padding of each array.
    return bytes / 3 * 4 + 1024 <= std::min(maxMessageBytes_, P::ScriptBridge::MaxMessageBytes);
}

Task<bool> ViewerCalls::SetPotteryGeometry(int32_t vertexCount, double heightMm, double radiusBaseMm, double wallMm) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetPotteryGeometry, vertexCount, heightMm, radiusBaseMm, wallMm));
}

// Not wrapped in Ignoring: ViewCommands needs the failure to end its command before it records the
// value as shown.
Task<void> ViewerCalls::ResetMeshRotation() { co_await js_.InvokeVoidAsync(PageFn::ResetMeshRotation); }

Task<void> ViewerCalls::SetMeshRotation(double x, double y, double z) { co_await js_.InvokeVoidAsync(PageFn::SetMeshRotation, x, y, z); }

Task<bool> ViewerCalls::SetModelVisible(bool visible) { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetModelVisible, visible)); }

// The arrays are taken by value, so the coroutine owns them while it waits and the caller may drop
// its own at once.
Task<bool> ViewerCalls::ShowPathPreview(std::vector<float> positions, std::vector<float> colors,
                                        std::optional<std::vector<float>> idealPath, std::vector<bool> inPierce,
                                        std::vector<float> droop, PathPreviewOptions options) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ShowPathPreview, positions, colors, idealPath, inPierce, droop, options));
}

Task<bool> ViewerCalls::ClearPathPreview() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ClearPathPreview)); }

Task<Status> ViewerCalls::ApplyRendering(Models::RenderingPayload payload) {
    Status applied = co_await Reporting(js_.InvokeVoidAsync(PageFn::ApplyRendering, payload));
    // A refused payload must not change flatShading_, or SetMesh would choose normals for a
    // shading the page does not use.
    if (!applied) co_return applied;
    flatShading_ = payload.flatShading;
    // Smooth shading needs the normals the last mesh went without.
    if (!flatShading_ && normalsLeftOut_ && meshSource_) {
        MeshSpans mesh = meshSource_();
        // The source's arrays must stay valid until this ends. The result is dropped, as the
        // settings themselves were applied; if the send fails, normalsLeftOut_ stays true and the
        // next successful smooth apply tries again. Indices the page still holds are not repeated.
        if (!mesh.Positions.empty()) co_await SetMesh(mesh.Positions, mesh.Indices, mesh.Normals);
    }
    co_return applied;
}

// The view, display mode, grid and camera calls let failures through as well, which is how
// ViewCommands learns that the page missed a value.
Task<void> ViewerCalls::SetView(std::string name) { co_await js_.InvokeVoidAsync(PageFn::SetView, name); }
Task<void> ViewerCalls::SetDisplayMode(std::string mode) { co_await js_.InvokeVoidAsync(PageFn::SetDisplayMode, mode); }
Task<void> ViewerCalls::SetGrid(bool visible) { co_await js_.InvokeVoidAsync(PageFn::SetGrid, visible); }
Task<void> ViewerCalls::ResetCamera() { co_await js_.InvokeVoidAsync(PageFn::ResetCamera); }

Task<bool> ViewerCalls::NotifyLayoutChanged() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::NotifyLayoutChanged)); }

// Both overloads call the same page function; this one sends only the visible flag, without
// measurements.
Task<bool> ViewerCalls::SetDimensions(DimensionsHiddenPayload payload) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetDimensions, payload));
}
Task<bool> ViewerCalls::SetDimensions(DimensionsPayload payload) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetDimensions, payload));
}
Task<bool> ViewerCalls::SetBuildPlate(BuildPlatePayload payload) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetBuildPlate, payload));
}
Task<bool> ViewerCalls::SetRingEditorCallbacks(P::ObjectReferencePtr ringEditor) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetRingEditorCallbacks, ringEditor));
}
Task<bool> ViewerCalls::ShowRingEditor(ProfileEditorPayload payload) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ShowRingEditor, payload));
}
Task<bool> ViewerCalls::HideRingEditor() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::HideRingEditor)); }
Task<bool> ViewerCalls::ShowLayerHighlight(std::vector<double> pointsMm) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ShowLayerHighlight, pointsMm));
}
Task<bool> ViewerCalls::ClearLayerHighlight() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ClearLayerHighlight)); }

Task<std::optional<P::Bytes>> ViewerCalls::CaptureThumbnail(int32_t size) {
    auto text = co_await IgnoringResult(js_.InvokeAsync<std::string>(PageFn::CaptureThumbnail, size));
    // A failed call and an empty answer both give no thumbnail; other text goes to the decoder,
    // whose result is returned unchanged.
    if (!text || text->empty()) co_return std::nullopt;
    co_return DecodeBase64(*text);
}

// The indices go out in full 32-bit form each time. The held indices are not touched, so sending a
// reference mesh does not make the next SetMesh repeat its own. The error is returned for the
// caller to show.
Task<Status> ViewerCalls::SetReferenceMesh(std::span<const double> positions, std::span<const uint32_t> indices) {
    co_return co_await Reporting(js_.InvokeVoidAsync(PageFn::SetReferenceMesh, Float32Base64{positions}, Uint32Base64{indices}));
}
Task<bool> ViewerCalls::ClearReferenceMesh() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ClearReferenceMesh)); }
Task<bool> ViewerCalls::SetReferenceVisible(bool visible) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetReferenceVisible, visible));
}
Task<bool> ViewerCalls::SetReferenceOpacity(double opacity) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetReferenceOpacity, opacity));
}
Task<bool> ViewerCalls::SetReferenceTransform(double ox, double oy, double oz, double rx, double ry, double rz, double scale) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetReferenceTransform, ox, oy, oz, rx, ry, rz, scale));
}

Task<bool> ViewerCalls::AttachPotteryInput(P::ObjectReferencePtr pottery, std::string mode) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::AttachPotteryInput, pottery, mode));
}
Task<bool> ViewerCalls::SetSurfaceToolActive(bool active) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetSurfaceToolActive, active));
}
Task<bool> ViewerCalls::SetWheelSpeed(double speed) { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetWheelSpeed, speed)); }
Task<bool> ViewerCalls::SetPotteryTool(std::string toolShape) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetPotteryTool, toolShape));
}
Task<bool> ViewerCalls::SetPotteryPerformance(std::string level) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetPotteryPerformance, level));
}
Task<bool> ViewerCalls::SetPatternSpacing(double spacing) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetPatternSpacing, spacing));
}
Task<bool> ViewerCalls::SetPatternAutoSpace(bool on, double spacing, double factor) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetPatternAutoSpace, on, spacing, factor));
}
Task<bool> ViewerCalls::ShowToolPreview(std::string tool, double size, double strength, std::string toolShape,
                                        std::string stampShape, std::string rollerShape, double spacing) {
    co_return co_await Ignoring(
        js_.InvokeVoidAsync(PageFn::ShowToolPreview, tool, size, strength, toolShape, stampShape, rollerShape, spacing));
}
Task<bool> ViewerCalls::ClearPotteryOverlay() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ClearPotteryOverlay)); }
// Hands back the page's answer as unparsed text, or the error, so that the caller can tell a
// failed call from an empty answer.
Task<Result<std::string>> ViewerCalls::EvaluatePotteryPoints(std::vector<double> points) {
    co_return co_await ReportingResult(js_.InvokeAsync<std::string>(PageFn::EvaluatePotteryPoints, points));
}
Task<bool> ViewerCalls::SetPotteryBusy(bool busy) { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetPotteryBusy, busy)); }
Task<bool> ViewerCalls::LeavePottery1() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::LeavePottery1)); }
Task<bool> ViewerCalls::LeavePottery2() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::LeavePottery2)); }
Task<bool> ViewerCalls::LeavePottery3() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::LeavePottery3)); }

} // namespace Kelmora::Services
