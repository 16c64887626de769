/*
 * Builds the names of the temporaries that saves write beside their targets, recognises such names
 * again, and deletes leftovers. TemporaryNameFor and TargetOfTemporary mirror each other, so a
 * change to the marker, the suffix length or the layout must be made in both. The sweeps pick
 * directory entries by name and pass them to RemoveIfStale, which decides from the opened file
 * whether it goes. A scan that hits an error stops quietly and returns the count so far.
 */
#include "files/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "files/UserFolders.h"

namespace Kelmora::Services {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view Marker = ".tmp-";
constexpr size_t SuffixLength = 12;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Unlinks `path` when it is a stale temporary: a regular file (not a link),
// old enough, and not locked by a save that is still writing it.
bool RemoveIfStale(const fs::path& path) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a FIFO with a matching name
    // from holding up the sweep until a writer appears.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat st {};
    // The lock is tried last, so a file that is too young is not locked here, and LOCK_NB makes a
    // held lock fail at once instead of waiting. A modification time in the future gives a
    // negative age, which keeps the file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        std::time(nullptr) - st.st_mtime >= static_cast<std::time_t>(MinStaleAge.count()) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);  // also releases the lock
    return removed;
}

}  // namespace

std::string TemporaryTargetPart(std::string_view target) {
    constexpr size_t MaxNameBytes = 255;
    constexpr size_t Overhead = 1 + Marker.size() + SuffixLength;
    if (target.size() + Overhead <= MaxNameBytes) return std::string(target);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : target) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // Overhead is 18, so this leaves 255 - 18 - 1 - 16 = 220 bytes of the name; with "~" and 16
    // hash digits the part has at most 237 bytes. The loop below moves the cut back off UTF-8
    // continuation bytes, so that no character is split.
    size_t keep = MaxNameBytes - Overhead - 1 - 16;
    while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep;
    return std::string(target.substr(0, keep)) + "~" + hex;
}

std::string TemporaryNameFor(std::string_view targetFileName, std::string_view suffix) {
    return "." + TemporaryTargetPart(targetFileName) + std::string(Marker) + std::string(suffix);
}

std::string TargetOfTemporary(std::string_view name) {
    // The shortest name accepted has 19 bytes: the dot, one byte of target, five of marker and
    // twelve of suffix. The check also keeps the substr positions below in range.
    if (name.size() < 1 + 1 + Marker.size() + SuffixLength || name[0] != '.') return {};
    const std::string_view suffix = name.substr(name.size() - SuffixLength);
    for (char c : suffix)
        if (!IsHex(c)) return {};
    const std::string_view rest = name.substr(0, name.size() - SuffixLength);
    if (rest.substr(rest.size() - Marker.size()) != Marker) return {};
    return std::string(rest.substr(1, rest.size() - 1 - Marker.size()));
}

bool IsTemporaryName(std::string_view fileName) { return !TargetOfTemporary(fileName).empty(); }

size_t RemoveStaleTemporariesOf(const fs::path& target) {
    const std::string name = target.filename().string();
    if (name.empty()) return 0;
    const std::string part = TemporaryTargetPart(name);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    size_t removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // The temporary of a long target carries the shortened form, so the comparison is with
        // part and not with name.
        if (TargetOfTemporary(entry) == part && RemoveIfStale(it->path())) ++removed;
    }
    return removed;
}

size_t SweepStaleTemporaries(const fs::path& folder, size_t maxEntries) {
    std::error_code ec;
    size_t removed = 0, seen = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end && seen < maxEntries; it.increment(ec), ++seen) {
        if (IsTemporaryName(it->path().filename().string()) && RemoveIfStale(it->path())) ++removed;
    }
    return removed;
}

size_t SweepUserFolders(const std::vector<fs::path>& extraFolders) {
    std::vector<fs::path> folders;
    // A base folder that cannot be resolved is left out. The others are swept only below their
    // application subfolder, so the user's other documents are not walked.
    for (FolderResult base : {UserFolders::DocumentsFolder(), UserFolders::DataFolder(), UserFolders::ConfigFolder(),
                              UserFolders::CacheFolder()})
        if (base) folders.push_back(*base / std::string(UserFolders::ApplicationFolderName));
    size_t removed = 0;
    for (const auto& f : folders) {
        std::error_code ec;
        if (fs::is_directory(f, ec)) removed += SweepStaleTemporaries(f);
    }
    for (const auto& f : extraFolders) {
        std::error_code ec;
        size_t seen = 0;
        for (fs::directory_iterator it(f, ec), end; !ec && it != end && seen < 100000; it.increment(ec), ++seen)
            if (IsTemporaryName(it->path().filename().string()) && RemoveIfStale(it->path())) ++removed;
    }
    return removed;
}

}  // namespace Kelmora::Services
