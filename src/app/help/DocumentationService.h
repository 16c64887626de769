#pragma once
// The help chapters: their list, and each chapter's HTML fetched from the page's assets through
// the page, kept once loaded. One per page connection scope.
#include "platform/ScriptBridge.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

struct HelpChapter {
    std::string Slug;
    std::string Title;
    friend bool operator==(const HelpChapter&, const HelpChapter&) = default;
};

class DocumentationService {
public:
    static constexpr std::string_view PathPrefix = "help/";
    static constexpr std::string_view PathSuffix = ".html";

    explicit DocumentationService(Platform::ScriptBridge& js) : js_(js) {}

    // The eleven chapters in the order of the chapter list; the first is where help opens.
    static const std::vector<HelpChapter>& Chapters();
    static bool IsChapter(std::string_view slug);

    // The chapter's HTML, or none with LastError() saying why. Never throws.
    Platform::Task<std::optional<std::string>> GetChapterHtmlAsync(std::string slug);
    const std::string& LastError() const { return lastError_; }
    bool IsCached(std::string_view slug) const { return cache_.find(slug) != cache_.end(); }

private:
    Platform::ScriptBridge& js_;
    std::map<std::string, std::string, std::less<>> cache_;
    std::string lastError_;
};

}  // namespace Kelmora::Services
