#pragma once
// The one reading of a number typed into the page (every field, stepper, editor and dialog):
// space, tab, CR or LF around it, at most one sign, decimal digits with at most one point and an
// optional exponent, and a finite value. Nothing else reads as a number: "+-5", "0x10", "12,5",
// "1e999", "inf", "" and a vertical tab or form feed before or after are all refused. A value
// too small to hold reads as zero.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Kelmora {

std::optional<double> ParseTypedNumber(std::string_view text);
// The same reading for whole numbers: digits only, within 64 bits.
std::optional<std::int64_t> ParseTypedWhole(std::string_view text);
// A whole number within 32 bits.
std::optional<std::int32_t> ParseTypedInt32(std::string_view text);

}  // namespace Kelmora
