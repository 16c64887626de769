#pragma once
// Reading a small JSON file of ours (settings, preferences): size and nesting bounded before use.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

struct BoundedJsonLimits {
    std::uint64_t MaxBytes = std::uint64_t(1) << 20;  // 1 MiB
    int MaxDepth = 16;
};

struct BoundedJsonRead {
    bool Missing = false;            // no file at the path
    std::optional<nlohmann::json> Value;  // the parsed document, when it was read
    std::string Error;               // why it was not, when it was there
};

// Parses text; an error (not JSON, too deep, trailing text) gives none and its reason.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth, std::string* error = nullptr);
// Reads and parses the file at path within the limits.
BoundedJsonRead ReadBoundedJson(const std::filesystem::path& path, const BoundedJsonLimits& limits = {});

}  // namespace Kelmora::Services
