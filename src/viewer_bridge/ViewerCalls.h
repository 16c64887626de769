#pragma once
// Typed calls of the viewer script, one per viewer function, each with its failure rule:
//   Task<bool>            ignored: false when the call failed (lets a guarded block stop there)
//   Task<Status|Result>   reported: the failure's text for the caller to show
//   Task<void>            ends: the failure is thrown to the calling operation
// Buffers passed as spans must outlive the awaited call; they are encoded when the call is sent.
#include "model/RenderingSettings.h"
#include "model/Result.h"
#include "platform/ScriptBridge.h"
#include "viewer_bridge/CallPolicy.h"
#include "viewer_bridge/Payloads.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

// A double array sent as 32-bit floats: a binary frame of the call when large and the page takes
// frames, else Base64 written straight into the call message.
struct Float32Base64 {
    std::span<const double> Values;
    void AppendJson(std::string& out) const;
};
// A 32-bit index array sent as unsigned 32-bit integers (a frame, or Base64 in the text).
struct Uint32Base64 {
    std::span<const uint32_t> Values;
    void AppendJson(std::string& out) const;
};

// The mesh the page should hold, for a call that has to send it again (spans valid while Keep is).
struct MeshSpans {
    std::shared_ptr<const void> Keep;
    std::span<const double> Positions;
    std::span<const uint32_t> Indices;
    std::span<const double> Normals;
};

class ViewerCalls {
public:
    // The element the viewer draws into (the viewport container of the main window).
    static constexpr std::string_view ViewportElementId = "viewport";
    // Edge of the library thumbnail in pixels.
    static constexpr int32_t ThumbnailSize = 256;

    // A mesh larger than one call may carry is not sent (the page keeps its mesh): as Base64 text
    // within the bridge's message limit, as binary frames within their bound; maxMessageBytes
    // lowers both.
    explicit ViewerCalls(Platform::ScriptBridge& js, std::size_t maxMessageBytes = Platform::CallAttachments::MaxTotalBytes)
        : js_(js), maxMessageBytes_(maxMessageBytes) {}

    // Scene and camera.
    Task<bool> Init(std::string viewportElementId = std::string(ViewportElementId));
    // A text that is not "#rrggbb" is not sent (false).
    Task<bool> SetSurfaceColor(std::string hex);
    // Sends null indices when the page already holds these very indices (what it holds, not what
    // was last sent: a failed upload makes the next one send its indices again), else the shortest
    // of their runs, 16-bit or 32-bit values. Normals go only where the page shades with them: not
    // while the material is flat shaded (its last rendering settings), and empty normals send null.
    // False without a call when the message would be over the size limit.
    Task<bool> SetMesh(std::span<const double> positions, std::span<const uint32_t> indices,
                       std::span<const double> normals);
    // Index count of the mesh the page holds; -1 when unknown or none.
    int64_t HeldIndexCount() const { return heldIndexCount_; }
    // The page went away or was set up again: it holds no mesh.
    void ForgetPageMesh();
    // Where the mesh comes from when rendering settings that shade with normals follow a mesh sent
    // without them: it is sent again with its normals.
    void SetMeshSource(std::function<MeshSpans()> source) { meshSource_ = std::move(source); }
    Task<bool> SetPotteryGeometry(int32_t vertexCount, double heightMm, double radiusBaseMm, double wallThicknessMm);
    Task<void> ResetMeshRotation();
    Task<void> SetMeshRotation(double xRad, double yRad, double zRad);
    Task<bool> SetModelVisible(bool visible);
    Task<bool> ShowPathPreview(std::vector<float> positions, std::vector<float> colors,
                               std::optional<std::vector<float>> idealPath, std::vector<bool> inPierce,
                               std::vector<float> droop, PathPreviewOptions options);
    Task<bool> ClearPathPreview();
    Task<Status> ApplyRendering(Models::RenderingPayload payload);
    Task<void> SetView(std::string name);
    Task<void> SetDisplayMode(std::string mode);
    Task<void> SetGrid(bool visible);
    Task<void> ResetCamera();
    Task<bool> NotifyLayoutChanged();
    Task<bool> SetDimensions(DimensionsHiddenPayload payload);
    Task<bool> SetDimensions(DimensionsPayload payload);
    Task<bool> SetBuildPlate(BuildPlatePayload payload);
    // Null detaches the handle-drag callbacks.
    Task<bool> SetRingEditorCallbacks(Platform::ObjectReferencePtr ringEditor);
    Task<bool> ShowRingEditor(ProfileEditorPayload payload);
    Task<bool> HideRingEditor();
    Task<bool> ShowLayerHighlight(std::vector<double> pointsMm);
    Task<bool> ClearLayerHighlight();
    // The PNG bytes; none when the call failed or its answer is not plain Base64.
    Task<std::optional<Platform::Bytes>> CaptureThumbnail(int32_t size = ThumbnailSize);
    Task<Status> SetReferenceMesh(std::span<const double> positions, std::span<const uint32_t> indices);
    Task<bool> ClearReferenceMesh();
    Task<bool> SetReferenceVisible(bool visible);
    Task<bool> SetReferenceOpacity(double opacity);
    Task<bool> SetReferenceTransform(double offsetX, double offsetY, double offsetZ, double rotX, double rotY,
                                     double rotZ, double scale);

    // Pottery mode.
    Task<bool> AttachPotteryInput(Platform::ObjectReferencePtr pottery, std::string mode);
    Task<bool> SetSurfaceToolActive(bool active);
    Task<bool> SetWheelSpeed(double speed);
    Task<bool> SetPotteryTool(std::string toolShape);
    Task<bool> SetPotteryPerformance(std::string level);
    Task<bool> SetPatternSpacing(double spacing);
    Task<bool> SetPatternAutoSpace(bool on, double spacing, double factor);
    Task<bool> ShowToolPreview(std::string tool, double size, double strength, std::string toolShape,
                               std::string stampShape, std::string rollerShape, double spacing);
    Task<bool> ClearPotteryOverlay();
    Task<Result<std::string>> EvaluatePotteryPoints(std::vector<double> points);
    Task<bool> SetPotteryBusy(bool busy);
    Task<bool> LeavePottery1();
    Task<bool> LeavePottery2();
    Task<bool> LeavePottery3();

private:
    bool FitsOneCall(uint64_t bytes) const;

    Platform::ScriptBridge& js_;
    std::size_t maxMessageBytes_;
    int64_t heldIndexCount_ = -1;
    std::vector<uint32_t> heldIndices_;  // what the page holds while heldIndexCount_ >= 0
    std::vector<uint8_t> indexRuns_;     // the runs of the indices being sent
    bool flatShading_ = false;           // of the settings the page applied last
    bool normalsLeftOut_ = false;        // the page's mesh came without the normals it has
    std::function<MeshSpans()> meshSource_;
};

} // namespace Kelmora::Services
