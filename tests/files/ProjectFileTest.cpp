/*
 * Covers the project format from the model to its JSON text and back, and the loaders built on top
 * of it. Serialize and Parse are tested as a pair: what one writes the other must read, and a
 * model whose text could not be opened again is refused when saving. Parse reports what the text
 * says and is strict about its form, while ProjectLoader adds the decisions an open command needs,
 * such as checking the file name, bounding sizes and repairing a missing profile. Its two entry
 * points, for bytes and for text, differ on purpose, and separate tests hold those differences in
 * place.
 */
#include "files/ProjectFile.h"

#include "files/StlFile.h"
#include "meshing/ModelingService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

using namespace Kelmora::Models;
using namespace Kelmora::Services;
using Kelmora::ErrorKind;

namespace {

// The suffix of the text decides the kind, not the helper's name: without a Z the date comes out
// as Unspecified. The result is dereferenced unchecked, so pass valid dates.
DateTime Utc(std::string_view iso) { return *DateTime::Parse(iso); }

// A view of the characters without a copy, so the string has to live as long as the span is in
// use.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Every member away from its default, every list filled, every nullable set.
CeramicModel FullModel() {
    CeramicModel m;
    m.Id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // The quotes, tab, backslash and line break need escaping in JSON, and the last character
    // takes four bytes in UTF-8.
    m.Name = "Vase \"Nº 5\"\twith\\odd\ncharacters \xF0\x9F\x8F\xBA";
    // Now() gives a local time, so together with the dates below all three kinds pass through the
    // file.
    m.CreatedAt = DateTime::Now();
    // A leap day with seven decimals in the seconds, so a writer that stopped at milliseconds
    // would lose part of it.
    m.ModifiedAt = Utc("2024-02-29T23:59:58.1234567Z");
    m.Mode = ModelingMode::Loft;
    m.LoftingMode = LoftingMode::Primitives;
    m.LoftSmoothness = 0.1;
    m.Height = 1.0 / 3.0;
    m.Diameter = 1e-300;
    m.ScaleUniform = 1.5e300;
    // Negative zero compares equal to zero, so losing the sign would pass an ordinary comparison;
    // the round trip test looks at the sign bit.
    m.ScaleX = -0.0;
    m.ScaleY = 2;
    // The double next to 0.3. It takes 17 significant digits to write, and with fewer it would
    // come back as 0.3.
    m.ScaleZ = 0.30000000000000004;
    m.RevolutionProfile = {{0.5, 0, true, PointInterpolation::Linear}, {0.75, 1, false, PointInterpolation::Sharp}};
    // Enumerations are stored as integers, and 77 has to return as 77 instead of being replaced by
    // a known member.
    m.CrossSectionProfile = {{1, 0.25, false, static_cast<PointInterpolation>(77)}};
    m.ProfileShape = ProfileMode::Chamfered;
    m.ChamferRadius = 4.25;
    m.LoftSections = {LoftSection{0.5, {{1, 2, true, PointInterpolation::Linear}}, std::string("C:\\img.bmp")},
                      LoftSection{}};
    m.LoftContourRotate = 123.456;
    m.LoftRandom = true;
    DrawnCrossSection layer;
    layer.HeightRatio = 0.4;
    layer.Mode = DrawMode::MirrorX;
    layer.Style = DrawShapeStyle::Polygon;
    layer.Points = {{-1, 1}, {0.5, -0.25}};
    layer.Primitives = {LoftPrimitive{LoftPrimitiveShape::Rectangle, 0.1, -0.2, 0.3, 0.4, 45}};
    layer.Scale = 0.9;
    // One filled layer and one at its defaults, so the list holds both extremes. The loft sections
    // and pottery marks are set up the same way, which also tests optional members that are unset.
    m.DrawnLayers = {layer, DrawnCrossSection{}};
    m.IntelligentModelImagePath = "/tmp/picture.png";
    m.BaseLayerOffset = -2.5;
    m.BaseLayerHeight = 0.8;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
    // applied to it only afterwards.
    m.BaseLayerCount = -2147483647 - 1;
    m.BaseLayersRatio = 95.5;
    m.ClosedSolid = false;
    m.WallThickness = 3.25;
    m.BottomThickness = 4.5;
    m.OpenTop = false;
    TextureSettings t;
    t.Dimension = TextureDimension::TwoDimensional;
    t.Type1D = static_cast<Texture1DType>(7);
    t.Type2D = static_cast<Texture2DType>(37);
    t.Direction = PatternDirection::AlongHeight;
    t.TextureAmplitude = 1.75;
    t.ContourGap = 0.5;
    t.SpacingLayer = 3;
    t.TextureLayer = 4;
    t.RowPatternSize = 2;
    t.ColumnPatternSize = 3;
    t.RotateGroup = 5;
    t.RotateAngle = 12.5;
    t.RotateEffect = 50;
    t.TextureScopeStart = 0.1;
    t.TextureScopeEnd = 0.9;
    t.ScopeFadeStart = true;
    t.ScopeFadeEnd = true;
    t.ScopeFadeMm = 7;
    t.DoubleDeck = true;
    t.Inverted = true;
    t.SymmetricDisplacement = false;
    t.UvScale = 1.25;
    t.UvOffsetU = 0.125;
    t.UvOffsetV = 0.0625;
    t.UvRotationDeg = 30;
    t.CrossArrangement = true;
    t.ContourDesign = static_cast<ContourDesignType>(2);
    t.LeftBoundary = 0.2;
    t.RightBoundary = 0.8;
    t.RotateDegree = 11;
    t.RotateAmplitude = 12;
    t.PatternSparse = 1.5;
    t.Sharpness = 0.25;
    t.Smoothing = 0.75;
    t.Jitter = 0.3;
    t.CellRotationDeg = 15;
    t.SpacingMmX = 10;
    t.SpacingMmY = 12;
    // Three by two needs exactly six bytes, or the reader refuses the mask. The values sit at both
    // ends of the byte range and around 127 and 128, where signed and unsigned bytes part.
    t.Mask = TextureMask{3, 2, {0, 1, 127, 128, 254, 255}};
    t.MaskEnabled = true;
    // JSON held inside a JSON string: its quotes must be escaped, and it has to come back as the
    // same text, not as a nested object.
    t.UserGraphJson = R"({"nodes":[],"rootNodeId":null})";
    t.ExtraBands = {TextureBand{0.8, 0.6, true, false, 2.5}};
    m.Texture = t;
    SurfaceEffectSettings e;
    e.Type = SurfaceEffectType::Voronoi;
    e.UnhollowArea = VoronoiUnhollowArea::Both;
    e.UnhollowRange = 0.2;
    e.UnhollowRangeBottom = 0.1;
    e.UnhollowRangeTop = 0.3;
    e.CellShape = VoronoiCellShape::Hard;
    e.Pattern = VoronoiSeedPattern::Hex;
    e.CarveCurve = static_cast<VoronoiCarveCurve>(3);
    e.Width = -4;
    e.Density = 0;
    e.Depth = 2.5;
    e.Jitter = 0.5;
    e.Anisotropy = 2;
    e.Twist = 90;
    e.RandomDepth = 0.5;
    e.DepthGradientTop = 0.5;
    e.DepthGradientBottom = 1.5;
    e.Invert = true;
    e.RandomSeed = -42;
    e.EdgeSoftness = 7;
    e.BorderNoise = 0.2;
    e.RaiseEdges = true;
    e.RaiseHeight = 1;
    e.CutThrough = true;
    e.CutAmount = 0.7;
    e.CutEdgeRounding = 0.4;
    e.TruchetCut = TruchetCutShape::Tube;
    e.TruchetTubeRadius = 0.2;
    e.StripWidth = 6;
    e.StripGap = 4;
    e.StripDepth = 1;
    e.StripDiagonal = true;
    e.FacetSegmentsAround = 24;
    e.FacetRingsTall = 12;
    e.FacetFlatness = 0.5;
    m.SurfaceEffect = e;
    PotteryMark mark;
    mark.Type = PotteryMarkType::Punched;
    mark.Theta = -3.14159;
    mark.HeightRatio = 0.5;
    mark.Radius = 6;
    mark.Depth = 1;
    mark.Falloff = 0.25;
    mark.Shape = static_cast<PotteryToolShape>(28);
    mark.Orientation = static_cast<BladeOrientation>(2);
    mark.Punch = static_cast<PunchPattern>(4);
    mark.RotationDeg = 33;
    mark.PatternId = "user-pattern-1";
    m.PotteryMarks = {mark, PotteryMark{}};
    m.PotteryStampSnapStrength = 0.5;
    // A reference, so these assignments change the model directly. The texture and the surface
    // effect above are separate objects and count only once they are assigned to m.
    PrintSimulationSettings& s = m.PrintSimulation;
    s.LayerHeight = 1.2;
    s.ClayDiameter = 2;
    s.ClayDensity = 1.1;
    s.DroopCoefficient = 0.1;
    s.GravityScale = 0.2;
    s.EdgeDropFactor = 0.3;
    s.EdgePullbackFactor = 0.4;
    s.SettleBiasFactor = 0.5;
    s.DroopSmoothingWindow = 9;
    s.PerCellJitter = 0.05;
    s.StepsPerRevolution = 96;
    s.SimulateDrooping = false;
    s.ShowIdealPath = false;
    s.ClayColorHex = "#123456";
    s.TubeMode = false;
    s.FlattenPerMm = 0.01;
    s.UsePhysicsSim = true;
    s.SpringStiffness = 2;
    s.ViscousDamping = 3;
    s.SimulationDurationSec = 4;
    m.BuildPlate = BuildPlate{"round-400", BuildPlateShape::Round, 0, 0, 400, 700, false};
    m.ViewMode = static_cast<VisualizationMode>(0);
    AnalysisResult a;
    a.WillCollapse = true;
    a.StabilityScore = 42.5;
    a.Summary = "Risky";
    a.Warnings = {AnalysisWarning{"Overhang", 0.75, WarningSeverity::Critical, PrinterFamily::Clay}};
    // No zone is given, and the date must stay without one instead of turning into local time or
    // UTC.
    a.AnalyzedAt = Utc("2025-01-02T03:04:05");
    m.LastAnalysis = a;
    return m;
}

// Opened as binary so that line endings are compared as they are stored. A file that cannot be
// opened yields an empty string, which then fails the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The result is compared as text, which covers every written member at once. A member left out by
// the writer would go unnoticed that way, which is why some are compared with the original
// directly as well.
TEST(ProjectFile, FullyPopulatedModelRoundTrips) {
    const CeramicModel original = FullModel();
    ProjectFile::WriteOutcome text = ProjectFile::Serialize(original);
    ASSERT_TRUE(text.Ok()) << text.Message();
    ProjectFile::ReadOutcome back = ProjectFile::Parse(*text);
    ASSERT_TRUE(back.Ok()) << back.Message();
    // Ok alone does not promise a model: the document "null" reads successfully and leaves this
    // empty.
    ASSERT_TRUE(back->Model);
    const CeramicModel& m = *back->Model;
    // The writer writes every member, so equal texts mean equal values...
    EXPECT_EQ(*ProjectFile::Serialize(m), *text);
    // ...and a few members that are easy to get wrong, checked directly.
    EXPECT_EQ(m.Name, original.Name);
    // Exact equality is intended here: the written digits must lead back to the very same double.
    EXPECT_EQ(m.Height, 1.0 / 3.0);
    EXPECT_EQ(m.Diameter, 1e-300);
    EXPECT_EQ(m.ScaleUniform, 1.5e300);
    EXPECT_TRUE(std::signbit(m.ScaleX));
    EXPECT_EQ(m.ScaleZ, 0.30000000000000004);
    EXPECT_EQ(m.BaseLayerCount, -2147483647 - 1);
    EXPECT_EQ(static_cast<int>(m.CrossSectionProfile[0].Interpolation), 77);
    EXPECT_EQ(m.CreatedAt, original.CreatedAt);
    // The kind is checked besides the moment: CreatedAt came from Now() and must still be local,
    // while AnalyzedAt below had no zone.
    EXPECT_EQ(m.CreatedAt.Kind, DateTimeKind::Local);
    EXPECT_EQ(m.ModifiedAt, original.ModifiedAt);
    EXPECT_EQ(m.LastAnalysis->AnalyzedAt.Kind, DateTimeKind::Unspecified);
    EXPECT_EQ(m.Texture->Mask->Data, (std::vector<uint8_t>{0, 1, 127, 128, 254, 255}));
    EXPECT_EQ(m.Texture->UserGraphJson, original.Texture->UserGraphJson);
    EXPECT_EQ(m.DrawnLayers[0].Primitives[0].RotationDeg, 45);
    EXPECT_EQ(m.PotteryMarks[0].PatternId, "user-pattern-1");
    EXPECT_FALSE(m.PotteryMarks[1].PatternId);
    EXPECT_EQ(m.LoftSections[1].BmpFilePath, std::nullopt);
    EXPECT_DOUBLE_EQ(m.LoftContourRotate, 123.456);
    EXPECT_EQ(m.BuildPlate.PresetKey, "round-400");
    EXPECT_EQ(m.LastAnalysis->Warnings[0].TargetFamily, PrinterFamily::Clay);
}

// Compares byte by byte with a stored file, so a change in member order, spacing or number form
// shows up here. The id and both dates are set by hand because the text must be the same on every
// run.
TEST(ProjectFile, SmallModelHasTheExactLayout) {
    CeramicModel m;
    m.Id = "00000000-0000-4000-8000-000000000001";
    m.Name = "Small";
    m.CreatedAt = Utc("2025-06-01T12:00:00Z");
    m.ModifiedAt = Utc("2025-06-01T12:30:15.25Z");
    m.RevolutionProfile = {{0.5, 0, false, PointInterpolation::Smooth}, {0.6, 1, false, PointInterpolation::Linear}};
    m.Texture = TextureSettings{};
    ProjectFile::WriteOutcome text = ProjectFile::Serialize(m);
    ASSERT_TRUE(text.Ok());
    EXPECT_EQ(*text, ReadFile(KELMORA_TEST_DATA_DIR "/small-project.kel"));
}

// JSON has no form for infinity or NaN, so saving is refused, and the message gives the path to
// the value with list positions counted from zero.
TEST(ProjectFile, RefusesNonFiniteNumbers) {
    CeramicModel m;
    m.Height = std::numeric_limits<double>::infinity();
    ProjectFile::WriteOutcome out = ProjectFile::Serialize(m);
    EXPECT_FALSE(out.Ok());
    EXPECT_TRUE(out.Is(ErrorKind::InvalidData));
    EXPECT_NE(out.Message().find("height"), std::string::npos);
    // Made finite again so that the next refusal can only come from the second mark.
    m.Height = 1;
    m.PotteryMarks.resize(2);
    m.PotteryMarks[1].Theta = std::nan("");
    EXPECT_NE(ProjectFile::Serialize(m).Message().find("potteryMarks[1].theta"), std::string::npos);
}

TEST(ProjectFile, StrictReadingRejections) {
    // inError is a piece of text the message must contain. An empty one is found in any message,
    // so those cases just ask for a message that is not empty.
    struct Case { const char* what; std::string text; const char* inError; };
    // Sixty-five levels, one more than the reader allows.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    // "AAEC" decodes to three bytes. A 2 by 2 mask needs four, so that one fails on size; -1 times
    // -3 is 3 and would match, so negative sides have to be refused on their own account. Integers
    // are strict as well: 1.0 and 1e0 are refused although their value is whole.
    const Case cases[] = {
        {"not JSON", "hello", ""},
        {"a top-level array", "[]", "object"},
        {"null for a number", R"({"height": null})", "height"},
        {"null for a boolean", R"({"openTop": null})", "openTop"},
        {"null for a date", R"({"createdAt": null})", "createdAt"},
        {"text for a number", R"({"height": "200"})", "height"},
        {"enumeration as its name", R"({"mode": "Revolution"})", "mode"},
        {"integer with a fraction", R"({"baseLayerCount": 1.0})", "baseLayerCount"},
        {"integer with an exponent", R"({"baseLayerCount": 1e0})", "baseLayerCount"},
        {"integer beyond 32 bits", R"({"baseLayerCount": 2147483648})", "baseLayerCount"},
        {"enumeration beyond 32 bits", R"({"viewMode": -2147483649})", "viewMode"},
        {"number out of range", R"({"height": 1e400})", "1e400"},
        {"boolean as a number", R"({"revolutionProfile": [{"isSelected": 1}]})", "revolutionProfile[0].isSelected"},
        {"object for a list", R"({"drawnLayers": {}})", "drawnLayers"},
        {"bad date", R"({"modifiedAt": "yesterday"})", "modifiedAt"},
        {"comment", "{/* note */ \"height\": 1}", ""},
        {"trailing comma", R"({"height": 1,})", ""},
        {"byte-order mark", "\xEF\xBB\xBF{}", "byte-order mark"},
        {"invalid UTF-8", "{\"name\": \"\xFF\"}", ""},
        {"nested too deep", deep, "nested deeper than 64"},
        {"mask size and data differ", R"({"texture": {"mask": {"width": 2, "height": 2, "data": "AAEC"}}})",
         "texture.mask"},
        {"mask with a negative size", R"({"texture": {"mask": {"width": -1, "height": -3, "data": "AAEC"}}})",
         "texture.mask"},
        {"bad Base64", R"({"texture": {"mask": {"width": 1, "height": 1, "data": "A*=="}}})", "texture.mask.data"},
    };
    for (const auto& c : cases) {
        ProjectFile::ReadOutcome r = ProjectFile::Parse(c.text);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_TRUE(r.Is(ErrorKind::InvalidData)) << c.what;
        EXPECT_FALSE(r.Message().empty()) << c.what;
        EXPECT_NE(r.Message().find(c.inError), std::string::npos) << c.what << ": " << r.Message();
    }
}

TEST(ProjectFile, LenientWhereTheRulesAllow) {
    // A subset of members, unknown members, an integer naming no member, nulls for
    // nullable members, and a mask with no data yet.
    ProjectFile::ReadOutcome r = ProjectFile::Parse(R"({
      "height": 120, "Diameter": 1, "unknown": {"deep": [1, 2]}, "viewMode": 999,
      "texture": {"mask": {"width": 9, "height": 9, "data": ""}, "extraBands": null},
      "surfaceEffect": null, "intelligentModelImagePath": null, "id": null,
      "modifiedAt": "2025-01-01", "loftContourRotate": 400
    })");
    ASSERT_TRUE(r.Ok()) << r.Message();
    const CeramicModel& m = *r->Model;
    EXPECT_EQ(m.Height, 120);
    // "Diameter" with a capital counts as an unknown member and is passed over, so the default
    // stays.
    EXPECT_EQ(m.Diameter, 150);  // keys are matched with their case
    EXPECT_EQ(static_cast<int>(m.ViewMode), 999);
    // A 9 by 9 mask would need 81 bytes, but one with no data at all is accepted. Null for the
    // list of bands gives an empty list.
    EXPECT_TRUE(m.Texture && m.Texture->Mask && m.Texture->ExtraBands.empty());
    EXPECT_FALSE(m.SurfaceEffect);
    // Null for the id reads as empty text, whereas null for a number, a boolean or a date is an
    // error.
    EXPECT_EQ(m.Id, "");
    EXPECT_EQ(m.ModifiedAt.Kind, DateTimeKind::Unspecified);
    // 400 is held at the upper limit, not wrapped round to 40.
    EXPECT_EQ(m.LoftContourRotate, 360);
    EXPECT_EQ(m.WallThickness, 2.5);  // absent: the default
    EXPECT_FALSE(r->RevolutionProfileNull);

    // A document that is just null reads without error but carries no model; it is the loaders
    // that turn this into a failure.
    ProjectFile::ReadOutcome nullDoc = ProjectFile::Parse("null");
    EXPECT_TRUE(nullDoc.Ok());
    EXPECT_FALSE(nullDoc->Model);
    // The flag keeps a profile given as null apart from one that is merely absent, a difference
    // the byte loader acts on.
    EXPECT_TRUE(ProjectFile::Parse(R"({"revolutionProfile": null})")->RevolutionProfileNull);
    // Depth 64 itself passes the depth test (and then fails on its content).
    std::string deep64 = std::string(64, '[') + std::string(64, ']');
    EXPECT_EQ(ProjectFile::Parse(deep64).Message().find("nested"), std::string::npos);
}

TEST(ProjectFile, ListsAreCutToWhatTheProgramCanUse) {
    // Ten million empty marks took seconds and gigabytes; these are generated
    // here, the newest of them told apart by their angle.
    const size_t marks = 1'000'000, points = 50'000;
    std::string text = R"({"potteryMarks": [)";
    for (size_t i = 0; i < marks; ++i) {
        if (i) text += ',';
        // Only marks that should survive get an angle. With a limit of 4000 the condition first
        // holds at i = 996000, the angle expected at the front of the shortened list.
        text += i + ProjectFile::MaxPotteryMarks >= marks ? "{\"theta\": " + std::to_string(i) + "}" : "{}";
    }
    text += R"(], "revolutionProfile": [)";
    for (size_t i = 0; i < points; ++i) text += (i ? ",{\"y\":" : "{\"y\":") + std::to_string(i) + "}";
    text += R"(], "drawnLayers": [{"primitives": [)";
    // Width equals the position in the list, so the last primitive kept must have width 99 if the
    // newest are the ones that stay.
    for (int i = 0; i < 100; ++i) text += (i ? ",{\"width\":" : "{\"width\":") + std::to_string(i) + "}";
    text += "]}]}";

    ProjectFile::ReadOutcome r = ProjectFile::Parse(text);
    ASSERT_TRUE(r.Ok()) << r.Message();
    const CeramicModel& m = *r->Model;
    ASSERT_EQ(m.PotteryMarks.size(), ProjectFile::MaxPotteryMarks);
    EXPECT_EQ(m.PotteryMarks.front().Theta, static_cast<double>(marks - ProjectFile::MaxPotteryMarks));
    EXPECT_EQ(m.PotteryMarks.back().Theta, static_cast<double>(marks - 1));
    ASSERT_EQ(m.RevolutionProfile.size(), ProjectFile::MaxProfilePoints);
    EXPECT_EQ(m.RevolutionProfile.front().Y, 0);  // both ends of the outline stay
    EXPECT_EQ(m.RevolutionProfile.back().Y, static_cast<double>(points - 1));
    // Picking 10000 of 50000 points with both ends kept means steps of 49999 / 9999, a little over
    // 5, so rounding yields gaps close to 5 and no large hole.
    for (size_t i = 1; i < m.RevolutionProfile.size(); ++i) {
        const double gap = m.RevolutionProfile[i].Y - m.RevolutionProfile[i - 1].Y;
        ASSERT_GE(gap, 4);
        ASSERT_LE(gap, 6);
    }
    ASSERT_EQ(m.DrawnLayers.size(), 1u);
    ASSERT_EQ(m.DrawnLayers[0].Primitives.size(), ProjectFile::MaxPrimitivesPerLayer);
    EXPECT_EQ(m.DrawnLayers[0].Primitives.back().Width, 99);
    // One sentence for each kind of list that was cut. The numbers are part of the text, so
    // changing one of the limits means changing this expectation too.
    EXPECT_EQ(r->Notice, "Kept the newest 4000 of 1000000 pottery marks. Kept 10000 of 50000 side profile points, "
                        "evenly spread. Kept the newest 64 of 100 primitives of a loft layer.");

    // The loaders carry the notice into their status.
    ProjectLoadOutcome loaded = ProjectLoader::FromBytes(Bytes(text), "big.kel");
    ASSERT_TRUE(loaded.Ok);
    EXPECT_EQ(loaded.Notice, r->Notice);
    // With a notice the status gains a full stop and the notice after it; without one, as for
    // small.kel below, it ends at the file name.
    EXPECT_EQ(ProjectLoader::LoadedStatus("big.kel", loaded.Notice), "Loaded big.kel. " + r->Notice);
    EXPECT_EQ(ProjectLoader::OpenedStatus("big.kel", loaded.Notice), "Opened big.kel. " + r->Notice);
    EXPECT_EQ(ProjectLoader::OpenedStatus("small.kel"), "Opened small.kel");
    EXPECT_TRUE(ProjectFile::Parse(R"({"potteryMarks": [{}, {}]})")->Notice.empty());

    // What was kept saves and reads back whole.
    ProjectFile::WriteOutcome saved = ProjectFile::Serialize(m);
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    ProjectFile::ReadOutcome again = ProjectFile::Parse(*saved);
    ASSERT_TRUE(again.Ok()) << again.Message();
    // Lists exactly at their limit pass unchanged, so saving and opening again does not cut them
    // further or repeat the notice.
    EXPECT_TRUE(again->Notice.empty());
    EXPECT_EQ(again->Model->PotteryMarks.size(), ProjectFile::MaxPotteryMarks);
}

TEST(ProjectFile, SaveThatCouldNotBeOpenedIsRefused) {
    // Control characters are written six bytes each: a name of 12 M of them
    // would save as 72 MB, past what the reader opens.
    CeramicModel m;
    m.Name.assign(12u << 20, '\x01');
    ProjectFile::WriteOutcome w = ProjectFile::Serialize(m);
    EXPECT_FALSE(w.Ok());
    EXPECT_TRUE(w.Is(ErrorKind::TooLarge));
    EXPECT_NE(w.Message().find("more than the 64 MiB that can be opened again"), std::string::npos) << w.Message();
    // A twelfth of the length, about 6 MiB once escaped, is accepted, which shows that the size
    // was refused and not the control characters.
    m.Name.assign(1u << 20, '\x01');
    w = ProjectFile::Serialize(m);
    ASSERT_TRUE(w.Ok()) << w.Message();
    EXPECT_TRUE(ProjectFile::Parse(*w).Ok());
}

TEST(ProjectFile, DatesAtTheEndsOfTheCalendarOpenAgainAfterSaving) {
    // Each date is valid as written but leaves the years 1 to 9999 once its offset is applied:
    // midnight on the first day at +01:00 is an hour before the calendar starts in UTC. Only
    // reading again is required here, not a particular date.
    for (const char* text : {R"({"createdAt": "0001-01-01T00:00:00+01:00"})",
                             R"({"modifiedAt": "9999-12-31T23:59:59-14:00"})",
                             R"({"lastAnalysis": {"analyzedAt": "0001-01-01T00:00:00+14:00"}})"}) {
        ProjectFile::ReadOutcome first = ProjectFile::Parse(text);
        ASSERT_TRUE(first.Ok()) << first.Message();
        ProjectFile::WriteOutcome saved = ProjectFile::Serialize(*first->Model);
        ASSERT_TRUE(saved.Ok()) << saved.Message();
        ProjectFile::ReadOutcome again = ProjectFile::Parse(*saved);
        EXPECT_TRUE(again.Ok()) << text << ": " << again.Message();
    }
}

TEST(ProjectFile, ExtremeScalesAreBoundedSoEverythingStaysFinite) {
    // Finite scales whose product overflows: 1e200 squared is infinite.
    const std::string text = R"({"height": 1e300, "diameter": -1e300, "scaleUniform": 1e200, "scaleX": -1e200,
        "scaleY": 1e200, "scaleZ": 5e-324, "revolutionProfile": [{"x": 1, "y": 0}, {"x": 1, "y": 1}]})";
    // The reader keeps what the file says; the loaders bound it.
    EXPECT_EQ(ProjectFile::Parse(text)->Model->ScaleUniform, 1e200);
    ProjectLoadOutcome r = ProjectLoader::FromBytes(Bytes(text), "huge.kel");
    ASSERT_TRUE(r.Ok) << r.Message;
    // The text loader must apply the same bounds as the byte loader. The empty fallback is not
    // needed, since the two points of the profile are enough.
    ProjectLoadOutcome opened = ProjectLoader::FromText(text, "huge.kel", {});
    ASSERT_TRUE(opened.Ok) << opened.Message;
    EXPECT_EQ(opened.Model->ScaleX, -ProjectFile::MaxScale);
    CeramicModel m = *r.Model;
    EXPECT_EQ(m.ScaleUniform, ProjectFile::MaxScale);
    // The bound applies to the magnitude, so a negative scale stays negative and keeps its
    // mirroring.
    EXPECT_EQ(m.ScaleX, -ProjectFile::MaxScale);
    EXPECT_EQ(m.ScaleY, ProjectFile::MaxScale);
    EXPECT_EQ(m.ScaleZ, 5e-324);  // small scales are harmless
    EXPECT_EQ(m.Height, ProjectFile::MaxSizeMm);
    EXPECT_EQ(m.Diameter, -ProjectFile::MaxSizeMm);
    EXPECT_NE(r.Notice.find("Scales were held"), std::string::npos) << r.Notice;
    // Large but ordinary values, one of them negative, lie within the bounds and bring no notice.
    EXPECT_TRUE(ProjectLoader::FromBytes(Bytes(R"({"scaleX": -100, "height": 100000})"), "a.kel").Notice.empty());

    // Diameter and the last scale go to their upper bounds too, so the mesh is built from the
    // largest values the loaders let through.
    m.Diameter = ProjectFile::MaxSizeMm;
    m.ScaleZ = ProjectFile::MaxScale;
    MeshResult mesh = ModelingService().GenerateRevolutionMesh(m, MeshQuality::Low, true);
    ASSERT_FALSE(mesh.Vertices.empty()) << mesh.Message();
    for (double v : mesh.Vertices) ASSERT_TRUE(std::isfinite(v));
    auto stl = StlFile::BuildStlBinary(mesh.Vertices, mesh.Indices, "big");
    ASSERT_TRUE(stl.Ok()) << stl.Message();
    const std::vector<uint8_t>& bytes = stl.Value();
    // A binary STL has an 80-byte header and a 4-byte count, then 50 bytes per triangle: twelve
    // 32-bit floats and two more bytes. A float ends near 3.4e38, so a coordinate that is finite
    // as a double could still become infinite here.
    for (size_t i = 84; i + 4 <= bytes.size(); i += 50)
        for (size_t k = 0; k < 12; ++k) {
            float f;
            // Copied rather than read through a pointer, because records of 50 bytes do not keep
            // floats on 4-byte boundaries.
            std::memcpy(&f, bytes.data() + i + 4 * k, 4);
            ASSERT_TRUE(std::isfinite(f)) << i;
        }
}

// The byte loader is more forgiving about encoding than Parse: it skips a byte-order mark and
// replaces invalid UTF-8, both of which Parse refuses. About content it is firm, and a null
// profile fails the load.
TEST(ProjectLoader, ByteLoaderCore) {
    const std::string project = R"({"name": "Pot", "revolutionProfile": [{"x": 1, "y": 0}], "texture": null})";
    struct Case { const char* what; std::string bytes; ProjectLoadFailure failure; };
    const Case cases[] = {
        {"empty", "", ProjectLoadFailure::EmptyFile},
        {"BOM skipped", "\xEF\xBB\xBF" + project, ProjectLoadFailure::None},
        {"two bytes EF BB are no BOM", "\xEF\xBB", ProjectLoadFailure::CannotRead},
        {"not JSON", "garbage", ProjectLoadFailure::CannotRead},
        {"null document", "null", ProjectLoadFailure::NotValidProject},
        {"null profile", R"({"revolutionProfile": null})", ProjectLoadFailure::NotValidProject},
        {"invalid UTF-8 replaced", "{\"name\": \"a\xFFz\"}", ProjectLoadFailure::None},
    };
    for (const auto& c : cases) {
        ProjectLoadOutcome r = ProjectLoader::FromBytes(Bytes(c.bytes), "dir/My Pot.kel");
        EXPECT_EQ(r.Failure, c.failure) << c.what;
        EXPECT_EQ(r.Ok, c.failure == ProjectLoadFailure::None) << c.what;
        // A model is present exactly when the load succeeded, so callers may rely on either sign.
        EXPECT_EQ(r.Model.has_value(), r.Ok) << c.what;
        if (!r.Ok) { EXPECT_FALSE(ProjectLoader::FailureStatus(r, "My Pot.kel").empty()); }
    }
    ProjectLoadOutcome ok = ProjectLoader::FromBytes(Bytes(project), "dir/My Pot.kel");
    ASSERT_TRUE(ok.Ok);
    // The stem loses both the folder and the extension.
    EXPECT_EQ(ok.Stem, "My Pot");
    EXPECT_EQ(ok.Model->RevolutionProfile.size(), 1u);  // a short profile is kept
    EXPECT_FALSE(ok.Model->Texture);                      // and a missing texture
    // The invalid byte becomes U+FFFD, the replacement character, which is EF BF BD in UTF-8.
    EXPECT_EQ(ProjectLoader::FromBytes(Bytes("{\"name\": \"a\xFFz\"}"), "x.kel").Model->Name, "a\xEF\xBF\xBDz");
}

// This loader needs a file name with a known extension, in any case, and treats a byte-order mark
// as unreadable text. In return it repairs what the byte loader leaves alone or refuses.
TEST(ProjectLoader, TextLoaderCore) {
    // Three points, so a repaired profile can be told by its size from those of one and two points
    // in the repair cases.
    const std::vector<ProfilePoint> fallback = {{0.4, 0, false, {}}, {0.5, 0.5, false, {}}, {0.3, 1, false, {}}};
    struct Case { const char* what; std::string text; std::optional<std::string_view> name; ProjectLoadFailure failure; };
    const Case cases[] = {
        {"project extension", "{}", "a.kel", ProjectLoadFailure::None},
        {"alternative extension in capitals", "{}", "a.KELM", ProjectLoadFailure::None},
        {"JSON extension", "{}", "a.Json", ProjectLoadFailure::None},
        {"other extension", "{}", "a.txt", ProjectLoadFailure::NotProjectFile},
        {"no name", "{}", std::nullopt, ProjectLoadFailure::NotProjectFile},
        {"byte-order mark character", "\xEF\xBB\xBF{}", "a.kel", ProjectLoadFailure::CannotRead},
        {"enumeration as text", R"({"mode": "Loft"})", "a.kel", ProjectLoadFailure::CannotRead},
        {"null document", "null", "a.kel", ProjectLoadFailure::NotValidProject},
    };
    for (const auto& c : cases) {
        ProjectLoadOutcome r = ProjectLoader::FromText(c.text, c.name, fallback);
        EXPECT_EQ(r.Failure, c.failure) << c.what;
        EXPECT_EQ(r.Ok, c.failure == ProjectLoadFailure::None) << c.what;
    }
    // Repairs: missing texture, missing or one-point profile; a good profile stays.
    struct Repair { std::string text; size_t points; };
    const Repair repairs[] = {{R"({"texture": null, "revolutionProfile": null})", 3},
                              {R"({"revolutionProfile": [{"x": 1}]})", 3},
                              {R"({"revolutionProfile": [{"x": 1}, {"x": 2, "y": 1}]})", 2}};
    // Two points are the fewest that count as a profile: one or none brings in the fallback, and
    // two are left as they are.
    for (const auto& c : repairs) {
        ProjectLoadOutcome r = ProjectLoader::FromText(c.text, "pot.json", fallback);
        ASSERT_TRUE(r.Ok) << c.text;
        EXPECT_TRUE(r.Model->Texture) << c.text;
        EXPECT_EQ(r.Model->RevolutionProfile.size(), c.points) << c.text;
        EXPECT_EQ(r.Stem, "pot");
    }
}

// SaveAsName trims the model's name, while DefaultProjectStem returns it with its blanks. The
// latter prefers the given stem, then the model's name, then DefaultModelName, and passes over a
// candidate made of blanks alone.
TEST(ProjectLoader, SaveNames) {
    CeramicModel m;
    m.Name = "   ";
    EXPECT_EQ(SaveAsName(m), "");  // Save As offers the extension alone
    EXPECT_EQ(DefaultProjectStem(std::nullopt, m), DefaultModelName);
    EXPECT_EQ(DefaultProjectStem(std::string(" \t"), m), DefaultModelName);
    m.Name = " Bowl ";
    EXPECT_EQ(SaveAsName(m), "Bowl");
    EXPECT_EQ(DefaultProjectStem(std::nullopt, m), " Bowl ");
    EXPECT_EQ(DefaultProjectStem(std::string("saved"), m), "saved");
    // Only the last extension is removed, so earlier dots stay, and a name that is nothing but an
    // extension leaves an empty stem.
    EXPECT_EQ(ProjectFile::StemOf("a/b.c.kel"), "b.c");
    EXPECT_EQ(ProjectFile::StemOf(".kel"), "");
}
