/*
 * Lets one running program claim a folder by holding an exclusive lock on a file in it, and tells
 * a second start which process has it.
 */
#include "app/InstanceLock.h"

#include "app/settings/AppFolders.h"
#include "files/UserFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Kelmora::Services {

std::optional<std::filesystem::path> InstanceLock::DefaultFolder() {
    if (auto data = AppFolders::DataFolder()) return data;
    return AppFolders::ConfigFolder();
}

InstanceLock::Outcome InstanceLock::TryAcquire(const std::filesystem::path& folder) {
    Outcome out;
    if (auto made = UserFolders::Ensure(folder); !made) {
        out.Error = made.Message();
        return out;
    }
    const std::filesystem::path path = folder / std::string(FileName);
    // Close-on-exec keeps a launched program from inheriting the descriptor and holding the lock
    // after this one exits. A symbolic link at the file's name makes the open fail.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        out.Error = "Cannot open " + path.string() + ": " + std::strerror(errno);
        return out;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as later calls may overwrite errno.
        const int err = errno;
        if (err == EWOULDBLOCK) {
            out.HeldByOther = true;
            char buf[32] = {};
            const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            // Reads leading digits only: "4312\n" gives "4312", while an empty file or failed read
            // leaves the id empty.
            for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) out.OtherPid += buf[i];
        } else {
            out.Error = "Cannot lock " + path.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return out;
    }
    // The process id only helps the message of a second start; a failure to write it is harmless.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held, so a losing start cannot erase the holder's id.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    out.Lock.reset(new InstanceLock(fd, path));
    return out;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // also drops the lock
}

}  // namespace Kelmora::Services
