// The G-code export, read back move by move as a printer would: every number
// finite, Z never sinking while printing, and E growing with the distance the
// nozzle really moves (no surplus clay where a ring meets the next).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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
