/*
 * Pins down the arithmetic helpers, then the parallel loop and the number formatting. Most cases
 * sit at edges where plain C++ operators or casts would give another result or have no defined
 * one: ties in rounding, NaN and infinity, 32-bit overflow and angles far outside one turn. The
 * formatting cases cover digits, separators and the sign of a value rounded to zero.
 */
#include "model/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

using namespace Kelmora;

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The value 0.49999999999999994
// rules out adding 0.5 and flooring, because that sum rounds up to 1.0.
TEST(Numeric, RoundsHalvesToEven) {
    struct Case { double in; double out; };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0}, {-1.5, -2},
                          {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e15 + 0.5, 1e15},
                          {0.49999999999999994, 0}, {-3.5001, -4}, {4503599627370495.5, 4503599627370496.0},
                          {2147483647.5, 2147483648.0}, {5e-324, 0}, {123456.5, 123456}, {1e300, 1e300}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the table above can't show the sign.
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.4)));  // the sign of a zero result is kept
    EXPECT_TRUE(std::isinf(RoundHalfEven(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
    // The tie rounds to the even -2147483648, which still fits. Values beyond int stop at its
    // limit, and NaN becomes 0.
    EXPECT_EQ(RoundToInt(-2147483648.5), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

TEST(Numeric, RemainderKeepsSignOfDividend) {
    EXPECT_DOUBLE_EQ(Remainder(-7.5, 2.0), -1.5);
    EXPECT_DOUBLE_EQ(Remainder(7.5, -2.0), 1.5);
    EXPECT_EQ(Remainder(int32_t{-7}, int32_t{3}), -1);
    // The built-in % overflows on this pair, as the quotient 2147483648 doesn't fit in 32 bits, so
    // the case needs its own answer.
    EXPECT_EQ(Remainder(std::numeric_limits<int32_t>::min(), int32_t{-1}), 0);
}

TEST(Numeric, WrapsAt32Bits) {
    EXPECT_EQ(WrapAdd(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::min());
    // 0x10000 squared is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(WrapMul(0x10000, 0x10000), 0);
}

// The range is closed at both ends: -Pi and Pi each stay as they are, though they name the same
// direction.
TEST(Numeric, NormalizeAngle) {
    EXPECT_NEAR(NormalizeAngle(4.0), 4.0 - TwoPi, 1e-12);
    EXPECT_EQ(NormalizeAngle(3 * Pi), Pi);
    EXPECT_EQ(NormalizeAngle(-Pi), -Pi);
    EXPECT_EQ(NormalizeAngle(Pi), Pi);
    EXPECT_TRUE(std::isnan(NormalizeAngle(std::nan(""))));
    EXPECT_TRUE(std::isinf(NormalizeAngle(std::numeric_limits<double>::infinity())));
    // At 1e300 subtracting one turn doesn't change the double at all, so a loop of subtractions
    // would never end.
    for (double a : {1e9, -1e12, 1e300, -1e300}) {
        double r = NormalizeAngle(a);
        EXPECT_GE(r, -Pi);
        EXPECT_LE(r, Pi);
    }
}

TEST(Numeric, NewGuidIsLowercaseHyphenated) {
    // The fixed 4 and the [89ab] are the version and variant digits of a random GUID.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::string a = NewGuid(), b = NewGuid();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, b);
}

#include "model/Parallel.h"

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

// A sum of 1001 with a minimum of 1 proves that each index ran exactly once. The body needs no
// lock, as each call writes its own element.
TEST(Parallel, VisitsEveryIndexOnceAndPropagatesErrors) {
    for (unsigned threads : {1u, 3u, 16u}) {
        std::vector<int> hits(1001, 0);
        ParallelFor(hits.size(), [&](size_t i) { hits[i] += 1; }, threads);
        EXPECT_EQ(std::accumulate(hits.begin(), hits.end(), 0), 1001);
        EXPECT_EQ(*std::min_element(hits.begin(), hits.end()), 1);
    }
    EXPECT_THROW(ParallelFor(100, [](size_t i) { if (i == 77) throw std::runtime_error("x"); }, 4),
                 std::runtime_error);
}

#include "model/NumberFormat.h"

// minD pads with zeros and maxD rounds: 3.0 with 1 and 1 stays "3.0", while 2.0 with 0 and 2
// becomes "2". A value that rounds to zero loses its minus sign.
TEST(NumberFormat, FixedPatternsAndCultures) {
    const NumberCulture comma = NumberCulture::ForLanguage("de-DE");
    struct Case { double v; int minD, maxD; bool comma; const char* text; };
    const Case cases[] = {
        {2.5, 0, 2, false, "2.5"},    {2.0, 0, 2, false, "2"},       {2.456, 0, 2, false, "2.46"},
        {2.5, 1, 1, false, "2.5"},    {3.0, 1, 1, false, "3.0"},     {35.0, 0, 0, false, "35"},
        {-0.001, 0, 2, false, "0"},   {1234567.25, 0, 2, false, "1234567.25"},
        {2.5, 0, 2, true, "2,5"},     {0.125, 3, 3, true, "0,125"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.minD, c.maxD, c.comma ? comma : NumberCulture::Invariant()), c.text) << c.v;
    EXPECT_EQ(FormatFixed(std::nan(""), 0, 2), "NaN");
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    EXPECT_EQ(FormatShortest(350.5, comma), "350,5");
    EXPECT_EQ(NumberCulture::ForLanguage("en").DecimalSeparator, '.');
    EXPECT_EQ(NumberCulture::ForLanguage("FR").DecimalSeparator, ',');
}
