#pragma once
// Colour texts of the viewport: the strict form that is stored and sent, and the lenient parser
// that turns a stored clay colour into the number the viewer draws with.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Kelmora::Services {

// True for exactly "#rrggbb" (hex digits in either case): the only form a colour from a file or
// the page is stored or sent in.
bool IsHexColor(std::string_view text);

// A hex colour text to its number: blank gives fallback; white space and leading '#' are dropped,
// three digits are doubled, up to eight digits read as a 32-bit pattern (so FFFFFFFF is -1);
// anything else gives fallback.
int32_t ParseHexColor(std::string_view text, int32_t fallback);

} // namespace Kelmora::Services
