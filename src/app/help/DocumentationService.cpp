/*
 * Serves help chapters from a fixed list, fetching a chapter's HTML through the page at first and
 * from memory once it has loaded. The list is also the gate: a slug that is not in it is refused
 * before a path is built. A failed request returns nothing and leaves its reason in the last-error
 * text, which the next request clears.
 */
#include "app/help/DocumentationService.h"


namespace Kelmora::Services {

const std::vector<HelpChapter>& DocumentationService::Chapters() {
    static const std::vector<HelpChapter> chapters = {
        {"getting-started", "Getting started"},
        {"shaping-the-profile", "Shaping the profile"},
        {"walls-and-base", "Walls, base and rim"},
        {"lofted-forms", "Lofted and drawn forms"},
        {"surface-textures", "Surface textures"},
        {"texture-graphs", "Building your own textures"},
        {"reliefs-and-cut-throughs", "Reliefs and cut-throughs"},
        {"pottery-wheel", "The pottery wheel"},
        {"checking-a-design", "Checking a design before printing"},
        {"printing", "Printers and G-code"},
        {"files-and-library", "Projects, exports and the library"},
    };
    return chapters;
}

bool DocumentationService::IsChapter(std::string_view slug) {
    for (const HelpChapter& c : Chapters())
        if (c.Slug == slug) return true;
    return false;
}

// slug is taken by value because the coroutine still needs it after the page answers, when the
// caller's string may be gone.
Platform::Task<std::optional<std::string>> DocumentationService::GetChapterHtmlAsync(std::string slug) {
    lastError_.clear();
    if (!IsChapter(slug)) {
        lastError_ = "There is no help chapter called " + slug;
        co_return std::nullopt;
    }
    if (auto it = cache_.find(slug); it != cache_.end()) co_return it->second;
    std::string path = std::string(PathPrefix) + slug + std::string(PathSuffix);
    try {
        std::optional<std::string> html = co_await js_.InvokeAsync<std::optional<std::string>>("page.loadHelpChapter", path);
        // An empty document counts as missing and is not cached, so the next request asks the page
        // again.
        if (!html || html->empty()) {
            lastError_ = "The help document '" + path + "' is empty or missing.";
            co_return std::nullopt;
        }
        cache_.emplace(slug, *html);
        co_return *html;
    } catch (const std::exception& e) {
        std::string type = "Exception";
        if (auto* pe = dynamic_cast<const Platform::PlatformError*>(&e)) type = pe->TypeName();
        lastError_ = type + ": " + e.what();
        co_return std::nullopt;
    }
}

}  // namespace Kelmora::Services
