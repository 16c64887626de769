#pragma once
// The hidden temporary files of atomic saves (".<name>.tmp-<12 hex digits>"
// beside the target). A save that is killed midway leaves its temporary
// behind; these find and remove such leftovers without touching a temporary
// that a save still writes (it holds a lock on it while it writes).
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

// The part of a temporary's name that stands for its target: the target's name itself, or, when
// that would make the temporary's name longer than a file name may be, its start and a hash of
// the whole name (so a 255-byte target still gets a temporary beside it).
std::string TemporaryTargetPart(std::string_view targetFileName);
// The temporary name for one save of `target`, with the given random suffix.
std::string TemporaryNameFor(std::string_view targetFileName, std::string_view suffix);
// True for a name made by TemporaryNameFor (any target, any suffix).
bool IsTemporaryName(std::string_view fileName);
// The TemporaryTargetPart a temporary was named with; empty when it is none.
std::string TargetOfTemporary(std::string_view fileName);

// Temporaries younger than this are left alone even when unlocked: their save
// may only just have created them.
inline constexpr std::chrono::seconds MinStaleAge{2};

// Removes the stale temporaries of `target` from its folder; the count removed.
// Failures are ignored: a leftover that cannot be removed stays for later.
size_t RemoveStaleTemporariesOf(const std::filesystem::path& target);

// Removes stale temporaries in `folder` and its subfolders (links are not
// followed; at most `maxEntries` entries are looked at). The count removed.
size_t SweepStaleTemporaries(const std::filesystem::path& folder, size_t maxEntries = 100000);

// The start-up sweep: the program's own folders under the documents, data,
// configuration and cache folders with their subfolders, and the files directly
// in the extra folders given (the library folder when the user moved it: the
// program writes only there, not in the subfolders of a folder the user owns).
// Folders that do not exist are skipped.
size_t SweepUserFolders(const std::vector<std::filesystem::path>& extraFolders = {});

}  // namespace Kelmora::Services
