/*
 * Encodes index lists as runs and decodes them again with a small reader written for the test, so
 * encoder and format are checked against each other. The bytes are pairs of varints, a zigzag
 * difference and a run length. Each difference is added to the index IndexRunStride places back,
 * which lets regular strips shrink to a few long runs.
 */
#include "viewer_bridge/IndexRuns.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace Kelmora::Services {
namespace {

// Reads the runs back as the page does; none when they do not give `count` indices.
std::optional<std::vector<uint32_t>> Decode(const std::vector<uint8_t>& bytes, std::size_t count) {
    std::vector<uint32_t> out;
    std::size_t at = 0;
    auto varint = [&](uint64_t& v) {
        v = 0;
        // Seven bits a byte, low bits first, and at most five bytes. That makes 35 bits, enough
        // for the zigzag form of any difference between two 32-bit indices.
        for (int shift = 0; at < bytes.size() && shift < 35; shift += 7) {
            uint8_t b = bytes[at++];
            v |= uint64_t(b & 127) << shift;
            if (b < 128) return true;
        }
        return false;
    };
    while (at < bytes.size()) {
        uint64_t zig = 0, length = 0;
        if (!varint(zig) || !varint(length) || length == 0 || out.size() + length > count) return std::nullopt;
        // Undoes the zigzag: 4 gives 2, and 3 gives -2.
        int64_t d = zig % 2 == 0 ? int64_t(zig / 2) : -int64_t((zig + 1) / 2);
        for (uint64_t i = 0; i < length; ++i) {
            std::size_t k = out.size();
            // The first IndexRunStride indices have no predecessor and count from 0.
            int64_t v = (k >= IndexRunStride ? int64_t(out[k - IndexRunStride]) : 0) + d;
            if (v < 0 || v > int64_t(UINT32_MAX)) return std::nullopt;
            out.push_back(uint32_t(v));
        }
    }
    if (out.size() != count) return std::nullopt;
    return out;
}

// The triangles of a grid of quads, `around` vertices a ring, as the revolution mesher lays them.
std::vector<uint32_t> Strip(uint32_t around, uint32_t rings) {
    std::vector<uint32_t> t;
    for (uint32_t r = 0; r + 1 < rings; ++r)
        for (uint32_t i = 0; i + 1 < around; ++i) {
            uint32_t a = r * around + i, b = a + 1, c = a + around, d = c + 1;
            t.insert(t.end(), {a, b, c, b, d, c});
        }
    return t;
}

TEST(IndexRuns, EveryKindOfIndexListComesBackAsItWas) {
    std::mt19937 rng(7);
    std::vector<uint32_t> random(3000);
    for (auto& v : random) v = rng();
    struct Case {
        std::string name;
        std::vector<uint32_t> indices;
        std::size_t atMostBytes;
    };
    // The strips hold 159 * 375 * 6 = 357,750 indices, so a limit of 6,000 bytes can only be met
    // by long runs.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one triangle", {0, 1, 2}, 6},
        {"quad strips", Strip(160, 376), 6000},
        {"the largest and smallest indices side by side", {UINT32_MAX, 0, UINT32_MAX, 0, 0, UINT32_MAX, 0, UINT32_MAX, 0}, 100},
        {"random", random, random.size() * 11},
    };
    // Starts with leftover bytes and is reused by each case, so the encoder has to replace the
    // contents; the empty list must leave none.
    std::vector<uint8_t> bytes = {9, 9, 9};
    for (const auto& c : cases) {
        EncodeIndexRuns(c.indices, bytes);
        EXPECT_LE(bytes.size(), c.atMostBytes) << c.name;
        auto back = Decode(bytes, c.indices.size());
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(*back, c.indices) << c.name;
    }
}

} // namespace
} // namespace Kelmora::Services
