#pragma once
// Where the program keeps its files. The documents, application-data, cache
// and configuration folders follow the XDG conventions; KELMORA_HOME, when set,
// moves all of them under that one folder (every test sets it).
#include <filesystem>
#include <string>
#include <string_view>

#include "model/Result.h"

namespace Kelmora::Services {

// A folder's full path, or why there is none.
using FolderResult = Result<std::filesystem::path>;

struct UserFolders {
    // Shared with the settings store: the folder named after the program.
    static constexpr std::string_view ApplicationFolderName = "Kelmora";
    static constexpr std::string_view ProjectFolderName = "Projects";
    // Shared with the settings store's default library folder.
    static constexpr std::string_view LibraryFolderName = "Library";
    static constexpr std::string_view ExportFolderName = "Exports";
    static constexpr std::string_view PrinterFolderName = "Printers";

    // The platform folders themselves (not created here). They fail (NotFound)
    // only when neither KELMORA_HOME nor HOME gives an absolute folder.
    static FolderResult DocumentsFolder();
    static FolderResult DataFolder();
    static FolderResult CacheFolder();
    static FolderResult ConfigFolder();

    // Creates the folder with its missing parents; an existing folder is left as
    // it is. Fails (IoFailure) with a clear text when something else is in the way.
    static FolderResult Ensure(const std::filesystem::path& folder);

    // Where files go when the user's folders cannot be found: <tmp>/kelmora-<uid>, made with
    // mode 0700 and refused (IoFailure) when it belongs to someone else or is open to others,
    // since another user of the machine could have made it first.
    static FolderResult PrivateTempFolder();
};

}  // namespace Kelmora::Services
