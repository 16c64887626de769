#pragma once
// JSON parsing that bounds chosen lists while the document is built: elements
// past a list's cap are skipped before they take any memory, keeping either
// the newest (last) elements or an even spread that keeps both ends.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kelmora::Services {

struct JsonListCap {
    enum class Keep { Newest, Spread };
    // Member names from the root; "*" stands for every element of an array.
    std::vector<std::string> Path;
    size_t Max = 0;
    Keep Rule = Keep::Newest;
    std::string_view What;  // plural noun for the status, e.g. "pottery marks"
};

// One list that held more than its cap.
struct JsonTrimmedList {
    const JsonListCap* Cap = nullptr;
    size_t Total = 0;
};

// Parses strictly (no comments; duplicate keys: the last wins), as
// nlohmann::json::parse does, and throws the same exceptions for bad text.
// Lists that were cut are appended to `trimmed`, in document order.
nlohmann::json ParseJsonWithListCaps(std::string_view text, std::span<const JsonListCap> caps,
                                     std::vector<JsonTrimmedList>& trimmed);

// "Kept the newest 4000 of 10000 pottery marks." and the like, one sentence
// per list, separated by spaces; empty when nothing was cut.
std::string DescribeTrimmedLists(const std::vector<JsonTrimmedList>& trimmed);

}  // namespace Kelmora::Services
