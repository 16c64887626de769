// Values of the one-dimensional profiles and the two-dimensional cells at chosen
// points, each worked out by hand from the profile's definition.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"

#include <climits>
#include <cmath>

#include "model/Numeric.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using namespace Kelmora::Testing;
using Kelmora::Services::TextureService;

TEST(TextureProfiles, ValuesAtChosenPoints) {
    // t is the profile coordinate (turns around); angle = t * 2pi.
    struct Case {
        int type;
        double t;
        double v;
        double expected;
    };
    const Case cases[] = {
        {1, 1.0 / 48, 0, 1},                        // FineSine: sin(pi/2)
        {2, 0, 1.0 / 28, 1},                        // Helix: sin(14pi/28)
        {3, 0.025, 0, 1},                           // Sine
        {3, 0.075, 0, -1},
        {4, 1.0 / 24, 0, 1},                        // Triangle peak
        {4, 0, 0, 0},                               // Triangle floor
        {5, 1.0 / 16, 0, 1},                        // Scallop
        {5, 0, 0, -1},
        {6, -0.2, 0, 0.2},                          // Ramp: negative t repeats (2 * 0.6 - 1)
        {6, 0.8, 0, 0.2},
        {7, 1.0 / 32, 0, 1},                        // Square
        {7, 3.0 / 32, 0, -1},
        {8, 0, 0, 0},                               // TSP at the origin
        {8, 1.0 / 26, 0, 0.49424933624016504},     // TSP with 1.3a = pi/2
        {9, 0, 0.5, -1},                            // FlutedSwell: deepest at mid-height
        {9, 1.0 / 64, 0.5, 0},                      // ... between grooves (cos(pi/2))
        {9, 0, 0, 0},                               // ... vanishes at the scope ends
        {10, 0, 0, -1},                             // Bamboo node
        {10, 0.5 / 3, 0, 0.05},                     // Bamboo between nodes
        {11, 1.0 / 6, 0, 1.05},                     // Cable at p = 2pi/3: sin(pi/3) sin(2pi/3) 1.4
        {12, 0.125, 0, 1},                          // Pleated
        {12, 0, 0, -1},
        {13, 0.175, 0, 1},                          // SawTeeth peak at x = 0.7
        {13, 0.0875, 0, 0},                         // x = 0.35
        {14, 0, 0, 0.2415816327141341},             // DoubleSine: 0.6 sin(0.7) / 1.6
        {15, 0.1, 0, 0.8236644243122581},           // Knurl: 1 + 0.3 sin(1.2pi)
        {16, 1.0 / 24, 0, 1},                       // SemiCircle top
        {16, 0, 0, -1},
        {17, 0.5, 0, 1},                            // Sinc centre, exactly
        {17, 0.5 + 1.0 / 32, 0, 0.6366197723675814},// sin(pi/2) / (pi/2)
        {18, 0.04, 0, 0},                           // Sigmoid midpoint
        {18, 0.08, 0, 1},                           // Sigmoid drop starts at x = 0.8
        {19, 1.0 / 24, 0, 1},                       // Gaussian peak
        {19, 0, 0, -0.9577806870926578},
        {20, 1.0 / 16, 0, 1},                       // CoilWrap bead top
        {20, 0, 0, -1},                             // gap
        {20, 0.005, 0, -1},                         // x = 0.04: bead edge
        {21, 1.0 / 32, 0, -1},                      // VerticalFlute bottom
        {21, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto s = OneD(c.type);
        EXPECT_NEAR(TextureService::Sample1D(s, c.t * TwoPi, c.v, 1.0), c.expected, 1e-9)
            << "type " << c.type << " t " << c.t;
    }
}

TEST(TextureProfiles, OutsideTheTableGivesZero) {
    for (int type : {0, 22, -1, 1000})
        for (double a : {0.0, 0.3, 2.0}) EXPECT_EQ(TextureService::Sample1D(OneD(type), a, 0.4, 1), 0.0);
}

TEST(TextureProfiles, DirectionPicksTheCoordinate) {
    auto around = OneD(3, 0);
    auto along = OneD(3, 1);
    // Around: the angle only; along the height: v only.
    EXPECT_EQ(TextureService::Sample1D(around, 1.0, 0.1, 1), TextureService::Sample1D(around, 1.0, 0.7, 1));
    EXPECT_NEAR(TextureService::Sample1D(along, 2.0, 0.025, 1), 1, 1e-12);
    EXPECT_EQ(TextureService::Sample1D(along, 0.5, 0.3, 1), TextureService::Sample1D(along, 2.5, 0.3, 1));
    // Helix, TSP, Cable and FlutedSwell read both coordinates whatever the direction.
    for (int type : {2, 8, 11, 9}) {
        auto s = OneD(type, 1);
        EXPECT_NE(TextureService::Sample1D(s, 0.2, 0.3, 1), TextureService::Sample1D(s, 0.9, 0.3, 1)) << type;
        EXPECT_NE(TextureService::Sample1D(s, 0.2, 0.3, 1), TextureService::Sample1D(s, 0.2, 0.6, 1)) << type;
    }
}

TEST(TextureProfiles, RepeatedProfilesRepeatEveryTurn) {
    for (int type = 1; type <= 21; ++type) {
        if (type == 17) continue;  // Sinc has one peak only
        auto s = OneD(type);
        for (double a : {-2.9, -0.4, 0.37, 1.9})
            EXPECT_NEAR(TextureService::Sample1D(s, a, 0.4, 2), TextureService::Sample1D(s, a + TwoPi, 0.4, 2), 1e-9)
                << type;
    }
}

TEST(TextureProfiles, EdgesOfTheProfiles) {
    // Triangle never below 0, Ramp never reaches 1.
    for (int i = -500; i <= 500; ++i) {
        double t = i / 337.0;
        EXPECT_GE(TextureService::Sample1D(OneD(4), t * TwoPi, 0, 1), 0.0);
        EXPECT_LT(TextureService::Sample1D(OneD(6), t * TwoPi, 0, 1), 1.0);
    }
    // Bamboo: a small step at 0.1 from a node.
    EXPECT_NEAR(TextureService::SampleBamboo(0.1 / 3, 1), 0, 1e-9);
    EXPECT_EQ(TextureService::SampleBamboo(0.1001 / 3, 1), 0.05);
    // Cable is not clamped.
    double best = 0;
    for (int i = 0; i < 20000; ++i) best = std::max(best, TextureService::SampleCable(i * Pi / 20000, 0, 1));
    EXPECT_NEAR(best, 1.0777, 1e-4);
    // FlutedSwell: an empty scope gives 0; RowPatternSize 0 counts as 0.05 (640 grooves).
    auto swell = OneD(9);
    swell.TextureScopeStart = 0.5;
    swell.TextureScopeEnd = 0.5;
    EXPECT_EQ(TextureService::SampleFlutedSwell(swell, 0, 0.5, 1), 0.0);
    auto fine = OneD(9);
    fine.RowPatternSize = 0;
    EXPECT_NEAR(TextureService::SampleFlutedSwell(fine, 0, 0.5, 1), -1, 1e-12);
    EXPECT_NEAR(TextureService::SampleFlutedSwell(fine, Pi / 640, 0.5, 1), 0, 1e-12);
    // RotateEffect twists the grooves by degrees over the height.
    auto twisted = OneD(9);
    twisted.RotateEffect = 90;
    EXPECT_NEAR(TextureService::SampleFlutedSwell(twisted, -Pi / 4, 0.5, 1),
                TextureService::SampleFlutedSwell(OneD(9), 0, 0.5, 1), 1e-12);
}

TEST(TextureCells, ValuesAtChosenPoints) {
    // (u, w) are cell coordinates; Sample2D is called with 8 cells around and 8 rows.
    struct Case {
        int type;
        double u;
        double w;
        double expected;
    };
    const double hexRow = 0.8660254037844386;
    const Case cases[] = {
        {1, 0, 0, 1},                             // Diamond centre
        {1, 1, 0, 0},
        {1, 0.5, 0, 0.5},
        {2, 0.5, 0.5 * hexRow, 1},                // Hexagon centre
        {2, 0, 1.5 * hexRow, 1},                  // odd row shifted by half a cell
        {3, 0, 0, 0},                             // Organic
        {3, 1, 0, 0.8431100468195825},
        {4, 0.5, 0.5, 1},                         // RoundStuds centre
        {4, 0.7, 0.5, 0.2807221873189792},        // k = 1 - 0.4/0.775, power 1.75
        {4, 0, 1.5, 1},                           // odd row staggered
        {5, 0.7, 0.5, 1},                         // SquareStuds outer ring
        {5, 0.55, 0.5, 0.6041558661141759},       // SmoothStep((k - 0.7) / 0.3)
        {5, 0, 1.5, 0},                           // no stagger: the corner of the cell
        {6, 0.7, 0.5, 0.20249068217548094},       // RoundDots, power 2.2
        {7, 0.7, 0.6, 0.2807221873189792},        // SquareTiles, square distance, power 1.75
        {8, 0.5, 1.0, 1},                         // Scales
        {8, 0.3, 0.4, 0.3952699415683176},
        {8, 1.7, 2.9, 0.5069754871634496},
        {9, 0.5, 1, 1},                           // Brick face
        {9, 0.5, 0.5, -1},                        // at the joint margin
        {9, 0, 3, 1},                             // odd course shifted
        {9, 0.5, 0, -7.25},                       // on the horizontal joint line
        {10, 0.5, 0.5, -1},                       // Chevron
        {10, 0.5, 0.9, 0.75},
        {10, 0.5, 1.1, 0.75},                     // odd row mirrored
        {10, 0.25, 0.5, 1},
        {11, 0.5, 0.5, 0.6},                      // Quilted tuft
        {11, 0.75, 0.5, 1},                       // pillow ridge
        {12, 0.25, 0.25, 1},                      // Cobblestone in cell (0,0): hashes 0
        {12, 0.5, 0.5, 0.30795847750865046},
        {13, 0, 0, 0},                            // Knurl
        {13, 0.25, 0, 1},
        {14, 0.5, 0.5 * hexRow, -0.6},            // Honeycomb hollow
        {14, 0.5, 0.95 * hexRow, 1},              // wall (d = 0.45)
        {14, 0.5, 0.9 * hexRow, 2.0 / 3},         // d = 0.4
        {15, 0.5, 0.5, -1},                       // WaffleGrid
        {15, 0.7, 0.5, -1 + 0.4 * 0.4 / 0.55},
        {15, 0.85, 0.5, 0},
        {15, 0.95, 0.5, 0.6},
        {16, 0, 0.5 / 0.6, 1},                    // DragonScale centre (even row staggered)
        {16, 0, 0.8 / 0.6, 0.58475800154489},     // with the rim
        {17, 0.5, 0.5, 1},                        // Rhombus
        {17, 0.75, 0.75, 0},
        {17, 0, 0, -1},
        {18, 0.5, 0.5, 1},                        // Hemisphere
        {18, 0.8, 0.5, 0.6},
        {18, 0, 0, -1},
        {19, 0.5, 0.5, -1},                       // Trench
        {19, 0.75, 0, 0},
        {19, 0, 0, 1},
        {20, 0.5, 0.5, -1},                       // Concave
        {20, 0, 0, 0.6},
        {20, 0.9, 0.5, -0.2855307370791887},
        {21, 0.5, 0.5, 0.23632467631852871},      // VoronoiCells
        {21, 2.3, 5.7, 0.5502814805914058},
        {22, 0.5, 0.5, 0.5},                      // Crackle face
        {22, 3.1, 1.02, -0.021154761008438605},   // near a crack
        {23, 0.5, 0.5, 1.4},                      // BasketWeave strand centre
        {23, 0.5, 0.96, -0.6},
        {23, 1.5, 0.5, 1.4},
        {24, 0.5, 0.25, 1},                       // Herringbone
        {24, 0.95, 0.25, 0.82},
        {24, 0.5, 0.75, -1},                      // odd row swapped
        {25, 0, 0, -1},                           // LeatherGrain: every octave at hash 0
        {26, 0, 0, -1},                           // CrossHatch groove
        {26, 0.5, 0, 1},
        {26, 0.25, 0, 0},
        {27, 0, 0, 0},                            // ReactionDiffusion, k = 8, 2, 12
        {27, 0, 0.25, 0.9656854249492379},
        {28, 0, 0, -1},                           // PerlinCarve: (-1 - 0.5) 0.7 clamped
        {29, 0, 0.5, 1},                          // BeadedChevron bead centre
        {29, 0.2, 0.5, 0.003538835420322961},
    };
    for (const auto& c : cases) {
        auto s = TwoD(c.type);
        double angle = c.u / 8 * TwoPi;
        double v = c.w / 8;
        EXPECT_NEAR(TextureService::Sample2D(s, angle, v, 8, 8, 0), c.expected, 1e-9)
            << "type " << c.type << " at " << c.u << ", " << c.w;
    }
}

TEST(TextureCells, OutsideTheTableGivesZero) {
    for (int type : {0, 30, 33, 37, 38, -4})
        EXPECT_EQ(TextureService::Sample2D(TwoD(type), 0.7, 0.4, 8, 8, 0), 0.0) << type;
}

TEST(TextureCells, CrossArrangementShearsBothWays) {
    // u = 1, w = 0 is read at u' = 1, w' = 0.5.
    auto s = TwoD(17);
    s.CrossArrangement = true;
    EXPECT_NEAR(TextureService::Sample2D(s, TwoPi / 8, 0, 8, 8, 0), TextureService::RhombusCell(1, 0.5), 1e-12);
    EXPECT_NEAR(TextureService::Sample2D(s, TwoPi / 8, 0, 8, 8, 0), 0, 1e-12);
}

TEST(TextureCells, StudJitterRotationAndRim) {
    auto s = TwoD(4);
    // Rotation up to 0.001 rad leaves the stud alone.
    EXPECT_EQ(TextureService::StudCell(0.7, 0.6, s, TextureService::ShapeKind::SquareTile, 0.001),
              TextureService::StudCell(0.7, 0.6, s, TextureService::ShapeKind::SquareTile, 0));
    EXPECT_NE(TextureService::StudCell(0.7, 0.6, s, TextureService::ShapeKind::SquareTile, 0.3),
              TextureService::StudCell(0.7, 0.6, s, TextureService::ShapeKind::SquareTile, 0));
    // Jitter 0.002 (0.0009 after scaling) is off; 0.5 moves the stud.
    auto small = s;
    small.Jitter = 0.002;
    EXPECT_EQ(TextureService::StudCell(2.6, 3.4, small, TextureService::ShapeKind::RoundStud, 0),
              TextureService::StudCell(2.6, 3.4, s, TextureService::ShapeKind::RoundStud, 0));
    auto jittered = s;
    jittered.Jitter = 0.5;
    EXPECT_NE(TextureService::StudCell(2.6, 3.4, jittered, TextureService::ShapeKind::RoundStud, 0),
              TextureService::StudCell(2.6, 3.4, s, TextureService::ShapeKind::RoundStud, 0));
    // At d = R the square stud stands at full height, the round one at 0; beyond R both are 0.
    s.Smoothing = 0.5;  // R = 0.775
    EXPECT_EQ(TextureService::StudCell(0.5 + 0.3875, 0.5, s, TextureService::ShapeKind::SquareStud, 0), 1.0);
    EXPECT_NEAR(TextureService::StudCell(0.5 + 0.3875, 0.5, s, TextureService::ShapeKind::RoundStud, 0), 0, 1e-12);
    EXPECT_EQ(TextureService::StudCell(0.5 + 0.39, 0.5, s, TextureService::ShapeKind::SquareStud, 0), 0.0);
    s.Smoothing = 0;  // R = 1: d = 1 gives 0
    EXPECT_EQ(TextureService::StudCell(1.0, 0.5, s, TextureService::ShapeKind::SquareStud, 0), 0.0);
}

TEST(TextureCells, SeamlessOnlyForWholeCellCounts) {
    for (int type : {21, 22, 28}) {
        auto s = TwoD(type);
        for (double v : {0.13, 0.5, 0.81}) {
            EXPECT_NEAR(TextureService::Sample2D(s, -Pi, v, 4, 6, 0), TextureService::Sample2D(s, Pi, v, 4, 6, 0),
                        1e-9)
                << type;
        }
    }
    // 4.4 cells around are computed with a period of 4 and do not join.
    auto s = TwoD(21);
    bool differs = false;
    for (double v : {0.13, 0.5, 0.81})
        differs |= std::fabs(TextureService::Sample2D(s, -Pi, v, 4.4, 6, 0) -
                             TextureService::Sample2D(s, Pi, v, 4.4, 6, 0)) > 1e-6;
    EXPECT_TRUE(differs);
}

TEST(TextureHashing, SharedOperations) {
    EXPECT_EQ(TextureService::Hash(0), 0.0);
    EXPECT_EQ(TextureService::Hash(1), 2431911.0 / 16777216.0);
    EXPECT_EQ(TextureService::HashTo01(1, 0), 12569235.0 / 16777216.0);
    EXPECT_EQ(TextureService::WrapMod(-1, 5), 4);
    EXPECT_EQ(TextureService::WrapMod(7, 0), 7);
    EXPECT_EQ(TextureService::WrapMod(INT_MIN, 5), 2);
    EXPECT_EQ(TextureService::WrapMod(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(TextureService::ValueNoise2D(4, 0, 4), TextureService::ValueNoise2D(0, 0, 4));
    EXPECT_EQ(TextureService::ValueNoise2D(0, 0, 4), -1.0);
    EXPECT_EQ(TextureService::Frac(-0.25), 0.75);
    EXPECT_EQ(TextureService::SmoothStep(0.5), 0.5);
    EXPECT_EQ(TextureService::SmoothStep(7), 1.0);
    // Hashes of extreme values wrap instead of overflowing.
    for (int n : {INT_MIN, INT_MAX, -1}) {
        double h = TextureService::Hash(n);
        EXPECT_GE(h, 0.0);
        EXPECT_LT(h, 1.0);
    }
}

TEST(TextureCells, FarCellIndicesStayFinite) {
    // Cell indices far beyond the int range (and NaN) must neither overflow nor produce NaN.
    for (int type = 1; type <= 29; ++type) {
        auto s = TwoD(type);
        s.Jitter = 0.7;
        for (double angle : {1e12, -1e12, 3e9})
            for (double v : {1e11, -5e10, 0.5}) {
                double value = TextureService::Sample2D(s, angle, v, 1e9, 1e9, 0.4);
                EXPECT_FALSE(std::isnan(value)) << type;
            }
        EXPECT_NO_FATAL_FAILURE(TextureService::Sample2D(s, std::nan(""), 0.5, 8, 8, 0));
    }
}
