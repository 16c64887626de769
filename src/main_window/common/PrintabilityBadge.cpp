/*
 * Turns a printability issue into a coloured glyph with a tooltip. PrintabilityBadges::For wraps a
 * field in a fragment, and the fragment looks up the first issue only when it is drawn, through
 * RenderPrintabilityBadge.
 */
#include "main_window/common/PrintabilityBadge.h"

namespace Kelmora::Components::Layout {

using Models::WarningSeverity;

std::string_view SeverityGlyph(WarningSeverity s) {
    switch (s) {
        case WarningSeverity::Critical: return SeverityGlyphs::Grave;
        case WarningSeverity::Warning: return SeverityGlyphs::Warning;
        default: return SeverityGlyphs::Default;
    }
}

std::string_view SeverityLook(WarningSeverity s) {
    switch (s) {
        case WarningSeverity::Critical: return StateLooks::Grave;
        case WarningSeverity::Warning: return StateLooks::Warning;
        default: return StateLooks::Default;
    }
}

std::string BadgeTooltip(const Services::PrintabilityIssue& issue) {
    std::string text = issue.Title;
    text += BadgeTitleSeparator;
    text += issue.Message;
    // A suggestion may be absent or present but empty; both leave out its heading. Title "Thin"
    // and message "Add clay" then give "Thin: Add clay".
    if (issue.Suggestion && !issue.Suggestion->empty()) {
        text += BadgeSuggestionSeparator;
        text += *issue.Suggestion;
    }
    return text;
}

void RenderPrintabilityBadge(Platform::RenderTreeBuilder& b, const Models::CeramicModel* model,
                             const Services::PrintabilityCheck& check, std::string_view field) {
    const auto issue = check.FirstIssueForField(model, field);
    if (!issue) return;
    // For a warning this yields "color:#b26a00;margin-left:4px;cursor:help".
    std::string style(StateLooks::Prefix);
    style += SeverityLook(issue->Severity);
    style += BadgeStyleSuffix;
    b.OpenElement("span");
    b.AddAttribute("style", style);
    b.AddAttribute("title", BadgeTooltip(*issue));
    b.AddContent(SeverityGlyph(issue->Severity));
    b.CloseElement();
}

RenderFragment PrintabilityBadges::For(std::string_view field) const {
    // The result is an empty function, which throws when called, so test it before drawing.
    if (!Model) return {};
    return MakePrintabilityBadge([model = Model] { return model; }, Check, std::string(field));
}

// The fragment owns its copy of field but only borrows check, which must outlive it. The model is
// fetched anew on each draw.
RenderFragment MakePrintabilityBadge(std::function<const Models::CeramicModel*()> model,
                                     const Services::PrintabilityCheck* check, std::string field) {
    return [model = std::move(model), check, field = std::move(field)](Platform::RenderTreeBuilder& b) {
        if (!check || !model) return;
        RenderPrintabilityBadge(b, model(), *check, field);
    };
}

}  // namespace Kelmora::Components::Layout
