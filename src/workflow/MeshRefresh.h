#pragma once
// One viewport mesh build: which quality and mesher a refresh uses, and the build itself (mesher,
// cached texture height map, surface effect, pottery marks, analytic normals). Plain data in and
// out, no interface state: the document runs it inline or on a worker with a copy of the design.
#include "meshing/MeshResult.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "pottery/PotteryTool.h"
#include "texturing/OnDemandHeightmap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

class ModelingService;
class TextureService;
class SurfaceEffectService;
class SdfLoftService;

// Status texts a refresh writes.
namespace RefreshTexts {
inline constexpr std::string_view StuckRunPrefix = "The previous mesh refresh did not finish after ";
inline constexpr std::string_view StuckRunSuffix = " ms; starting a new one.";
inline constexpr std::string_view SdfFailedPrefix = "Distance-field loft unavailable, using the outline loft: ";
inline constexpr std::string_view MeshFailedPrefix = "The mesh could not be built: ";
inline constexpr std::string_view UploadFailed = "The viewer did not take the new mesh.";
inline constexpr std::string_view FollowUpFailedPrefix = "The viewport displays could not be updated: ";
inline constexpr std::string_view Texture1DWord = "1D texture";
inline constexpr std::string_view Texture2DWord = "2D texture";
inline constexpr std::string_view Times = " × ";
}  // namespace RefreshTexts

// What a run reads of the window besides the design, at its start.
struct RefreshSituation {
    bool ProfileDragActive = false;
    bool Mobile = false;
    bool PotteryModeOn = false;
    Components::PotteryTool PotteryTool = Components::PotteryTool::Push;
    bool RingEditorOn = false;
    int SelectedLayerIndex = -1;
};

enum class Mesher { Revolution, OutlineLoft, DistanceFieldLoft };

// The surface tools (marks) against the profile-push tools.
constexpr bool IsSurfaceTool(Components::PotteryTool tool) {
    const auto v = static_cast<int32_t>(tool);
    return v >= 6 && v <= 10;
}

// A texture type or an effect type is set (the dimension plays no part).
bool HasSurfaceDetail(const Models::CeramicModel& model);
// The quality rule: drag or mobile 0; pottery surface tool 2, other tool 1; surface detail 2;
// else 1. A draft build goes one step lower.
Models::MeshQuality ChooseQuality(const Models::CeramicModel& model, const RefreshSituation& situation, bool draft);
// A loft needs loft mode and two layers; the distance-field loft also its self-test passed,
// primitive lofting and one primitive somewhere.
Mesher ChooseMesher(const Models::CeramicModel& model, bool sdfLoftAvailable);
// The texture the height map is made for: the chosen dimension has a type.
bool HeightmapTextureActive(const Models::CeramicModel& model);

// Resolved pattern cells around and along the vessel (the texture tab and the summary).
double ResolvedCellsAround(const Models::CeramicModel& model);
double ResolvedCellsTall(const Models::CeramicModel& model);

struct MeshBuildServices {
    const ModelingService* Modeling = nullptr;
    const TextureService* Textures = nullptr;
    const SurfaceEffectService* Effects = nullptr;
    const SdfLoftService* Sdf = nullptr;
};

struct MeshBuildChoice {
    Models::MeshQuality Quality = Models::MeshQuality::Medium;
    bool Draft = false;
    Services::Mesher Mesher = Services::Mesher::Revolution;
    int HeightmapSize = 1024;  // 512 on mobile platforms
};

// Buffers and the height map kept from one build to the next.
struct MeshWorkspace {
    MeshResult Mesh;
    std::vector<double> Scratch;  // the effect writes here, then the two swap
    std::vector<double> Undisplaced;  // the outer wall before stacked carving (texture, effect, marks)
    std::vector<double> Untextured;   // an outline loft's walls before the texture (its take-back)
    // The cached height map and its key; its rows are rendered as meshes read them.
    std::unique_ptr<OnDemandHeightmap> Heightmap;
    int64_t HeightmapKey = 0;
    int64_t HeightmapBuilds = 0;  // how often a map was made (tests)
};

// A finished build: the mesh (in the workspace), its normals and what the status should say.
struct MeshBuildOutcome {
    bool Ok = true;
    std::string Error;              // why the build failed
    bool UsedDistanceField = false;
    std::optional<std::string> SdfFailure;  // the distance-field loft failed; the outline loft served
    std::optional<std::string> TextureSummary;
    std::vector<double> Normals;    // empty: the viewer derives them
};

MeshBuildOutcome BuildViewportMesh(const Models::CeramicModel& model, const MeshBuildChoice& choice,
                                   const MeshBuildServices& services, MeshWorkspace& workspace);

// The one-line texture summary of a refresh.
std::string TextureSummaryText(const Models::CeramicModel& model, int mapWidth, int mapHeight);

}  // namespace Kelmora::Services
