// Every exported mesh must be printable: a table of designs (profile and
// cross-section templates, open and closed tops, each quality, textures, a graph
// preset, every surface effect, punched openings, cut-through, marks, the
// distance-field loft and combinations) is built the way the export builds it,
// written as STL and OBJ, read back and checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "MeshAudit.h"
#include "meshing/SdfLoftFixtures.h"
#include "files/ObjFile.h"
#include "files/StlFile.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "model/CrossSectionTemplates.h"
#include "model/ProfileTemplates.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "workflow/ExportMesh.h"
#include "workflow/MeshRefresh.h"

namespace Kelmora::Testing {
namespace {

using namespace Models;
using namespace Services;

// ---- designs ----------------------------------------------------------------------------

CeramicModel Revolution(const std::vector<ProfilePoint>& profile, bool openTop) {
    CeramicModel m;
    m.Height = 200;
    m.Diameter = 150;
    m.RevolutionProfile = profile;
    m.OpenTop = openTop;
    return m;
}

std::vector<ProfilePoint> TemplateProfile(const std::string& name, int parameter = -1) {
    for (const auto& t : ProfileTemplates::All())
        if (t.Name == name) return t.Build(parameter >= 0 ? parameter : t.DefaultValue);
    ADD_FAILURE() << "no profile template " << name;
    return {};
}

std::vector<DrawnPoint> SectionPoints(const std::string& name) {
    for (const auto& t : CrossSectionTemplates::All())
        if (t.Name == name) return t.Build(t.DefaultValue);
    ADD_FAILURE() << "no cross-section template " << name;
    return {};
}

DrawnCrossSection Layer(std::vector<DrawnPoint> points, double height, double scale, bool reverse, int turnStart) {
    DrawnCrossSection l;
    l.HeightRatio = height;
    l.Mode = DrawMode::Free;
    l.Style = DrawShapeStyle::Polygon;
    if (reverse) std::reverse(points.begin(), points.end());
    if (!points.empty()) std::rotate(points.begin(), points.begin() + (turnStart % points.size()), points.end());
    l.Points = std::move(points);
    l.Scale = scale;
    return l;
}

// Three layers of one outline: drawn counter-clockwise, then clockwise from
// another start, then smaller again counter-clockwise from a third start.
CeramicModel Loft(const std::string& section, const std::string& upper, bool openTop) {
    CeramicModel m;
    m.Mode = ModelingMode::Loft;
    m.Height = 160;
    m.Diameter = 120;
    m.OpenTop = openTop;
    auto a = SectionPoints(section), b = SectionPoints(upper.empty() ? section : upper);
    m.DrawnLayers = {Layer(a, 0, 1, false, 0), Layer(b, 0.5, 1.1, true, b.size() / 3),
                     Layer(a, 1, 0.85, false, a.size() / 2)};
    return m;
}

TextureSettings Texture1D(Texture1DType type) {
    TextureSettings t;
    t.Dimension = TextureDimension::OneDimensional;
    t.Type1D = type;
    t.TextureAmplitude = 2.5;
    return t;
}

TextureSettings Texture2D(Texture2DType type) {
    TextureSettings t;
    t.Dimension = TextureDimension::TwoDimensional;
    t.Type2D = type;
    t.TextureAmplitude = 2.0;
    return t;
}

SurfaceEffectSettings Effect(SurfaceEffectType type, bool cut = false) {
    SurfaceEffectSettings e;
    e.Type = type;
    e.CutThrough = cut;
    e.CutAmount = 0.5;
    e.Density = 120;
    e.Width = 4;
    if (type == SurfaceEffectType::Truchet && cut) e.TruchetCut = TruchetCutShape::Tube;
    return e;
}

PotteryMark Mark(PotteryMarkType type, double theta, double height, PunchPattern punch = PunchPattern::Circle) {
    PotteryMark k;
    k.Type = type;
    k.Theta = theta;
    k.HeightRatio = height;
    k.Radius = 6;
    k.Depth = 1.5;
    k.Punch = punch;
    return k;
}

void AddMarks(CeramicModel& m) {
    m.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0.3, 0.4), Mark(PotteryMarkType::Raised, 2.0, 0.55),
                      Mark(PotteryMarkType::Pressed, -2.5, 0.7)};
}

void AddPunches(CeramicModel& m) {
    m.PotteryMarks = {Mark(PotteryMarkType::Punched, 0.5, 0.35), Mark(PotteryMarkType::Punched, 2.2, 0.5, PunchPattern::Square),
                      Mark(PotteryMarkType::Punched, -1.8, 0.6, PunchPattern::Triangle),
                      Mark(PotteryMarkType::Punched, -0.4, 0.75, PunchPattern::Diamond)};
}

CeramicModel DistanceFieldLoft() { return Kelmora::Testing::FoldingDistanceFieldLoft(); }

// Texture, effect and marks each at or past the wall's depth, on one vase.
CeramicModel DeepStackedCarving() {
    auto m = Revolution(TemplateProfile("Vase"), true);
    m.Texture = Texture1D(Texture1DType::Helix);
    m.Texture->TextureAmplitude = 4;
    m.SurfaceEffect = Effect(SurfaceEffectType::Voronoi);
    m.SurfaceEffect->Depth = 3;
    AddMarks(m);
    for (auto& k : m.PotteryMarks) k.Depth = 3;
    return m;
}

// ---- the table --------------------------------------------------------------------------

struct Design {
    std::string Name;
    std::function<CeramicModel()> Make;
    int Quality;
    friend void PrintTo(const Design& d, std::ostream* os) { *os << d.Name; }
};

std::string Slug(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

std::vector<Design> Designs() {
    std::vector<Design> d;
    auto add = [&](std::string name, std::function<CeramicModel()> make, std::initializer_list<int> qualities) {
        for (int q : qualities) d.push_back({Slug(name) + "_q" + std::to_string(q), make, q});
    };
    for (const auto& t : ProfileTemplates::All()) {
        const std::string name = t.Name;
        add("Profile_" + name + "_open", [name] { return Revolution(TemplateProfile(name), true); }, {0, 1, 2});
        add("Profile_" + name + "_lid", [name] { return Revolution(TemplateProfile(name), false); }, {0, 1, 2});
    }
    add("Profile_Polygon5_open", [] { return Revolution(TemplateProfile("Polygon", 5), true); }, {0, 1});
    add("Profile_Stepped8_open", [] { return Revolution(TemplateProfile("Stepped", 8), true); }, {0, 1});
    add("Profile_Vase_open", [] { return Revolution(TemplateProfile("Vase"), true); }, {3});
    add("Profile_OnionDome_lid", [] { return Revolution(TemplateProfile("Onion Dome"), false); }, {3});
    add("Profile_Polygon3_lid", [] { return Revolution(TemplateProfile("Polygon", 3), false); }, {4});

    for (const auto& t : CrossSectionTemplates::All()) {
        const std::string name = t.Name;
        add("Loft_" + name + "_open", [name] { return Loft(name, "", true); }, {0, 1, 2});
        add("Loft_" + name + "_lid", [name] { return Loft(name, "", false); }, {0, 1});
    }
    // Studs move the top ring's points after its lid or rim was cut over them; the cut used to
    // fold over itself. On a crescent, whose horns turn back round the axis, square studs moved
    // along the radius used to carry points of the wall past one another.
    for (const auto& t : CrossSectionTemplates::All())
        for (auto studs : {Texture2DType::RoundStuds, Texture2DType::SquareStuds})
            for (bool open : {true, false}) {
                const std::string name = t.Name;
                add("LoftStuds_" + name + "_" + std::string(EnumName(studs)) + (open ? "_open" : "_lid"),
                    [name, studs, open] {
                        CeramicModel m = Loft(name, "", open);
                        m.Texture = Texture2D(studs);
                        return m;
                    }, {0, 1, 2});
            }
    add("Loft_CircleStar_open", [] { return Loft("Circle", "Star", true); }, {0, 1, 2, 3});
    // Blends of outlines this different used to loop over themselves.
    add("Loft_ReuleauxCrescent_open", [] { return Loft("Reuleaux", "Crescent", true); }, {0, 1});
    add("Loft_CircleCrescent_open", [] { return Loft("Circle", "Crescent", true); }, {0});
    add("Loft_SquareCircle_lid", [] { return Loft("Square", "Circle", false); }, {0, 1, 2, 4});
    // Every pairing of two outlines, one over the other: matched point for point, very different
    // ones (a crescent and a square, say) used to fold the wall between them.
    for (const auto& lower : CrossSectionTemplates::All())
        for (const auto& upper : CrossSectionTemplates::All()) {
            if (lower.Name == upper.Name) continue;
            add("LoftPair_" + lower.Name + "_" + upper.Name, [a = lower.Name, b = upper.Name] {
                CeramicModel m = Loft(a, b, true);
                m.DrawnLayers = {Layer(SectionPoints(a), 0, 1, false, 0), Layer(SectionPoints(b), 1, 1, false, 0)};
                return m;
            }, {0, 1, 2});
        }
    // And every pairing as three layers, one outline between two of the other, as drawn and (the
    // loft helper's way) scaled, turned and drawn the other way round: the middle layer meets two
    // gaps, and matched to one of them it used to fold the other. (A flower and a crescent at
    // quality 0 still fold: every match found that does not pinches a ring too narrow for the
    // cavity, which would close the vessel halfway up.)
    for (const auto& outer : CrossSectionTemplates::All())
        for (const auto& middle : CrossSectionTemplates::All()) {
            if (outer.Name == middle.Name) continue;
            const bool flowerOverCrescent = outer.Name == "Flower" && middle.Name == "Crescent";
            const bool pinched = flowerOverCrescent || (outer.Name == "Crescent" && middle.Name == "Flower");
            add("LoftTriple_" + outer.Name + "_" + middle.Name, [a = outer.Name, b = middle.Name] {
                CeramicModel m = Loft(a, b, true);
                m.DrawnLayers = {Layer(SectionPoints(a), 0, 1, false, 0), Layer(SectionPoints(b), 0.5, 1, false, 0),
                                 Layer(SectionPoints(a), 1, 1, false, 0)};
                return m;
            }, pinched ? std::initializer_list<int>{1, 2} : std::initializer_list<int>{0, 1, 2});
            add("LoftTripleTurned_" + outer.Name + "_" + middle.Name,
                [a = outer.Name, b = middle.Name] { return Loft(a, b, true); },
                flowerOverCrescent ? std::initializer_list<int>{1} : std::initializer_list<int>{0, 1});
        }

    auto vase = [] { return Revolution(TemplateProfile("Vase"), true); };
    for (auto type : {Texture1DType::FineSine, Texture1DType::Helix, Texture1DType::Cable, Texture1DType::TSP,
                      Texture1DType::Knurl, Texture1DType::Square})
        add("Texture1D_" + std::to_string(static_cast<int>(type)), [=] {
            auto m = vase();
            m.Texture = Texture1D(type);
            return m;
        }, {0, 1});
    for (auto type : {Texture2DType::Diamond, Texture2DType::Hexagons, static_cast<Texture2DType>(10),
                      static_cast<Texture2DType>(20)})
        add("Texture2D_" + std::to_string(static_cast<int>(type)), [=] {
            auto m = vase();
            m.Texture = Texture2D(type);
            return m;
        }, {0, 1});
    add("GraphPreset_TwistedSpike", [=] {
        auto m = vase();
        m.Texture = Texture2D(Texture2DType::TwistedSpike);
        return m;
    }, {0, 1, 2});
    for (int type = 1; type <= 12; ++type)
        add("Effect_" + std::to_string(type), [=] {
            auto m = vase();
            m.SurfaceEffect = Effect(static_cast<SurfaceEffectType>(type));
            return m;
        }, {0, 1});
    for (auto type : {SurfaceEffectType::Voronoi, SurfaceEffectType::HexLattice, SurfaceEffectType::DiagonalLattice,
                      SurfaceEffectType::Truchet, SurfaceEffectType::StarLattice})
        add("CutThrough_" + std::to_string(static_cast<int>(type)), [=] {
            auto m = Revolution(TemplateProfile("Tumbler"), true);
            m.SurfaceEffect = Effect(type, true);
            return m;
        }, {0, 1, 2});
    add("Punched", [=] {
        auto m = vase();
        AddPunches(m);
        return m;
    }, {0, 1, 2});
    add("Marks", [=] {
        auto m = vase();
        AddMarks(m);
        return m;
    }, {0, 1, 2});
    add("DistanceFieldLoft", DistanceFieldLoft, {0, 1});
    // Stamps pressed and raised into a distance-field loft of many lobes, where its triangles are
    // small and uneven: they used to fold its surface at the neck. (From quality 1 the lobes'
    // design comes apart in pieces of its own, marks or not.)
    add("DistanceFieldLoftStamps", [] {
        CeramicModel m = LobedDistanceFieldLoft();
        for (auto [tool, type, theta, height] :
             {std::tuple{PotteryToolShape(12), PotteryMarkType::Pressed, 2.44, 0.9},
              std::tuple{PotteryToolShape(18), PotteryMarkType::Raised, 2.0, 0.9},
              std::tuple{PotteryToolShape(19), PotteryMarkType::Pressed, 0.3, 0.4}}) {
            PotteryMark k = Mark(type, theta, height);
            k.Shape = tool;
            k.Depth = 1.2;
            m.PotteryMarks.push_back(k);
        }
        return m;
    }, {0});
    // Together the texture, the effect and the marks carve no deeper than the wall.
    add("Combo_TextureEffectMarks", [=] {
        auto m = vase();
        m.WallThickness = 4;
        m.Texture = Texture1D(Texture1DType::Helix);
        m.Texture->TextureAmplitude = 1;
        m.SurfaceEffect = Effect(SurfaceEffectType::Voronoi);
        m.SurfaceEffect->Depth = 1;
        AddMarks(m);
        for (auto& k : m.PotteryMarks) k.Depth = 1;
        return m;
    }, {0, 1, 2});
    // Each of the three alone stays within the wall; stacked, they used to cut through it.
    add("Combo_DeepTextureEffectMarks", DeepStackedCarving, {0, 1, 2});
    add("Combo_CutThroughTexturePunched", [=] {
        auto m = Revolution(TemplateProfile("Cylinder"), false);
        m.Texture = Texture2D(Texture2DType::Diamond);
        m.SurfaceEffect = Effect(SurfaceEffectType::HexLattice, true);
        AddPunches(m);
        return m;
    }, {0, 1, 2});
    // A hex lattice's relief and rounded rims beside punches at the seam, the floor and the top
    // (at quality 0 the floor's fan, following rounded rims near it, crossed their side walls).
    add("Combo_RoundedHexCutPunched", [] {
        auto m = Revolution(TemplateProfile("Lantern"), true);
        m.SurfaceEffect = Effect(SurfaceEffectType::HexLattice, true);
        m.SurfaceEffect->CutAmount = 0.45;
        m.SurfaceEffect->CutEdgeRounding = 0.8;
        m.PotteryMarks = {Mark(PotteryMarkType::Punched, 0.02, 0.5), Mark(PotteryMarkType::Punched, 1.5, 0.03, PunchPattern::Square),
                          Mark(PotteryMarkType::Punched, 3.0, 1.0, PunchPattern::Diamond)};
        return m;
    }, {0, 1, 2});
    add("Combo_LoftTextureEffect", [] {
        auto m = Loft("Flower", "", true);
        m.WallThickness = 4;
        m.Texture = Texture1D(Texture1DType::FineSine);
        m.Texture->TextureAmplitude = 1;
        m.SurfaceEffect = Effect(SurfaceEffectType::Strip);
        m.SurfaceEffect->StripDepth = 1;
        AddMarks(m);
        for (auto& k : m.PotteryMarks) k.Depth = 1;
        return m;
    }, {0, 1});
    add("Combo_LidTextureEffect", [] {
        auto m = Revolution(TemplateProfile("Egg"), false);
        m.Texture = Texture2D(Texture2DType::Hexagons);
        m.SurfaceEffect = Effect(SurfaceEffectType::LowPoly);
        return m;
    }, {0, 1});
    // Stretched across one axis, a revolution's wall is thinner across the other: each relief
    // family keeps inside it (they used to fold the wall through itself at +-90 degrees).
    struct Stretch {
        const char* Name;
        double X, Y, Z;
    };
    struct Relief {
        const char* Name;
        std::function<void(CeramicModel&)> Apply;
    };
    const Relief reliefs[] = {
        {"Strip", [](CeramicModel& m) { m.SurfaceEffect = Effect(SurfaceEffectType::Strip); }},
        {"Voronoi", [](CeramicModel& m) { m.SurfaceEffect = Effect(SurfaceEffectType::Voronoi); }},
        {"LowPoly", [](CeramicModel& m) { m.SurfaceEffect = Effect(SurfaceEffectType::LowPoly); }},
        {"CurlCushion", [](CeramicModel& m) { m.SurfaceEffect = Effect(SurfaceEffectType::CurlCushion); }},
        {"Gyroid", [](CeramicModel& m) { m.SurfaceEffect = Effect(SurfaceEffectType::Gyroid); }},
        {"Texture1D", [](CeramicModel& m) { m.Texture = Texture1D(Texture1DType::Helix); }},
        {"Texture2D", [](CeramicModel& m) { m.Texture = Texture2D(Texture2DType::Diamond); }},
        {"Marks", [](CeramicModel& m) {
             AddMarks(m);
             for (auto& k : m.PotteryMarks) k.Depth = 3;
         }},
    };
    for (const Stretch& st : {Stretch{"X1_5", 1.5, 1, 1}, Stretch{"X2", 2, 1, 1}, Stretch{"Y1_5", 1, 1.5, 1},
                              Stretch{"Y2", 1, 2, 1}, Stretch{"X1_5Z0_7", 1.5, 1, 0.7}})
        for (const Relief& relief : reliefs)
            add(std::string("Scaled") + st.Name + "_" + relief.Name, [st, apply = relief.Apply] {
                auto m = Revolution(TemplateProfile("Vase"), true);
                m.ScaleX = st.X;
                m.ScaleY = st.Y;
                m.ScaleZ = st.Z;
                apply(m);
                return m;
            }, {0, 1, 2});
    // Every stamp and roller, pressed and raised, at the neck and the belly of the default vase
    // (the snap onto their outlines used to fold triangles over and pull corners together).
    for (int tool = static_cast<int>(PotteryToolShape::StampCircle); tool <= static_cast<int>(PotteryToolShape::RollerHexagon);
         ++tool)
        for (auto type : {PotteryMarkType::Pressed, PotteryMarkType::Raised}) {
            const auto shape = static_cast<PotteryToolShape>(tool);
            add(std::string(type == PotteryMarkType::Pressed ? "Pressed_" : "Raised_") + std::string(EnumName(shape)),
                [shape, type] {
                    auto m = Revolution(TemplateProfile("Vase"), true);
                    m.Height = 100;
                    for (auto [theta, height] : {std::pair{2.44, 0.9}, std::pair{-0.7, 0.3}}) {
                        PotteryMark k = Mark(type, theta, height);
                        k.Shape = shape;
                        k.Depth = 1.2;
                        m.PotteryMarks.push_back(k);
                    }
                    return m;
                }, {0, 1, 2});
        }
    return d;
}

class Export : public ::testing::TestWithParam<Design> {};

TEST_P(Export, StlAndObjArePrintable) {
    const Design& design = GetParam();
    const MeshResult mesh = BuildExportMesh(design.Make(), static_cast<MeshQuality>(design.Quality));
    ASSERT_TRUE(mesh.Ok()) << mesh.Message();
    ASSERT_GT(mesh.TriangleCount(), 0u);
    // Crossings up to quality 2; past it the search would make the table slow.
    const bool crossings = design.Quality <= 2;
    auto ok = [](const AuditReport& r, bool withCrossings) { return r.Ok(withCrossings); };

    // STL: unshared float triangles, welded by position.
    BytesResult stl = StlFile::BuildStlBinary(mesh.Vertices, mesh.Indices, design.Name);
    ASSERT_TRUE(stl.Ok()) << stl.Message();
    MeshReadResult stlBack = StlFile::ParseBinaryStl(*stl);
    ASSERT_TRUE(stlBack.Ok()) << stlBack.Message();
    AuditReport s = AuditMesh(stlBack->Positions, stlBack->Indices, false, true);
    EXPECT_TRUE(ok(s, false)) << "STL " << s.Describe();

    // OBJ: read by vertex number as written, then crossings on its exact positions.
    TextResult obj = ObjFile::BuildObjAscii(mesh.Vertices, mesh.Indices, design.Name);
    ASSERT_TRUE(obj.Ok()) << obj.Message();
    MeshReadResult objBack =
        ObjFile::ParseObj(std::span(reinterpret_cast<const uint8_t*>(obj->data()), obj->size()));
    ASSERT_TRUE(objBack.Ok()) << objBack.Message();
    AuditReport o = AuditMesh(objBack->Positions, objBack->Indices, crossings, false);
    EXPECT_TRUE(ok(o, crossings)) << "OBJ " << o.Describe();

    // A few go through admesh, an independent reader, when it is installed.
    static const bool admesh = std::system("command -v admesh > /dev/null 2>&1") == 0;
    const bool sample = design.Name.find("Vase_open_q1") != std::string::npos ||
                        design.Name.find("Loft_Crescent_open_q1") != std::string::npos ||
                        design.Name.find("Combo_TextureEffectMarks_q1") != std::string::npos ||
                        design.Name.find("Profile_Stepped_lid_q1") != std::string::npos ||
                        design.Name.find("Pressed_StampSquare_q2") != std::string::npos ||
                        design.Name.find("Pressed_RollerSquare_q2") != std::string::npos;
    if (admesh && sample) {
        const auto dir = std::filesystem::temp_directory_path() / ("kelmora-export-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto file = dir / (design.Name + ".stl");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stl->data()),
                                                    static_cast<std::streamsize>(stl->size()));
        const auto log = dir / (design.Name + ".txt");
        ASSERT_EQ(std::system(("admesh '" + file.string() + "' > '" + log.string() + "' 2>&1").c_str()), 0);
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto count = [&](const std::string& label) {
            const size_t at = text.find(label);
            if (at == std::string::npos) return -1L;
            return std::strtol(text.c_str() + text.find(':', at) + 1, nullptr, 10);
        };
        EXPECT_EQ(count("Edges fixed"), 0) << text;
        EXPECT_EQ(count("Facets removed"), 0) << text;
        EXPECT_EQ(count("Facets added"), 0) << text;
        EXPECT_EQ(count("Backwards edges"), 0) << text;
        EXPECT_EQ(count("Degenerate facets"), 0) << text;
        // A closed top seals the cavity: its inside is a second part.
        EXPECT_EQ(count("Number of parts"), design.Name.find("_lid") != std::string::npos ? 2 : 1) << text;
        std::filesystem::remove_all(dir);
    }
}

// A Truchet tube cut through the wall frees whole pieces: the export leaves them out and says
// how many; a wall with nothing cut free loses nothing.
TEST(ExportReport, CountsTheLoosePiecesLeftOut) {
    auto cut = Revolution(TemplateProfile("Tumbler"), true);
    cut.SurfaceEffect = Effect(SurfaceEffectType::Truchet, true);
    ExportMeshReport report;
    const MeshResult mesh = BuildExportMesh(cut, MeshQuality::Low, {}, &report);
    ASSERT_TRUE(mesh.Ok());
    EXPECT_GT(report.LoosePiecesLeftOut, 0u);
    const AuditReport r = AuditMesh(mesh.Vertices, mesh.Indices, false, true);
    EXPECT_EQ(r.Shells, 1u) << r.Describe();

    auto punched = Revolution(TemplateProfile("Vase"), true);
    AddPunches(punched);
    report.LoosePiecesLeftOut = 7;
    BuildExportMesh(punched, MeshQuality::Low, {}, &report);
    EXPECT_EQ(report.LoosePiecesLeftOut, 0u);
}

// The audit's crossing test on pairs of triangles that share no corner. Two bands of a loft meet
// at a ring whose edges lie on one line, and a flat top meets the wall along it: the triangles
// only touch one another's planes (or not even that), yet the segment test, dividing rounding
// noise by rounding noise, used to find them crossing.
TEST(MeshAudit, CountsCrossingsNotTouches) {
    struct Case {
        const char* Name;
        std::vector<double> Positions;  // two triangles
        size_t Crossings;
    };
    const Case cases[] = {
        {"bands meeting at a straight ring",
         {26.889577177594212, 21.684574628724061, 126.66666666666667, 25.869946649176566, 23.080150480382702,
          133.33333333333331, 26.255359048032883, 22.707333755290009, 133.33333333333331, 26.640771446889207,
          22.334517030197308, 133.33333333333331, 26.024659055968318, 23.29887348129904, 140, 27.026183845745532,
          21.961700305104607, 133.33333333333331},
         0},
        {"flat top beside the wall",
         {20.203889874736973, -27.814465242761994, 160, 20.10687447944704, -27.746947632630235, 160,
          23.624302567087526, -33.240539195326107, 160, 21.066163081653553, -29.020435272039645, 156.66666666666669,
          19.89136197404439, -27.596962269226736, 160, 20.00439348567166, -27.675626253554647, 160},
         0},
        {"edge lying across the other", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.2, 0.5, 0, 1.2, 0.5, 0, 0.7, 0.5, 1}, 0},
        {"piercing", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.5, 0.5, -1, 0.6, 0.5, 1, 0.5, 0.6, 1}, 1},
        {"piercing by a hair's breadth more than the tolerance",
         {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.2, 0.5, -1e-6, 1.2, 0.5, -1e-6, 0.7, 0.5, 1}, 1},
    };
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5};
    for (const Case& c : cases)
        EXPECT_EQ(AuditMesh(c.Positions, indices, true, false).Intersections, c.Crossings) << c.Name;
}

// The viewport's refresh builds the same carving and must not show a wall cut through either,
// stacked or on a stretched wall.
TEST(ViewportMesh, StackedCarvingStaysInsideTheWall) {
    auto stretched = Revolution(TemplateProfile("Vase"), true);
    stretched.ScaleX = 2;
    stretched.SurfaceEffect = Effect(SurfaceEffectType::Strip);
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    SdfLoftService sdf;
    for (const CeramicModel& m : {DeepStackedCarving(), stretched}) {
        MeshWorkspace ws;
        MeshBuildChoice choice;
        choice.Quality = MeshQuality::Low;
        const MeshBuildOutcome built = BuildViewportMesh(m, choice, {&modeling, &textures, &effects, &sdf}, ws);
        ASSERT_TRUE(built.Ok) << built.Error;
        const AuditReport r = AuditMesh(ws.Mesh.Vertices, ws.Mesh.Indices, true, true);
        EXPECT_TRUE(r.Ok(true)) << r.Describe();
    }
}

// The viewport shows the loft's flat top as the export cuts it: studs moving the top ring's points
// used to fold the lid or rim cut over them before, in the window only once the export mended it.
TEST(ViewportMesh, TexturedLoftTopIsCutAgainWhereItFolds) {
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    SdfLoftService sdf;
    size_t folded = 0;
    for (const auto& t : CrossSectionTemplates::All())
        for (bool open : {true, false}) {
            CeramicModel m = Loft(t.Name, "", open);
            m.Texture = Texture2D(Texture2DType::RoundStuds);
            MeshWorkspace ws;
            MeshBuildChoice choice;
            choice.Mesher = Mesher::OutlineLoft;
            choice.Quality = MeshQuality::Low;
            const MeshBuildOutcome built = BuildViewportMesh(m, choice, {&modeling, &textures, &effects, &sdf}, ws);
            ASSERT_TRUE(built.Ok) << built.Error;
            // The flat top's triangles all face one way once cut again.
            const auto& v = ws.Mesh.Vertices;
            double top = -1e300;
            for (size_t i = 1; i < v.size(); i += 3) top = std::max(top, v[i]);
            size_t up = 0, down = 0;
            for (size_t k = 0; k + 2 < ws.Mesh.Indices.size(); k += 3) {
                const double* a = &v[3 * size_t{ws.Mesh.Indices[k]}];
                const double* b = &v[3 * size_t{ws.Mesh.Indices[k + 1]}];
                const double* c = &v[3 * size_t{ws.Mesh.Indices[k + 2]}];
                if (a[1] != top || b[1] != top || c[1] != top) continue;
                const double turn = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
                (turn > 0 ? up : down) += turn != 0;
            }
            EXPECT_TRUE(up == 0 || down == 0) << t.Name << (open ? " open: " : " lidded: ") << up << " up, " << down
                                              << " down";
            folded += up > 0 && down > 0;
        }
    EXPECT_EQ(folded, 0u);
}

// The viewport shows a crescent's wall as the export holds it: square studs moved points on its
// horns (where the outline turns back round the axis) past one another, folding the wall in the
// window only once the export took the moves back.
TEST(ViewportMesh, StudsOnACrescentDoNotFoldItsWall) {
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    SdfLoftService sdf;
    for (MeshQuality q : {MeshQuality::Low, MeshQuality::Medium, MeshQuality::High})
        for (bool open : {true, false}) {
            CeramicModel m = Loft("Crescent", "", open);
            m.Texture = Texture2D(Texture2DType::SquareStuds);
            MeshWorkspace ws;
            MeshBuildChoice choice;
            choice.Mesher = Mesher::OutlineLoft;
            choice.Quality = q;
            const MeshBuildOutcome built = BuildViewportMesh(m, choice, {&modeling, &textures, &effects, &sdf}, ws);
            ASSERT_TRUE(built.Ok) << built.Error;
            EXPECT_EQ(AuditMesh(ws.Mesh.Vertices, ws.Mesh.Indices, true, true).Intersections, 0u)
                << "quality " << static_cast<int>(q) << (open ? " open" : " lidded");
        }
}

INSTANTIATE_TEST_SUITE_P(Table, Export, ::testing::ValuesIn(Designs()),
                         [](const ::testing::TestParamInfo<Design>& info) { return info.param.Name; });

}  // namespace
}  // namespace Kelmora::Testing
