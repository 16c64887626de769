/*
 * Builds a constant table of plate presets on first use and answers lookups by scanning it from
 * the top. All owns the table; Find hands out a pointer into it, while Manufacturers and
 * ByManufacturer return copies. FamilyFor builds on Find, and ApplyTo carries a row over into a
 * plate. Row order matters: the first match wins, and makers are listed as they first appear.
 */
#include "model/BuildPlate.h"

#include <algorithm>

namespace Kelmora::Models {

namespace {

// Maker texts (one per maker group of the table).
constexpr std::string_view Cube = "Cube Series";
constexpr std::string_view Rail = "Rail Series";
constexpr std::string_view Compact = "Compact Series";
constexpr std::string_view Tower = "Tower Series";
constexpr std::string_view RoundDelta = "Round Delta Series";
constexpr std::string_view Studio = "Studio Series";
constexpr std::string_view Bench = "Bench Series";
constexpr std::string_view Paste = "Paste Series";

constexpr BuildPlateShape Rect = BuildPlateShape::Rectangular;
constexpr BuildPlateShape Round = BuildPlateShape::Round;
constexpr PrinterFamily F0 = PrinterFamily::SmallNozzle;
constexpr PrinterFamily F1 = PrinterFamily::Clay;

std::vector<BuildPlatePreset> BuildTable() {
    // The numbers are width, depth, diameter and height in millimetres. Rectangular rows leave the
    // diameter 0 and round rows leave width and depth 0; the generic row fills in all four.
    auto row = [](std::string_view key, std::string_view maker, std::string_view model, BuildPlateShape shape,
                  double w, double d, double dia, double h, PrinterFamily family) {
        return BuildPlatePreset{std::string(key), std::string(maker), std::string(model), shape, w, d, dia, h,
                                family};
    };
    // The first row's width, depth and height equal the member defaults of BuildPlate, so change
    // them together. Model texts repeat between makers ("180 x 180 plate" stands under Cube and
    // Rail), so only the key identifies a row and it must stay unique.
    return {
        row(DefaultPlateKey, Cube, "256 x 256 plate A", Rect, 256, 256, 0, 256, F0),
        row("cube-256-b", Cube, "256 x 256 plate B", Rect, 256, 256, 0, 256, F0),
        row("cube-256-c", Cube, "256 x 256 plate C", Rect, 256, 256, 0, 256, F0),
        row("cube-256-d", Cube, "256 x 256 plate D", Rect, 256, 256, 0, 256, F0),
        row("cube-180", Cube, "180 x 180 plate", Rect, 180, 180, 0, 180, F0),
        row("cube-350-a", Cube, "350 x 320 plate A", Rect, 350, 320, 0, 325, F0),
        row("cube-350-b", Cube, "350 x 320 plate B", Rect, 350, 320, 0, 325, F0),
        row("rail-250-a", Rail, "250 x 210 plate, 220 high", Rect, 250, 210, 0, 220, F0),
        row("rail-360", Rail, "360 x 360 plate", Rect, 360, 360, 0, 360, F0),
        row("rail-180", Rail, "180 x 180 plate", Rect, 180, 180, 0, 180, F0),
        row("rail-250-b", Rail, "250 x 210 plate, 210 high", Rect, 250, 210, 0, 210, F0),
        row("compact-225-a", Compact, "225 x 225 plate A", Rect, 225, 225, 0, 265, F0),
        row("compact-225-b", Compact, "225 x 225 plate B", Rect, 225, 225, 0, 265, F0),
        row("compact-256", Compact, "256 x 256 plate", Rect, 256, 256, 0, 256, F0),
        row("tower-r200", Tower, "Round 200 plate", Round, 0, 0, 200, 400, F1),
        row("tower-r270", Tower, "Round 270 plate", Round, 0, 0, 270, 600, F1),
        row("tower-150-a", Tower, "150 x 150 plate A", Rect, 150, 150, 0, 300, F1),
        row("tower-150-b", Tower, "150 x 150 plate B", Rect, 150, 150, 0, 300, F1),
        row("tower-200-a", Tower, "200 x 200 plate A", Rect, 200, 200, 0, 400, F1),
        row("tower-200-b", Tower, "200 x 200 plate B", Rect, 200, 200, 0, 400, F1),
        row("tower-250", Tower, "250 x 250 plate", Rect, 250, 250, 0, 450, F1),
        row("tower-100", Tower, "100 x 100 plate", Rect, 100, 100, 0, 200, F1),
        row("tower-500", Tower, "500 x 500 plate", Rect, 500, 500, 0, 800, F1),
        row("tower-600", Tower, "600 x 600 plate", Rect, 600, 600, 0, 900, F1),
        row("tower-700", Tower, "700 x 700 plate", Rect, 700, 700, 0, 1000, F1),
        row("delta-r200", RoundDelta, "Round 200 plate", Round, 0, 0, 200, 400, F1),
        row("delta-r400", RoundDelta, "Round 400 plate", Round, 0, 0, 400, 700, F1),
        row("delta-r600", RoundDelta, "Round 600 plate", Round, 0, 0, 600, 1000, F1),
        row("studio-250", Studio, "250 x 250 plate", Rect, 250, 250, 0, 305, F1),
        row("studio-r400", Studio, "Round 400 plate", Round, 0, 0, 400, 460, F1),
        row("studio-380", Studio, "380 x 380 plate", Rect, 380, 380, 0, 480, F1),
        row("bench-200", Bench, "200 x 200 plate", Rect, 200, 200, 0, 200, F1),
        row("bench-150", Bench, "150 x 150 plate", Rect, 150, 150, 0, 180, F1),
        // This row's model text is the maker text of the tower group.
        row("paste-180", Paste, Tower, Rect, 180, 180, 0, 240, F1),
        row("paste-310", Paste, "310 x 310 plate", Rect, 310, 310, 0, 400, F1),
        row(GenericPlateKey, GenericPlateKey, "Generic plate", Rect, 400, 400, 400, 400, PrinterFamily::Generic),
    };
}

}  // namespace

// The static is built by the first call, and concurrent first calls wait for it. No row is added
// or moved afterwards, which is what lets Find return an element's address.
const std::vector<BuildPlatePreset>& BuildPlatePresets::All() {
    static const std::vector<BuildPlatePreset> table = BuildTable();
    return table;
}

// The loop variable must stay a reference: with a copy, the returned pointer would dangle.
const BuildPlatePreset* BuildPlatePresets::Find(std::string_view key) {
    for (const auto& p : All())
        if (p.Key == key) return &p;
    return nullptr;
}

// Never returns Generic: "cube-180" gives SmallNozzle, while "bench-200", the generic key and an
// unknown key give Clay.
PrinterFamily BuildPlatePresets::FamilyFor(std::string_view key) {
    const BuildPlatePreset* p = Find(key);
    if (!p || p->Family == PrinterFamily::Generic) return PrinterFamily::Clay;
    return p->Family;
}

// Searching the result keeps the order of first appearance, which a sorted set would lose.
std::vector<std::string> BuildPlatePresets::Manufacturers() {
    std::vector<std::string> out;
    for (const auto& p : All())
        if (std::find(out.begin(), out.end(), p.Manufacturer) == out.end()) out.push_back(p.Manufacturer);
    return out;
}

// An unknown maker gives an empty list, and the generic key gives just the last row.
std::vector<BuildPlatePreset> BuildPlatePresets::ByManufacturer(std::string_view manufacturer) {
    std::vector<BuildPlatePreset> out;
    for (const auto& p : All())
        if (p.Manufacturer == manufacturer) out.push_back(p);
    return out;
}

// Sizes the shape does not use are overwritten too: "tower-r200" sets width and depth to 0,
// diameter to 200 and height to 400, so an earlier width of 256 is lost. The family is not stored
// in the plate; FamilyFor finds it again from PresetKey.
void BuildPlatePresets::ApplyTo(BuildPlate& plate, const BuildPlatePreset& preset) {
    plate.PresetKey = preset.Key;
    plate.Shape = preset.Shape;
    plate.WidthMm = preset.WidthMm;
    plate.DepthMm = preset.DepthMm;
    plate.DiameterMm = preset.DiameterMm;
    plate.HeightMm = preset.HeightMm;
}

}  // namespace Kelmora::Models
