#pragma once
// Number texts of the mesh writers, which spend most of their time here: the
// same bytes as std::to_chars(first, last, value), found faster. For a double
// that is the shortest text reading back to the same value (fixed or exponent
// form, whichever is shorter, fixed on a tie).
#include <cstddef>
#include <cstdint>

namespace Kelmora::Services {

// Room that always suffices: the text is at most 24 characters ("-" + 17 digits
// + "e-308"), and the fast path may write a little past its end.
inline constexpr size_t ShortestDoubleMax = 26;

// Writes value at p (which has ShortestDoubleMax bytes of room) and returns the
// end; the bytes are those of std::to_chars for every double, NaN and
// infinities included.
char* WriteShortestDouble(char* p, double value);

// Writes v in decimal at p (which has DecimalMax bytes of room; bytes past the
// text's end may be overwritten) and returns the end.
inline constexpr size_t DecimalMax = 24;
char* WriteDecimal(char* p, uint64_t v);

}  // namespace Kelmora::Services
