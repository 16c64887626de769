#pragma once
// The user's own stamp patterns: one SVG file per pattern in the Patterns
// folder of the library folder, each read into one outline scaled into the box
// from -1 to 1 (y up). The list is read once per folder, on first use and again
// when the library folder has moved in the settings, and otherwise changed
// only by Import and Delete. Called from one thread at a time (the
// window's dispatcher); only the Changed subscriptions may come from anywhere.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/LibrarySettings.h"
#include "model/CeramicModel.h"

namespace Kelmora::Services {

using OutlinePoints = std::vector<std::pair<double, double>>;

struct PatternSkippedFile {
    std::string FileName;
    std::string Reason;
};

class PatternLibraryService {
public:
    static constexpr std::string_view SubFolderName = "Patterns";
    static constexpr std::string_view Extension = ".svg";
    static constexpr std::string_view DefaultStem = "pattern";
    static constexpr uint64_t MaxSvgBytes = 2ull * 1024 * 1024;
    static constexpr size_t MaxSlugLength = 64;
    static constexpr int LastStemNumber = 9998;
    static constexpr std::string_view NoFreeNameError = "No free file name was found for the pattern.";
    static constexpr std::string_view NoOutlineError =
        "The SVG holds no usable outline: it needs a polygon or a path with at least three points.";
    static constexpr std::string_view TooLargeError = "The SVG file is larger than 2 MiB.";

    explicit PatternLibraryService(const LibrarySettings& settings) : settings_(settings) {}

    // The library folder joined with SubFolderName, computed on every use.
    std::filesystem::path PatternsFolderPath() const;

    // The library, sorted by display name (the settings' text comparer).
    const std::vector<Models::UserPattern>& All();
    // The first pattern whose Id equals id ignoring case, or nullptr; valid
    // until the next Import or Delete or a move of the library folder.
    const Models::UserPattern* FindById(std::string_view id);
    // Files left out when the library was read, and why.
    const std::vector<PatternSkippedFile>& Skipped();

    // Stores the SVG text under a free stem made from the name and adds its
    // pattern; none with `error` set when it cannot.
    std::optional<Models::UserPattern> Import(std::string_view displayName, std::string_view svgText,
                                              std::string& error);
    // True when a pattern with that id existed and was removed (its file is
    // deleted when it lies in the patterns folder; a failure is ignored).
    bool Delete(std::string_view id);

    // Raised after a successful import or delete, after the list changed.
    using ChangedHandler = std::function<void()>;
    uint64_t SubscribeChanged(ChangedHandler handler);
    void UnsubscribeChanged(uint64_t token);

    // The pure steps, public for the tests.
    static OutlinePoints ExtractOutlinePoints(std::string_view svg);
    static OutlinePoints ReadPointList(std::string_view text);
    static OutlinePoints ReadPathData(std::string_view d);
    static OutlinePoints NormaliseToUnitBox(const OutlinePoints& points);
    static std::string MakeSlug(std::string_view displayName);
    static std::optional<Models::UserPattern> ReadPattern(std::string_view id, std::string_view svg,
                                                          std::string_view path);

private:
    void EnsureLoaded();
    void Sort();
    void RaiseChanged();

    const LibrarySettings& settings_;
    std::vector<Models::UserPattern> patterns_;
    std::vector<PatternSkippedFile> skipped_;
    bool loaded_ = false;
    std::filesystem::path loadedFolder_;  // the patterns folder the list was read from

    std::mutex handlersMutex_;
    uint64_t nextToken_ = 1;
    std::vector<std::pair<uint64_t, ChangedHandler>> handlers_;
};

}  // namespace Kelmora::Services
