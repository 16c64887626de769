#pragma once
// The one way a user-given name (a design's name, a printer configuration's
// name, a library entry's name) becomes a file name: a whitelist of characters,
// no separators, no control characters, no "..", and a default stem when
// nothing is left. Paths built from such names stay inside their folder.
#include "model/WhiteSpace.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

// Longest stem the program makes from a name, in bytes of UTF-8 (file systems
// allow 255 per name; a name chosen in a save dialog may use all of them, see
// SanitizeFileName).
inline constexpr size_t MaxFileStemBytes = 120;

// Letters and digits (ASCII and any non-ASCII letter of valid UTF-8), blanks and
// - _ . , ( ) + ' & ! are kept; every run of other characters (separators,
// control, format and invalid bytes) becomes one '_'. Blanks and dots are
// trimmed from both ends, runs of dots shrink to one, the result is cut at
// MaxFileStemBytes on a character boundary. An empty result gives defaultStem
// (itself sanitised; "_" if that is empty too).
std::string SanitizeFileStem(std::string_view name, std::string_view defaultStem);
// The same rule with the cut at maxBytes.
std::string SanitizeFileStem(std::string_view name, std::string_view defaultStem, size_t maxBytes);

// The longest file name the file systems take, in bytes.
inline constexpr size_t MaxFileNameBytes = 255;

// A whole file name through the same rule: the stem cleaned as above and cut so that the name
// with its extension stays within MaxFileNameBytes. The last extension is kept as it is when it
// is a plain one (a dot, then 1 to 10 ASCII letters and digits); otherwise it is part of the stem.
// For names the user chose in a save dialog or the browser's picker.
std::string SanitizeFileName(std::string_view fileName, std::string_view defaultStem);

// folder / (SanitizeFileStem(name, defaultStem) + extension): the one way a
// user-given name becomes a path. `extension` is the program's own literal
// (such as ".kel"), never user text.
std::filesystem::path SafeFilePath(const std::filesystem::path& folder, std::string_view name,
                                   std::string_view extension, std::string_view defaultStem);

// folder / fileName, but only when fileName is one plain path component (no
// separator, not "." or "..", not empty, no NUL) so the result cannot leave
// the folder; otherwise none.
std::optional<std::filesystem::path> PathInsideFolder(const std::filesystem::path& folder, std::string_view fileName);

// True when `path` lies inside `folder` (or is the folder) once both are made
// absolute and lexically normal; symbolic links are resolved as far as they exist.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// The text with every control character (C0, DEL, C1, U+2028/2029) removed;
// invalid UTF-8 bytes are removed too. For names written into one-line texts.
std::string StripControlCharacters(std::string_view text);

}  // namespace Kelmora::Services
