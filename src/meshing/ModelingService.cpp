/*
 * Gives callers one entry point for meshing, layer resampling, profile interpolation, buffer
 * encoding and new designs. The meshing, curve, angle and encoding methods hand their arguments
 * straight to free functions in other modules and return what those give back. Only the starting
 * values of a new design are worked out here: CreateNewModel fills a model from the two default
 * profile methods and a set of fixed numbers. No method reads or writes a member, so calls need no
 * particular order.
 */
#include "meshing/ModelingService.h"

#include <cmath>

#include "meshing/LayerResampling.h"
#include "meshing/LoftMesher.h"
#include "meshing/MeshEncoders.h"
#include "meshing/MeshNormals.h"
#include "meshing/PotteryMarks.h"
#include "model/ProfileInterpolation.h"
#include "meshing/RevolutionMesher.h"
#include "model/Numeric.h"
#include "model/ProfileTemplates.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

MeshResult ModelingService::GenerateRevolutionMeshWithOuter(const Models::CeramicModel& model,
                                                            Models::MeshQuality quality, bool draft,
                                                            bool uncrossed) const {
    return GenerateRevolutionMeshInternal(model, quality, draft, uncrossed);
}

void ModelingService::RebuildRevolutionMesh(const Models::CeramicModel& model, Models::MeshQuality quality,
                                            bool draft, MeshResult& mesh) const {
    // The Services:: prefix is needed: inside the class the bare name finds this method first,
    // which takes the same arguments and would call itself without end. The other forwards to a
    // function of their own name depend on their prefix too.
    Services::RebuildRevolutionMesh(model, quality, draft, mesh);
}

MeshResult ModelingService::GenerateRevolutionMesh(const Models::CeramicModel& model, Models::MeshQuality quality,
                                                   bool draft) const {
    return GenerateRevolutionMeshInternal(model, quality, draft);
}

MeshResult ModelingService::GenerateLoftedMesh(const Models::CeramicModel& model, Models::MeshQuality quality,
                                               bool /*draft*/) const {
    return Loft::GenerateLoftedMesh(model, quality);
}

std::vector<double> ModelingService::ApplyPotteryVertexMarks(std::vector<double> vertices,
                                                             const Models::CeramicModel& model,
                                                             int outerVertexCount,
                                                             std::span<const uint32_t> indices) const {
    // The vector is already this call's own, so moving it on passes its storage along instead of
    // copying every vertex again.
    return PotteryMarks::ApplyPotteryVertexMarks(std::move(vertices), model, outerVertexCount, indices);
}

std::vector<std::pair<double, double>> ModelingService::ResampleLayer(const Models::DrawnCrossSection& layer, int n) {
    return LayerResampling::ResampleLayer(layer, n);
}

std::vector<double> ModelingService::ComputeAnalyticalNormals(const Models::CeramicModel& model,
                                                              Models::MeshQuality quality, int vertexCount,
                                                              int outerVertexCount) const {
    return Services::ComputeAnalyticalNormals(model, quality, vertexCount, outerVertexCount);
}

std::vector<Models::ProfilePoint> ModelingService::InterpolateProfile(const std::vector<Models::ProfilePoint>& points,
                                                                      int count) {
    return Services::InterpolateProfile(points, count);
}

double ModelingService::CatmullRom(double p0, double p1, double p2, double p3, double t) {
    return Services::CatmullRom(p0, p1, p2, p3, t);
}

double ModelingService::Lerp(double a, double b, double t) { return Services::Lerp(a, b, t); }

std::string ModelingService::Float64ToFloat32Base64(std::span<const double> values) {
    return Services::Float64ToFloat32Base64(values);
}

std::string ModelingService::Int32ToUint32Base64(std::span<const uint32_t> values) {
    return Services::Int32ToUint32Base64(values);
}

std::vector<Models::ProfilePoint> ModelingService::CreateDefaultRevolutionProfile() const {
    return ProfileTemplates::Vase(0);
}

std::vector<Models::ProfilePoint> ModelingService::CreateDefaultCrossSection(int n) const {
    std::vector<Models::ProfilePoint> points;
    // Also guards the cast below: a negative n turned into size_t would be a huge count and make
    // reserve throw.
    if (n <= 0) return points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Multiplying by the floating-point TwoPi first keeps i / n from being an integer
        // division, which would give 0 each time. i stops at n - 1, so the first point isn't
        // repeated at the end: n = 4 gives (1, 0.5), (0.5, 1), (0, 0.5) and (0.5, 0), up to
        // rounding.
        double a = TwoPi * i / n;
        Models::ProfilePoint p;
        p.X = 0.5 * std::cos(a) + 0.5;
        p.Y = 0.5 * std::sin(a) + 0.5;
        points.push_back(p);
    }
    return points;
}

// Fields not assigned here keep the values a default-constructed CeramicModel gives them.
Models::CeramicModel ModelingService::CreateNewModel(const std::string& name) const {
    Models::CeramicModel model;
    model.Name = name;
    model.RevolutionProfile = CreateDefaultRevolutionProfile();
    // 32 points lie 11.25 degrees apart.
    model.CrossSectionProfile = CreateDefaultCrossSection(32);
    model.Texture = Models::TextureSettings{};
    model.Height = 100;
    model.ScaleUniform = 1;
    model.ScaleX = 1;
    model.ScaleY = 1;
    model.ScaleZ = 1;
    model.BaseLayerOffset = 5;
    model.BaseLayerHeight = 1;
    model.BaseLayerCount = 1;
    model.BaseLayersRatio = 100;
    // Chosen by number, so renumbering the enumerators would change the mode new designs start in.
    model.ViewMode = Models::VisualizationMode{1};
    return model;
}

// The target sits one namespace further out than the other helpers, hence Kelmora:: here.
double ModelingService::NormalizeAngle(double angle) { return Kelmora::NormalizeAngle(angle); }

}  // namespace Kelmora::Services
