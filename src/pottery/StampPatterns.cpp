/*
 * Maps tools, shapes and patterns to their names, labels, hints, icons and mark shapes, and runs
 * the staged choice of enabled patterns. The lookups index constant tables by enum value, so the
 * order of a table is tied to its enum, and values outside it get a fallback text. Pattern names
 * double as keys in the settings, where an empty set means that no pattern is switched off.
 * PatternPickDialog copies that set in Open, edits only its copy in ToggleStaged, and writes it
 * back in Confirm or discards it in Cancel.
 */
#include "pottery/StampPatterns.h"

#include <algorithm>

namespace Kelmora::Components {
namespace {

using Models::BladeOrientation;
using Models::PotteryToolShape;
using Models::PunchPattern;

// Stands in for values that have no icon of their own, and is also the regular icon of the Dot
// stamp.
constexpr std::string_view DefaultGlyph = "\xE2\x80\xA2";  // bullet

// One glyph per outline kind, shared by stamps, rollers and punch patterns.
constexpr std::string_view CircleGlyph = "\xE2\x97\x8F";    // black circle
constexpr std::string_view StarGlyph = "\xE2\x98\x85";      // black star
constexpr std::string_view HeartGlyph = "\xE2\x99\xA5";     // heart suit
constexpr std::string_view DiamondGlyph = "\xE2\x97\x86";   // black diamond
constexpr std::string_view ZigzagGlyph = "\xE2\x88\xBF";    // sine wave
constexpr std::string_view TriangleGlyph = "\xE2\x96\xB2";  // black up-pointing triangle
constexpr std::string_view SquareGlyph = "\xE2\x96\xA0";    // black square
constexpr std::string_view HexagonGlyph = "\xE2\xAC\xA2";   // black hexagon
constexpr std::string_view RollerDotGlyph = "\xE2\x8B\xAF";  // midline ellipsis
constexpr std::string_view OvalGlyph = "\xE2\xAC\xAD";       // white horizontal ellipse
constexpr std::string_view WideBladeGlyph = "\xE2\x86\x94";  // left right arrow

// Covers tool values 0 to 8; Stamp (9) and Roller (10) lie past the end and get DefaultGlyph from
// PotteryToolIcon.
constexpr std::string_view ToolGlyphs[] = {
    "\xE2\x87\xA4",  // push: leftwards arrow to bar
    "\xE2\x87\xA5",  // pull: rightwards arrow to bar
    "\xE2\x86\x97",  // flare: north east arrow
    "\xE2\x86\x98",  // pinch: south east arrow
    "\xE2\x9C\x82",  // trim: scissors
    "\xE2\x89\x88",  // smooth: almost equal
    "\xE2\x8A\x99",  // press: circled dot
    "\xE2\x97\x8E",  // punch: bullseye
    TriangleGlyph,   // raise
};

// Starts at tool value 6, so readers subtract 6: Punch, value 7, is entry 1. ToolHints is laid out
// the same way.
constexpr std::string_view ToolLabels[] = {"Press In", "Punch Through", "Raise Up", "Stamp", "Roll"};
constexpr std::string_view ToolHints[] = {
    "Press a mark into the surface in the chosen shape.",
    "Punch a hole through the wall; stop the wheel first.",
    "Raise a mark out of the surface.",
    "Press the chosen stamp pattern; stop the wheel first.",
    "Roll a row of pattern marks while the wheel turns.",
};

constexpr std::string_view ShapeLabels[] = {"Round", "Wide Soft", "Ball", "Ribbon", "Needle", "Dome",
                                            "Blade", "Square",    "Ball", "Slot",   "Loop"};
// Ten entries, so shape value 10 and the pattern shapes from 11 up show DefaultGlyph.
constexpr std::string_view ShapeGlyphs[] = {
    CircleGlyph,
    "\xE2\xAC\xAC",  // wide soft: black horizontal ellipse
    "\xE2\x97\x89",  // ball: fisheye
    "\xF0\x9F\x8E\x97",  // ribbon: reminder ribbon
    "\xE2\x86\x93",  // needle: downwards arrow
    ToolGlyphs[2],   // dome: the flare glyph
    WideBladeGlyph,  // blade: the wide blade glyph
    "\xE2\x96\xAC",  // chisel: black rectangle
    "\xE2\x96\xAE",  // paddle: black vertical rectangle
    "\xE2\x96\xAD",  // slot: white rectangle
};
constexpr std::string_view ShapeHints[] = {
    "A round tip with a soft edge.",
    "A wide, soft tip for gentle dents.",
    "A ball tip for deep round dimples.",
    "A ribbon tip for shallow grooves.",
    "A needle tip for fine points.",
    "A dome tip that swells the mark outward.",
    "A blade for straight cuts.",
    "A square chisel for crisp corners.",
    "A paddle for broad flat marks.",
    "A slot for long narrow openings.",
    "A loop tool that carves a ring.",
};

// The blade label, hint and glyph tables share one index, the BladeOrientation value, so an entry
// has to be added or moved in all three together.
constexpr std::string_view BladeLabels[] = {"Wide Edge", "Standard", "Narrow Edge"};
constexpr std::string_view BladeHints[] = {
    "Turn the blade crosswise for a wider mark.",
    "Keep the blade as it is.",
    "Turn the blade edgewise for a narrower mark.",
};
constexpr std::string_view BladeGlyphs[] = {WideBladeGlyph, "\xE2\x94\x82" /* box vertical */,
                                            "\xE2\x8B\xAE" /* vertical ellipsis */};

constexpr std::string_view DiamondLabel = "Rhombus";  // shared by the stamp and punch pattern
constexpr std::string_view ZigzagLabel = "Zig-Zag";   // shared by the stamp and the roller

// Indexed by PunchPattern value, as are the glyphs and hints below; the three tables must stay in
// step.
constexpr std::string_view PunchLabels[] = {"Circle", "Oval", DiamondLabel, "Square", "Triangle"};
constexpr std::string_view PunchGlyphs[] = {CircleGlyph, OvalGlyph, DiamondGlyph, SquareGlyph, TriangleGlyph};
constexpr std::string_view PunchHints[] = {
    "Punch a round hole.",        "Punch an oval hole.",     "Punch a rhombus-shaped hole.",
    "Punch a square hole.",       "Punch a triangular hole.",
};

// Indexed by StampPattern value.
constexpr std::string_view StampNames[] = {"Circle",  "Star",     "Heart",  "Dot",    "Diamond",
                                           "Zigzag",  "Triangle", "Square", "Hexagon"};
// Display text only, so it may differ from the stored name: value 4 is kept in the settings as
// Diamond but shown as Rhombus. Changing a label is harmless to stored choices, while changing an
// entry of StampNames would stop saved sets from matching.
constexpr std::string_view StampLabels[] = {"Circle", "Star",     "Heart",  "Dot",    DiamondLabel,
                                            ZigzagLabel, "Triangle", "Square", "Hexagon"};
constexpr std::string_view StampGlyphs[] = {CircleGlyph, StarGlyph,     HeartGlyph,  DefaultGlyph, DiamondGlyph,
                                            ZigzagGlyph, TriangleGlyph, SquareGlyph, HexagonGlyph};
// Indexed by RollerPattern value.
constexpr std::string_view RollerNames[] = {"Dot",  "Diamond",  "Zigzag", "Circle", "Star",
                                            "Heart", "Triangle", "Square", "Hexagon"};
// Rollers are numbered differently from stamps: Circle is 0 as a stamp but 3 as a roller. Entries
// can't be copied between the two groups of tables by position.
constexpr std::string_view RollerLabels[] = {"Dot",         "Diamond",        ZigzagLabel,
                                             "Ring Chain",  "Star Chain",     "Heart Chain",
                                             "Triangle Chain", "Square Chain", "Hexagon Chain"};
constexpr std::string_view RollerGlyphs[] = {RollerDotGlyph, DiamondGlyph,  ZigzagGlyph, CircleGlyph, StarGlyph,
                                             HeartGlyph,     TriangleGlyph, SquareGlyph, HexagonGlyph};

// Bounds-checked lookup, with N taken from the array itself. The sign is tested before the cast,
// because a negative index would otherwise turn into a huge unsigned one. The fallback is built by
// the caller even when the entry exists.
template <size_t N>
std::string Pick(const std::string_view (&table)[N], int32_t index, std::string fallback) {
    if (index >= 0 && static_cast<size_t>(index) < N) return std::string(table[index]);
    return fallback;
}

int32_t V(auto e) { return static_cast<int32_t>(e); }

// A value outside the enum yields its number as text, for example "42".
std::string ToolName(PotteryTool tool) {
    static constexpr std::string_view names[] = {"Push",  "Pull",  "Flare", "Pinch", "Trim",  "Smooth",
                                                 "Press", "Punch", "Raise", "Stamp", "Roller"};
    return Pick(names, V(tool), std::to_string(V(tool)));
}

}  // namespace

// Built once on first use and kept for the life of the program, so the reference stays valid. The
// patterns come in ascending value order, which Confirm relies on when it picks a replacement. A
// further pattern needs the array size and the loop bound raised as well as a new entry in the
// tables.
const std::array<StampPattern, 9>& AllStampPatterns() {
    static const std::array<StampPattern, 9> all = [] {
        std::array<StampPattern, 9> a{};
        for (int i = 0; i < 9; ++i) a[i] = static_cast<StampPattern>(i);
        return a;
    }();
    return all;
}

// Same scheme as the stamp list, in the rollers' own numbering, so it starts with Dot instead of
// Circle.
const std::array<RollerPattern, 9>& AllRollerPatterns() {
    static const std::array<RollerPattern, 9> all = [] {
        std::array<RollerPattern, 9> a{};
        for (int i = 0; i < 9; ++i) a[i] = static_cast<RollerPattern>(i);
        return a;
    }();
    return all;
}

// This text is the key under which a stamp is looked up in the enabled set, so it must stay the
// same from one run to the next.
std::string StampPatternName(StampPattern p) { return Pick(StampNames, V(p), std::to_string(V(p))); }
std::string RollerPatternName(RollerPattern p) { return Pick(RollerNames, V(p), std::to_string(V(p))); }

// Stamp shapes fill values 11 to 19: Heart, stamp value 2, becomes shape 13. An unknown value
// falls back to 11, the shape of the first stamp.
PotteryToolShape StampPatternToShape(StampPattern p) {
    const int32_t v = V(p);
    return static_cast<PotteryToolShape>(v >= 0 && v <= 8 ? 11 + v : 11);
}

// Roller shapes follow directly after the stamps, from 20 to 28, so the same motif has a different
// shape value for each: Heart is 13 as a stamp and 25 as a roller.
PotteryToolShape RollerPatternToShape(RollerPattern p) {
    const int32_t v = V(p);
    return static_cast<PotteryToolShape>(v >= 0 && v <= 8 ? 20 + v : 20);
}

// Circle, Dot and Zigzag answer false, and so does a value outside the enum.
bool IsPolygonStampPattern(StampPattern p) {
    switch (p) {
        case StampPattern::Star: case StampPattern::Heart: case StampPattern::Diamond:
        case StampPattern::Triangle: case StampPattern::Square: case StampPattern::Hexagon:
            return true;
        default:
            return false;
    }
}

// The empty set has to be tested first: it stands for all patterns, yet contains no name.
bool IsStampPatternEnabled(const Services::LibrarySettings& settings, StampPattern p) {
    const auto set = settings.EnabledStampPatterns();
    return set.empty() || set.contains(StampPatternName(p));
}

// Reads the rollers' own set; a name such as Star occurs in both lists, but is switched separately
// for each.
bool IsRollerPatternEnabled(const Services::LibrarySettings& settings, RollerPattern p) {
    const auto set = settings.EnabledRollerPatterns();
    return set.empty() || set.contains(RollerPatternName(p));
}

void PatternPickDialog::Open(const Services::LibrarySettings& settings, bool forRoller) {
    forRoller_ = forRoller;
    // Works on a copy, so the settings stay as they are until Confirm.
    Services::SettingsTextSet stored = forRoller ? settings.EnabledRollerPatterns() : settings.EnabledStampPatterns();
    staged_.clear();
    // An empty stored set is spelled out as the full list of names, so that the patterns appear
    // ticked and can be unticked one by one.
    if (stored.empty()) {
        if (forRoller)
            for (auto p : AllRollerPatterns()) staged_.insert(RollerPatternName(p));
        else
            for (auto p : AllStampPatterns()) staged_.insert(StampPatternName(p));
    } else {
        staged_ = std::move(stored);
    }
    open_ = true;
}

// Ticking a name that is already staged changes nothing, as does unticking one that is not there.
void PatternPickDialog::ToggleStaged(std::string_view name, bool ticked) {
    if (ticked) staged_.emplace(name);
    else if (auto it = staged_.find(name); it != staged_.end()) staged_.erase(it);
}

// Only the staged copy is dropped; the settings and the current patterns were not touched since
// Open.
void PatternPickDialog::Cancel() {
    open_ = false;
    staged_.clear();
}

// Saves the staged set for the kind chosen in Open and makes sure the current pattern of that kind
// is still an enabled one. The pattern of the other kind is left alone.
void PatternPickDialog::Confirm(Services::LibrarySettings& settings, StampPattern& currentStamp,
                                RollerPattern& currentRoller) {
    Services::SettingsTextSet all;
    if (forRoller_)
        for (auto p : AllRollerPatterns()) all.insert(RollerPatternName(p));
    else
        for (auto p : AllStampPatterns()) all.insert(StampPatternName(p));
    // The size test must come first: std::equal is given no end for the second range and would
    // read past it if staged_ were longer. Names are compared with the settings' own text
    // equality.
    const bool everything = staged_.size() == all.size() &&
                            std::equal(staged_.begin(), staged_.end(), all.begin(), [](const auto& a, const auto& b) {
                                return Services::SettingsTextEquals(a, b);
                            });
    // A complete choice is stored as the empty set. Ticking all nine stores no names, ticking
    // eight stores those eight, and a pattern added to the list later is then enabled for users
    // who never narrowed the choice.
    const Services::SettingsTextSet toStore = everything ? Services::SettingsTextSet{} : staged_;
    if (forRoller_) {
        // Stored before the check below, because IsRollerPatternEnabled reads the new set from the
        // settings.
        settings.SetEnabledRollerPatterns(toStore);
        if (!IsRollerPatternEnabled(settings, currentRoller))
            for (auto p : AllRollerPatterns())
                if (IsRollerPatternEnabled(settings, p)) {
                    currentRoller = p;
                    break;
                }
    } else {
        settings.SetEnabledStampPatterns(toStore);
        // A current stamp that was just switched off gives way to the first enabled one in value
        // order: with Heart (2) and Square (7) left, Circle is replaced by Heart. If no listed
        // stamp is enabled, the current one stays.
        if (!IsStampPatternEnabled(settings, currentStamp))
            for (auto p : AllStampPatterns())
                if (IsStampPatternEnabled(settings, p)) {
                    currentStamp = p;
                    break;
                }
    }
    // staged_ keeps its content here; the next Open clears it before filling it again.
    open_ = false;
}

// Profile tools, values 0 to 5, have no separate label and show their plain name, such as "Push".
std::string PotteryToolLabel(PotteryTool tool) {
    const int32_t v = V(tool);
    return v >= 6 && v <= 10 ? std::string(ToolLabels[v - 6]) : ToolName(tool);
}
// For the profile tools the hint is likewise just the tool's name.
std::string PotteryToolHint(PotteryTool tool) {
    const int32_t v = V(tool);
    return v >= 6 && v <= 10 ? std::string(ToolHints[v - 6]) : ToolName(tool);
}
std::string PotteryToolIcon(PotteryTool tool) { return Pick(ToolGlyphs, V(tool), std::string(DefaultGlyph)); }

// Shape values from 11 up, which the patterns use, are not in the table and fall back to the enum
// name.
std::string PotteryShapeLabel(PotteryToolShape shape) { return Pick(ShapeLabels, V(shape), Models::EnumName(shape)); }
std::string PotteryShapeIcon(PotteryToolShape shape) { return Pick(ShapeGlyphs, V(shape), std::string(DefaultGlyph)); }
std::string PotteryShapeHint(PotteryToolShape shape) { return Pick(ShapeHints, V(shape), Models::EnumName(shape)); }

std::string BladeOrientationLabel(BladeOrientation o) { return Pick(BladeLabels, V(o), Models::EnumName(o)); }
std::string BladeOrientationHint(BladeOrientation o) { return Pick(BladeHints, V(o), Models::EnumName(o)); }
std::string BladeOrientationIcon(BladeOrientation o) { return Pick(BladeGlyphs, V(o), std::string(DefaultGlyph)); }

std::string PunchPatternLabel(PunchPattern p) { return Pick(PunchLabels, V(p), Models::EnumName(p)); }
std::string PunchPatternIcon(PunchPattern p) { return Pick(PunchGlyphs, V(p), std::string(DefaultGlyph)); }
std::string PunchPatternHint(PunchPattern p) { return Pick(PunchHints, V(p), Models::EnumName(p)); }

// Out of range, the label ends as a number, since StampPatternName itself falls back to the
// decimal value: 12 gives "12".
std::string StampPatternLabel(StampPattern p) { return Pick(StampLabels, V(p), StampPatternName(p)); }
std::string StampPatternIcon(StampPattern p) { return Pick(StampGlyphs, V(p), std::string(DefaultGlyph)); }
std::string RollerPatternLabel(RollerPattern p) { return Pick(RollerLabels, V(p), RollerPatternName(p)); }
std::string RollerPatternIcon(RollerPattern p) { return Pick(RollerGlyphs, V(p), std::string(DefaultGlyph)); }

}  // namespace Kelmora::Components
