#pragma once
// Reading and writing single UTF-8 characters, for the parsers and name checks
// that look at text character by character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kelmora {

// Appends the UTF-8 bytes of cp; a surrogate or a value past U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t cp);

// Decodes the sequence at text[i] into cp; returns its length, or 0 for an invalid
// (overlong, surrogate, truncated, out of range) sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp);

// The character at text[i], advancing i past it; a malformed byte reads as U+FFFD
// and is skipped alone.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i);

}  // namespace Kelmora
