/*
 * Replaces files by way of a temporary sibling and reads files back under a size limit. Both
 * WriteFileAtomic forms end in WriteFileAtomicStreamed, which settles the permission bits, clears
 * stale temporaries, opens a new one under a random name and hands the caller's producer a sink
 * that writes to it. Only after the producer succeeds do flush, close and rename follow, in that
 * order; a failure up to and including the rename removes the temporary. ReadFileBounded stands
 * apart and checks kind and size on the open descriptor before it allocates.
 */
#include "files/AtomicWrite.h"

#include "files/TemporaryFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelmora::Services {
namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(err);
}

std::string RandomSuffix() {
    // Per-call generator: no shared state between threads.
    std::random_device rd;
    // Only the low 48 of these 64 bits are used, four per character and lowest first, so a value
    // ending in hex 2f gives a suffix that starts with "f2".
    uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    static constexpr char hex[] = "0123456789abcdef";
    std::string s(12, '0');
    for (char& c : s) {
        c = hex[v & 15];
        v >>= 4;
    }
    return s;
}

}  // namespace

Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data) {
    return WriteFileAtomicStreamed(path, [&](const ByteSink& sink) { return sink(data); });
}

Status WriteFileAtomicStreamed(const std::filesystem::path& path,
                               const std::function<Status(const ByteSink&)>& produce) {
    // A path such as "dir/" has a parent but no last component, so there would be nothing to
    // rename onto.
    if (path.empty() || !path.has_filename()) return Fail(ErrorKind::InvalidData, "Cannot write a file without a name.");
    std::filesystem::path folder = path.parent_path();
    // A bare name like "a.txt" has an empty parent; "." puts the temporary, and the folder opened
    // at the end, in the current directory.
    if (folder.empty()) folder = ".";

    // Keep an existing file's permission bits; new files get the usual 0644 (less umask).
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(ErrorKind::IoFailure, "Cannot write '" + path.string() + "': a folder is in the way.");
        mode = st.st_mode & 07777;
    }

    // Saves of this target that were killed midway left their temporaries.
    RemoveStaleTemporariesOf(path);

    std::filesystem::path temp;
    int fd = -1;
    // Only a name collision (EEXIST) is retried, with a fresh suffix; another error ends the call
    // at once. O_EXCL makes sure that the temporary is a file this call created.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / TemporaryNameFor(path.filename().string(), RandomSuffix());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return Fail(ErrorKind::IoFailure, ErrnoText("Cannot create a temporary file for", path, errno));
    }
    if (fd < 0) return Fail(ErrorKind::IoFailure, ErrnoText("Cannot create a temporary file for", path, EEXIST));
    // Held until the file is closed: tells the sweeps that this one is still being written.
    (void)::flock(fd, LOCK_EX | LOCK_NB);

    auto fail = [&](const char* what, int err) -> Status {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(ErrorKind::IoFailure, ErrnoText(what, path, err));
    };

    // Kept beside the producer's own status, so that a producer which swallows a failure of the
    // sink still cannot get a truncated file renamed into place.
    int writeError = 0;
    Status produced;
    auto sink = [&](std::span<const uint8_t> data) -> Status {
        const uint8_t* p = data.data();
        size_t left = data.size();
        while (left > 0) {
            // write may take fewer bytes than asked, so the loop advances by what was taken; an
            // interrupted call is simply repeated.
            ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                writeError = errno;
                return Fail(ErrorKind::IoFailure, ErrnoText("Cannot write", path, errno));
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        return {};
    };
    // A producer that throws (out of memory) leaves no temporary file behind.
    try {
        produced = produce(sink);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (writeError != 0) return fail("Cannot write", writeError);
    if (!produced) {
        ::close(fd);
        ::unlink(temp.c_str());
        return produced;
    }
    if (::fchmod(fd, mode) != 0) { /* the permissions are a nicety, not a failure */ }
    // The data must reach the disk before the rename, otherwise a crash could leave the target's
    // name on an empty or partial file.
    if (::fsync(fd) != 0) return fail("Cannot flush", errno);
    if (::close(fd) != 0) {
        // Saved first, because unlink may overwrite errno.
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(ErrorKind::IoFailure, ErrnoText("Cannot close", path, err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(ErrorKind::IoFailure, ErrnoText("Cannot replace", path, err));
    }
    // Make the rename itself durable; a failure here does not undo the write.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

Status WriteFileAtomic(const std::filesystem::path& path, std::string_view text) {
    return WriteFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Result<std::string> ReadFileBounded(const std::filesystem::path& path, uint64_t maxBytes) {
    // Non-blocking, so a FIFO cannot stall the open before it is refused below
    // (regular files ignore the flag).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        return Fail(err == ENOENT ? ErrorKind::NotFound : ErrorKind::IoFailure, ErrnoText("Cannot open", path, err));
    }
    // fstat asks the descriptor and not the path, so the checks and the reads concern the same
    // file even when the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(ErrorKind::IoFailure, ErrnoText("Cannot read", path, err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(ErrorKind::IoFailure, "Cannot read '" + path.string() + "': not a regular file.");
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Fail(ErrorKind::TooLarge, "The file '" + path.string() + "' is too large (" + std::to_string(st.st_size) +
                                             " bytes, at most " + std::to_string(maxBytes) + ").");
    }
    // The size found above is also the most that is read; bytes appended after that are left out.
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Fail(ErrorKind::IoFailure, ErrnoText("Cannot read", path, err));
        }
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    ::close(fd);
    return data;
}

}  // namespace Kelmora::Services
