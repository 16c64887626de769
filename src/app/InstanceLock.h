#pragma once
// One program per user folder: a second program on the same folders would overwrite the first
// one's settings, preferences and window state with its own older copies. The lock is an
// advisory lock on a file in the program's data folder, which the system drops when the program
// ends in any way, so a crash never leaves a stale lock behind.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Kelmora::Services {

class InstanceLock {
public:
    static constexpr std::string_view FileName = "instance.lock";

    struct Outcome {
        std::unique_ptr<InstanceLock> Lock;  // set when this program holds the folder now
        bool HeldByOther = false;            // another program holds it
        std::string OtherPid;                // that program's process id, when it wrote one
        std::string Error;                   // why no lock could be taken (the program goes on)
    };

    // Takes the lock file in folder (created when missing); never waits.
    static Outcome TryAcquire(const std::filesystem::path& folder);
    // <data>/Kelmora, else <config>/Kelmora; none when neither is known.
    static std::optional<std::filesystem::path> DefaultFolder();

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    InstanceLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::filesystem::path path_;
};

}  // namespace Kelmora::Services
