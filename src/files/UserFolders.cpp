#include "files/UserFolders.h"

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
    FolderResult r;
    if (const char* k = std::getenv("KELMORA_HOME"); k != nullptr && *k != '\0') {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::absolute(std::filesystem::path(k), ec);
        if (ec) {
            r.Error = "KELMORA_HOME does not name a usable folder: " + ec.message();
            return r;
        }
        r.Path = base / homeSub;
        r.Ok = true;
        return r;
    }
    if (auto xdg = AbsoluteEnv(xdgVar); !xdg.empty()) {
        r.Path = xdg;
        r.Ok = true;
        return r;
    }
    auto home = AbsoluteEnv("HOME");
    if (home.empty()) {
        r.Error = "Neither KELMORA_HOME nor HOME names a folder for the user's files.";
        return r;
    }
    r.Path = home / homeFallback;
    r.Ok = true;
    return r;
}

}  // namespace

FolderResult UserFolders::DocumentsFolder() { return Resolve("Documents", "XDG_DOCUMENTS_DIR", "Documents"); }
FolderResult UserFolders::DataFolder() { return Resolve("data", "XDG_DATA_HOME", ".local/share"); }
FolderResult UserFolders::CacheFolder() { return Resolve("cache", "XDG_CACHE_HOME", ".cache"); }
FolderResult UserFolders::ConfigFolder() { return Resolve("config", "XDG_CONFIG_HOME", ".config"); }

FolderResult UserFolders::Ensure(const std::filesystem::path& folder) {
    FolderResult r;
    r.Path = folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) {
        r.Error = "Cannot create the folder '" + folder.string() + "': " + ec.message();
        return r;
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        r.Error = "Cannot create the folder '" + folder.string() + "': a file is in the way.";
        return r;
    }
    r.Ok = true;
    return r;
}

}  // namespace Kelmora::Services
