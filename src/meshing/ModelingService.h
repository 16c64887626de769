#pragma once
// The mesh service: turns a design into the triangle mesh of the viewport and
// the exports, encodes mesh buffers for the viewer and creates new designs. It
// keeps no state; every operation may run on any thread at the same time.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "meshing/MeshResult.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"

namespace Kelmora::Services {

class ModelingService {
public:
    ModelingService() = default;

    // The revolution body with its outer vertex count. A profile of fewer than
    // two points gives empty arrays; a mesh over the vertex budget an error.
    // uncrossed: see GenerateRevolutionMeshInternal (the export asks for it).
    MeshResult GenerateRevolutionMeshWithOuter(const Models::CeramicModel& model, Models::MeshQuality quality,
                                               bool draft, bool uncrossed = false) const;
    // The same mesh built into `mesh`: its arrays keep their storage, so a
    // caller that rebuilds on every edit (the viewport) writes into memory that
    // is already mapped instead of fresh pages.
    void RebuildRevolutionMesh(const Models::CeramicModel& model, Models::MeshQuality quality, bool draft,
                               MeshResult& mesh) const;
    // The same mesh; kept for callers that ignore the outer count.
    MeshResult GenerateRevolutionMesh(const Models::CeramicModel& model, Models::MeshQuality quality,
                                      bool draft) const;

    // The loft through the drawn layers; draft has no effect on it.
    MeshResult GenerateLoftedMesh(const Models::CeramicModel& model, Models::MeshQuality quality, bool draft) const;
    // Moves the outer vertices by the pressed-in and raised marks. Changes the
    // buffer IN PLACE and hands it back: a caller that keeps a cached base
    // mesh must pass a copy.
    // indices, when given, let it take back a slide onto a stamp outline that folds a triangle.
    std::vector<double> ApplyPotteryVertexMarks(std::vector<double> vertices, const Models::CeramicModel& model,
                                                int outerVertexCount, std::span<const uint32_t> indices = {}) const;
    // n points (x, z) once round the layer's closed outline.
    static std::vector<std::pair<double, double>> ResampleLayer(const Models::DrawnCrossSection& layer, int n);

    // Normals of an undisplaced revolution body, in the mesh's vertex order.
    std::vector<double> ComputeAnalyticalNormals(const Models::CeramicModel& model, Models::MeshQuality quality,
                                                 int vertexCount, int outerVertexCount) const;

    static std::vector<Models::ProfilePoint> InterpolateProfile(const std::vector<Models::ProfilePoint>& points,
                                                                int count);
    static double CatmullRom(double p0, double p1, double p2, double p3, double t);
    static double Lerp(double a, double b, double t);

    static std::string Float64ToFloat32Base64(std::span<const double> values);
    static std::string Int32ToUint32Base64(std::span<const uint32_t> values);

    // The vase template's profile, new points on every call.
    std::vector<Models::ProfilePoint> CreateDefaultRevolutionProfile() const;
    // n points counter-clockwise on the circle of radius 0.5 around (0.5, 0.5).
    std::vector<Models::ProfilePoint> CreateDefaultCrossSection(int n) const;
    Models::CeramicModel CreateNewModel(const std::string& name) const;

    // Radians into [-pi, pi] by whole turns.
    static double NormalizeAngle(double angle);
};

}  // namespace Kelmora::Services
