/*
 * Turns the folders reported by UserFolders into this application's own paths, or none when the
 * base folder is not known. The paths are only joined here, not created, so a caller that writes
 * must create the folder itself.
 */
#include "app/settings/AppFolders.h"

#include "files/UserFolders.h"

#include <string>
#include <system_error>

namespace Kelmora::Services::AppFolders {
namespace {

// Accepts a result type that can be tested and dereferenced to a path; whatever else a failed
// result carries is dropped.
template <class R>
std::optional<std::filesystem::path> PathOf(const R& r) {
    if (!r) return std::nullopt;
    return *r;
}

std::filesystem::path App(const std::filesystem::path& base) {
    return base / std::string(UserFolders::ApplicationFolderName);
}

}  // namespace

std::optional<std::filesystem::path> UserFolder() {
    auto docs = PathOf(UserFolders::DocumentsFolder());
    if (!docs) return std::nullopt;
    return App(*docs);
}

std::optional<std::filesystem::path> DataBaseFolder() { return PathOf(UserFolders::DataFolder()); }

std::optional<std::filesystem::path> DataFolder() {
    auto data = DataBaseFolder();
    if (!data) return std::nullopt;
    return App(*data);
}

std::optional<std::filesystem::path> ConfigFolder() {
    auto config = PathOf(UserFolders::ConfigFolder());
    if (!config) return std::nullopt;
    return App(*config);
}

// The UserFolders qualifier is needed: without it the function would call itself without end.
std::optional<std::filesystem::path> PrivateTempFolder() { return PathOf(UserFolders::PrivateTempFolder()); }

// Replaces only an absent folder, without testing whether a given one exists or is writable. The
// result can still be none.
std::optional<std::filesystem::path> OrPrivateTemp(std::optional<std::filesystem::path> folder) {
    if (folder) return folder;
    return PrivateTempFolder();
}

}  // namespace Kelmora::Services::AppFolders
