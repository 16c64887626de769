/*
 * Picks how finely and with which mesher a design is meshed, then builds the viewport mesh in a
 * reusable workspace. BuildViewportMesh takes quality and mesher from its choice, makes the bare
 * mesh and moves its vertices in a fixed order: texture, surface effect, pottery marks, then the
 * limit on how far these together may cut inward. The carve limit and the loft's take-back compare
 * with earlier vertices, so copies are saved before the steps that move them. The workspace is
 * written throughout, so two builds must not use the same one at once.
 */
#include "workflow/MeshRefresh.h"

#include "meshing/ModelingService.h"
#include "meshing/LoftMesher.h"
#include "meshing/SdfLoftService.h"
#include "model/WallRules.h"
#include "texturing/StackedCarve.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "model/Measures.h"
#include "workflow/HeightmapKey.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <utility>

namespace Kelmora::Services {

using Models::MeshQuality;

bool HasSurfaceDetail(const Models::CeramicModel& m) {
    const bool texture = m.Texture && (m.Texture->Type1D != Models::Texture1DType::None ||
                                       m.Texture->Type2D != Models::Texture2DType::None);
    const bool effect = m.SurfaceEffect && m.SurfaceEffect->Type != Models::SurfaceEffectType::None;
    return texture || effect;
}

// The order of the tests matters: a drag or a mobile platform wins even while a surface tool is
// active. The draft step comes last and stops at Low, so a textured design goes from High to
// Medium and a plain one from Medium to Low.
MeshQuality ChooseQuality(const Models::CeramicModel& m, const RefreshSituation& s, bool draft) {
    MeshQuality q;
    if (s.ProfileDragActive || s.Mobile) q = MeshQuality::Low;
    else if (s.PotteryModeOn && IsSurfaceTool(s.PotteryTool)) q = MeshQuality::High;
    else if (s.PotteryModeOn) q = MeshQuality::Medium;
    else if (HasSurfaceDetail(m)) q = MeshQuality::High;
    else q = MeshQuality::Medium;
    if (draft) q = q == MeshQuality::High ? MeshQuality::Medium : MeshQuality::Low;
    return q;
}

// Each unmet condition falls back to a mesher that asks for less. Three drawn layers with
// primitives still give the outline loft when sdfLoftAvailable is false, and a single drawn layer
// gives a revolution mesh even in loft mode.
Mesher ChooseMesher(const Models::CeramicModel& m, bool sdfLoftAvailable) {
    if (m.Mode != Models::ModelingMode::Loft || m.DrawnLayers.size() < 2) return Mesher::Revolution;
    const bool anyPrimitive = std::any_of(m.DrawnLayers.begin(), m.DrawnLayers.end(),
                                          [](const Models::DrawnCrossSection& l) { return !l.Primitives.empty(); });
    if (sdfLoftAvailable && m.LoftingMode == Models::LoftingMode::Primitives && anyPrimitive)
        return Mesher::DistanceFieldLoft;
    return Mesher::OutlineLoft;
}

bool HeightmapTextureActive(const Models::CeramicModel& m) {
    return m.Texture && Models::IsTextureActive(*m.Texture);
}

namespace {

// This value divides the cell size in both functions below, so the floor keeps a zero or negative
// setting from dividing by zero or turning the count negative.
double Sparse(const Models::TextureSettings& t) { return std::max(t.PatternSparse, 0.05); }

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Divides the circumference at 0.55 of the scaled base radius by the cell width and gives at least
// 2. A spacing above 0.05 mm is the width itself; otherwise the width is 22 times the pattern size
// over PatternSparse. At a resulting radius of 50 the circumference is about 314.2, so a spacing
// of 10 gives 31.4 cells, and no spacing with size and sparse at 1 gives 14.3.
double ResolvedCellsAround(const Models::CeramicModel& m) {
    if (!m.Texture) return 0;
    const auto& t = *m.Texture;
    const double avgScale = (m.ScaleX + m.ScaleZ) * 0.5 * m.ScaleUniform;
    const double radius = std::max(EffectiveRadiusBaseMm(m) * 0.55 * avgScale, 1.0);
    const double circumference = 2 * std::numbers::pi * radius;
    if (t.SpacingMmX > 0.05) return std::max(circumference / t.SpacingMmX, 2.0);
    return std::max(circumference / (22 * std::max(t.RowPatternSize, 0.05) / Sparse(t)), 2.0);
}

// The same rule along the scaled height: 220 mm without spacing gives 10 cells at size and sparse
// 1, and 20 at sparse 2, because a larger PatternSparse makes the cells smaller.
double ResolvedCellsTall(const Models::CeramicModel& m) {
    if (!m.Texture) return 0;
    const auto& t = *m.Texture;
    const double height = m.Height * m.ScaleY * m.ScaleUniform;
    if (t.SpacingMmY > 0.05) return std::max(height / t.SpacingMmY, 2.0);
    return std::max(height / (22 * std::max(t.ColumnPatternSize, 0.05) / Sparse(t)), 2.0);
}

std::string TextureSummaryText(const Models::CeramicModel& m, int w, int h) {
    using namespace RefreshTexts;
    const bool twoD = m.Texture && m.Texture->Dimension == Models::TextureDimension::TwoDimensional;
    std::string s(twoD ? Texture2DWord : Texture1DWord);
    s += ": ";
    s += Fixed(ResolvedCellsAround(m), 1);
    s += Times;
    s += Fixed(ResolvedCellsTall(m), 1);
    s += " cells, amplitude ";
    s += Fixed(m.Texture ? m.Texture->TextureAmplitude : 0, 2);
    s += " mm, map ";
    s += std::to_string(w);
    s += Times;
    s += std::to_string(h);
    return s;
}

MeshBuildOutcome BuildViewportMesh(const Models::CeramicModel& m, const MeshBuildChoice& choice,
                                   const MeshBuildServices& sv, MeshWorkspace& ws) {
    MeshBuildOutcome out;
    MeshResult& mesh = ws.Mesh;
    bool built = false;
    // A failed distance-field build does not fail the whole build: its message is kept and the
    // outline loft is made below. A result with fewer than 12 indices, under four triangles, is
    // passed over in the same way but leaves SdfFailure empty.
    if (choice.Mesher == Mesher::DistanceFieldLoft) {
        MeshResult sdf = sv.Sdf->Generate(m, choice.Quality, 0);
        if (!sdf.Ok()) {
            out.SdfFailure = sdf.Message();
        } else if (sdf.Indices.size() >= 12) {
            mesh = std::move(sdf);
            // The whole mesh counts as outer wall here, so the marks and the carve snapshot below
            // get the full vertex range.
            mesh.OuterVertexCount = static_cast<int>(mesh.VertexCount());
            out.UsedDistanceField = true;
            built = true;
        }
    }
    if (!built) {
        if (choice.Mesher == Mesher::Revolution) {
            sv.Modeling->RebuildRevolutionMesh(m, choice.Quality, choice.Draft, mesh);
        } else {
            mesh = sv.Modeling->GenerateLoftedMesh(m, choice.Quality, choice.Draft);
        }
    }
    if (!mesh.Ok()) {
        out.Ok = false;
        out.Error = mesh.Message();
        return out;
    }
    const int outer = mesh.OuterVertexCount;
    const bool limitCarve = LimitsInwardCarve(m, out.UsedDistanceField);
    if (limitCarve) {
        // The snapshot holds three coordinates for each kept vertex: an outer count of 400 in a
        // mesh of 1000 copies 1200 doubles. A count below 1 or beyond the mesh takes all vertices
        // instead, so the copy cannot run past the end.
        const size_t kept = outer >= 1 && static_cast<size_t>(outer) <= mesh.VertexCount() ? static_cast<size_t>(outer)
                                                                                           : mesh.VertexCount();
        ws.Undisplaced.assign(mesh.Vertices.begin(), mesh.Vertices.begin() + static_cast<std::ptrdiff_t>(3 * kept));
    }
    // Texture and surface effect are not applied to a distance-field mesh at this point; pottery
    // marks and the carve limit still are.
    if (!out.UsedDistanceField) {
        if (HeightmapTextureActive(m)) {
            const int size = choice.HeightmapSize;
            const int64_t key = ComputeHeightmapKey(m);
            // The size is compared separately because the key is computed from the design alone.
            // While both match, the map and the rows already rendered in it are used again.
            if (!ws.Heightmap || ws.HeightmapKey != key || ws.Heightmap->Width() != size) {
                if (ws.Heightmap) ws.Heightmap->Reset(*m.Texture, m, size, size);
                else ws.Heightmap = std::make_unique<OnDemandHeightmap>(*m.Texture, m, size, size);
                ws.HeightmapKey = key;
                ++ws.HeightmapBuilds;
            }
            if (!ws.Heightmap->Empty()) {
                // A loft's outline may turn back round the axis, where the texture's radial moves can
                // fold it; they are taken back there, as the export does.
                const bool loft = choice.Mesher != Mesher::Revolution;
                if (loft) ws.Untextured.assign(mesh.Vertices.begin(), mesh.Vertices.end());
                // The height-map displacement, rendering only the texels this mesh reads: a draft renders
                // a fraction of the map, the finer refresh after it adds what it lacks.
                mesh.Vertices = ws.Heightmap->Apply(std::move(mesh.Vertices), m.Texture->TextureAmplitude, outer,
                                                    &*m.Texture, m.Height * m.ScaleY * m.ScaleUniform,
                                                    m.WallThickness, m.ClosedSolid);
                if (loft) Loft::TakeBackCrossingWallMoves(mesh, ws.Untextured);
            }
            out.TextureSummary = TextureSummaryText(m, size, size);
        }
        if (m.SurfaceEffect && m.SurfaceEffect->Type != Models::SurfaceEffectType::None) {
            // The effect reads the textured vertices and writes into Scratch. The swap makes that
            // the mesh without a copy and leaves the old storage for the next build.
            sv.Effects->ApplyInto(mesh.Vertices, &*m.SurfaceEffect, m, outer, ws.Scratch);
            std::swap(mesh.Vertices, ws.Scratch);
        }
    }
    if (!m.PotteryMarks.empty())
        mesh.Vertices = sv.Modeling->ApplyPotteryVertexMarks(std::move(mesh.Vertices), m, outer, mesh.Indices);
    if (limitCarve) {
        // This has to come after the marks: the limit is on the sum of the moves, measured from
        // the wall saved before the texture. Run earlier, it would miss what the marks carve.
        const Models::CarveShare share(m);
        LimitStackedCarve(mesh.Vertices, ws.Undisplaced, Models::MaxInwardCarveMm(m), &share);
    }
    // The outline loft's flat top was cut over its rings before the texture, relief or marks moved
    // them; where it now folds it is cut again, as the export does (a top that does not fold keeps
    // its triangles).
    if (choice.Mesher != Mesher::Revolution && !out.UsedDistanceField && (!m.PotteryMarks.empty() || HasSurfaceDetail(m)))
        Loft::RecloseMovedTop(mesh);
    // Analytic normals come from the design, not from the moved vertices, so they fit only a
    // revolution mesh that nothing displaced. HasSurfaceDetail ignores the dimension, so a type
    // set in the dimension not chosen also leaves Normals empty.
    const bool plain = choice.Mesher == Mesher::Revolution && !out.UsedDistanceField && m.PotteryMarks.empty() &&
                       !HasSurfaceDetail(m);
    if (plain)
        out.Normals = sv.Modeling->ComputeAnalyticalNormals(m, choice.Quality, static_cast<int>(mesh.VertexCount()),
                                                            outer);
    return out;
}

}  // namespace Kelmora::Services
