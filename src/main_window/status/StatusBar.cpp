/*
 * Draws the status row as one footer of cells with separators between them, read afresh from the
 * component's parameters on each render. Local helpers open the cells and format the numbers, and
 * two static functions turn the mode values into readable words. The status message comes last and
 * appears only when there is one.
 */
#include "main_window/status/StatusBar.h"

#include "main_window/common/DropdownTables.h"
#include "main_window/status/StatusIds.h"

#include <cctype>

namespace Kelmora::Components::Layout {

using namespace Platform;
namespace Ids = StatusIds;

std::string StatusBar::DisplayModeText(const std::string& key) {
    std::string s = key;
    // The cast to unsigned char is needed because toupper is undefined for negative char values;
    // an empty key stays empty.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

std::string StatusBar::ModeText(Models::ModelingMode mode) {
    // The mode picker's own words, not the member name ("ImageBased").
    for (const auto& row : *DropdownTables::Get().ModeItems)
        if (row.Value == mode) return row.Label;
    // Reached only when the picker's table has no row for the mode, so such a mode still shows a
    // name.
    return std::string(Models::EnumName(mode));
}

void StatusBar::BuildRenderTree(RenderTreeBuilder& b) {
    const NumberCulture culture{DecimalSeparator};
    // Products of scales carry rounding noise (180 × 1.2 is 216.00000000000003).
    auto millimetres = [&](double v) { return FormatFixed(v, 0, 1, culture); };
    auto number = [&](double v) { return FormatFixed(v, 0, 3, culture); };
    auto separator = [&] { b.AddMarkupContent(MarkupString("<span class=\"status-sep\" aria-hidden=\"true\">|</span>")); };
    // Leaves the div open, so the caller can still add attributes such as the tooltip before the
    // content, and must close it itself.
    auto cell = [&](std::string_view id) {
        b.OpenElement("div");
        b.AddAttribute("class", Ids::CellClass);
        b.AddAttribute("id", id);
    };

    b.OpenElement("footer");
    b.AddAttribute("class", Ids::BarClass);
    b.AddAttribute("id", Ids::Bar);
    b.AddMarkupContent(MarkupString("<span class=\"status-icon\" aria-hidden=\"true\">&#9673;</span>"));

    cell(Ids::Document);
    b.AddAttribute("title", Dirty ? std::string(Ids::UnsavedTooltip) : std::string());
    b.AddContent(Name.Get());
    if (Dirty) b.AddContent(Ids::UnsavedMarker);
    b.CloseElement();
    separator();

    cell(Ids::Height);
    b.AddContent(std::string(Ids::HeightLabel) + millimetres(Height));
    b.CloseElement();
    separator();

    cell(Ids::Scale);
    b.AddContent(std::string(Ids::ScaleLabel) + number(ScaleX) + std::string(Ids::Times) + number(ScaleY) +
                 std::string(Ids::Times) + number(ScaleZ));
    b.CloseElement();
    separator();

    cell(Ids::Mode);
    b.AddContent(ModeText(Mode.Get()));
    b.CloseElement();
    separator();

    cell(Ids::Display);
    b.AddContent(DisplayModeText(DisplayMode));
    b.CloseElement();

    // The separator is drawn inside the test, so an empty message leaves no stray bar at the end
    // of the row.
    if (!StatusText->empty()) {
        separator();
        cell(Ids::Text);
        b.AddAttribute("role", "status");
        b.AddAttribute("style", "flex:1;overflow:hidden;text-overflow:ellipsis;white-space:nowrap");
        b.AddContent(StatusText.Get());
        b.CloseElement();
    }
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
