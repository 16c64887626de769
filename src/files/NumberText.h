#pragma once
// Number texts of the mesh writers, which spend most of their time here: the
// same bytes as std::to_chars(first, last, value), found faster. For a double
// that is the shortest text reading back to the same value (fixed or exponent
// form, whichever is shorter, fixed on a tie).
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Kelmora::Services {

// Room that always suffices: the text is at most 24 characters ("-" + 17 digits
// + "e-308"), and the fast path may write a little past its end.
inline constexpr size_t ShortestDoubleMax = 26;

// Writes value at p (which has ShortestDoubleMax bytes of room) and returns the
// end; the bytes are those of std::to_chars for every double, NaN and
// infinities included.
char* WriteShortestDouble(char* p, double value);

namespace NumberTextDetail {

// The 8 decimal digits of v < 10^8 as byte values 0-9, the first digit in the
// lowest byte (memory order on a little-endian machine), computed in a
// register: lanes of 4, then 2, then 1 digit.
inline uint64_t EightDigitValues(uint32_t v) {
    const uint64_t y = (v / 10000) | (static_cast<uint64_t>(v % 10000) << 32);
    const uint64_t hundreds = ((y * 10486) >> 20) & 0x0000007F0000007Full;
    const uint64_t z = hundreds | ((y - hundreds * 100) << 16);
    const uint64_t tens = ((z * 103) >> 10) & 0x000F000F000F000Full;
    return tens | ((z - tens * 10) << 8);
}

}  // namespace NumberTextDetail

// Writes v in decimal at p (which has DecimalMax bytes of room; bytes past the
// text's end may be overwritten) and returns the end. Inline: the face lines
// of a mesh are three of these each.
inline constexpr size_t DecimalMax = 24;
inline char* WriteDecimal(char* p, uint64_t v) {
    if (std::endian::native == std::endian::little && v - 1 < 99999999) {
        // All 8 digits in a register; the leading zero digits are the low
        // zero bytes, shifted out.
        const uint64_t digits = NumberTextDetail::EightDigitValues(static_cast<uint32_t>(v));
        const int zeroBits = __builtin_ctzll(digits) & ~7;
        const uint64_t text = (digits | 0x3030303030303030ull) >> zeroBits;
        std::memcpy(p, &text, 8);
        return p + 8 - zeroBits / 8;
    }
    return std::to_chars(p, p + DecimalMax, v).ptr;
}

}  // namespace Kelmora::Services
