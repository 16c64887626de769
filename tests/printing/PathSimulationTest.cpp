/*
 * Checks the spiral path that the print simulation derives from a vessel's profile: geometry, sag,
 * overhang risk, punched openings, limits on extreme input and the optional physics relaxation.
 * The fixture tests build a model with Vessel or the project loader, adjust settings, run Simulate
 * and inspect the returned segments. Segments are stored in printing order, so the sample one
 * revolution below lies StepsPerRevolution entries earlier; the recurring offset of 48 must
 * therefore match the value set in Vessel. Two further tests call the static jitter and relaxation
 * functions directly, without a model.
 */
#include "printing/PathSimulationService.h"

#include <gtest/gtest.h>

#include <cmath>

#include "files/ProjectFile.h"
#include "meshing/ModelingService.h"
#include "model/Numeric.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

class PathSimulation : public ::testing::Test {
protected:
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    // Must stay declared after the three services it is built from, because members are
    // initialised in declaration order.
    PathSimulationService sim{modeling, textures, effects};

    // A cylinder of radius 25 mm and height 100 mm, optionally with a linear flare.
    static CeramicModel Vessel(std::vector<ProfilePoint> profile = {}) {
        CeramicModel m;
        m.Height = 100;
        m.Diameter = 100;
        // Profile x is a fraction of half the diameter: 0.5 of 50 mm gives the 25 mm radius.
        if (profile.empty()) profile = {{0.5, 0}, {0.5, 1}};
        // Applies to the caller's points too, so that expected radii follow by straight proportion
        // between neighbouring points.
        for (auto& p : profile) p.Interpolation = PointInterpolation::Linear;
        m.RevolutionProfile = profile;
        // With 1 mm layers the number of revolutions equals the height in millimetres, which the
        // expected counts below depend on.
        m.PrintSimulation.LayerHeight = 1;
        m.PrintSimulation.StepsPerRevolution = 48;
        // With smoothing off, each sample shows its own droop rather than a mean over its
        // neighbours.
        m.PrintSimulation.DroopSmoothingWindow = 0;
        return m;
    }
};

}  // namespace

TEST_F(PathSimulation, NeedsAProfile) {
    CeramicModel m = Vessel();
    // A single point spans no height, so the result is expected to be empty with zero totals.
    m.RevolutionProfile.resize(1);
    auto r = sim.Simulate(m);
    EXPECT_TRUE(r.Segments.empty());
    EXPECT_EQ(r.TotalPathLengthMm, 0);
    EXPECT_EQ(r.TotalRevolutions, 0);
}

TEST_F(PathSimulation, SpiralOfACylinder) {
    CeramicModel m = Vessel();
    auto r = sim.Simulate(m);
    ASSERT_EQ(r.Segments.size(), 4800u);  // 100 revolutions of 48 samples
    EXPECT_DOUBLE_EQ(r.TotalRevolutions, 100);
    // The stride 97 is two revolutions plus one sample, so successive checks move round the circle
    // and reach all 48 angles instead of testing one side only.
    for (size_t i = 0; i < r.Segments.size(); i += 97) {
        const auto& s = r.Segments[i];
        EXPECT_NEAR(std::hypot(s.X, s.Z), 25, 1e-9);
        EXPECT_EQ(s.RiskLevel, 0);
    }
    // No droop: every later sample lies one layer above the one a revolution below.
    for (size_t i = 48; i < r.Segments.size(); i += 101)
        EXPECT_NEAR(r.Segments[i].Y, r.Segments[i - 48].Y + 1, 1e-9);
    // The 1% tolerance absorbs two small differences from 100 plain circles: chords between
    // samples are shorter than the arc, and the climb of 1 mm per turn makes the path longer.
    EXPECT_NEAR(r.TotalPathLengthMm, 100 * 2 * Pi * 25, 0.01 * 100 * 2 * Pi * 25);
}

TEST_F(PathSimulation, FirstRevolutionIsIdealAndSagIsBounded) {
    CeramicModel m = Vessel({{0.5, 0}, {0.5, 0.3}, {1.0, 0.4}, {1.0, 1}});
    // These settings are far beyond ordinary sag, so that the lower limit on layer spacing is what
    // decides the result.
    m.PrintSimulation.DroopCoefficient = 1000;
    m.PrintSimulation.GravityScale = 10;
    m.PrintSimulation.EdgeDropFactor = 2;
    auto r = sim.Simulate(m);
    // More than two revolutions are required, otherwise the spacing loop below would have little
    // or nothing to compare.
    ASSERT_GT(r.Segments.size(), 96u);
    for (size_t i = 0; i < 48; ++i) {
        EXPECT_EQ(r.Segments[i].Y, r.Segments[i].IdealY);
        EXPECT_EQ(r.Segments[i].DroopMm, 0);
        EXPECT_EQ(r.Segments[i].RiskLevel, 0);
    }
    // However strong the sag, a sample keeps at least 0.01 mm above the one a revolution below, so
    // layers never touch or cross. The subtracted 1e-9 only allows for rounding.
    for (size_t i = 48; i < r.Segments.size(); ++i)
        ASSERT_GE(r.Segments[i].Y - r.Segments[i - 48].Y, 0.01 - 1e-9) << i;
    EXPECT_GT(r.MaxSagMm, 0);
}

TEST_F(PathSimulation, OverhangRisk) {
    // A straight flare from 0.1 to 1 of the radius: the radius grows 0.45 D / H mm per revolution.
    struct Case { const char* name; double diameter, height; int worstRisk; };
    const Case cases[] = {{"gentle: 0.45 mm per revolution", 100, 100, 0},
                          {"steep: 4.5 mm per revolution", 1000, 100, 1},
                          {"severe: 9 mm per revolution", 1000, 50, 2}};
    for (const auto& c : cases) {
        CeramicModel m = Vessel({{0.1, 0}, {1.0, 1}});
        m.Diameter = c.diameter;
        m.Height = c.height;
        auto r = sim.Simulate(m);
        int worst = 0;
        for (const auto& s : r.Segments) worst = std::max(worst, s.RiskLevel);
        EXPECT_EQ(worst, c.worstRisk) << c.name;
        // The slope is constant, so risky samples form one unbroken run and count as a single
        // region, however many samples it holds.
        EXPECT_EQ(r.OverhangRegionCount, c.worstRisk > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(r.SevereOverhangCount > 0, c.worstRisk == 2) << c.name;
    }
}

TEST_F(PathSimulation, PunchedMarksPierceThePath) {
    CeramicModel m = Vessel();
    PotteryMark mark;
    mark.Type = PotteryMarkType::Punched;
    mark.HeightRatio = 0.5;
    mark.Theta = 0;
    mark.Radius = 5;
    m.PotteryMarks = {mark};
    auto r = sim.Simulate(m);
    size_t pierced = 0;
    for (const auto& s : r.Segments) {
        if (!s.InPierce) continue;
        ++pierced;
        // The mark is centred at 0.5 of 100 mm and reaches 5 mm, so pierced samples lie between 45
        // and 55 mm, with 0.01 mm of slack. The ideal height is used, as it does not move with
        // sag.
        EXPECT_NEAR(s.IdealY, 50, 5.01);
    }
    EXPECT_GT(pierced, 0u);
    // The same mark as a pressed one only dents the surface, so it must leave the path whole.
    mark.Type = PotteryMarkType::Pressed;
    m.PotteryMarks = {mark};
    for (const auto& s : sim.Simulate(m).Segments) ASSERT_FALSE(s.InPierce);
}

TEST_F(PathSimulation, ThousandsOfPunchesKeepTheNewest) {
    // Every sample once tested every punch: thousands of marks on a tall path
    // took many seconds. The oldest 2000 here cover the whole foot; only the
    // newest 4000 (tiny, near the rim) count, as for the mesh.
    CeramicModel m = Vessel();
    m.Height = 400;
    m.PrintSimulation.StepsPerRevolution = 360;
    // Marks are ordered by age, oldest first. If these were still counted, samples near the foot
    // would be pierced and fail the height check below.
    for (int i = 0; i < 2000; ++i) {
        PotteryMark mark;
        mark.Type = PotteryMarkType::Punched;
        mark.HeightRatio = 0;
        mark.Radius = 50;
        m.PotteryMarks.push_back(mark);
    }
    // Lays out 100 heights in each of 40 columns round the wall. For i = 250 the height ratio is
    // 0.9 + 0.1 * 50 / 100 = 0.95 and the angle is -Pi + TwoPi * 2 / 40; the integer division i /
    // 100 picks the column.
    for (int i = 0; i < 4000; ++i) {
        PotteryMark mark;
        mark.Type = PotteryMarkType::Punched;
        mark.HeightRatio = 0.9 + 0.1 * (i % 100) / 100.0;
        mark.Theta = -Pi + TwoPi * (i / 100) / 40.0;
        mark.Radius = 1.5;
        m.PotteryMarks.push_back(mark);
    }
    auto r = sim.Simulate(m);
    ASSERT_FALSE(r.Segments.empty());
    size_t pierced = 0;
    for (const auto& s : r.Segments) {
        if (!s.InPierce) continue;
        ++pierced;
        // The lowest small marks are centred at 360 mm with a radius of 1.5 mm; the remaining 0.1
        // mm is slack.
        EXPECT_GT(s.IdealY, 0.9 * 400 - 1.6);
    }
    EXPECT_GT(pierced, 0u);
}

TEST_F(PathSimulation, LoadedExtremeScalesGiveAFinitePath) {
    // Finite scales whose products overflow are bounded when the design is
    // loaded, so the simulated path stays finite.
    const std::string text = R"({"height": 10, "diameter": 1e300, "scaleUniform": 1e200, "scaleX": 1e200,
        "scaleZ": -1e200, "revolutionProfile": [{"x": 1, "y": 0}, {"x": 1, "y": 1}]})";
    // Goes through the loader because the bounding happens there. Unbounded, 1e300 * 1e200 would
    // exceed the range of a double and become infinite.
    ProjectLoadOutcome loaded = ProjectLoader::FromBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "huge.kel");
    ASSERT_TRUE(loaded.Ok) << loaded.Message;
    auto r = sim.Simulate(*loaded.Model);
    ASSERT_FALSE(r.Segments.empty());
    for (const auto& s : r.Segments) ASSERT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y) && std::isfinite(s.Z));
    EXPECT_TRUE(std::isfinite(r.TotalPathLengthMm));
}

TEST_F(PathSimulation, BoundedInputs) {
    CeramicModel m = Vessel();
    m.PrintSimulation.StepsPerRevolution = 100000;
    EXPECT_EQ(sim.Simulate(m).Segments.size(), 72000u);  // 720 per revolution at most
    // Back to 48, so that the following cases test the height alone.
    m.PrintSimulation.StepsPerRevolution = 48;

    m.Height = 0;  // H is at least 1 mm
    EXPECT_DOUBLE_EQ(sim.Simulate(m).TotalRevolutions, 1);

    // At 1 mm layers this would need 480 million samples. The request is refused with a message
    // and an empty path instead of being shortened.
    m.Height = 1e7;
    std::string error;
    auto r = sim.Simulate(m, &error);
    EXPECT_TRUE(r.Segments.empty());
    EXPECT_FALSE(error.empty());

    m.Height = std::nan("");
    m.PrintSimulation.LayerHeight = std::nan("");
    r = sim.Simulate(m);
    for (const auto& s : r.Segments) ASSERT_TRUE(std::isfinite(s.Y));
}

TEST_F(PathSimulation, DroopSmoothingWindow) {
    CeramicModel m = Vessel({{0.5, 0}, {0.5, 0.3}, {1.0, 0.5}, {1.0, 1}});
    m.PrintSimulation.DroopCoefficient = 5;
    m.PrintSimulation.GravityScale = 1;
    auto raw = sim.Simulate(m);
    m.PrintSimulation.DroopSmoothingWindow = 4;
    auto smooth = sim.Simulate(m);
    ASSERT_EQ(raw.Segments.size(), smooth.Segments.size());
    const size_t n = raw.Segments.size();
    // Covers both ends, where the window is cut off, and the middle, where it is whole.
    for (size_t i : {size_t{0}, size_t{1}, n / 2, n - 1}) {
        // A window of 4 reaches two samples to either side. Sample 0 averages 3 values, sample 1
        // averages 4 and the middle one 5. The test i >= 2 keeps the unsigned subtraction from
        // wrapping round.
        size_t lo = i >= 2 ? i - 2 : 0, hi = std::min(n - 1, i + 2);
        double sum = 0;
        for (size_t k = lo; k <= hi; ++k) sum += raw.Segments[k].DroopMm;
        EXPECT_NEAR(smooth.Segments[i].DroopMm, sum / static_cast<double>(hi - lo + 1), 1e-9);
    }
    // The reported maximum comes from the droop before smoothing, so averaging must not lower it.
    EXPECT_EQ(smooth.MaxSagMm, raw.MaxSagMm);
}

TEST(PathJitter, Values) {
    // Exact values pin the function: the same index and second argument must give the same number
    // on each run, negative indices included.
    EXPECT_DOUBLE_EQ(PathSimulationService::SegmentJitter01(0, 0x517FACE), 0.8169447779655457);
    EXPECT_DOUBLE_EQ(PathSimulationService::SegmentJitter01(12345, 0x517FACE), 0.30648499727249146);
    EXPECT_DOUBLE_EQ(PathSimulationService::SegmentJitter01(-7, 3), 0.17699509859085083);
}

TEST(PathRelaxation, ShortOrRestingPathsStay) {
    PrintSimulationSettings s;
    s.GravityScale = 0;
    PathSimulationResult r;
    // Y rises 0.1 per sample, so ten samples, one revolution here, climb exactly 1. With 11
    // samples the path is one short of the 12 that relaxation needs.
    for (int i = 0; i < 11; ++i) r.Segments.push_back(PathSegment{double(i), double(i) * 0.1, 0, 0, 0, 0, false, 0});
    auto before = r.Segments;
    PathSimulationService::SimulatePhysicsInternal(r, s, 10, 1);  // fewer than one revolution plus two
    for (size_t i = 0; i < r.Segments.size(); ++i) EXPECT_EQ(r.Segments[i].Y, before[i].Y);
    r.Segments.push_back(PathSegment{11, 1.1, 0, 0, 0, 0, false, 0});
    r.Segments.push_back(PathSegment{12, 1.2, 0, 0, 0, 0, false, 0});
    // Taken again because the path has grown to 13 samples, and the loop below indexes both lists
    // by the new size.
    before = r.Segments;
    PathSimulationService::SimulatePhysicsInternal(r, s, 10, 1);  // at rest, no gravity
    for (size_t i = 0; i < r.Segments.size(); ++i) EXPECT_NEAR(r.Segments[i].Y, before[i].Y, 1e-9);
}

TEST_F(PathSimulation, RelaxationStaysFiniteAndAbovePlate) {
    struct Case { double stiffness, gravity, damping, duration; };
    // An ordinary case, then very stiff with little damping, then no stiffness, damping or
    // duration at all, then almost no stiffness under huge gravity and duration.
    const Case cases[] = {{1, 1, 1, 2}, {1e6, 100, 0.05, 1000}, {0, 50, 0, 0}, {1e-9, 1e3, 1e3, 1e9}};
    for (const auto& c : cases) {
        CeramicModel m = Vessel({{0.5, 0}, {0.5, 0.3}, {1.0, 0.4}, {1.0, 1}});
        m.Height = 30;
        m.PrintSimulation.UsePhysicsSim = true;
        m.PrintSimulation.DroopCoefficient = 1;
        m.PrintSimulation.SpringStiffness = c.stiffness;
        m.PrintSimulation.GravityScale = c.gravity;
        m.PrintSimulation.ViscousDamping = c.damping;
        m.PrintSimulation.SimulationDurationSec = c.duration;
        auto r = sim.Simulate(m);
        ASSERT_FALSE(r.Segments.empty());
        for (const auto& s : r.Segments) {
            ASSERT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y) && std::isfinite(s.Z)) << c.stiffness;
            ASSERT_GE(s.Y, 0);
            ASSERT_GE(s.DroopMm, 0);
        }
        // The first revolution has no layer beneath it to sag onto, so relaxation must leave it
        // exactly at its ideal height.
        for (size_t i = 0; i < 48; ++i) EXPECT_EQ(r.Segments[i].Y, r.Segments[i].IdealY);
    }
}
