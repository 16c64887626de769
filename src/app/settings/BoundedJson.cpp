/*
 * Turns text or a file into a JSON value and reports bad content as an empty value with a reason,
 * not an exception. The size cap goes to the file reader; nesting is checked while parsing.
 */
#include "app/settings/BoundedJson.h"

#include "files/AtomicWrite.h"

namespace Kelmora::Services {

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth, std::string* error) {
    bool tooDeep = false;
    // The outermost value has depth 0 and its members depth 1. Once the flag is set, the callback
    // refuses everything that follows.
    auto limit = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), limit, false);
    // Tested first, because a document refused for its depth is also discarded and would otherwise
    // be reported as invalid JSON.
    if (tooDeep) {
        if (error) *error = "The file is nested deeper than " + std::to_string(maxDepth) + " levels.";
        return std::nullopt;
    }
    if (j.is_discarded()) {
        if (error) *error = "The file is not valid JSON (it may be cut short).";
        return std::nullopt;
    }
    return j;
}

BoundedJsonRead ReadBoundedJson(const std::filesystem::path& path, const BoundedJsonLimits& limits) {
    BoundedJsonRead out;
    Result<std::string> r = ReadFileBounded(path, limits.MaxBytes);
    if (!r) {
        // A missing file is told apart from a failed read, so a caller can treat it as normal.
        out.Missing = r.Is(ErrorKind::NotFound);
        out.Error = r.Message();
        return out;
    }
    out.Value = ParseBoundedJson(*r, limits.MaxDepth, &out.Error);
    return out;
}

}  // namespace Kelmora::Services
