/*
 * Draws the library as a save button, a folder row and one card per saved design, all from a props
 * struct handed in for each render. RenderLibraryTab writes the frame and then either calls Card
 * for each entry or shows a note. Card relies on the three free functions above it for the
 * picture, the date and the current mark. Nothing is kept here between renders: clicks go to the
 * library port and folder edits to the settings commands, so both must outlive the handlers.
 * Elements are opened and closed by hand, so every branch has to close what it opened.
 */
#include "main_window/side_panel/library/LibraryTab.h"

#include "editors/FieldRows.h"
#include "workflow/ModelLibraryPort.h"
#include "workflow/SettingsCommands.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Kelmora::Components::Layout {

using Platform::RenderTreeBuilder;
using Platform::Task;
using Services::LibraryEntry;

// The match is exact, letter case included, and looks at the prefix alone. The PNG prefix is 22
// characters long and the size test is strict, so a URL of just those 22 characters gives false
// and one with a single character more gives true.
bool IsShownThumbnail(std::string_view url) {
    for (std::string_view prefix : {std::string_view("data:image/png;base64,"), std::string_view("data:image/jpeg;base64,")})
        if (url.size() > prefix.size() && url.substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::string LibraryDateText(const Models::DateTime& t) {
    // Floor rounds towards the past, also before 1970: half a second before the epoch becomes -1,
    // where a plain cast would give 0 and move the time forward.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(t.Time).time_since_epoch().count();
    const std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // An unspecified value holds its wall-clock fields as if they were UTC.
    const bool ok = t.Kind == Models::DateTimeKind::Unspecified ? gmtime_r(&tt, &tm) != nullptr
                                                                : localtime_r(&tt, &tm) != nullptr;
    // A time the C library cannot convert yields an empty text, and the card's date then stays
    // blank.
    if (!ok) return {};
    char buf[64];
    // The tm fields count years from 1900 and months from 0, so tm_year 124 with tm_mon 0 prints
    // as 2024-01.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return buf;
}

// Compares byte by byte after the sizes are known to be equal, which also keeps the index valid in
// both strings. The cast to unsigned char is needed because tolower is undefined for negative
// values, which a plain char can hold in a path with accented letters.
bool IsCurrentEntry(const LibraryEntry& entry, const std::optional<LibraryEntry>& loaded) {
    if (!loaded) return false;
    const std::string& a = loaded->ProjectPath;
    const std::string& b = entry.ProjectPath;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

namespace {

// The index goes into the element ids only, so ids follow the position in the list while the
// handlers act on the entry itself.
void Card(RenderTreeBuilder& b, const LibraryTabProps& p, const LibraryEntry& e, size_t i) {
    // A null pointer and an empty optional both mean that no card is marked.
    const bool current = p.Loaded && IsCurrentEntry(e, *p.Loaded);
    b.OpenElement("div");
    b.AddAttribute("id", LibraryIds::CardId(i));
    b.AddAttribute("class", current ? "library-card current" : "library-card");
    b.AddAttribute("style", "display:flex;align-items:center;gap:8px;cursor:pointer");
    // The handler runs after this render, so it holds its own copy of the entry and not the
    // reference, which could be stale once the list changes.
    b.OnClick([library = p.Library, e]() { return library->LoadFromLibrary(e); });
    // The card's picture and words as one button, so the keyboard reaches the entry; its click
    // rises to the card's.
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", "library-card-open");
    b.AddAttribute("title", "Open " + e.Name);
    // Points at the text inside the optional to avoid copying a possibly long data URL; null
    // stands for an entry without a thumbnail.
    const std::string* url = e.ThumbnailDataUrl ? &*e.ThumbnailDataUrl : nullptr;
    if (url && IsShownThumbnail(*url)) {
        b.OpenElement("img");
        b.AddAttribute("class", "library-thumb");
        b.AddAttribute("src", *url);
        // The empty alternative text marks the picture as decoration, since the name follows as
        // text in the same button.
        b.AddAttribute("alt", "");
        b.AddAttribute("draggable", "false");
        b.AddAttribute("style", "width:48px;height:48px;object-fit:cover;border-radius:4px");
        b.CloseElement();
    } else {
        b.OpenElement("div");
        b.AddAttribute("class", "library-thumb-placeholder");
        b.AddContent("⚱");
        b.CloseElement();
    }
    b.OpenElement("div");
    b.AddAttribute("class", "library-card-text");
    b.OpenElement("div");
    b.AddAttribute("class", "library-card-name");
    if (current) b.Element("span", [&] {
        b.AddAttribute("class", "library-current-marker");
        b.AddContent("● ");
    });
    b.AddContent(e.Name);
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", "library-card-meta");
    if (!e.Category.empty()) {
        b.AddContent(e.Category);
        b.AddContent(" · ");
    }
    b.AddContent(LibraryDateText(e.ModifiedAt));
    b.CloseElement();
    b.CloseElement();
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", LibraryIds::DeleteId(i));
    b.AddAttribute("class", "panel-small-button");
    b.AddAttribute("title", "Delete from the library");
    b.AddAttribute("aria-label", "Delete " + e.Name);
    b.AddAttribute("style", "margin-left:auto");
    // Without the stopped propagation the click would rise to the card and also load the entry
    // that is being deleted.
    b.OnClick([library = p.Library, e]() { return library->RemoveFromLibrary(e); }, {.StopPropagation = true});
    b.AddContent("✕");
    b.CloseElement();
    b.CloseElement();
}

}  // namespace

void RenderLibraryTab(RenderTreeBuilder& b, const LibraryTabProps& p) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-card");
    b.AddAttribute("id", LibraryIds::Section);
    b.OpenElement("div");
    b.AddAttribute("class", "panel-card-head");
    b.Element("h3", [&] { b.AddContent("Model library"); });
    Fields::Button(b, {.Id = LibraryIds::Save, .Text = "Save to library",
                       .OnClick = [library = p.Library] { return library->SaveToLibrary(); }, .Class = "panel-action-button"});
    b.CloseElement();

    b.OpenElement("div");
    b.AddAttribute("class", "panel-card-body");
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field panel-wide library-folder-row");
    b.OpenElement("label");
    b.AddAttribute("class", "panel-label");
    b.AddAttribute("for", LibraryIds::Folder);
    b.AddContent(p.FolderLabel);
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", "library-folder-controls");
    b.OpenElement("input");
    b.AddAttribute("type", "text");
    b.AddAttribute("id", LibraryIds::Folder);
    b.AddAttribute("class", "library-folder-text");
    b.AddAttribute("spellcheck", "false");
    b.AddAttribute("value", p.FolderPath);
    Services::SettingsCommands* settings = p.Settings;
    if (settings)
        b.OnChange([settings](const Platform::ChangeEventArgs& e) {
            std::optional<std::string> text;
            // An event without a value stays nullopt and so differs from a cleared field, which
            // arrives as an empty string.
            if (const std::string* t = e.Text()) text = *t;
            return settings->OnLibraryFolderChanged(std::move(text));
        });
    b.CloseElement();
    Fields::Button(b, {.Id = LibraryIds::Browse, .Text = p.BrowseLabel, .Title = p.BrowseTitle, .OnClick = settings ? Fields::Then([settings] { return settings->BrowseLibraryFolder(); }) : nullptr,
                       .Class = "panel-small-button"});
    Fields::Button(b, {.Id = LibraryIds::Reset, .Text = "\xE2\x86\xBA", .Title = p.ResetTitle, .OnClick = settings ? Fields::Then([settings] { return settings->ResetLibraryFolderToDefault(); }) : nullptr,
                       .Class = "panel-small-button", .AriaLabel = p.ResetTitle});  // ↺
    b.CloseElement();
    b.CloseElement();
    // A list that was not supplied is treated like an empty one, so the loop below can dereference
    // the pointer.
    if (!p.Entries || p.Entries->empty()) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddAttribute("id", LibraryIds::Empty);
        b.AddContent("The library is empty. Save a design to keep it here.");
        b.CloseElement();
    } else {
        for (size_t i = 0; i < p.Entries->size(); ++i) Card(b, p, (*p.Entries)[i], i);
    }
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
