#pragma once
// The printability badge: a glyph in a control's caption while the printability rules find an
// issue with the design field that the control edits. It keeps nothing: every render asks the
// rules again, so the badge follows each edit, plate change and loaded design.
#include "model/CeramicModel.h"
#include "platform/Ui.h"
#include "printing/Printability.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout {

// Something drawn into a caller's place in the render tree.
using RenderFragment = std::function<void(Platform::RenderTreeBuilder&)>;

// The colours through which state readouts show their state (inline style "color:<look>"):
// the badge, the analysis markers, the plate fit line and the sag readout share them.
namespace StateLooks {
inline constexpr std::string_view Prefix = "color:";
inline constexpr std::string_view Grave = "#c62828";    // grave issue, does not fit
inline constexpr std::string_view Warning = "#b26a00";  // middle level
inline constexpr std::string_view Default = "#5f6b73";  // note, unknown level
inline constexpr std::string_view Fine = "#2e7d32";     // fits, ordinary
}  // namespace StateLooks

// The markers of the three levels (the analysis rows use the same ones).
namespace SeverityGlyphs {
inline constexpr std::string_view Grave = "✖";  // in the fonts the page falls back on
inline constexpr std::string_view Warning = "⚠";
inline constexpr std::string_view Default = "ℹ";
}  // namespace SeverityGlyphs

// The glyph and look of a level: 2 grave, 1 warning, anything else the default.
std::string_view SeverityGlyph(Models::WarningSeverity s);
std::string_view SeverityLook(Models::WarningSeverity s);

// Between title and message, and before the suggestion.
inline constexpr std::string_view BadgeTitleSeparator = ": ";
inline constexpr std::string_view BadgeSuggestionSeparator = "\n\nSuggestion: ";
inline constexpr std::string_view BadgeStyleSuffix = ";margin-left:4px;cursor:help";

// The tooltip: title and message, and the suggestion when it has any text.
std::string BadgeTooltip(const Services::PrintabilityIssue& issue);

// Draws the badge for field into the open caption (a span with only its look and its tooltip), or nothing when the rules find no issue for it
// (also with no model).
void RenderPrintabilityBadge(Platform::RenderTreeBuilder& b, const Models::CeramicModel* model,
                             const Services::PrintabilityCheck& check, std::string_view field);

// A fragment that draws it later, reading the model through model (the current design at the time).
RenderFragment MakePrintabilityBadge(std::function<const Models::CeramicModel*()> model,
                                     const Services::PrintabilityCheck* check, std::string field);

// The badges a panel draws for the design at Model (the window's design record, replaced in place).
struct PrintabilityBadges {
    const Models::CeramicModel* Model = nullptr;
    const Services::PrintabilityCheck* Check = nullptr;
    // The badge of field, or none when no design was handed in.
    RenderFragment For(std::string_view field) const;
};

}  // namespace Kelmora::Components::Layout
