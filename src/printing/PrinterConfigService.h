#pragma once
// The built-in printer configurations, and user configurations kept as one JSON
// file each in the application-data folder. No state; any thread.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/AtomicWrite.h"
#include "files/UserFolders.h"
#include "model/PrinterConfig.h"

namespace Kelmora::Services {

// Fails (IoFailure) only when the folder itself cannot be made or listed.
using PrinterConfigsLoad = Result<std::vector<Models::PrinterConfig>>;

class PrinterConfigService {
public:
    static constexpr std::string_view FileExtension = ".json";
    // A single configuration file larger than this is skipped unread.
    static constexpr uint64_t MaxConfigFileBytes = 1024 * 1024;

    // Seven new configurations on every call; callers may change them freely.
    std::vector<Models::PrinterConfig> GetPresets() const;

    // <data>/Kelmora/Printers, created with its parents when missing.
    FolderResult GetConfigDirectory() const;

    // The file stem for a configuration name, through the one file-name sanitizer
    // (a name with nothing usable gives the default configuration name).
    static std::string SanitizeFileName(std::string_view name);

    // Writes <folder>/<sanitised name>.json, replacing a file of that name.
    Status SaveConfigAsync(const Models::PrinterConfig& config) const;

    // Every configuration that could be read, in file-name order; damaged,
    // oversized and null files are skipped.
    PrinterConfigsLoad LoadAllConfigsAsync() const;
};

}  // namespace Kelmora::Services
