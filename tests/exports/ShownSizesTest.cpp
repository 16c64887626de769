// The sizes the window shows (dimensions panel, anatomy markers, volume, plate fit) against the
// exported STL itself: every starter shape at several uniform and per-axis scales is exported the
// way the window exports it, read back as a slicer reads it, and measured there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "files/StlFile.h"
#include "model/Measures.h"
#include "model/ProfileTemplates.h"
#include "workflow/ExportMesh.h"
#include "workflow/PrintCommands.h"

namespace Kelmora::Testing {
namespace {

using namespace Models;
using namespace Services;

// Relative, not in millimetres: ExpectClose multiplies it by the measured value, so 150 mm may
// differ by 0.75 mm. The plate test repeats the same 0.5 % as the literal factors 1.005 and 0.995.
constexpr double Tolerance = 0.005;  // 0.5 %

// Starts inside out, so the first Add sets both ends on each axis. A box that never got a point
// has a Size of negative infinity, not zero.
struct Box {
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                    -std::numeric_limits<double>::max()};
    void Add(double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    double Size(int a) const { return hi[a] - lo[a]; }
};

// The STL's triangles, Z-up as the file holds them.
std::vector<double> ExportedStl(const CeramicModel& m, int* outer = nullptr, MeshResult* mesh = nullptr) {
    // The checks here are EXPECT because gtest's ASSERT macros need a function that returns void.
    // A failed read gives an empty vector, on which the first test stops.
    MeshResult built = BuildExportMesh(m, MeshQuality::High);
    EXPECT_TRUE(built.Ok()) << built.Message();
    BytesResult stl = StlFile::BuildStlBinary(built.Vertices, built.Indices, m.Name);
    EXPECT_TRUE(stl.Ok());
    MeshReadResult back = StlFile::ParseBinaryStl(*stl);
    EXPECT_TRUE(back.Ok());
    if (outer) *outer = built.OuterVertexCount;
    // The move comes last because the STL writer and the outer count still read from built.
    if (mesh) *mesh = std::move(built);
    return back.Ok() ? back->Positions : std::vector<double>{};
}

// Width (file X) and depth (file Y) of the STL where the planes at the heights zs cut it.
std::vector<std::pair<double, double>> SliceSizes(const std::vector<double>& p, const std::vector<double>& zs) {
    std::vector<Box> boxes(zs.size());
    // Nine numbers per triangle, three corners of x, y, z, with no shared vertices.
    for (size_t t = 0; t + 8 < p.size(); t += 9) {
        const double zlo = std::min({p[t + 2], p[t + 5], p[t + 8]}), zhi = std::max({p[t + 2], p[t + 5], p[t + 8]});
        for (size_t k = 0; k < zs.size(); ++k) {
            const double z = zs[k];
            if (z < zlo || z > zhi) continue;
            for (int e = 0; e < 3; ++e) {
                const double* a = &p[t + 3 * e];
                const double* b = &p[t + 3 * ((e + 1) % 3)];
                // Skips edges with both ends on one side of the plane, and level edges, which
                // would divide by zero. The ends of a level edge lying in the plane still count
                // through the triangle's two other edges.
                if ((a[2] - z) * (b[2] - z) > 0 || a[2] == b[2]) continue;
                // Share of the way from a to b: with a at height 10, b at 14 and the plane at 11,
                // f is 0.25.
                const double f = (z - a[2]) / (b[2] - a[2]);
                boxes[k].Add(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, z);
            }
        }
    }
    std::vector<std::pair<double, double>> out;
    for (const Box& b : boxes) out.push_back({b.Size(0), b.Size(1)});
    return out;
}

// Volume inside the outer wall alone, by the divergence theorem with the field (x, 0, z) / 2, whose
// flux through the flat top and bottom is zero, so the open wall needs no caps.
double OuterWallVolumeMl(const MeshResult& m) {
    // The field's divergence is (1 + 0 + 1) / 2 = 1, so its flux through the closed surface equals
    // the volume. Y is up in the mesh, unlike in the file.
    double sum = 0;
    const auto outer = static_cast<uint32_t>(m.OuterVertexCount);
    for (size_t t = 0; t + 2 < m.Indices.size(); t += 3) {
        const uint32_t i0 = m.Indices[t], i1 = m.Indices[t + 1], i2 = m.Indices[t + 2];
        // Keeps only triangles whose three corners are all outer vertices, which relies on these
        // being numbered first.
        if (i0 >= outer || i1 >= outer || i2 >= outer) continue;
        const double* a = &m.Vertices[3 * i0];
        const double* b = &m.Vertices[3 * i1];
        const double* c = &m.Vertices[3 * i2];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // Half the cross product is the normal with the triangle's area as its length. Its y part
        // is left out because the field has none.
        const double nx = (u[1] * v[2] - u[2] * v[1]) / 2, nz = (u[0] * v[1] - u[1] * v[0]) / 2;
        // The field is linear, so its value at the centroid times the area is the exact flux of a
        // flat triangle.
        sum += ((a[0] + b[0] + c[0]) / 3 * nx + (a[2] + b[2] + c[2]) / 3 * nz) / 2;
    }
    // The sign depends only on the winding, so it is dropped; 1000 cubic millimetres make a
    // millilitre.
    return std::fabs(sum) / 1000;
}

void ExpectClose(double shown, double measured, const std::string& what) {
    EXPECT_NEAR(shown, measured, Tolerance * measured) << what << ": shown " << shown << ", exported " << measured;
}

struct Scales {
    const char* name;
    double uniform, x, y, z;
};

// The last test takes entry 0 as the unscaled case, so "as made" must stay first.
const Scales ScaleCases[] = {
    {"as made", 1, 1, 1, 1},
    {"uniform 1.5", 1.5, 1, 1, 1},
    {"uniform 0.6", 0.6, 1, 1, 1},
    {"per axis", 1, 1.3, 0.8, 0.9},
    {"uniform and per axis", 1.2, 0.85, 1.1, 1.15},
};

CeramicModel Design(const ProfileTemplates::Template& t, const Scales& s, double diameter = 150) {
    CeramicModel m;
    m.Name = t.Name;
    m.Height = 180;
    m.Diameter = diameter;
    m.RevolutionProfile = t.Build(t.DefaultValue);
    m.ScaleUniform = s.uniform;
    m.ScaleX = s.x;
    m.ScaleY = s.y;
    m.ScaleZ = s.z;
    return m;
}

TEST(ShownSizes, AgreeWithTheExportedStlForEveryStarterShapeAndScale) {
    for (const auto& t : ProfileTemplates::All()) {
        for (const Scales& s : ScaleCases) {
            const std::string what = t.Name + ", " + s.name;
            const CeramicModel m = Design(t, s);
            MeshResult mesh;
            const std::vector<double> stl = ExportedStl(m, nullptr, &mesh);
            ASSERT_FALSE(stl.empty()) << what;
            Box box;
            for (size_t i = 0; i + 2 < stl.size(); i += 3) box.Add(stl[i], stl[i + 1], stl[i + 2]);

            const WidestDiameter widest = MaxDiameter(m);
            ExpectClose(widest.XMm, box.Size(0), what + ", widest across X");
            // The model's Z lies along the file's Y, because the file is Z-up.
            ExpectClose(widest.ZMm, box.Size(1), what + ", widest across Z");
            ExpectClose(VesselHeightMm(m), box.Size(2), what + ", height");
            // Measured on the mesh rather than the STL, since only vertex numbers tell the outer
            // wall from the rest.
            ExpectClose(ApproxVolumeMl(m), OuterWallVolumeMl(mesh), what + ", volume");

            // Each marker against the STL cut at its height. Where the profile has a sharp corner the
            // mesh's samples cut it (the Polygon's reaches its full width 1.1 mm above the corner), so
            // the marker must match a cut within 1 % of the height, about one step of the mesh.
            const double h = box.Size(2);
            const std::vector<AnatomyPoint> markers = ComputeAnatomy(m);
            ASSERT_EQ(markers.size(), 5u) << what;
            constexpr int Cuts = 5;
            std::vector<double> zs;
            // Five cuts per marker, at -1, -0.5, 0, 0.5 and 1 % of the height: for 180 mm, from
            // 1.8 mm below to 1.8 mm above. The clamp keeps those of a marker at the foot or rim
            // on the vessel, which must stand on z = 0.
            for (const AnatomyPoint& a : markers)
                for (int k = 0; k < Cuts; ++k) zs.push_back(std::clamp(a.Hr * h + (k - Cuts / 2) * 0.005 * h, 0.0, h));
            const auto cuts = SliceSizes(stl, zs);
            for (size_t i = 0; i < markers.size(); ++i) {
                const AnatomyPoint& a = markers[i];
                double lo[2] = {1e300, 1e300}, hi[2] = {0, 0};
                for (int k = 0; k < Cuts; ++k) {
                    // Cuts lie in marker order, five each, so marker 2 owns entries 10 to 14.
                    const auto [dx, dz] = cuts[i * Cuts + k];
                    lo[0] = std::min(lo[0], dx), hi[0] = std::max(hi[0], dx);
                    lo[1] = std::min(lo[1], dz), hi[1] = std::max(hi[1], dz);
                }
                const double shown[2] = {a.DxMm, a.DzMm};
                // The shown size may lie anywhere between the narrowest and widest cut, plus
                // tolerance: cuts from 98 to 101 mm accept 97.51 to 101.505.
                for (int axis = 0; axis < 2; ++axis)
                    EXPECT_TRUE(shown[axis] >= lo[axis] * (1 - Tolerance) && shown[axis] <= hi[axis] * (1 + Tolerance))
                        << what << ", marker " << a.Name << (axis ? " across Z" : " across X") << ": shown "
                        << shown[axis] << ", exported " << lo[axis] << " to " << hi[axis] << " near its height";
            }
        }
    }
}

TEST(ShownSizes, ThePlateFitTestGoesByTheExportedSize) {
    const auto& templates = ProfileTemplates::All();
    for (const Scales& s : ScaleCases) {
        for (const auto* name : {"Vase", "Cylinder", "Goblet"}) {
            const auto t = std::find_if(templates.begin(), templates.end(), [&](const auto& x) { return x.Name == name; });
            ASSERT_NE(t, templates.end());
            CeramicModel m = Design(*t, s);
            const std::vector<double> stl = ExportedStl(m);
            Box box;
            for (size_t i = 0; i + 2 < stl.size(); i += 3) box.Add(stl[i], stl[i + 1], stl[i + 2]);
            const std::string what = std::string(name) + ", " + s.name;
            m.BuildPlate.Shape = BuildPlateShape::Rectangular;
            // One plate is slightly larger on every side, then each side in turn is slightly too
            // small, so a fit test that ignored one side would fail its case.
            struct Plate { double w, d, h; bool fits; } plates[] = {
                {box.Size(0) * 1.005, box.Size(1) * 1.005, box.Size(2) * 1.005, true},
                {box.Size(0) * 0.995, box.Size(1) * 1.005, box.Size(2) * 1.005, false},
                {box.Size(0) * 1.005, box.Size(1) * 0.995, box.Size(2) * 1.005, false},
                {box.Size(0) * 1.005, box.Size(1) * 1.005, box.Size(2) * 0.995, false},
            };
            for (const Plate& p : plates) {
                m.BuildPlate.WidthMm = p.w;
                m.BuildPlate.DepthMm = p.d;
                m.BuildPlate.HeightMm = p.h;
                EXPECT_EQ(ModelFitsBuildPlate(m), p.fits) << what << ", plate " << p.w << " x " << p.d << " x " << p.h;
            }
            m.BuildPlate.Shape = BuildPlateShape::Round;
            // Must be set again, as the last rectangular plate left a height that is too low.
            m.BuildPlate.HeightMm = box.Size(2) * 1.005;
            // The larger width decides, not the diagonal of the bounding box: an oval foot of 195
            // by 120 mm fits a 195.975 mm circle, though its box's diagonal is about 229 mm.
            m.BuildPlate.DiameterMm = std::max(box.Size(0), box.Size(1)) * 1.005;
            EXPECT_TRUE(ModelFitsBuildPlate(m)) << what << ", round plate";
            m.BuildPlate.DiameterMm = std::max(box.Size(0), box.Size(1)) * 0.995;
            EXPECT_FALSE(ModelFitsBuildPlate(m)) << what << ", round plate";
        }
    }
}

// No particular size is expected here, only that the shown width and the exported one agree when
// the diameter is zero or negative.
TEST(ShownSizes, ADiameterThatIsNotPositiveMeasuresAsTheMesherBuildsIt) {
    // Picked by position; the name check below stops the test if the templates are reordered.
    const auto& vase = ProfileTemplates::All()[2];
    ASSERT_EQ(vase.Name, "Vase");
    for (double diameter : {0.0, -20.0}) {
        const CeramicModel m = Design(vase, ScaleCases[0], diameter);
        const std::vector<double> stl = ExportedStl(m);
        Box box;
        for (size_t i = 0; i + 2 < stl.size(); i += 3) box.Add(stl[i], stl[i + 1], stl[i + 2]);
        ExpectClose(MaxDiameter(m).XMm, box.Size(0), "diameter " + std::to_string(diameter));
    }
}

}  // namespace
}  // namespace Kelmora::Testing
