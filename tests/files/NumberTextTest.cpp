/*
 * Compares two fast number writers, one for doubles and one for unsigned 64-bit integers, with
 * std::to_chars, character for character. Each value goes through a pair of overloads, Library and
 * Ours, and the two texts must be equal. Chosen edge values come first, then random sweeps with
 * fixed seeds, so a failure can be repeated. Guard characters behind the buffer's promised room
 * show whether a writer strays past it.
 */
#include "files/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace Kelmora::Services;

namespace {

// The overloads go by argument type, so pass a double or a uint64_t; a plain int would be
// ambiguous.
std::string Library(double v) {
    char b[64];
    return {b, std::to_chars(b, b + sizeof b, v).ptr};
}

std::string Ours(double v) {
    char b[ShortestDoubleMax + 8];
    return {b, WriteShortestDouble(b, v)};
}

std::string Library(uint64_t v) {
    char b[32];
    return {b, std::to_chars(b, b + sizeof b, v).ptr};
}

std::string Ours(uint64_t v) {
    char b[DecimalMax + 8];
    return {b, WriteDecimal(b, v)};
}

}  // namespace

// Every form the library chooses: fixed with and without a point, leading
// zeros, padded whole numbers (exact past 2^53), exponent forms with two and
// three digits, the extremes and the values without digits.
TEST(NumberText, DoublesMatchTheLibraryOnEveryForm) {
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 0.2 * 3, 1.0 / 3, 59.94079123456789, -123.456, 1000.0,
                            1e6, 1234567.0, 1e15, 1e16, 123456789012345680.0, 9007199254740992.0,
                            9007199254740994.0, 1e21, 1e22, 1e23, 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308,
                            0.0001, 0.00001, 0.001234, 1e-7, 12345678.9, 123456789.5, 1.5e300, -4.4e-100,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    // Comparing text rather than values tells -0 from 0 and lets NaN be compared at all.
    for (double v : cases) EXPECT_EQ(Ours(v), Library(v)) << Library(v);
    for (int e = -324; e <= 308; ++e) {
        // The neighbours of a power of ten change its digits entirely, as in 1000 and
        // 999.9999999999999. At the ends of the range, 1e-324 rounds to zero and 2e308 overflows
        // to infinity, so those forms are met too.
        const double p = std::pow(10.0, e);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), 2 * p, 5 * p, 9.5 * p})
            ASSERT_EQ(Ours(v), Library(v)) << Library(v);
    }
}

// Random bit patterns, every binary exponent, mesh-like coordinates and short decimals.
TEST(NumberText, DoublesMatchTheLibraryOnASweep) {
    std::mt19937_64 random(32);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::bit_cast<double>(random());
        ASSERT_EQ(Ours(v), Library(v)) << Library(v);
    }
    for (int e = -1074; e <= 1023; e += 1)
        for (int k = 0; k < 20; ++k) {
            // The shift leaves 52 random bits, which make a factor from 1 up to but not including
            // 2; ldexp then sets the binary exponent. Below -1022 the result is subnormal and
            // loses low bits.
            const double v = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, e);
            ASSERT_EQ(Ours(v), Library(v)) << Library(v);
        }
    std::uniform_real_distribution<double> angle(0, 6.283185307179586);
    for (int i = 0; i < 100000; ++i) {
        const double a = angle(random);
        for (double v : {60 * std::cos(a), -60 * std::sin(a), 0.2 * (i % 3000), i / 1000.0, i * 1e-6})
            ASSERT_EQ(Ours(v), Library(v)) << Library(v);
    }
}

// Nothing is written past the room the header promises, the longest fast-path
// texts (a sign, 8 integer digits, 9 decimals) included.
TEST(NumberText, WritesStayInsideTheirRoom) {
    for (double v : {-12345678.123456789, 12345678.123456789, -1.2345678901234567, -98765432.5, -2.2250738585072014e-308,
                     -1.7976931348623157e308}) {
        char b[ShortestDoubleMax + 16];
        std::fill(std::begin(b), std::end(b), '#');
        char* end = WriteShortestDouble(b, v);
        EXPECT_EQ(std::string(b, end), Library(v));
        // Only cells from ShortestDoubleMax on must be untouched; a writer may use the room
        // between its text and that limit.
        for (size_t i = ShortestDoubleMax; i < sizeof b; ++i) ASSERT_EQ(b[i], '#') << Library(v);
    }
    char b[DecimalMax + 16];
    std::fill(std::begin(b), std::end(b), '#');
    WriteDecimal(b, 1);
    for (size_t i = DecimalMax; i < sizeof b; ++i) ASSERT_EQ(b[i], '#');
}

TEST(NumberText, WholeNumbersMatchTheLibrary) {
    for (uint64_t v = 0; v < 100000; ++v) ASSERT_EQ(Ours(v), Library(v));
    // The last step takes p to 10^19, which still fits in 64 bits and ends the loop. A bound ten
    // times higher would let p wrap around.
    for (uint64_t p = 1; p <= 1000000000000000000ull; p *= 10)
        for (uint64_t v : {p - 1, p, p + 1, 4 * p}) EXPECT_EQ(Ours(v), Library(v));
    std::mt19937_64 random(5);
    for (int i = 0; i < 100000; ++i) {
        // About 95 in 100 unshifted values have 19 or 20 digits; the random shift of 0 to 63 bits
        // brings in the shorter lengths.
        const uint64_t v = random() >> (random() % 64);
        ASSERT_EQ(Ours(v), Library(v));
    }
    EXPECT_EQ(Ours(std::numeric_limits<uint64_t>::max()), Library(std::numeric_limits<uint64_t>::max()));
}
