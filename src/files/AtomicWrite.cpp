#include "files/AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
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

WriteResult WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data) {
    WriteResult result;
    if (path.empty() || !path.has_filename()) {
        result.Error = "Cannot write a file without a name.";
        return result;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    // Keep an existing file's permission bits; new files get the usual 0644 (less umask).
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            result.Error = "Cannot write '" + path.string() + "': a folder is in the way.";
            return result;
        }
        mode = st.st_mode & 07777;
    }

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / ("." + path.filename().string() + ".tmp-" + RandomSuffix());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) {
            result.Error = ErrnoText("Cannot create a temporary file for", path, errno);
            return result;
        }
    }
    if (fd < 0) {
        result.Error = ErrnoText("Cannot create a temporary file for", path, EEXIST);
        return result;
    }

    auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        result.Error = ErrnoText(what, path, err);
        return result;
    };

    const uint8_t* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Cannot write", errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) { /* the permissions are a nicety, not a failure */ }
    if (::fsync(fd) != 0) return fail("Cannot flush", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        result.Error = ErrnoText("Cannot close", path, err);
        return result;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        result.Error = ErrnoText("Cannot replace", path, err);
        return result;
    }
    // Make the rename itself durable; a failure here does not undo the write.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    result.Ok = true;
    return result;
}

WriteResult WriteFileAtomic(const std::filesystem::path& path, std::string_view text) {
    return WriteFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ReadResult ReadFileBounded(const std::filesystem::path& path, uint64_t maxBytes) {
    ReadResult result;
    // Non-blocking, so a FIFO cannot stall the open before it is refused below
    // (regular files ignore the flag).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) result.NotFound = true;
        result.Error = ErrnoText("Cannot open", path, errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.Error = ErrnoText("Cannot read", path, errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.Error = "Cannot read '" + path.string() + "': not a regular file.";
        ::close(fd);
        return result;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        result.Error = "The file '" + path.string() + "' is too large (" + std::to_string(st.st_size) +
                       " bytes, at most " + std::to_string(maxBytes) + ").";
        ::close(fd);
        return result;
    }
    result.Data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < result.Data.size()) {
        ssize_t n = ::read(fd, result.Data.data() + got, result.Data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.Error = ErrnoText("Cannot read", path, errno);
            result.Data.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<size_t>(n);
    }
    result.Data.resize(got);
    ::close(fd);
    result.Ok = true;
    return result;
}

}  // namespace Kelmora::Services
