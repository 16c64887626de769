/*
 * Supplies ready-made printer settings and stores the user's own, one file per configuration.
 * Saving and loading resolve the same folder first and share one size limit, so a configuration
 * that was saved is not skipped later for its size. Saving stops at the first failure, while
 * loading passes over single files it cannot use and fails only because of the folder.
 */
#include "printing/PrinterConfigService.h"

#include "files/FileNames.h"
#include "files/ProjectFile.h"
#include "model/BuildPlate.h"

#include <algorithm>
#include <system_error>

namespace Kelmora::Services {
using Models::PrinterArchitecture;
using Models::PrinterConfig;

namespace {

// Seven doubles in a row: swapped arguments still compile, so keep to this order when adding a
// preset. Fields not set here keep the defaults of PrinterConfig.
PrinterConfig Make(std::string_view name, PrinterArchitecture arch, double lineWidth, double layerHeight,
                   double speed, double ratio, double skirt, double cx, double cy) {
    PrinterConfig c;
    c.Name = std::string(name);
    c.Architecture = arch;
    c.LineWidth = lineWidth;
    c.LayerHeight = layerHeight;
    c.PrinterSpeed = speed;
    c.ExtrusionRatio = ratio;
    c.SkirtOffset = skirt;
    c.PrinterCenterX = cx;
    c.PrinterCenterY = cy;
    return c;
}

}  // namespace

std::vector<PrinterConfig> PrinterConfigService::GetPresets() const {
    using enum PrinterArchitecture;
    // The first name is the generic plate's key, so the default printer and this list agree.
    return {
        Make(Models::GenericPlateKey, Cartesian, 1.5, 1.0, 1500, 100, 25, 100, 100),
        Make("Compact Cartesian", Cartesian, 1.5, 1.0, 1500, 100, 25, 75, 75),
        Make("Large Cartesian, wide bead, slow", Cartesian, 2.0, 1.2, 1200, 100, 25, 100, 100),
        Make("Large Cartesian, wide bead", Cartesian, 2.0, 1.2, 1500, 100, 25, 100, 100),
        Make("Delta, fine bead", Delta, 1.2, 1.0, 1500, 95, 30, 100, 100),
        Make("Compact Cartesian, paste", Cartesian, 1.5, 1.0, 1500, 100, 25, 75, 75),
        Make("Delta", Delta, 1.5, 1.0, 1500, 100, 25, 100, 100),
    };
}

namespace {
// Only builds the path, so the loader can ask whether the folder exists without creating it.
std::filesystem::path ConfigFolderUnder(const std::filesystem::path& data) {
    return data / std::string(UserFolders::ApplicationFolderName) / std::string(UserFolders::PrinterFolderName);
}
}  // namespace

FolderResult PrinterConfigService::GetConfigDirectory() const {
    FolderResult data = UserFolders::DataFolder();
    if (!data) return data;
    return UserFolders::Ensure(ConfigFolderUnder(*data));
}

std::string PrinterConfigService::SanitizeFileName(std::string_view name) {
    return SanitizeFileStem(name, Models::DefaultPrinterConfigName);
}

Status PrinterConfigService::SaveConfigAsync(const PrinterConfig& config) const {
    FolderResult folder = GetConfigDirectory();
    if (!folder) return folder.TakeError();
    ProjectFile::WriteOutcome text = ProjectFile::SerializePrinterConfig(config);
    // Configurations are read back up to their own limit.
    if (text && text->size() > MaxConfigFileBytes) text = ProjectFile::TooLargeToSave(text->size(), MaxConfigFileBytes);
    // One exit for two failures: the size check above puts its refusal in the same variable as a
    // failed serialisation. Nothing has been written yet, so an existing file of that name stays
    // as it was.
    if (!text) return text.TakeError();
    auto path = PathInsideFolder(*folder, SanitizeFileName(config.Name) + std::string(FileExtension));
    // Cannot happen with a sanitised stem; kept as the last guard.
    if (!path) return Fail(ErrorKind::InvalidData, "The configuration name does not give a usable file name.");
    return WriteFileAtomic(*path, *text);
}

PrinterConfigsLoad PrinterConfigService::LoadAllConfigsAsync() const {
    FolderResult folder = GetConfigDirectory();
    if (!folder) {
        // A folder that could not be made holds nothing; something else in its way is a failure.
        std::error_code exists;
        FolderResult data = UserFolders::DataFolder();
        // For example, a plain file bearing the folder's name does exist, so the error is returned
        // instead of an empty list.
        if (!data || !std::filesystem::exists(ConfigFolderUnder(*data), exists)) return std::vector<PrinterConfig>{};
        return folder.TakeError();
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        // An error from this query only skips the entry, because the following increment
        // overwrites ec. An error from opening or advancing the listing ends the loop with ec
        // still set.
        if (p.extension() == FileExtension && it->is_regular_file(ec)) files.push_back(p);
    }
    if (ec) return Fail(ErrorKind::IoFailure, "Cannot list the printer configurations in '" + folder->string() + "': " + ec.message());
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<PrinterConfig> configs;
    for (const auto& p : files) {
        Result<std::string> file = ReadFileBounded(p, MaxConfigFileBytes);
        if (!file) continue;
        std::string_view text = *file;
        // Drops a UTF-8 byte order mark so that parsing starts at the JSON itself. Only the view
        // moves; the text stays owned by file, which must outlive it.
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        ProjectFile::PrinterConfigRead read = ProjectFile::ParsePrinterConfig(text);
        // Two tests: the first for a failed parse, the second for a parse that succeeded but held
        // no configuration.
        if (read && *read) configs.push_back(std::move(**read));
    }
    return configs;
}

}  // namespace Kelmora::Services
