/*
 * Checks the packing of numbers into little-endian 32-bit words written as Base64. Known texts pin
 * down the byte order, and the remaining tests decode the text again and compare bit patterns. The
 * decoded size is asserted before words are read, because the word reader does no bounds check.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "meshing/MeshEncoders.h"
#include "model/Base64.h"

namespace Kelmora::Services {
namespace {

// The call inside needs its qualifier, since the bare name would find this wrapper. A text that
// does not decode fails the test and gives an empty vector.
std::vector<uint8_t> DecodeBase64(const std::string& text) {
    auto bytes = Kelmora::DecodeBase64(text);
    EXPECT_TRUE(bytes.has_value()) << text;
    return bytes ? *bytes : std::vector<uint8_t>{};
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t i) {
    return uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
           uint32_t(bytes[4 * i + 3]) << 24;
}

TEST(MeshEncoders, EmptyGivesEmptyText) {
    EXPECT_EQ(Float64ToFloat32Base64({}), "");
    EXPECT_EQ(Int32ToUint32Base64({}), "");
}

TEST(MeshEncoders, WorkedExamples) {
    std::vector<double> one{1.0};
    EXPECT_EQ(Float64ToFloat32Base64(one), "AACAPw==");  // 00 00 80 3F
    std::vector<double> tenth{0.1};
    EXPECT_EQ(Float64ToFloat32Base64(tenth), "zczMPQ==");  // CD CC CC 3D, the single nearest 0.1
    std::vector<uint32_t> ints{1, 256};
    EXPECT_EQ(Int32ToUint32Base64(ints), "AQAAAAABAAA=");  // 01 00 00 00 00 01 00 00
}

TEST(MeshEncoders, SingleRangeEnds) {
    const double flt = std::numeric_limits<float>::max();
    // Values beyond single range become infinities, while 1e-50 lies below the smallest subnormal
    // single (about 1.4e-45) and becomes zero.
    std::vector<double> values{1e39, -1e39, flt, flt * (1 + 1e-9), std::numeric_limits<double>::infinity(),
                               std::nan(""), -0.0, 1e-50};
    auto bytes = DecodeBase64(Float64ToFloat32Base64(values));
    ASSERT_EQ(bytes.size(), 4 * values.size());
    EXPECT_EQ(WordAt(bytes, 0), 0x7F800000u);  // +inf
    EXPECT_EQ(WordAt(bytes, 1), 0xFF800000u);  // -inf
    EXPECT_EQ(WordAt(bytes, 2), 0x7F7FFFFFu);  // FLT_MAX
    EXPECT_EQ(WordAt(bytes, 3), 0x7F7FFFFFu);  // below the midpoint: still FLT_MAX
    EXPECT_EQ(WordAt(bytes, 4), 0x7F800000u);
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(WordAt(bytes, 5))));
    EXPECT_EQ(WordAt(bytes, 6), 0x80000000u);
    EXPECT_EQ(WordAt(bytes, 7), 0u);
}

TEST(MeshEncoders, EveryLengthRoundTrips) {
    // Lengths 1..10 cover the three-word main loop and both tails.
    for (size_t n = 1; n <= 10; ++n) {
        std::vector<double> values(n);
        std::vector<uint32_t> ints(n);
        for (size_t i = 0; i < n; ++i) {
            values[i] = (double(i) - 3.3) * 17.25 + 0.001 * double(i * i);
            // The four bytes differ, so a swapped order would show. Odd entries also set the top
            // bits: i = 1 gives 0xF2040608, above the signed range.
            ints[i] = uint32_t(0x01020304u * (i + 1) + 0xF0000000u * (i & 1));
        }
        std::string ft = Float64ToFloat32Base64(values), it = Int32ToUint32Base64(ints);
        // Base64 writes 4 characters for each started group of 3 bytes: n = 1 gives 8, n = 2 gives
        // 12, n = 3 gives 16.
        EXPECT_EQ(ft.size(), 4 * ((4 * n + 2) / 3)) << n;
        EXPECT_EQ(it.size(), ft.size());
        auto fb = DecodeBase64(ft), ib = DecodeBase64(it);
        ASSERT_EQ(fb.size(), 4 * n);
        ASSERT_EQ(ib.size(), 4 * n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(std::bit_cast<float>(WordAt(fb, i)), float(values[i])) << n << "," << i;
            EXPECT_EQ(WordAt(ib, i), ints[i]) << n << "," << i;
        }
    }
}

}  // namespace
}  // namespace Kelmora::Services
