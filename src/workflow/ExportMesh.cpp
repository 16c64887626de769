#include "workflow/ExportMesh.h"

#include <algorithm>
#include <cmath>

#include "meshing/LoftMesher.h"
#include "meshing/LooseShells.h"
#include "meshing/MeshCrossings.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "model/WallRules.h"
#include "texturing/StackedCarve.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

using namespace Models;

namespace {

// UndoCrossingMoves over the triangles near the vertices that moved only: a triangle that can
// cross a moved one meets the box round the moves, and the rest of a large mesh stays unsearched.
void UndoCrossingMovesNearby(MeshResult& mesh, const std::vector<double>& before) {
    const std::vector<double>& v = mesh.Vertices;
    if (before.size() != v.size()) return;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i < v.size(); i += 3) {
        if (v[i] == before[i] && v[i + 1] == before[i + 1] && v[i + 2] == before[i + 2]) continue;
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min({lo[c], v[i + c], before[i + c]});
            hi[c] = std::max({hi[c], v[i + c], before[i + c]});
        }
    }
    if (!(lo[0] <= hi[0])) return;
    std::vector<uint32_t> near;
    const std::vector<uint32_t>& idx = mesh.Indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        bool apart = false;
        for (int c = 0; c < 3 && !apart; ++c) {
            const double a = v[3 * size_t{idx[t]} + c], b = v[3 * size_t{idx[t + 1]} + c], d = v[3 * size_t{idx[t + 2]} + c];
            apart = std::max({a, b, d}) < lo[c] || std::min({a, b, d}) > hi[c];
        }
        if (!apart) near.insert(near.end(), idx.begin() + static_cast<std::ptrdiff_t>(t),
                                idx.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    UndoCrossingMoves(mesh.Vertices, before, near);
}

}  // namespace

MeshResult BuildExportMesh(const CeramicModel& model, MeshQuality q, ExportMeshOptions options, ExportMeshReport* report) {
    ModelingService meshing;
    MeshResult mesh;
    bool distanceField = false;
    const bool isLoft = model.Mode == ModelingMode::Loft && model.DrawnLayers.size() >= 2;
    bool primitives = false;
    for (const auto& l : model.DrawnLayers) primitives = primitives || !l.Primitives.empty();
    if (isLoft && options.SdfLoftAvailable && model.LoftingMode == LoftingMode::Primitives && primitives) {
        try {
            mesh = SdfLoftService().Generate(model, q, 0, true);
            distanceField = mesh.Ok() && mesh.Indices.size() >= 12;
        } catch (...) {
            distanceField = false;  // the outline loft below
        }
        if (distanceField) mesh.OuterVertexCount = static_cast<int>(mesh.VertexCount());
    }
    if (!distanceField) {
        mesh = isLoft ? meshing.GenerateLoftedMesh(model, q, false) : meshing.GenerateRevolutionMeshWithOuter(model, q, false, true);
    }
    bool openings = model.SurfaceEffect && model.SurfaceEffect->CutThrough;
    for (const auto& k : model.PotteryMarks) openings = openings || k.Type == PotteryMarkType::Punched;
    // The walls as built: a relief or texture that then tips a triangle at an opening's rim
    // through a side wall is taken back there.
    std::vector<double> built;
    if (openings && !distanceField) built = mesh.Vertices;
    // The marched surface of a distance-field loft has no crossings; marks pressed into it can fold
    // it where its triangles are small and uneven, and are taken back there.
    std::vector<double> unmarked;
    if (distanceField && !model.PotteryMarks.empty()) unmarked = mesh.Vertices;
    std::vector<double> undisplaced;
    const bool limitCarve = LimitsInwardCarve(model, distanceField);
    if (limitCarve) {
        const size_t outer = mesh.OuterVertexCount >= 1 && static_cast<size_t>(mesh.OuterVertexCount) <= mesh.VertexCount()
                                 ? static_cast<size_t>(mesh.OuterVertexCount)
                                 : mesh.VertexCount();
        undisplaced.assign(mesh.Vertices.begin(), mesh.Vertices.begin() + static_cast<std::ptrdiff_t>(3 * outer));
    }
    if (!distanceField && model.Texture && TextureService::IsActive(*model.Texture)) {
        // A loft's outline may turn back round the axis, where the texture's radial moves can fold it.
        std::vector<double> walls;
        if (isLoft) walls = mesh.Vertices;
        TextureService textures;
        const auto map = textures.GenerateHeightmap(*model.Texture, model, 1024, 1024);
        mesh.Vertices = textures.ApplyTextureFromHeightmap(std::move(mesh.Vertices), map, 1024, 1024,
                                                           model.Texture->TextureAmplitude, mesh.OuterVertexCount,
                                                           &*model.Texture, model.Height * model.ScaleY * model.ScaleUniform,
                                                           model.WallThickness, model.ClosedSolid);
        if (isLoft) Loft::TakeBackCrossingWallMoves(mesh, walls);
    }
    if (!distanceField && model.SurfaceEffect && model.SurfaceEffect->Type != SurfaceEffectType::None)
        mesh.Vertices = SurfaceEffectService().Apply(std::move(mesh.Vertices), model.SurfaceEffect, model, mesh.OuterVertexCount);
    if (!model.PotteryMarks.empty())
        mesh.Vertices = meshing.ApplyPotteryVertexMarks(std::move(mesh.Vertices), model, mesh.OuterVertexCount, mesh.Indices);
    if (limitCarve) {
        const CarveShare share(model);
        LimitStackedCarve(mesh.Vertices, undisplaced, MaxInwardCarveMm(model), &share);
    }
    if (!built.empty()) UndoCrossingMoves(mesh.Vertices, built, mesh.Indices);
    if (!unmarked.empty()) UndoCrossingMovesNearby(mesh, unmarked);
    // The loft's flat top was cut over its rings before anything moved them.
    if (isLoft && !distanceField) Loft::RecloseMovedTop(mesh);
    const size_t loose = openings ? DropLooseShells(mesh) : 0;
    if (report) report->LoosePiecesLeftOut = loose;
    return mesh;
}

}  // namespace Kelmora::Services
