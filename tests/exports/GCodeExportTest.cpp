// The G-code export, read back move by move as a printer would: every number
// finite, Z never sinking while printing, and E growing with the distance the
// nozzle really moves (no surplus clay where a ring meets the next).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "meshing/ModelingService.h"
#include "model/ProfileTemplates.h"
#include "printing/GCodeService.h"

namespace Kelmora::Testing {
namespace {

using namespace Models;
using namespace Services;

struct Move {
    bool Extrudes = false;
    double X = 0, Y = 0, Z = 0, E = 0;
};

// The G0 and G1 moves in absolute coordinates, up to the end code; false when
// a number is not finite.
bool ReadMoves(const std::string& text, std::vector<Move>& moves, std::string& bad) {
    std::istringstream in(text);
    Move at;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("G91", 0) == 0) break;  // the end code lifts the nozzle relatively
        if (line.rfind("G0 ", 0) != 0 && line.rfind("G1 ", 0) != 0) continue;
        Move m = at;
        m.Extrudes = false;
        std::istringstream words(line.substr(3));
        for (std::string w; words >> w;) {
            if (w[0] == ';') break;
            const double v = std::strtod(w.c_str() + 1, nullptr);
            if (!std::isfinite(v) || w.find_first_of("naNA") != std::string::npos) {
                bad = line;
                return false;
            }
            switch (w[0]) {
                case 'X': m.X = v; break;
                case 'Y': m.Y = v; break;
                case 'Z': m.Z = v; break;
                case 'E': m.E = v; m.Extrudes = true; break;
                default: break;
            }
        }
        moves.push_back(m);
        at = m;
    }
    return true;
}

// One bead as the printer lays it: from the last position to this one, its top
// at the nozzle (rising along the move in the spiral), `Height` deep.
struct Bead {
    double X0, Y0, Z0, X1, Y1, Z1;
    double Height;
    bool Wall;
};

// The beads of a program, with the bead height of their section.
std::vector<Bead> ReadBeads(const std::string& text, double layerHeight, double baseHeight) {
    std::vector<Bead> beads;
    std::istringstream in(text);
    double x = 0, y = 0, z = 0, h = layerHeight;
    bool wall = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("G91", 0) == 0) break;
        if (line == "; Base layers") h = baseHeight;
        if (line == "; Spiral body") h = layerHeight, wall = true;
        if (line.rfind("G0 ", 0) != 0 && line.rfind("G1 ", 0) != 0) continue;
        double nx = x, ny = y, nz = z;
        bool extrudes = false;
        std::istringstream words(line.substr(3));
        for (std::string w; words >> w;) {
            const double v = std::strtod(w.c_str() + 1, nullptr);
            if (w[0] == 'X') nx = v;
            if (w[0] == 'Y') ny = v;
            if (w[0] == 'Z') nz = v;
            if (w[0] == 'E') extrudes = true;
        }
        if (extrudes) beads.push_back({x, y, z, nx, ny, nz, h, wall});
        x = nx, y = ny, z = nz;
    }
    return beads;
}

// Where the point (px, py) lies nearest to the bead's path: the distance and the bead's top there.
void Nearest(const Bead& b, double px, double py, double& distance, double& top) {
    const double dx = b.X1 - b.X0, dy = b.Y1 - b.Y0;
    const double len2 = dx * dx + dy * dy;
    const double u = len2 > 0 ? std::clamp(((px - b.X0) * dx + (py - b.Y0) * dy) / len2, 0.0, 1.0) : 0;
    distance = std::hypot(b.X0 + u * dx - px, b.Y0 + u * dy - py);
    top = b.Z0 + u * (b.Z1 - b.Z0);
}

struct Carried {
    size_t Checked = 0;
    size_t Overhang = 0;  // samples on air where the profile itself steps past half a bead
    std::vector<std::string> OnAir, Ploughed;
};

// Every wall bead of the first rings, sampled along its length: the plate or an
// earlier bead must lie under it, the bead's centre within half a line width of
// that bead's and its bottom on that bead's top (or up to one bead higher, as the
// spiral's first ring rises one layer over its turn). A bead of a later ring that
// steps out or in from the ring below by more than half a line width is the
// design's own overhang, counted apart. The first ring must also clear the flat
// rings printed before it (lean on their side by less than half its width, never
// run into one that reaches above its bottom deeper than that).
Carried CheckWallRests(const std::vector<Bead>& beads, double lineWidth, const std::vector<double>& radii) {
    Carried out;
    constexpr double Rounding = 2e-3;  // three decimals written
    constexpr int Ring = GCodeService::SegmentsPerRing + 1;
    size_t firstWall = 0;
    while (firstWall < beads.size() && !beads[firstWall].Wall) ++firstWall;
    const size_t end = std::min(beads.size(), firstWall + radii.size() * Ring - 1);
    for (size_t i = firstWall; i < end; ++i) {
        const Bead& b = beads[i];
        const size_t ring = (i - firstWall + 1) / Ring;  // the first ring's travel writes no bead
        const bool overhang = ring > 0 && std::fabs(std::fabs(radii[ring]) - std::fabs(radii[ring - 1])) > lineWidth / 2;
        for (double f : {0.5, 1.0}) {
            const double px = b.X0 + f * (b.X1 - b.X0), py = b.Y0 + f * (b.Y1 - b.Y0);
            const double bottom = b.Z0 + f * (b.Z1 - b.Z0) - b.Height;
            bool rests = bottom <= b.Height + Rounding && bottom >= -Rounding;
            for (size_t k = 0; k < i; ++k) {
                double d, top;
                Nearest(beads[k], px, py, d, top);
                if (d <= lineWidth / 2 + Rounding && top <= bottom + Rounding && top >= bottom - b.Height - Rounding)
                    rests = true;
                if (ring == 0 && !beads[k].Wall && d < lineWidth / 2 - Rounding && top > bottom + Rounding)
                    out.Ploughed.push_back("first-ring bead " + std::to_string(i - firstWall) + " through flat bead " +
                                           std::to_string(k));
            }
            ++out.Checked;
            if (rests) continue;
            if (overhang) {
                ++out.Overhang;
                continue;
            }
            std::ostringstream m;
            m << "wall bead " << (i - firstWall) << " at (" << px << ", " << py << ") bottom " << bottom;
            out.OnAir.push_back(m.str());
        }
    }
    return out;
}

TEST(GCodeFirstLayers, EveryWallBeadRestsOnTheBeadBelowOrThePlate) {
    const CeramicModel vase = ModelingService().CreateNewModel("Vase");
    auto profile = [](std::initializer_list<std::pair<double, double>> pts) {
        std::vector<ProfilePoint> p;
        for (auto [x, y] : pts) p.push_back({x, y, false, PointInterpolation::Smooth});
        return p;
    };
    CeramicModel bowl = vase;  // wide and low, opening at about 30 degrees
    bowl.Diameter = 240;
    bowl.Height = 70;
    bowl.RevolutionProfile = profile({{0.5, 0}, {0.6, 0.3}, {0.85, 0.7}, {0.9, 1}});
    CeramicModel bottle = vase;  // narrow and tall
    bottle.Diameter = 50;
    bottle.Height = 150;
    bottle.RevolutionProfile = ProfileTemplates::Bottle(0);
    struct Design {
        const char* name;
        const CeramicModel* model;
        size_t overhangRings;  // rings of the first five whose profile steps past half a bead
    };
    // The default vase opens by 1.5 mm a layer over its first 4 mm and by 1 mm a layer above:
    // its rings 2 to 5 stand more than half a bead outside the ring below, whatever lies on the plate.
    const Design designs[] = {{"default design", &vase, 4}, {"wide bowl", &bowl, 0}, {"narrow bottle", &bottle, 0}};
    const PrinterConfig printer;
    for (const Design& d : designs) {
        for (int count : {0, 1, 3}) {
            for (double offset : {-3.0, 0.0, 5.0}) {
                CeramicModel m = *d.model;
                m.BaseLayerCount = count;
                m.BaseLayerOffset = offset;
                SCOPED_TRACE(std::string(d.name) + ", " + std::to_string(count) + " base rings at offset " +
                             std::to_string(offset));
                GCodeResult r = GCodeService().GenerateGCode(m, printer);
                ASSERT_TRUE(r.Ok()) << r.Message();
                std::vector<double> radii = GCodeService::RingRadii(m, static_cast<int64_t>(m.Height / printer.LayerHeight));
                radii.resize(5);
                const Carried c = CheckWallRests(ReadBeads(*r, printer.LayerHeight, m.BaseLayerHeight), printer.LineWidth, radii);
                EXPECT_EQ(c.Checked, (64u + 4 * 65) * 2);
                EXPECT_TRUE(c.OnAir.empty()) << c.OnAir.size() << " samples on air, first " << c.OnAir.front();
                EXPECT_TRUE(c.Ploughed.empty()) << c.Ploughed.front();
                EXPECT_LE(c.Overhang, d.overhangRings * 65 * 2);
                if (d.overhangRings == 0) { EXPECT_EQ(c.Overhang, 0u); }
            }
        }
    }
}

class GCodeExport : public ::testing::TestWithParam<std::string> {};

TEST_P(GCodeExport, ExtrusionFollowsTheRealDistance) {
    std::vector<ProfilePoint> profile;
    for (const auto& t : ProfileTemplates::All())
        if (t.Name == GetParam()) profile = t.Build(t.DefaultValue);
    ASSERT_FALSE(profile.empty());
    CeramicModel m;
    m.Height = 120;
    m.Diameter = 120;
    m.RevolutionProfile = profile;
    PrinterConfig c;
    GCodeResult r = GCodeService().GenerateGCode(m, c);
    ASSERT_TRUE(r.Ok()) << r.Message();
    std::vector<Move> moves;
    std::string bad;
    ASSERT_TRUE(ReadMoves(*r, moves, bad)) << bad;
    ASSERT_GT(moves.size(), 1000u);

    // E per millimetre of each extruding move: the bead's cross-section over the
    // strand's, for the skirt (first layer), the base and the body alike.
    const double perMm = c.LayerHeight * c.LineWidth / GCodeService::ExtrusionDivisor * c.ExtrusionRatio / 100;
    const double basePerMm = m.BaseLayerHeight * c.LineWidth / GCodeService::ExtrusionDivisor * m.BaseLayersRatio / 100;
    size_t seamMoves = 0;
    for (size_t k = 1; k < moves.size(); ++k) {
        const Move& a = moves[k - 1];
        const Move& b = moves[k];
        EXPECT_GE(b.E, a.E - 1e-9) << "move " << k;
        EXPECT_GE(b.Z, a.Z - 1e-9) << "move " << k << ": Z sinks";
        if (!b.Extrudes) continue;
        // Along the ring the nozzle follows the arc its chord stands for; both
        // round to three decimals.
        const double flat = std::hypot(b.X - a.X, b.Y - a.Y);
        const double dE = b.E - a.E;
        const double err = std::min(std::fabs(dE - flat * perMm), std::fabs(dE - flat * basePerMm));
        const double rate = std::max(perMm, basePerMm);
        EXPECT_LE(err, 0.002 * flat * rate + 0.003 * rate + 2e-5) << "move " << k << " of " << flat << " mm";
        if (flat < 0.5 * 2 * 3.14159 * 10 / GCodeService::SegmentsPerRing) ++seamMoves;
    }
    // The seam moves (point 0 of each later body ring) are the short ones.
    EXPECT_GT(seamMoves, 0u);
}

INSTANTIATE_TEST_SUITE_P(Templates, GCodeExport,
                         ::testing::Values("Vase", "Cylinder", "Bowl", "Onion Dome", "Stepped", "Hourglass"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string s = info.param;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

}  // namespace
}  // namespace Kelmora::Testing
