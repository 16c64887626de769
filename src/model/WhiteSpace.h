#pragma once
// White space in typed and stored texts: space, tab, line feed, carriage return, vertical tab and
// form feed (the C locale's isspace), and nothing else, wherever a text is trimmed or found blank.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora {

constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text without white space at either end (a view into the same characters).
std::string_view TrimWhite(std::string_view text);
// Empty or only white space.
bool IsBlank(std::string_view text);
// No text at all counts as blank too (a template, so that a plain string never converts to it).
template <class T>
    requires std::same_as<T, std::optional<std::string>>
bool IsBlank(const T& text) {
    return !text || IsBlank(std::string_view(*text));
}

}  // namespace Kelmora
