#include "meshing/MeshEncoders.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Kelmora::Services {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Doubles at or beyond this magnitude round to infinity in single precision
// (the midpoint between FLT_MAX and 2^128 rounds to even, i.e. up). Converting
// them with a cast would be undefined.
constexpr double FloatOverflow = 0x1.ffffffp127;

inline uint32_t FloatBits(double value) {
    float f;
    if (std::fabs(value) >= FloatOverflow) {
        f = std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    } else {
        f = static_cast<float>(value);  // NaN stays NaN
    }
    return std::bit_cast<uint32_t>(f);
}

// Two Base64 characters for every 12-bit value, built once.
const std::array<char, 8192>& PairTable() {
    static const std::array<char, 8192> table = [] {
        std::array<char, 8192> t{};
        for (int v = 0; v < 4096; ++v) {
            t[2 * v] = Alphabet[v >> 6];
            t[2 * v + 1] = Alphabet[v & 63];
        }
        return t;
    }();
    return table;
}

inline void Emit24(char* out, uint32_t group, const char* pairs) {
    std::memcpy(out, pairs + 2 * ((group >> 12) & 0xFFF), 2);
    std::memcpy(out + 2, pairs + 2 * (group & 0xFFF), 2);
}

// Encodes count 32-bit words, each written little-endian. Three words are 12
// bytes, exactly 16 characters, so the main loop needs no byte buffer.
template <class Word>
std::string EncodeWords(size_t count, Word word) {
    if (count == 0) return std::string();
    const size_t bytes = 4 * count;
    std::string out(4 * ((bytes + 2) / 3), '=');
    char* o = out.data();
    const char* pairs = PairTable().data();
    size_t i = 0;
    for (; i + 3 <= count; i += 3, o += 16) {
        uint32_t a = word(i), b = word(i + 1), c = word(i + 2);
        // bytes: a0 a1 a2 a3 b0 b1 b2 b3 c0 c1 c2 c3 (x0 the lowest byte)
        Emit24(o, ((a & 0xFF) << 16) | (a & 0xFF00) | ((a >> 16) & 0xFF), pairs);
        Emit24(o + 4, ((a >> 24) << 16) | ((b & 0xFF) << 8) | ((b >> 8) & 0xFF), pairs);
        Emit24(o + 8, (((b >> 16) & 0xFF) << 16) | ((b >> 24) << 8) | (c & 0xFF), pairs);
        Emit24(o + 12, (((c >> 8) & 0xFF) << 16) | (((c >> 16) & 0xFF) << 8) | (c >> 24), pairs);
    }
    const size_t rest = count - i;  // 0, 1 or 2 words: 4 or 8 bytes left
    if (rest == 0) return out;
    uint8_t tail[8] = {};
    for (size_t k = 0; k < rest; ++k) {
        uint32_t w = word(i + k);
        for (int b = 0; b < 4; ++b) tail[4 * k + b] = static_cast<uint8_t>(w >> (8 * b));
    }
    const size_t tailBytes = 4 * rest;
    size_t t = 0;
    for (; t + 3 <= tailBytes; t += 3, o += 4)
        Emit24(o, (uint32_t(tail[t]) << 16) | (uint32_t(tail[t + 1]) << 8) | tail[t + 2], pairs);
    const size_t left = tailBytes - t;  // 1 or 2 bytes, padded with '='
    uint32_t group = uint32_t(tail[t]) << 16;
    if (left == 2) group |= uint32_t(tail[t + 1]) << 8;
    o[0] = Alphabet[(group >> 18) & 63];
    o[1] = Alphabet[(group >> 12) & 63];
    if (left == 2) o[2] = Alphabet[(group >> 6) & 63];
    return out;
}

}  // namespace

std::string Float64ToFloat32Base64(std::span<const double> values) {
    const double* v = values.data();
    return EncodeWords(values.size(), [v](size_t i) { return FloatBits(v[i]); });
}

std::string Int32ToUint32Base64(std::span<const uint32_t> values) {
    const uint32_t* v = values.data();
    return EncodeWords(values.size(), [v](size_t i) { return v[i]; });
}

}  // namespace Kelmora::Services
