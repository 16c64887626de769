#pragma once
// The folders of the application shell: the user folder in the documents folder (settings file,
// library), the application-data folder (start-up trace, legacy settings), the configuration
// folder (preferences), and a private per-user temporary folder for when those cannot be found.
#include <filesystem>
#include <optional>

namespace Kelmora::Services::AppFolders {

// <documents>/Kelmora, <data>/Kelmora, <config>/Kelmora; none when the platform folder is unknown.
// Nothing is created.
std::optional<std::filesystem::path> UserFolder();
std::optional<std::filesystem::path> DataFolder();
std::optional<std::filesystem::path> DataBaseFolder();  // <data> itself (legacy settings file)
std::optional<std::filesystem::path> ConfigFolder();

// UserFolders::PrivateTempFolder, or none.
std::optional<std::filesystem::path> PrivateTempFolder();

// folder, or the private temporary folder when folder is none.
std::optional<std::filesystem::path> OrPrivateTemp(std::optional<std::filesystem::path> folder);

}  // namespace Kelmora::Services::AppFolders
