/*
 * Pins the starting values and small behaviours of the document model and its records: texture,
 * surface effect, print simulation, printer configuration and analysis. Most tests build a fresh
 * object and read its fields, so a changed default fails here. The others follow rules that plain
 * fields do not show: the angle that clamps on every write, the mask that falls back to 1 when it
 * cannot be sampled, and the enum numbers and names that must stay put. The last test carries the
 * angle and the dates through JSON.
 */
#include "model/CeramicModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <regex>
#include <set>

using namespace Kelmora::Models;

TEST(CeramicModel, NewDocumentDefaults) {
    CeramicModel m;
    // The id has the usual UUID layout of 8-4-4-4-12 digits, and the hex letters must be lower
    // case.
    EXPECT_TRUE(std::regex_match(m.Id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_EQ(m.Name, DefaultModelName);
    EXPECT_EQ(m.CreatedAt.Kind, DateTimeKind::Local);
    // Less-or-equal, because both times may fall on the same clock tick in a new document.
    EXPECT_LE(m.CreatedAt.Time, m.ModifiedAt.Time);
    EXPECT_EQ(m.Mode, ModelingMode::Revolution);
    EXPECT_EQ(m.LoftingMode, LoftingMode::CrossSections);
    EXPECT_EQ(m.LoftSmoothness, 0.5);
    EXPECT_EQ(m.Height, 200);
    EXPECT_EQ(m.Diameter, 150);
    EXPECT_EQ(m.ScaleUniform, 1);
    EXPECT_EQ(m.ScaleX, 1);
    EXPECT_EQ(m.ScaleY, 1);
    EXPECT_EQ(m.ScaleZ, 1);
    EXPECT_TRUE(m.RevolutionProfile.empty());
    EXPECT_TRUE(m.CrossSectionProfile.empty());
    EXPECT_TRUE(m.LoftSections.empty());
    EXPECT_TRUE(m.DrawnLayers.empty());
    EXPECT_TRUE(m.PotteryMarks.empty());
    EXPECT_EQ(m.LoftContourRotate, 0);
    EXPECT_FALSE(m.LoftRandom);
    EXPECT_FALSE(m.IntelligentModelImagePath.has_value());
    EXPECT_EQ(m.BaseLayerOffset, 5);
    EXPECT_EQ(m.BaseLayerHeight, 1);
    EXPECT_EQ(m.BaseLayerCount, 1);
    EXPECT_EQ(m.BaseLayersRatio, 100);
    EXPECT_TRUE(m.ClosedSolid);
    EXPECT_EQ(m.WallThickness, 2.5);
    EXPECT_EQ(m.BottomThickness, 3);
    EXPECT_TRUE(m.OpenTop);
    EXPECT_FALSE(m.Texture.has_value());
    EXPECT_FALSE(m.SurfaceEffect.has_value());
    EXPECT_EQ(m.PotteryStampSnapStrength, 1);
    EXPECT_EQ(m.ViewMode, VisualizationMode::Realistic);
    // The number is checked besides the name, so reordering the enum fails here even though the
    // name still compiles.
    EXPECT_EQ(static_cast<int>(m.ViewMode), 1);
    EXPECT_FALSE(m.LastAnalysis.has_value());

    const BuildPlate& p = m.BuildPlate;
    EXPECT_EQ(p.PresetKey, DefaultPlateKey);
    EXPECT_EQ(p.Shape, BuildPlateShape::Rectangular);
    EXPECT_EQ(p.WidthMm, 256);
    EXPECT_EQ(p.DepthMm, 256);
    // A new plate has a diameter of 200 although it is rectangular. Applying the preset with the
    // same key would set it to 0, so the defaults are not identical to an applied preset.
    EXPECT_EQ(p.DiameterMm, 200);
    EXPECT_EQ(p.HeightMm, 256);
    EXPECT_TRUE(p.Visible);
}

// Values written to one document must not show up in another, neither through its lists nor
// through its nested records, and a copy must own its own points.
TEST(CeramicModel, DocumentsAreIndependent) {
    CeramicModel a;
    CeramicModel b;
    EXPECT_NE(a.Id, b.Id);
    a.RevolutionProfile.push_back({0.5, 0.5, false, PointInterpolation::Linear});
    a.BuildPlate.WidthMm = 10;
    a.PrintSimulation.LayerHeight = 3;
    // The copy is taken after the point was added, so both hold one point. Changing X to 0.9 in
    // the copy must leave 0.5 in the source.
    CeramicModel c = a;
    c.RevolutionProfile[0].X = 0.9;
    EXPECT_TRUE(b.RevolutionProfile.empty());
    EXPECT_EQ(b.BuildPlate.WidthMm, 256);
    EXPECT_EQ(b.PrintSimulation.LayerHeight, 1.0);
    EXPECT_EQ(a.RevolutionProfile[0].X, 0.5);
}

// The angle is held to 0 through 360 by cutting off, not by turning around: 400 becomes 360 rather
// than 40, and -10 becomes 0 rather than 350. The end value 360 is kept and not folded to 0.
TEST(CeramicModel, LoftContourRotateClampsWithoutWrapping) {
    struct Case { double in, out; };
    const Case cases[] = {{-10, 0}, {400, 360}, {360, 360}, {180, 180}, {0, 0}, {-0.001, 0}, {359.5, 359.5}};
    for (const auto& c : cases) {
        CeramicModel m;
        m.LoftContourRotate = c.in;
        EXPECT_EQ(static_cast<double>(m.LoftContourRotate), c.out) << c.in;
    }
    CeramicModel m;
    m.LoftContourRotate = 350;
    // Compound operators clamp their result too: 350 + 20 gives 370 and is stored as 360. The next
    // step starts from that stored 360, so subtracting 400 gives -40, which is stored as 0.
    m.LoftContourRotate += 20;
    EXPECT_EQ(m.LoftContourRotate.Value(), 360);
    m.LoftContourRotate -= 400;
    EXPECT_EQ(m.LoftContourRotate.Value(), 0);
}

TEST(CeramicModel, SmallRecordDefaults) {
    DrawnCrossSection layer;
    EXPECT_EQ(layer.Mode, DrawMode::Free);
    EXPECT_EQ(static_cast<int>(layer.Mode), 3);
    EXPECT_EQ(layer.Style, DrawShapeStyle::Smooth);
    EXPECT_EQ(layer.Scale, 1);
    EXPECT_EQ(layer.HeightRatio, 0);
    EXPECT_TRUE(layer.Points.empty());
    EXPECT_TRUE(layer.Primitives.empty());

    PotteryMark mark;
    EXPECT_EQ(mark.Type, PotteryMarkType::Pressed);
    EXPECT_EQ(mark.Radius, 4);
    EXPECT_EQ(mark.Depth, 2);
    EXPECT_EQ(mark.Falloff, 0.5);
    EXPECT_EQ(static_cast<int>(mark.Orientation), 1);
    EXPECT_EQ(mark.Shape, PotteryToolShape::Round);
    EXPECT_EQ(mark.Punch, PunchPattern::Circle);
    EXPECT_FALSE(mark.PatternId.has_value());

    LoftPrimitive prim;
    EXPECT_EQ(prim.Shape, LoftPrimitiveShape::Ellipse);
    EXPECT_EQ(prim.Width, 0.5);
    EXPECT_EQ(prim.Height, 0.5);
    EXPECT_EQ(prim.RotationDeg, 0);

    ProfilePoint pp;
    EXPECT_EQ(pp.X, 0);
    EXPECT_FALSE(pp.IsSelected);
    EXPECT_EQ(pp.Interpolation, PointInterpolation::Smooth);

    LoftSection ls;
    EXPECT_FALSE(ls.BmpFilePath.has_value());
    UserPattern up;
    EXPECT_TRUE(up.Polygon.empty());
    EXPECT_TRUE(up.Id.empty());
}

TEST(CeramicModel, Point3DValueEquality) {
    Point3D a = Point3D::Zero();
    Point3D b = Point3D::Zero();
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a, b);
    // The distance is the square root of 1 + 4 + 4, exactly 3, so an exact comparison is fine
    // here.
    EXPECT_EQ(Point3D(1, 2, 2).DistanceTo(Point3D::Zero()), 3);
    EXPECT_NE(Point3D(1, 2, 2), Point3D(1, 2, 3));
}

TEST(PrintRecords, Defaults) {
    PrintSimulationSettings s;
    EXPECT_EQ(s.LayerHeight, 1.0);
    EXPECT_EQ(s.ClayDiameter, 1.5);
    EXPECT_EQ(s.ClayDensity, 1.0);
    // These factors all start at zero, while the droop simulation itself is switched on by
    // default.
    for (double f : {s.DroopCoefficient, s.GravityScale, s.EdgeDropFactor, s.EdgePullbackFactor, s.SettleBiasFactor,
                     s.PerCellJitter, s.FlattenPerMm})
        EXPECT_EQ(f, 0);
    EXPECT_EQ(s.DroopSmoothingWindow, 5);
    EXPECT_EQ(s.StepsPerRevolution, 48);
    EXPECT_TRUE(s.SimulateDrooping);
    EXPECT_TRUE(s.ShowIdealPath);
    EXPECT_TRUE(s.TubeMode);
    EXPECT_FALSE(s.UsePhysicsSim);
    EXPECT_EQ(s.SpringStiffness, 1);
    EXPECT_EQ(s.ViscousDamping, 1);
    EXPECT_EQ(s.SimulationDurationSec, 2);
    // Only the form is fixed, a hash sign and six hex digits in either case; the colour itself may
    // change without failing this test.
    EXPECT_TRUE(std::regex_match(s.ClayColorHex, std::regex("#[0-9A-Fa-f]{6}")));

    PrinterConfig c;
    EXPECT_EQ(c.Name, DefaultPrinterConfigName);
    EXPECT_TRUE(c.HeadGCode.empty());
    EXPECT_TRUE(c.EndGCode.empty());
    EXPECT_EQ(c.Architecture, PrinterArchitecture::Cartesian);
    EXPECT_EQ(c.LineWidth, 1.5);
    EXPECT_EQ(c.LayerHeight, 1);
    EXPECT_EQ(c.PrinterSpeed, 1500);
    EXPECT_EQ(c.ExtrusionRatio, 100);
    EXPECT_EQ(c.SkirtOffset, 25);
    EXPECT_EQ(c.PrinterCenterX, 75);
    EXPECT_EQ(c.PrinterCenterY, 75);

    PathSimulationResult r;
    EXPECT_TRUE(r.Segments.empty());
    EXPECT_EQ(r.TotalPathLengthMm, 0);
    EXPECT_EQ(r.MaxSagMm, 0);
    EXPECT_EQ(r.OverhangRegionCount, 0);
    EXPECT_EQ(r.SevereOverhangCount, 0);
    EXPECT_EQ(r.TotalRevolutions, 0);

    AnalysisWarning w;
    EXPECT_TRUE(w.Message.empty());
    EXPECT_EQ(static_cast<int>(w.TargetFamily), 3);
    EXPECT_EQ(w.Severity, WarningSeverity::Info);
    AnalysisResult a1, a2;
    EXPECT_TRUE(a1.Summary.empty());
    EXPECT_TRUE(a1.Warnings.empty());
    EXPECT_FALSE(a1.WillCollapse);
    // The warning goes into one result only; the second, built beside it, must stay empty, which
    // shows that the default list is not shared.
    a1.Warnings.push_back(w);
    EXPECT_TRUE(a2.Warnings.empty());

    PerspectiveSettings ps;
    EXPECT_EQ(static_cast<int>(ps.Mode), 1);
    CaseLibraryItem item;
    // 36 characters is the length of a UUID in text, 32 hex digits and 4 hyphens.
    EXPECT_EQ(item.Id.size(), 36u);
    EXPECT_EQ(item.Category, DefaultCaseCategory);
}

TEST(TextureSettings, Defaults) {
    TextureSettings t;
    EXPECT_EQ(t.Dimension, TextureDimension::OneDimensional);
    EXPECT_EQ(t.Type1D, Texture1DType::None);
    EXPECT_EQ(t.Type2D, Texture2DType::None);
    // With both types at None there is nothing to apply, although the amplitude below is already
    // 2.5; the amplitude alone does not make a texture active.
    EXPECT_FALSE(IsTextureActive(t));
    EXPECT_EQ(t.TextureAmplitude, 2.5);
    EXPECT_EQ(t.TextureScopeStart, 0);
    EXPECT_EQ(t.TextureScopeEnd, 1);
    EXPECT_EQ(t.ScopeFadeMm, 5);
    EXPECT_FALSE(t.ScopeFadeStart);
    EXPECT_FALSE(t.ScopeFadeEnd);
    EXPECT_TRUE(t.SymmetricDisplacement);
    EXPECT_EQ(t.UvScale, 1);
    EXPECT_EQ(t.RowPatternSize, 1);
    EXPECT_EQ(t.ColumnPatternSize, 1);
    EXPECT_EQ(t.PatternSparse, 1);
    EXPECT_EQ(t.Sharpness, 0.5);
    EXPECT_EQ(t.Smoothing, 0.5);
    EXPECT_EQ(t.RightBoundary, 1);
    EXPECT_TRUE(t.ExtraBands.empty());
    EXPECT_FALSE(t.Mask.has_value());
    EXPECT_FALSE(t.MaskEnabled);
    EXPECT_FALSE(t.UserGraphJson.has_value());

    TextureBand band;
    EXPECT_EQ(band.Start, 0);
    EXPECT_EQ(band.FadeMm, 0);
    EXPECT_FALSE(band.FadeStart);
}

// Dimension decides which of the two type fields is read. With dimension 0 and types 0 and 7 the
// texture is inactive, because the 7 sits in the field that is not consulted.
TEST(TextureSettings, OnlyTheChosenDimensionCounts) {
    struct Case { int dim, t1, t2; bool active; };
    // The last two rows use dimensions outside 0 and 1. They must give false even with both types
    // set, so an unknown number never falls through to either field.
    const Case cases[] = {{0, 0, 0, false}, {0, 5, 0, true}, {0, 0, 7, false}, {1, 5, 0, false},
                          {1, 0, 7, true},  {2, 5, 7, false}, {-1, 5, 7, false}};
    for (const auto& c : cases) {
        TextureSettings t;
        t.Dimension = static_cast<TextureDimension>(c.dim);
        t.Type1D = static_cast<Texture1DType>(c.t1);
        t.Type2D = static_cast<Texture2DType>(c.t2);
        EXPECT_EQ(IsTextureActive(t), c.active) << c.dim << " " << c.t1 << " " << c.t2;
    }
}

// A mask answers 1 whenever it has no usable data, so a missing or damaged mask behaves like one
// that is 255 everywhere. Otherwise bytes 0 to 255 map to 0 to 1.
TEST(TextureMask, Sampling) {
    TextureMask fresh;
    EXPECT_EQ(fresh.Width, 256);
    EXPECT_EQ(fresh.Height, 128);
    EXPECT_TRUE(fresh.Data.empty());
    EXPECT_EQ(fresh.Sample(0.3, 0.4), 1);
    // The default size needs 256 * 128 = 32768 bytes. Once the data matches the size, the zeros
    // are really read and the fallback of 1 no longer applies.
    fresh.Data.assign(32768, 0);
    EXPECT_EQ(fresh.Sample(0.3, 0.4), 0);

    TextureMask m;
    m.Width = 2;
    m.Height = 2;
    // The first row of bytes, 0 and 255, belongs to v = 1 and the second to v = 0, so the rows are
    // stored from the top down. The single zero byte therefore answers at (0, 1), while (0, 0)
    // reads 255 and gives 1.
    m.Data = {0, 255, 255, 255};
    EXPECT_DOUBLE_EQ(m.Sample(0, 1), 0);
    // Halfway between the bytes 0 and 255 of the first row the sample is blended to 0.5 instead of
    // taking the nearer one.
    EXPECT_DOUBLE_EQ(m.Sample(0.5, 1), 0.5);
    EXPECT_DOUBLE_EQ(m.Sample(0, 0), 1);
    // The two directions treat outside values differently: u wraps, so 1.25 and -0.75 both become
    // 0.25, while v is clamped, so 7 becomes 1.
    EXPECT_DOUBLE_EQ(m.Sample(1.25, 7), m.Sample(0.25, 1));
    EXPECT_DOUBLE_EQ(m.Sample(-0.75, 1), m.Sample(0.25, 1));
    // NaN and infinity cannot be wrapped or clamped to a position, so they take the fallback of 1.
    EXPECT_EQ(m.Sample(std::nan(""), 0.5), 1);
    EXPECT_EQ(m.Sample(0.5, std::numeric_limits<double>::infinity()), 1);

    TextureMask bad = m;
    bad.Width = 0;
    EXPECT_EQ(bad.Sample(0, 1), 1);
    bad = m;
    // Three bytes remain for a 2 by 2 mask. The sampled point would read the first byte, which is
    // still there and is 0, so the answer 1 shows that the size is checked as a whole before
    // sampling.
    bad.Data.pop_back();
    EXPECT_EQ(bad.Sample(0, 1), 1);
}

TEST(SurfaceEffectSettings, DefaultsAndStoredAsGiven) {
    SurfaceEffectSettings e;
    EXPECT_EQ(e.Type, SurfaceEffectType::None);
    EXPECT_EQ(e.UnhollowArea, VoronoiUnhollowArea::None);
    EXPECT_EQ(e.UnhollowRange, 0.15);
    EXPECT_EQ(e.UnhollowRangeBottom, 0.15);
    EXPECT_EQ(e.UnhollowRangeTop, 0.15);
    EXPECT_EQ(e.CellShape, VoronoiCellShape::Smooth);
    EXPECT_EQ(e.Pattern, VoronoiSeedPattern::Random);
    EXPECT_EQ(static_cast<int>(e.CarveCurve), 1);
    EXPECT_EQ(e.Width, 2.5);
    EXPECT_EQ(e.Density, 200);
    EXPECT_EQ(e.Depth, 3);
    EXPECT_EQ(e.Jitter, 1);
    EXPECT_EQ(e.Anisotropy, 1);
    EXPECT_EQ(e.Twist, 0);
    EXPECT_EQ(e.RandomDepth, 0);
    EXPECT_EQ(e.DepthGradientTop, 1);
    EXPECT_EQ(e.DepthGradientBottom, 1);
    EXPECT_FALSE(e.Invert);
    EXPECT_EQ(e.RandomSeed, 1);
    EXPECT_EQ(e.EdgeSoftness, 0.4);
    EXPECT_EQ(e.BorderNoise, 0);
    EXPECT_FALSE(e.RaiseEdges);
    EXPECT_EQ(e.RaiseHeight, 0.5);
    EXPECT_FALSE(e.CutThrough);
    EXPECT_EQ(e.CutAmount, 0.5);
    EXPECT_EQ(e.CutEdgeRounding, 0);
    EXPECT_EQ(e.TruchetCut, TruchetCutShape::Arcs);
    EXPECT_EQ(e.TruchetTubeRadius, 0.15);
    EXPECT_EQ(e.StripWidth, 5);
    EXPECT_EQ(e.StripGap, 5);
    EXPECT_EQ(e.StripDepth, 2);
    EXPECT_FALSE(e.StripDiagonal);
    EXPECT_EQ(e.FacetSegmentsAround, 16);
    EXPECT_EQ(e.FacetRingsTall, 8);
    EXPECT_EQ(e.FacetFlatness, 1);

    // Unlike the clamped angle of the document, these fields keep whatever they are given, even a
    // negative width. Code that reads them has to cope with out-of-range values itself.
    e.Width = -3;
    e.Density = 0;
    e.EdgeSoftness = 7;
    EXPECT_EQ(e.Width, -3);
    EXPECT_EQ(e.Density, 0);
    EXPECT_EQ(e.EdgeSoftness, 7);
}

// Counts and numbers work together: 29 tool shapes numbered without gaps end at 28, which is
// RollerHexagon. A new member fails the count, and one inserted in the middle also shifts the
// numbers checked here.
TEST(Enums, FixedNumbersThatOthersRelyOn) {
    EXPECT_EQ(static_cast<int>(SurfaceEffectType::Truchet), 6);
    EXPECT_EQ(static_cast<int>(SurfaceEffectType::DiagonalLattice), 10);
    EXPECT_EQ(static_cast<int>(Texture2DType::TwistedSpike), 30);
    EXPECT_EQ(static_cast<int>(Texture2DType::UserGraph), 37);
    EXPECT_EQ(static_cast<int>(Texture1DType::VerticalFlute), 21);
    EXPECT_EQ(static_cast<int>(PotteryToolShape::StampCircle), 11);
    EXPECT_EQ(static_cast<int>(PotteryToolShape::RollerDot), 20);
    EXPECT_EQ(static_cast<int>(PotteryToolShape::RollerHexagon), 28);
    EXPECT_EQ(static_cast<int>(CarveFalloffProfile::Hexagon), 10);
    EXPECT_EQ(EnumMembers<PotteryToolShape>().size(), 29u);
    EXPECT_EQ(EnumMembers<Texture1DType>().size(), 22u);
    EXPECT_EQ(EnumMembers<Texture2DType>().size(), 38u);
    EXPECT_EQ(EnumMembers<MeshQuality>().size(), 5u);

    // Members are listed in value order without gaps where the numbering is dense.
    auto dense = [](const auto& members) {
        // The value must equal its position in the list, so a gap, a duplicate or a wrong order
        // fails. A negative value turns into a huge unsigned number and fails as well.
        for (size_t i = 0; i < members.size(); ++i)
            if (static_cast<size_t>(members[i].Value) != i) return false;
        return true;
    };
    EXPECT_TRUE(dense(EnumMembers<PotteryToolShape>()));
    EXPECT_TRUE(dense(EnumMembers<Texture1DType>()));
    EXPECT_TRUE(dense(EnumMembers<Texture2DType>()));
    EXPECT_TRUE(dense(EnumMembers<SurfaceEffectType>()));
    EXPECT_TRUE(dense(EnumMembers<CarveFalloffProfile>()));
}

TEST(Enums, NamesAndParsing) {
    EXPECT_EQ(EnumName(MeshQuality::Medium), "Medium");
    // A value without a member is written as its number, which ParseEnum can read back.
    EXPECT_EQ(EnumName(static_cast<MeshQuality>(9)), "9");
    EXPECT_EQ(EnumName(PrinterArchitecture::Delta), "Delta");

    EXPECT_EQ(ParseEnum<MeshQuality>("High"), MeshQuality::High);
    EXPECT_EQ(ParseEnum<MeshQuality>("3"), MeshQuality::VeryHigh);
    // Spaces around a number are ignored.
    EXPECT_EQ(ParseEnum<MeshQuality>(" 2 "), MeshQuality::High);
    EXPECT_EQ(ParseEnum<SurfaceEffectType>("13"), static_cast<SurfaceEffectType>(13));
    // A number need not belong to a member: the list runs densely from 0, so -1 has no name, yet
    // it is returned as given. Callers must not take a parsed value as proof that the member
    // exists.
    EXPECT_EQ(ParseEnum<SurfaceEffectType>("-1"), static_cast<SurfaceEffectType>(-1));
    EXPECT_FALSE(ParseEnum<MeshQuality>("high").has_value());  // case-sensitive
    EXPECT_FALSE(ParseEnum<MeshQuality>("").has_value());
    EXPECT_FALSE(ParseEnum<MeshQuality>("2x").has_value());
    // This number needs more than 32 bits; it is refused rather than cut down to some other value.
    EXPECT_FALSE(ParseEnum<MeshQuality>("99999999999").has_value());

    // Every name parses back to its own value.
    for (const auto& m : EnumMembers<PotteryToolShape>()) EXPECT_EQ(ParseEnum<PotteryToolShape>(m.Name), m.Value);
}

// The angle is written as a bare number, and reading it goes through the same clamp as an
// assignment, so 720 arrives as 360. A date must come back equal to the one written.
TEST(CeramicModel, JsonForClampedAngleAndDates) {
    CeramicModel m;
    m.LoftContourRotate = 90;
    nlohmann::ordered_json j;
    j["LoftContourRotate"] = m.LoftContourRotate;
    j["CreatedAt"] = m.CreatedAt;
    EXPECT_TRUE(j["LoftContourRotate"].is_number());
    CeramicModel back;
    back.LoftContourRotate = nlohmann::json(720.0).get<ClampedDegrees>();
    EXPECT_EQ(back.LoftContourRotate.Value(), 360);
    back.CreatedAt = j["CreatedAt"].get<DateTime>();
    EXPECT_EQ(back.CreatedAt, m.CreatedAt);
    // Reading a bad date from JSON throws, whereas DateTime::Parse reports the same failure with
    // an empty result.
    EXPECT_THROW(nlohmann::json("yesterday").get<DateTime>(), std::invalid_argument);
}
