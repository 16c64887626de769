/*
 * Builds the source text of a JavaScript module by appending one exported constant after another
 * to a single string. Small helpers turn the C++ tables into literals: lists become arrays of
 * quoted strings, and ranges become an object keyed by payload name. The order of the calls is the
 * order in the module, so moving one changes the generated text.
 */
#include "viewer_bridge/PageRules.h"

#include "meshing/PotteryMarks.h"
#include "model/NumberFormat.h"
#include "model/RenderingSettings.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewCommands.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace Kelmora::Services::PageRules {

namespace {

// A JSON string is also a valid JavaScript literal, so dump supplies both the quotes and the
// escapes.
std::string Text(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

template <class List>
std::string TextList(const List& list) {
    std::string out = "[";
    // Only the opening bracket makes the size 1, so the first item gets no comma. An empty list
    // gives [].
    for (std::string_view s : list) out += (out.size() > 1 ? ", " : "") + Text(s);
    return out + "]";
}

template <class Ranges>
std::string RangeTable(const Ranges& ranges) {
    std::string out = "{\n";
    // PayloadName is written as a key without quotes, so it must be a valid JavaScript identifier.
    // The comma after the last entry is allowed there.
    for (const Models::RenderingValues::NumberRange& r : ranges)
        out += "  " + std::string(r.PayloadName) + ": { min: " + FormatShortest(r.Min) + ", max: " + FormatShortest(r.Max) +
               ", whole: " + (r.Whole ? "true" : "false") + " },\n";
    return out + "}";
}

}  // namespace

std::string PageModule() {
    namespace V = Models::RenderingValues;
    std::string m;
    auto line = [&](std::string_view name, const std::string& value) {
        m += "export const " + std::string(name) + " = " + value + ";\n";
    };
    m += "// Written by the build from the program's tables (src/viewer_bridge/PageRules.cpp): edit those, not this.\n\n";
    line("VIEWS", TextList(ViewNames::All));
    line("DISPLAY_MODES", TextList(DisplayModes::All));
    line("PLATE_ROUND", Text(ViewerTexts::PlateRound));
    line("PLATE_RECT", Text(ViewerTexts::PlateRectangular));
    line("UNIT_METRIC", Text(ViewerTexts::UnitMetric));
    line("UNIT_INCH", Text(ViewerTexts::UnitInch));
    m += "\n";
    line("TONE_MAPPINGS", TextList(V::ToneMappings));
    line("COLOR_SPACES", TextList(V::OutputColorSpaces));
    line("BACKGROUND_MODES", TextList(V::BackgroundModes));
    line("MATERIAL_SIDES", TextList(V::MaterialSides));
    line("SHADOW_TYPES", TextList(V::ShadowTypes));
    line("RENDERING_RANGES", RangeTable(V::Ranges));
    line("LIGHT_RANGES", RangeTable(V::LightRanges));
    line("LIGHT_COUNT", std::to_string(V::LightCount));
    m += "\n";
    line("MIN_SPLIT", FormatShortest(MinSplitPct));
    line("MAX_SPLIT", FormatShortest(MaxSplitPct));
    line("MAX_MARKS", std::to_string(PotteryMarks::MaxMarks));
    return m;
}

}  // namespace Kelmora::Services::PageRules
