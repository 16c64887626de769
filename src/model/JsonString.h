#pragma once
// The one JSON string writer of the program, for the project file and the page
// messages alike: quotes, backslash and control characters escaped, UTF-8 kept
// as it is, and each byte that is not part of valid UTF-8 written as U+FFFD.
#include <string>
#include <string_view>

namespace Kelmora {

// Appends text as a JSON string (with its quotes).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace Kelmora
