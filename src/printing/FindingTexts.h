/*
 * Defines each finding text once, as a lookup key with its English pattern, and turns it into
 * display text. A caller passes a constant to Text or Format; FindingTexts asks the lookup for a
 * translation, falls back to English, and fills in the values. A new constant must also be added
 * to AllFindingTexts, or the interface's string tables will not list it. The order of the
 * placeholders is a contract with the calling code, so a pattern may move {0} and {1} around but
 * must not renumber them.
 */
#pragma once
// The texts of the printability findings and of the stability analysis: each a key and its
// English pattern, where {0}, {1}, ... stand for the values in the order given. The interface
// hands in the patterns of its language through a lookup; without one, or for a key the lookup
// does not know, the English pattern is used. Numbers are formatted by the caller.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/Enums.h"

namespace Kelmora::Services {

// Both views point at string literals, which live as long as the program, so copies of this struct
// are cheap. The key is what the lookup receives: changing one cuts it off from its translations,
// which shows up only as English text.
struct FindingText {
    std::string_view Key;
    std::string_view English;
};

namespace FindingTextKeys {
// Printability rules.
inline constexpr FindingText WallThinTitle{"print.wallThin.title", "Wall too thin"};
// Messages close their sentence with a full stop, so a suggestion can follow as a sentence of its
// own. Titles have no end mark because the analysis puts ": " after them.
inline constexpr FindingText WallThinMessage{"print.wallThin.message",
                                           "A wall of {0} mm is thinner than {1} prints reliably (at least {2} mm)."};
// Suggestions are whole sentences with a capital and a full stop, as they follow directly after a
// message.
inline constexpr FindingText WallThinSuggestClay{"print.wallThin.suggestClay",
                                               "Thicken the wall to at least {0} mm; a {1} mm nozzle needs room for the bead."};
inline constexpr FindingText WallThinSuggestFine{"print.wallThin.suggestFine", "Thicken the wall to at least {0} mm."};
inline constexpr FindingText WallThinSuggestOther{"print.wallThin.suggestOther",
                                                "Thicken the wall to at least {0} mm (one bead); keep floors at {1} mm or more."};
inline constexpr FindingText TextureDeepTitle{"print.textureDeep.title", "Texture too deep"};
// {0} and {1} are lengths in millimetres, while {2} sits where the sentence needs a material word.
inline constexpr FindingText TextureDeepMessage{"print.textureDeep.message",
                                              "A texture {0} mm deep leaves only {1} mm of the wall free, less than one {2} bead."};
// {0} is the depth to come down to and {1} the wall to go up to; either change alone is offered as
// the remedy.
inline constexpr FindingText DepthSuggest{"print.depth.suggest", "Reduce the depth to {0} mm or thicken the wall to {1} mm."};
inline constexpr FindingText EffectDeepTitle{"print.effectDeep.title", "Effect too deep"};
inline constexpr FindingText EffectDeepMessage{"print.effectDeep.message", "The surface effect cuts {0} mm into a wall of {1} mm."};
inline constexpr FindingText CutThinTitle{"print.cutThin.title", "Openings in a thin wall"};
inline constexpr FindingText CutThinMessage{"print.cutThin.message", "Cut-through openings in a wall of {0} mm leave fragile edges."};
inline constexpr FindingText CutThinSuggestClay{"print.cutThin.suggestClay", "Use a wall of at least {0} mm for openings in clay."};
inline constexpr FindingText CutThinSuggestOther{"print.cutThin.suggestOther", "Use a thicker wall or turn cut-through off."};
inline constexpr FindingText FloorThinTitle{"print.floorThin.title", "Floor too thin"};
inline constexpr FindingText FloorThinMessage{"print.floorThin.message",
                                            "A floor of {0} mm is thinner than {1} prints reliably (at least {2} mm)."};
inline constexpr FindingText FloorThinSuggestClay{"print.floorThin.suggestClay",
                                                "Make the floor at least {0} mm thick so it does not crack while the clay dries."};
inline constexpr FindingText FloorThinSuggestOther{"print.floorThin.suggestOther",
                                                 "Make the floor at least {0} mm thick so it stays closed and flat."};
inline constexpr FindingText LayersDifferTitle{"print.layersDiffer.title", "Primitive counts differ"};
// Takes five values, with heights and counts alternating: {0} and {2} are the heights of the two
// layers in percent, {1} and {3} their primitive counts, and {4} the height of the change.
inline constexpr FindingText LayersDifferMessage{
    "print.layersDiffer.message",
    "The layer at {0}% has {1} primitives and the layer at {2}% has {3}; the shapes split or merge around {4}% of the height."};
inline constexpr FindingText LayersDifferSuggest{"print.layersDiffer.suggest",
                                               "Give neighbouring layers the same number of primitives for a smoother blend."};
inline constexpr FindingText NarrowWallTitle{"print.narrowWall.title", "Narrow wall"};
// Only the wording differs from the other materials' message; both take the wall in {0}.
inline constexpr FindingText NarrowWallMessageClay{
    "print.narrowWall.messageClay",
    "A wall of {0} mm is only one or two beads wide; an open clay vessel this thin may warp while drying."};
inline constexpr FindingText NarrowWallMessageOther{"print.narrowWall.messageOther",
                                                  "A wall of {0} mm is only one or two beads wide; an open vessel this thin is fragile."};
inline constexpr FindingText NarrowWallSuggestClay{"print.narrowWall.suggestClay", "Walls of {0} mm or more hold an open rim better."};
inline constexpr FindingText NarrowWallSuggestOther{"print.narrowWall.suggestOther", "Walls of {0} mm (two beads) are sturdier."};
// The material of each printer family, and how its overhangs fail.
inline constexpr FindingText NounFilament{"print.noun.filament", "filament"};
inline constexpr FindingText NounClay{"print.noun.clay", "clay"};
inline constexpr FindingText NounResin{"print.noun.resin", "resin"};
// These clauses complete the two overhang patterns below, which supply the full stop. They
// therefore start in lower case and end without a mark.
inline constexpr FindingText OverhangFailsFilament{"print.overhangFails.filament", "the strands droop without support"};
inline constexpr FindingText OverhangFailsClay{"print.overhangFails.clay", "the wet clay slumps and may collapse"};
inline constexpr FindingText OverhangFailsResin{"print.overhangFails.resin", "the layers may peel away"};
// Stability analysis.
inline constexpr FindingText TallClay{
    "analysis.tallClay",
    "The vessel is {0} times as tall as it is wide; clay walls above {1} times the width tend to sway and slump."};
// Like the clay text it takes only the ratio and the limit; the material is already implied by the
// wording.
inline constexpr FindingText TallFine{"analysis.tallFine",
                                    "The vessel is {0} times as tall as it is wide, above the limit of {1}; it may break off the plate."};
// Here the noun stands between the two numbers, so the limit is {2}, not {1} as in the clay and
// fine texts.
inline constexpr FindingText TallOther{"analysis.tallOther",
                                     "The vessel is {0} times as tall as it is wide; {1} prints above {2} times the width wobble and fail."};
// {2} is the full limit, although the warning already starts above three quarters of it.
inline constexpr FindingText NearlyTall{"analysis.nearlyTall", "The vessel is {0} times as tall as it is wide, close to the {1} limit of {2}."};
// The values are the angle, the height in percent, the limit and the failure clause. There is no
// noun, as the clause itself speaks of clay.
inline constexpr FindingText OverhangClay{"analysis.overhangClay", "An overhang of {0}° at {1}% of the height exceeds {2}°; {3}."};
// Has the noun as {2}, which moves the limit to {3} and the failure clause to {4}.
inline constexpr FindingText OverhangOther{"analysis.overhangOther",
                                         "An overhang of {0}° at {1}% of the height; {2} allows {3}°, beyond that {4}."};
// Fetched with Text rather than Format, so a placeholder in a translation would be shown as it
// stands.
inline constexpr FindingText NoBaseLayer{"analysis.noBaseLayer", "There is no base layer; the first ring may not hold on the plate."};
inline constexpr FindingText BaseRatioHigh{"analysis.baseRatioHigh", "A base layer ratio of {0}% is very high; the base may spread."};
inline constexpr FindingText ScalesDistorted{"analysis.scalesDistorted",
                                           "The scales differ by a factor of {0}; the vessel is strongly distorted."};
// In all the summary texts {0} is the material noun. The others also take a count as {1}.
inline constexpr FindingText SummaryStable{"analysis.summaryStable", "Stable: this design should print well in {0}."};
// The One texts are chosen for a count of exactly 1, the Many texts for every other count,
// including 0. Languages with more plural forms still have only these two.
inline constexpr FindingText SummaryMostlyOne{"analysis.summaryMostlyOne", "Mostly stable in {0}: {1} warning worth a look."};
inline constexpr FindingText SummaryMostlyMany{"analysis.summaryMostlyMany", "Mostly stable in {0}: {1} warnings worth a look."};
inline constexpr FindingText SummaryRiskyOne{"analysis.summaryRiskyOne", "Risky in {0}: {1} serious issue to fix first."};
inline constexpr FindingText SummaryRiskyMany{"analysis.summaryRiskyMany", "Risky in {0}: {1} serious issues to fix first."};
inline constexpr FindingText SummaryCollapseOne{"analysis.summaryCollapseOne",
                                              "Likely to collapse in {0} with {1} serious issue to fix first."};
inline constexpr FindingText SummaryCollapseMany{"analysis.summaryCollapseMany",
                                               "Likely to collapse in {0} with {1} serious issues to fix first."};
}  // namespace FindingTextKeys

// Every text above, for the interface's string tables.
inline constexpr std::array AllFindingTexts{
    FindingTextKeys::WallThinTitle, FindingTextKeys::WallThinMessage, FindingTextKeys::WallThinSuggestClay,
    FindingTextKeys::WallThinSuggestFine, FindingTextKeys::WallThinSuggestOther, FindingTextKeys::TextureDeepTitle,
    FindingTextKeys::TextureDeepMessage, FindingTextKeys::DepthSuggest, FindingTextKeys::EffectDeepTitle,
    FindingTextKeys::EffectDeepMessage, FindingTextKeys::CutThinTitle, FindingTextKeys::CutThinMessage,
    FindingTextKeys::CutThinSuggestClay, FindingTextKeys::CutThinSuggestOther, FindingTextKeys::FloorThinTitle,
    FindingTextKeys::FloorThinMessage, FindingTextKeys::FloorThinSuggestClay, FindingTextKeys::FloorThinSuggestOther,
    FindingTextKeys::LayersDifferTitle, FindingTextKeys::LayersDifferMessage, FindingTextKeys::LayersDifferSuggest,
    FindingTextKeys::NarrowWallTitle, FindingTextKeys::NarrowWallMessageClay, FindingTextKeys::NarrowWallMessageOther,
    FindingTextKeys::NarrowWallSuggestClay, FindingTextKeys::NarrowWallSuggestOther, FindingTextKeys::NounFilament,
    FindingTextKeys::NounClay, FindingTextKeys::NounResin, FindingTextKeys::OverhangFailsFilament,
    FindingTextKeys::OverhangFailsClay, FindingTextKeys::OverhangFailsResin, FindingTextKeys::TallClay,
    FindingTextKeys::TallFine, FindingTextKeys::TallOther, FindingTextKeys::NearlyTall, FindingTextKeys::OverhangClay,
    FindingTextKeys::OverhangOther, FindingTextKeys::NoBaseLayer, FindingTextKeys::BaseRatioHigh,
    FindingTextKeys::ScalesDistorted, FindingTextKeys::SummaryStable, FindingTextKeys::SummaryMostlyOne,
    FindingTextKeys::SummaryMostlyMany, FindingTextKeys::SummaryRiskyOne, FindingTextKeys::SummaryRiskyMany,
    FindingTextKeys::SummaryCollapseOne, FindingTextKeys::SummaryCollapseMany,
};

// The pattern of a key in the interface language; empty when the language has none.
using FindingTextLookup = std::function<std::string(std::string_view key)>;

// Fills patterns in: {N} becomes the N-th value (inserted as it is); other text stays.
std::string FillPattern(std::string_view pattern, std::initializer_list<std::string_view> values);

// Holds the lookup of the current language and nothing else. No text is cached: each call asks the
// lookup again, so a lookup that follows the interface language takes effect at once.
class FindingTexts {
public:
    // Replaces the previous lookup; an empty function returns to English. Whatever the function
    // refers to must stay alive as long as this object may call it.
    void SetLookup(FindingTextLookup lookup) { lookup_ = std::move(lookup); }

    // Returns a string of its own, so the result stays valid after the lookup changes.
    std::string Text(const FindingText& t) const;
    // The values are only views. Temporaries in the caller's braces live until the call has
    // returned, and the filled text copies them.
    std::string Format(const FindingText& t, std::initializer_list<std::string_view> values) const {
        return FillPattern(Text(t), values);
    }
    // The material noun and the overhang failure of a family (any family but 0 and 2 as clay).
    std::string Noun(Models::PrinterFamily family) const;
    // Gives a clause for use inside an overhang pattern, not a sentence to show on its own.
    std::string OverhangFailure(Models::PrinterFamily family) const;

private:
    // Empty by default, which means English.
    FindingTextLookup lookup_;
};

}  // namespace Kelmora::Services
