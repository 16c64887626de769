/*
 * Shows the help chapters in a dialog and loads the selected one. Automatic loads, clicks in the
 * chapter list and links followed by the page meet in SelectChapter, which sets the slug, the
 * loading flag and the chapter text that the render method reads. A sequence number lets the
 * newest selection win when loads overlap. The loaded text survives closing, so a reopened viewer
 * shows it again without a new load.
 */
#include "app/help/HelpViewer.h"

#include "app/help/DocumentationService.h"
#include "app/help/HelpIds.h"
#include "app/localization/LocalizationService.h"

#include <algorithm>
#include <cctype>

namespace Kelmora::Components {

namespace Ids = HelpIds;
using Platform::Task;

namespace {
// An opening loads its chapter, and tries once more when that fails; a chapter the user picks
// always loads.
constexpr int AutomaticLoadsPerOpening = 2;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

// Works on a lowercased copy, so letter case in the markup does not matter. It first looks for
// fixed fragments anywhere in the text, then for attributes whose names start with "on". A single
// hit rejects the whole chapter; nothing is stripped out.
bool HelpViewer::LooksSafe(std::string_view html) {
    const std::string s = Lower(html);
    for (const char* bad : {"<script", "<iframe", "<object", "<embed", "javascript:", "<form", "<style", "<link", "<meta"})
        if (s.find(bad) != std::string::npos) return false;
    // Event handler attributes: " on" followed by letters and "=".
    for (size_t at = s.find("on"); at != std::string::npos; at = s.find("on", at + 2)) {
        // "on" counts only at the start of a word, so the one inside "button" is skipped. The test
        // for position 0 must come first, since s[at - 1] would otherwise read before the text.
        if (at == 0 || !(std::isspace(static_cast<unsigned char>(s[at - 1])) || s[at - 1] == '/' || s[at - 1] == '"' || s[at - 1] == '\''))
            continue;
        size_t i = at + 2;
        while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        // For onclick= inside a p tag, i stops at the equals sign and the last '<' is the tag's
        // own, so the chapter is rejected. In a paragraph reading "online = yes" the tag's '>'
        // comes after its '<', so the words pass as plain text.
        if (i > at + 2 && i < s.size() && s[i] == '=') {
            // Inside a tag only: the last '<' before it is after the last '>'.
            size_t lt = s.rfind('<', at), gt = s.rfind('>', at);
            if (lt != std::string::npos && (gt == std::string::npos || lt > gt)) return false;
        }
    }
    return true;
}

void HelpViewer::OnInitialized() {
    docs_ = &Service<Services::DocumentationService>();
    // The localization service may be absent; T then shows the keys themselves.
    loc_ = TryService<Services::LocalizationService>();
    slug_ = Services::DocumentationService::Chapters().front().Slug;
}

std::string HelpViewer::T(std::string_view key) const { return loc_ ? std::string(loc_->Text(key)) : std::string(key); }

Task<void> HelpViewer::OnParametersSetAsync() {
    const bool visible = Visible.Get();
    // Only the change from hidden to visible resets the count, so other parameter updates during
    // one opening grant no further attempts.
    if (visible && !wasVisible_) automaticLoads_ = 0;  // a new opening
    wasVisible_ = visible;
    if (loading_) co_return;
    // The conditions are read again after each load, because the viewer may have been closed or
    // disposed while waiting. If the first load fails, the count is 1 and html_ is still empty, so
    // a second runs; after that the count of 2 ends the loop.
    while (Visible.Get() && !html_ && automaticLoads_ < AutomaticLoadsPerOpening && !IsDisposed()) {
        ++automaticLoads_;
        co_await SelectChapter(slug_);
    }
}

Task<void> HelpViewer::SelectChapter(std::string slug) {
    slug_ = slug;
    loading_ = true;
    // If chapter A takes number 1 and chapter B number 2 before A arrives, A finds loadSeq_ at 2
    // and leaves without touching html_ or loading_. The loading flag then stays set until B's own
    // answer clears it.
    const std::uint64_t seq = ++loadSeq_;
    StateHasChanged();
    std::optional<std::string> html = co_await docs_->GetChapterHtmlAsync(slug);
    if (seq != loadSeq_) co_return;  // a later selection wins
    // Rejected markup is handled like a failed load, and the chapter shown before is dropped too,
    // so old text never stands under the new slug.
    if (html && !LooksSafe(*html)) html.reset();
    html_ = std::move(html);
    loading_ = false;
    StateHasChanged();
}

// The page calls this by the name registered in OnAfterRenderAsync, so the two must stay equal. A
// slug outside the chapter list ends in the failure view, with no list entry marked as selected.
Task<void> HelpViewer::NavigateToChapter(std::string slug) { co_await SelectChapter(std::move(slug)); }

Task<void> HelpViewer::Close() {
    if (OnClosed.HasDelegate()) co_await OnClosed.InvokeAsync();
}

Task<void> HelpViewer::OnBackdropClick() { co_await Close(); }

Task<void> HelpViewer::OnAfterRenderAsync(bool firstRender) {
    // One reference serves the viewer's whole life. The first render may draw nothing because
    // Visible is still false, so the page is given a selector and not an element.
    if (!firstRender) co_return;
    ref_ = Js().CreateReference(*this, {Platform::Method("NavigateToChapter", &HelpViewer::NavigateToChapter)});
    try {
        co_await Js().InvokeVoidAsync("page.attachHelpLinks", ref_, Ids::LinkScope);
    } catch (...) {
    }
}

void HelpViewer::Dispose() {
    try {
        // The page is told to detach before the reference it calls through is released. ref_ is
        // still empty when the viewer goes before its first render has completed.
        Js().InvokeFireAndForget("page.detachHelpLinks");
    } catch (...) {
    }
    if (ref_) ref_->Release();
}

void HelpViewer::BuildRenderTree(Platform::RenderTreeBuilder& b) {
    if (!Visible.Get()) return;
    b.OpenElement("div");
    b.AddAttribute("id", Ids::Backdrop);
    b.AddAttribute("class", "modal-backdrop help-backdrop");
    b.OnClick([this]() -> Task<void> { co_await OnBackdropClick(); });

    b.OpenElement("div");
    b.AddAttribute("id", Ids::Dialog);
    b.AddAttribute("class", "modal help-dialog");
    b.AddAttribute("role", "dialog");
    b.AddAttribute("aria-modal", "true");
    b.AddAttribute("aria-labelledby", Ids::Title);
    // Without this, a click inside the dialog would bubble up to the backdrop and close the
    // viewer.
    b.SetEventOptions("click", {.StopPropagation = true});

    b.OpenElement("div");
    b.AddAttribute("class", "help-header");
    b.Element("h2", [&] {
        b.AddAttribute("id", Ids::Title);
        b.AddContent(T("help.title"));
    });
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", Ids::Close);
    b.AddAttribute("class", "help-close");
    b.AddAttribute("aria-label", T("help.close"));
    b.AddAttribute("autofocus");
    b.OnClick([this]() -> Task<void> { co_await Close(); });
    b.AddContent("×");
    b.CloseElement();
    b.CloseElement();

    b.OpenElement("div");
    b.AddAttribute("class", "help-body");
    b.OpenElement("nav");
    b.AddAttribute("id", Ids::ChapterList);
    b.AddAttribute("class", "help-chapters");
    b.AddAttribute("aria-label", T("help.chapters"));
    for (const auto& c : Services::DocumentationService::Chapters()) {
        // slug_ changes as soon as a load starts, so the highlight moves before the chapter's text
        // arrives.
        const bool selected = c.Slug == slug_;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", std::string(Ids::ChapterPrefix) + c.Slug);
        b.AddAttribute("class", selected ? std::string(Ids::ChapterClass) + std::string(Ids::SelectedSuffix) : std::string(Ids::ChapterClass));
        if (selected) b.AddAttribute("aria-current", "page");
        b.OnClick([this, slug = c.Slug]() -> Task<void> { co_await SelectChapter(slug); });
        b.AddContent(c.Title);
        b.CloseElement();
    }
    b.CloseElement();

    b.OpenElement("div");
    b.AddAttribute("id", Ids::Content);
    b.AddAttribute("class", "help-content");
    b.AddAttribute("tabindex", "-1");
    b.OnClick([] {});
    // Loading is tested first because html_ still holds the previous chapter until the new one is
    // in.
    if (loading_) {
        b.Element("p", [&] {
            b.AddAttribute("id", Ids::Loading);
            b.AddAttribute("class", "help-loading");
            b.AddContent(T("help.loading"));
        });
    } else if (!html_) {
        b.OpenElement("div");
        b.AddAttribute("id", Ids::Failure);
        b.AddAttribute("class", "help-failure");
        b.Element("p", [&] { b.AddContent(T("help.failed")); });
        // LastError is empty when the document was fetched but LooksSafe refused it; only the
        // general message appears then.
        if (!docs_->LastError().empty()) {
            b.Element("p", [&] {
                b.AddAttribute("id", Ids::LastError);
                b.AddAttribute("role", "alert");
                b.AddContent(T("help.failedDetail"));
                b.AddContent(docs_->LastError());
            });
        }
        b.CloseElement();
    } else {
        b.OpenElement("article");
        b.AddAttribute("id", Ids::Document);
        b.AddAttribute("class", "help-document");
        // The text goes in as markup, not escaped. html_ is filled only in SelectChapter, after
        // LooksSafe, and any new place that sets it needs the same check.
        b.AddMarkupContent(Platform::MarkupString(*html_));
        b.CloseElement();
    }
    b.CloseElement();
    b.CloseElement();  // body
    b.CloseElement();  // dialog
    b.CloseElement();  // backdrop
}

}  // namespace Kelmora::Components
