#pragma once
// Standard Base64 (RFC 4648 alphabet, padding, no line breaks), shared by the
// project file, the page bridge and the tests.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora {

std::string EncodeBase64(std::span<const uint8_t> bytes);
// Appends the encoding of bytes to out (no intermediate string).
void AppendBase64(std::string& out, std::span<const uint8_t> bytes);
// Strict decoding (white space between groups is skipped); none for bad input.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

}  // namespace Kelmora
