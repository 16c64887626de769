/*
 * Works out the base folders from environment variables and creates folders on request. The four
 * platform getters differ only in the names they pass to Resolve, which touches no folder itself;
 * callers append the program's own subfolder and use Ensure to create it. PrivateTempFolder stands
 * apart: it creates its folder and checks it on each call.
 */
#include "files/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace Kelmora::Services {
namespace {

// An environment value that names an absolute folder, or empty.
std::filesystem::path AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return {};
    std::filesystem::path p(v);
    return p.is_absolute() ? p : std::filesystem::path{};
}

// KELMORA_HOME/<homeSub>, else $xdgVar, else $HOME/<homeFallback>.
FolderResult Resolve(const char* homeSub, const char* xdgVar, const char* homeFallback) {
    // For DataFolder, KELMORA_HOME=/k gives /k/data. A relative value is accepted here and made
    // absolute against the current directory, unlike the variables below.
    if (const char* k = std::getenv("KELMORA_HOME"); k != nullptr && *k != '\0') {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::absolute(std::filesystem::path(k), ec);
        if (ec) return Fail(ErrorKind::NotFound, "KELMORA_HOME does not name a usable folder: " + ec.message());
        return base / homeSub;
    }
    // The XDG value is the complete folder, with nothing appended; an unset, empty or relative one
    // falls through to HOME, giving for example /home/u/.local/share.
    if (auto xdg = AbsoluteEnv(xdgVar); !xdg.empty()) return xdg;
    auto home = AbsoluteEnv("HOME");
    if (home.empty()) return Fail(ErrorKind::NotFound, "Neither KELMORA_HOME nor HOME names a folder for the user's files.");
    return home / homeFallback;
}

}  // namespace

FolderResult UserFolders::DocumentsFolder() { return Resolve("Documents", "XDG_DOCUMENTS_DIR", "Documents"); }
FolderResult UserFolders::DataFolder() { return Resolve("data", "XDG_DATA_HOME", ".local/share"); }
FolderResult UserFolders::CacheFolder() { return Resolve("cache", "XDG_CACHE_HOME", ".cache"); }
FolderResult UserFolders::ConfigFolder() { return Resolve("config", "XDG_CONFIG_HOME", ".config"); }

FolderResult UserFolders::Ensure(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder))
        return Fail(ErrorKind::IoFailure, "Cannot create the folder '" + folder.string() + "': " + ec.message());
    // is_directory follows links, so a link to a folder is accepted.
    if (!std::filesystem::is_directory(folder, ec))
        return Fail(ErrorKind::IoFailure, "Cannot create the folder '" + folder.string() + "': a file is in the way.");
    return folder;
}

FolderResult UserFolders::PrivateTempFolder() {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    const uid_t uid = ::getuid();
    std::filesystem::path folder = tmp / ("kelmora-" + std::to_string(uid));
    // An existing entry is no failure yet, since an earlier run may have made it; the check below
    // decides whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(ErrorKind::IoFailure, "Cannot create the folder '" + folder.string() + "'.");
    struct stat st {};
    // lstat looks at the entry itself, so a link is refused even when it leads to a folder. Mode
    // 0700 passes the mask, while 0750 leaves 0050 and is refused.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 0077) != 0)
        return Fail(ErrorKind::IoFailure, "The folder '" + folder.string() + "' is not a private folder of this user.");
    return folder;
}

}  // namespace Kelmora::Services
