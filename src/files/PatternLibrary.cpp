/*
 * Turns SVG files in one folder into outlines scaled to the box from -1 to 1, and keeps them as a
 * sorted list in memory. Every public query first makes sure the list matches the folder named by
 * the current settings, reading the files when it does not. Loading and importing share one path:
 * SVG text, first polygon or path, raw points, scaled points. Importing writes the file before the
 * list changes; deleting changes both, and each then tells the subscribers. The mutex covers the
 * subscribers only, while the pattern list is used without a lock.
 */
#include "files/PatternLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include <pugixml.hpp>

#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/InvariantNumbers.h"
#include "files/ModelLibrary.h"
#include "files/UserFolders.h"
#include "model/AsciiCase.h"

namespace Kelmora::Services {
namespace fs = std::filesystem;

namespace {

// A fixed ASCII set, so splitting does not depend on the locale and is defined for negative char
// values too.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The value of the attribute `attribute` of the first `element`, in document
// order, that has one (names compared ignoring case), or none.
std::optional<std::string> FirstAttribute(const pugi::xml_document& doc, std::string_view element,
                                          std::string_view attribute) {
    // The walker visits nodes depth first, parents before children, which is document order. An
    // element without the attribute does not end the search; an attribute with an empty value
    // does, and gives an empty string rather than none.
    struct Finder : pugi::xml_tree_walker {
        std::string_view Element, Attribute;
        std::optional<std::string> Value;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element || !EqualsIgnoreCase(node.name(), Element)) return true;
            for (const pugi::xml_attribute& a : node.attributes()) {
                if (EqualsIgnoreCase(a.name(), Attribute)) {
                    Value = a.value();
                    return false;  // found: stop the walk
                }
            }
            return true;
        }
    } finder;
    finder.Element = element;
    finder.Attribute = attribute;
    // The walk needs a non-const document in pugixml; the finder only reads, so the caller's
    // document stays unchanged.
    const_cast<pugi::xml_document&>(doc).traverse(finder);
    return finder.Value;
}

// Tokens split at every run of white space and commas.
std::vector<std::string_view> Tokens(std::string_view text) {
    // The views point into the caller's text, which must outlive them. Empty tokens never appear:
    // "1, ,2" gives "1" and "2".
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (IsSpace(text[i]) || text[i] == ',')) ++i;
        const size_t start = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != ',') ++i;
        // Separators at the end of the text leave nothing after them, so start equals i and no
        // token is added.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Tokens that are not finite numbers are dropped and the rest close up, unlike in ReadPointList,
// where the pairing must hold.
std::vector<double> Numbers(std::string_view text) {
    std::vector<double> out;
    for (auto t : Tokens(text)) {
        double v;
        if (ParseFiniteInvariant(t, v)) out.push_back(v);
    }
    return out;
}

// The letters that end one command's parameters and begin the next. The letter e is not among
// them, so an exponent as in "1e-3" stays inside its number.
bool IsCommandLetter(char c) {
    switch (c) {
        case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'Z': case 'z':
        case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a':
            return true;
        default:
            return false;
    }
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// Pairs are fixed by token position before anything is parsed, so one bad token costs its own pair
// and does not shift the rest: "1,2 x,3 4,5" gives (1,2) and (4,5). An odd token at the end is
// ignored.
OutlinePoints PatternLibraryService::ReadPointList(std::string_view text) {
    OutlinePoints out;
    const auto tokens = Tokens(text);
    for (size_t k = 0; k + 1 < tokens.size(); k += 2) {
        double x, y;
        if (ParseFiniteInvariant(tokens[k], x) && ParseFiniteInvariant(tokens[k + 1], y)) out.emplace_back(x, y);
    }
    return out;
}

// Walks the path command by command, with cx and cy holding the current point between them. Text
// before the first command letter is skipped. "M 1 2 H 5 v 3" gives (1,2), (5,2) and (5,5).
OutlinePoints PatternLibraryService::ReadPathData(std::string_view d) {
    OutlinePoints out;
    double cx = 0, cy = 0;
    size_t i = 0;
    while (i < d.size() && !IsCommandLetter(d[i])) ++i;
    while (i < d.size()) {
        const char cmd = d[i++];
        const size_t start = i;
        while (i < d.size() && !IsCommandLetter(d[i])) ++i;
        const std::string_view params = d.substr(start, i - start);
        // Marks where this command's points begin, so the finite check below looks at new points
        // only.
        const size_t before = out.size();
        switch (cmd) {
            case 'M': case 'L':
                for (auto [x, y] : ReadPointList(params)) {
                    cx = x;
                    cy = y;
                    out.emplace_back(cx, cy);
                }
                break;
            // Each pair is relative to the point before it, not to the start of the command: from
            // (0,0), "m 1 1 2 0" gives (1,1) and then (3,1).
            case 'm': case 'l':
                for (auto [x, y] : ReadPointList(params)) {
                    cx += x;
                    cy += y;
                    out.emplace_back(cx, cy);
                }
                break;
            // One number moves one axis and the other keeps its value; several numbers give one
            // point each.
            case 'H': case 'h': case 'V': case 'v':
                for (double n : Numbers(params)) {
                    if (cmd == 'H') cx = n;
                    else if (cmd == 'h') cx += n;
                    else if (cmd == 'V') cy = n;
                    else cy += n;
                    out.emplace_back(cx, cy);
                }
                break;
            default:
                break;  // closing, curves and arcs add nothing
        }
        // Relative steps can add up past the double range: such an outline has
        // no shape to keep.
        for (size_t k = before; k < out.size(); ++k)
            if (!std::isfinite(out[k].first) || !std::isfinite(out[k].second)) return {};
    }
    return out;
}

OutlinePoints PatternLibraryService::ExtractOutlinePoints(std::string_view svg) {
    pugi::xml_document doc;
    // Entities and character references are expanded in attribute values;
    // nothing outside the text is ever loaded. A file that breaks off keeps
    // what was read before the break, so a missing end tag still counts.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_utf8);
    if (parsed.status == pugi::status_bad_attribute) {
        // The attribute being read when the text broke off is incomplete: the
        // last attribute of the last element read.
        pugi::xml_node last = doc;
        while (last.last_child()) last = last.last_child();
        // Without this, a list cut in the middle of a number could pass as a complete, wrong
        // outline. The element itself stays, so the search can go on to another one.
        if (last.type() == pugi::node_element && last.last_attribute()) last.remove_attribute(last.last_attribute());
    }
    // A polygon wins over a path even when the path comes first in the document. The path is tried
    // only when no polygon has a points attribute, not when its points turn out unusable.
    if (auto points = FirstAttribute(doc, "polygon", "points")) return ReadPointList(*points);
    if (auto d = FirstAttribute(doc, "path", "d")) return ReadPathData(*d);
    return {};
}

// Centres the outline and scales both axes by the same factor, so its proportions stay and the
// longer side spans -1 to 1. Y is negated, as SVG counts it downwards. For (0,0), (10,0), (10,4)
// the half extents are 5 and 2 and the scale is 0.2, giving (-1,0.4), (1,0.4), (1,-0.4).
OutlinePoints PatternLibraryService::NormaliseToUnitBox(const OutlinePoints& points) {
    if (points.empty()) return {};
    double minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (auto [x, y] : points) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Offsets from the minimum first, so a small outline far from the origin
    // keeps its precision; in halves, so extents near the double range do not
    // overflow.
    const double rawHalfWidth = maxX * 0.5 - minX * 0.5, rawHalfHeight = maxY * 0.5 - minY * 0.5;
    // The lower bound keeps the division defined when all points coincide; such an outline
    // collapses to the centre.
    const double scale = 1 / std::max({rawHalfWidth, rawHalfHeight, 0.5e-6});
    OutlinePoints out;
    out.reserve(points.size());
    for (auto [x, y] : points) {
        const double u = (x * 0.5 - minX * 0.5) - rawHalfWidth * 0.5;
        const double v = (y * 0.5 - minY * 0.5) - rawHalfHeight * 0.5;
        // The clamp removes rounding that would put an edge point just outside the box.
        out.emplace_back(std::clamp(u * 2 * scale, -1.0, 1.0), std::clamp(-v * 2 * scale, -1.0, 1.0));
    }
    return out;
}

// A run of other characters becomes one hyphen, while hyphens in the name are kept as they are:
// "My  Star!" gives "my-star". Bytes outside ASCII count as other characters. The result is empty
// when no letter or digit is left, and the caller must supply a name then.
std::string PatternLibraryService::MakeSlug(std::string_view displayName) {
    if (IsBlank(displayName)) return {};
    std::string_view name = TrimWhite(displayName);
    std::string out;
    bool pendingHyphen = false;
    for (char raw : name) {
        const char c = AsciiLower(raw);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!keep) {
            pendingHyphen = true;
            continue;
        }
        if (pendingHyphen) out += '-';
        pendingHyphen = false;
        out += c;
    }
    if (pendingHyphen) out += '-';
    // Cutting comes before trimming, so a cut that lands just after a hyphen does not leave it at
    // the end.
    if (out.size() > MaxSlugLength) out.resize(MaxSlugLength);
    const size_t first = out.find_first_not_of('-');
    if (first == std::string::npos) return {};
    const size_t last = out.find_last_not_of('-');
    return out.substr(first, last - first + 1);
}

// Gives none for fewer than three points, the least that can enclose an area. The display name
// starts out as the id; Import replaces it afterwards.
std::optional<Models::UserPattern> PatternLibraryService::ReadPattern(std::string_view id, std::string_view svg,
                                                                       std::string_view path) {
    OutlinePoints points = ExtractOutlinePoints(svg);
    if (points.size() < 3) return std::nullopt;
    Models::UserPattern p;
    p.Id = std::string(id);
    p.DisplayName = std::string(id);
    p.SourcePath = std::string(path);
    p.Polygon = NormaliseToUnitBox(points);
    return p;
}

// Worked out anew on each call, so a changed setting is seen at once. The normal form matters
// because EnsureLoaded and Delete compare paths.
fs::path PatternLibraryService::PatternsFolderPath() const {
    // The model library's own rule for the folder setting, so the two never disagree.
    return (LibraryService(settings_).FolderPath() / std::string(SubFolderName)).lexically_normal();
}

// Must run after anything is added to the list. It moves elements, so pointers and references into
// the list no longer name the same pattern afterwards.
void PatternLibraryService::Sort() {
    std::stable_sort(patterns_.begin(), patterns_.end(), [](const Models::UserPattern& a, const Models::UserPattern& b) {
        return SettingsTextLess{}(a.DisplayName, b.DisplayName);
    });
}

void PatternLibraryService::EnsureLoaded() {
    const fs::path folder = PatternsFolderPath();
    // A library folder moved in the settings has patterns of its own: read them.
    if (loaded_ && folder == loadedFolder_) return;
    // Set before reading, so a missing folder counts as loaded and empty and is not looked up
    // again until the path changes.
    loaded_ = true;
    loadedFolder_ = folder;
    patterns_.clear();
    skipped_.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    fs::directory_iterator it(folder, ec), end;
    // The error code form does not throw; a listing that fails midway ends the loop and keeps the
    // patterns read so far.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path file = it->path();
        const std::string name = file.filename().string();
        // The match is case-sensitive, and a file named with the extension alone is passed over,
        // since its id would be empty.
        if (!EndsWith(name, Extension) || name.size() == Extension.size()) continue;
        std::error_code fe;
        if (!it->is_regular_file(fe) || fe) continue;
        Result<std::string> text = ReadFileBounded(file, MaxSvgBytes);
        if (!text) {
            // A file that vanished between listing and reading is simply gone, so it is not
            // reported as skipped.
            if (!text.Is(ErrorKind::NotFound)) skipped_.push_back({name, text.Message()});
            continue;
        }
        const std::string id = name.substr(0, name.size() - Extension.size());
        if (auto p = ReadPattern(id, *text, file.string())) patterns_.push_back(std::move(*p));
        else skipped_.push_back({name, std::string(NoOutlineError)});
    }
    Sort();
}

const std::vector<Models::UserPattern>& PatternLibraryService::All() {
    EnsureLoaded();
    return patterns_;
}

// The pointer leads into the list itself: do not keep it across an Import, a Delete or a call that
// reloads after the folder changed. Null means no match.
const Models::UserPattern* PatternLibraryService::FindById(std::string_view id) {
    EnsureLoaded();
    for (const auto& p : patterns_)
        if (SettingsTextEquals(p.Id, id)) return &p;
    return nullptr;
}

const std::vector<PatternSkippedFile>& PatternLibraryService::Skipped() {
    EnsureLoaded();
    return skipped_;
}

// On success error is empty and the result is a copy of the stored pattern; on failure error holds
// the reason and the list is unchanged.
std::optional<Models::UserPattern> PatternLibraryService::Import(std::string_view displayName,
                                                                 std::string_view svgText, std::string& error) {
    error.clear();
    // Loading first matters: a load after the write would find the new file as well, and the
    // pattern would then be listed twice.
    EnsureLoaded();
    if (svgText.size() > MaxSvgBytes) {
        error = std::string(TooLargeError);
        return std::nullopt;
    }
    std::string slug = MakeSlug(displayName);
    if (slug.empty()) slug = std::string(DefaultStem);

    const fs::path folder = PatternsFolderPath();
    if (FolderResult made = UserFolders::Ensure(folder); !made) {
        error = made.Message();
        return std::nullopt;
    }
    // The outline is checked before anything is written, so a refused SVG leaves no file.
    if (ExtractOutlinePoints(svgText).size() < 3) {
        error = std::string(NoOutlineError);
        return std::nullopt;
    }
    std::optional<std::string> stem;
    // The first free name wins: with "star" and "star-2" taken, n reaches 3 and the stem is
    // "star-3".
    for (int n = 1; n <= LastStemNumber && !stem; ++n) {
        std::string candidate = n == 1 ? slug : slug + "-" + std::to_string(n);
        std::error_code ec;
        // Looks at the entry itself without following links, so a link whose target is missing
        // still counts as a taken name.
        const auto st = fs::symlink_status(folder / (candidate + std::string(Extension)), ec);
        if (!fs::exists(st)) stem = std::move(candidate);
    }
    if (!stem) {
        error = std::string(NoFreeNameError);
        return std::nullopt;
    }
    // The stem is [a-z0-9-] only; the whitelist path keeps it inside the folder all the same.
    const fs::path file = SafeFilePath(folder, *stem, Extension, DefaultStem);
    if (Status w = WriteFileAtomic(file, svgText); !w) {
        error = w.Message();
        return std::nullopt;
    }
    auto pattern = ReadPattern(*stem, svgText, file.string());
    if (!pattern) {  // cannot happen after the check above; kept for safety
        std::error_code ec;
        fs::remove(file, ec);
        error = std::string(NoOutlineError);
        return std::nullopt;
    }
    // The given name is held in memory only; the file keeps the SVG text as it came, and a later
    // load shows the stem instead.
    if (!IsBlank(displayName)) pattern->DisplayName = std::string(TrimWhite(displayName));
    patterns_.push_back(*pattern);
    // The list is complete and in order before the handlers run, so they can query it right away.
    Sort();
    RaiseChanged();
    return pattern;
}

bool PatternLibraryService::Delete(std::string_view id) {
    EnsureLoaded();
    auto it = std::find_if(patterns_.begin(), patterns_.end(),
                           [&](const Models::UserPattern& p) { return SettingsTextEquals(p.Id, id); });
    if (it == patterns_.end()) return false;
    // Only a file named after the pattern's own id, directly in the patterns folder, is deleted.
    if (auto own = PathInsideFolder(PatternsFolderPath(), it->Id + std::string(Extension))) {
        std::error_code ec;
        if (fs::path(it->SourcePath).lexically_normal() == own->lexically_normal()) fs::remove(*own, ec);
    }
    patterns_.erase(it);
    RaiseChanged();
    return true;
}

// The returned token is the only handle for unsubscribing. The lock covers the counter as well, so
// two subscribers cannot get the same one.
uint64_t PatternLibraryService::SubscribeChanged(ChangedHandler handler) {
    std::lock_guard lock(handlersMutex_);
    const uint64_t token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void PatternLibraryService::UnsubscribeChanged(uint64_t token) {
    std::lock_guard lock(handlersMutex_);
    // A token that is unknown or already removed matches nothing and does no harm.
    std::erase_if(handlers_, [&](const auto& h) { return h.first == token; });
}

void PatternLibraryService::RaiseChanged() {
    // Handlers run from a copy after the lock is released, so one may subscribe or unsubscribe
    // without blocking on the mutex. A handler removed during the round can therefore still be
    // called once more.
    std::vector<ChangedHandler> copy;
    {
        std::lock_guard lock(handlersMutex_);
        for (const auto& h : handlers_) copy.push_back(h.second);
    }
    for (auto& h : copy)
        if (h) h();
}

}  // namespace Kelmora::Services
