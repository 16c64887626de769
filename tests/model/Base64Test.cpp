/*
 * Every prefix of a seven-byte array, the empty one included, must survive encoding and decoding,
 * so each remainder modulo 3 is met; bad padding and foreign characters are refused, but a line
 * break is skipped.
 */
#include "model/Base64.h"

#include <gtest/gtest.h>

using namespace Kelmora;

TEST(Base64, EncodesAndDecodesStrictly) {
    const std::vector<uint8_t> bytes = {0, 1, 2, 253, 254, 255, 7};
    for (size_t n = 0; n <= bytes.size(); ++n) {
        std::span<const uint8_t> part(bytes.data(), n);
        auto back = DecodeBase64(EncodeBase64(part));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, std::vector<uint8_t>(part.begin(), part.end())) << n;
    }
    EXPECT_EQ(EncodeBase64(std::vector<uint8_t>{'M', 'a'}), "TWE=");
    for (const char* bad : {"A", "AB=C", "A===", "TWE=TWE=", "TW-=", "AB$=", "=AAA"}) EXPECT_FALSE(DecodeBase64(bad)) << bad;
    EXPECT_TRUE(DecodeBase64("TW\nE="));
}
