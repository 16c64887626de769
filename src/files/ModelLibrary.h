#pragma once
// The model library: one project file (and optionally one PNG thumbnail) per
// saved design in the library folder. The service keeps no state; every call
// works on the folder as it is on disk. Nothing is written or deleted outside
// that folder, whatever a design's name or an entry's paths say.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/LibrarySettings.h"
#include "model/CeramicModel.h"
#include "model/DateTime.h"
#include "model/Result.h"

namespace Kelmora::Services {

struct LibraryEntry {
    std::string Name;
    std::string ProjectPath;
    std::optional<std::string> ThumbnailPath;
    std::optional<std::string> ThumbnailDataUrl;
    Models::DateTime ModifiedAt{};
    std::string Category;  // member name of the design's ModelingMode
};

// A file left out of a listing (or a thumbnail left off its entry), and why.
struct LibrarySkippedFile {
    std::string FileName;
    std::string Reason;
};

struct LibraryListing {
    std::vector<LibraryEntry> Entries;  // newest first
    std::vector<LibrarySkippedFile> Skipped;
};

// The saved entry, or why the files could not be written. AlreadyExists: a
// project file of the same stem is in the folder and the caller did not ask to
// replace it; nothing was written, the model is unchanged, and the message is
// the name that file lists under (for the question).
using LibrarySaveResult = Result<LibraryEntry>;

struct LibraryLoad {
    Models::CeramicModel Model;
    std::string Notice;  // lists the reader cut to what the program can use, for the status
};
// NotFound when the entry's project file is gone; otherwise what the read or the reader said.
using LibraryLoadResult = Result<LibraryLoad>;

class LibraryService {
public:
    static constexpr std::string_view ThumbnailExtension = ".png";
    static constexpr std::string_view ThumbnailDataUrlPrefix = "data:image/png;base64,";
    static constexpr uint64_t MaxThumbnailBytes = 2ull * 1024 * 1024;
    static constexpr uint64_t MaxProjectBytes = 20ull * 1024 * 1024;
    static constexpr size_t HeadBytes = 4096;
    static constexpr size_t MaxStemLength = 80;  // UTF-16 code units

    explicit LibraryService(const LibrarySettings& settings) : settings_(settings) {}

    // The settings' library folder, read afresh; a value that is not an
    // absolute path gives the default folder.
    std::filesystem::path FolderPath() const;

    // The entries of the folder, newest first. Project files over
    // MaxProjectBytes are left out and thumbnails over MaxThumbnailBytes left
    // off, both reported in Skipped. Never fails.
    LibraryListing LoadAllAsync() const;

    // Writes the design (and the thumbnail, or removes an old one) under the
    // stem of its name. When a project file of that stem exists and
    // replaceExisting is false, reports a collision and writes nothing.
    // Otherwise sets model.ModifiedAt to now before writing.
    LibrarySaveResult SaveAsync(Models::CeramicModel& model, std::optional<std::span<const uint8_t>> image,
                                bool replaceExisting = false) const;

    LibraryLoadResult LoadAsync(const LibraryEntry& entry) const;

    // True when the entry's project file existed in the library folder and was
    // deleted; its thumbnail is deleted too. Paths outside the folder are left alone.
    bool DeleteAsync(const LibraryEntry& entry) const;

    // The file stem for a design name: the whitelist sanitizer, cut to
    // MaxStemLength, the default model name when nothing is left.
    static std::string SanitizeStem(std::string_view name);

    // What the listing reads from the first bytes of a project file: the root
    // members "name" (a string) and "mode" (a 32-bit integer) that lie complete
    // within the bytes.
    struct HeadInfo {
        std::optional<std::string> Name;
        std::optional<std::string> Category;
    };
    static HeadInfo ReadHead(std::string_view head);

private:
    const LibrarySettings& settings_;
};

}  // namespace Kelmora::Services
