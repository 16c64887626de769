#include "printing/PunchIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "meshing/PotteryMarks.h"
#include "model/Numeric.h"

using namespace Kelmora;
using namespace Kelmora::Models;
using Kelmora::Services::PunchIndex;

namespace {

PotteryMark Punch(double theta, double hr, double radius) {
    PotteryMark m;
    m.Type = PotteryMarkType::Punched;
    m.Theta = theta;
    m.HeightRatio = hr;
    m.Radius = radius;
    return m;
}

// Every hole tested, as the path simulation did before it had the index.
bool Brute(const std::vector<PotteryMark>& marks, double H, double theta, double hr, double r0) {
    const size_t first = marks.size() > Services::PotteryMarks::MaxMarks ? marks.size() - Services::PotteryMarks::MaxMarks : 0;
    for (size_t k = first; k < marks.size(); ++k) {
        const auto& m = marks[k];
        if (m.Type != PotteryMarkType::Punched || !(m.Radius > 0) || !std::isfinite(m.Theta) ||
            !std::isfinite(m.HeightRatio))
            continue;
        const double dy = (hr - m.HeightRatio) * H;
        const double arc = NormalizeAngle(theta - m.Theta) * std::max(r0, 0.001);
        if (dy * dy + arc * arc <= m.Radius * m.Radius) return true;
    }
    return false;
}

}  // namespace

TEST(PunchIndex, AgreesWithTestingEveryHole) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    const double H = 120, minR = 3;
    std::vector<PotteryMark> marks;
    // Holes of every size, centres past +-pi and beyond the path's ends, and a
    // few that the index must leave to the exact test.
    for (int i = 0; i < 600; ++i) {
        const double radius = i % 50 == 0 ? 40 : std::exp(u(rng) * 4 - 1);
        marks.push_back(Punch((u(rng) - 0.5) * 16, u(rng) * 1.2 - 0.1, radius));
    }
    for (double theta : {Pi, -Pi, Pi - 1e-9, 3 * Pi}) marks.push_back(Punch(theta, 0.5, 2));
    marks.push_back(Punch(0, 0.02, std::numeric_limits<double>::infinity()));
    marks.push_back(Punch(1, 1e300, 5));
    marks.push_back(Punch(std::nan(""), 0.5, 5));
    PotteryMark pressed = Punch(0, 0.5, 50);
    pressed.Type = PotteryMarkType::Pressed;
    marks.push_back(pressed);

    auto check = [&](const std::vector<PotteryMark>& list) {
        const PunchIndex index(list, H, minR);
        int hits = 0;
        for (int q = 0; q < 20000; ++q) {
            const double theta = q % 97 == 0 ? Pi : (u(rng) * 2 - 1) * Pi;
            const double hr = u(rng), r0 = minR + u(rng) * 60;
            const bool want = Brute(list, H, theta, hr, r0);
            ASSERT_EQ(index.Pierces(theta, hr, r0), want) << theta << " " << hr << " " << r0;
            hits += want;
        }
        EXPECT_GT(hits, 100);
        EXPECT_LT(hits, 20000);
    };
    // Without the infinite hole, which would pierce everything.
    std::vector<PotteryMark> finite(marks);
    finite.erase(finite.begin() + 604);
    check(finite);

    // Only the newest marks count: 3000 older holes that would pierce everything
    // fall out behind 4000 newer marks.
    std::vector<PotteryMark> many(3000, Punch(0, 0.5, 1e6));
    many.insert(many.end(), Services::PotteryMarks::MaxMarks - finite.size(), pressed);
    many.insert(many.end(), finite.begin(), finite.end());
    check(many);
}

TEST(PunchIndex, EmptyAndDegenerate) {
    EXPECT_TRUE(PunchIndex({}, 100, 1).Empty());
    EXPECT_TRUE(PunchIndex({Punch(0, 0.5, 0), Punch(0, 0.5, -1)}, 100, 1).Empty());
    const PunchIndex flat({Punch(0, 0.5, 5)}, 0, 1);  // no usable height: every height is the hole's
    EXPECT_TRUE(flat.Pierces(0, 0.9, 1));
    EXPECT_FALSE(flat.Pierces(2, 0.9, 10));
    const PunchIndex thin({Punch(0, 0.5, 5)}, 100, 0);  // surface radius 0 acts as 0.001 mm
    EXPECT_TRUE(thin.Pierces(1, 0.5, 0));
    EXPECT_FALSE(thin.Pierces(0, 0.5 + 6.0 / 100, 0));
    EXPECT_FALSE(thin.Pierces(std::nan(""), 0.5, 1));
}
