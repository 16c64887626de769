#pragma once
// Number texts of outside files read the same in every interface language:
// surrounding white space, an optional sign, digits with a point and an
// exponent; no group separators, no "Infinity" or "NaN".
#include <cstdint>
#include <string_view>

namespace Kelmora::Services {

// A finite double; false for anything else (also for values that overflow).
bool ParseFiniteInvariant(std::string_view text, double& value);
// A 32-bit integer: white space, an optional sign, decimal digits.
bool ParseInvariantInt32(std::string_view text, int32_t& value);

}  // namespace Kelmora::Services
