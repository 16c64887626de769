/*
 * Tests a design against the limits of a printer family and turns each rule that fires into a
 * finding with title, message and suggestion. The family, given or looked up from the build plate,
 * selects a shared profile; the rules then run one after the other, independently, so one design
 * can collect several findings. They come out in rule order, not by severity, and the lookup by
 * field relies on that order. Except for the comparison of drawn layers, the rules apply to closed
 * solids only.
 */
#include "printing/Printability.h"

#include <algorithm>
#include <cmath>

#include "model/BuildPlate.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

using Models::PrinterFamily;
using Models::WarningSeverity;

// The profiles are built once, on the first call, and live until the program ends, so callers may
// keep the reference. The values follow the field order of the struct: for clay, nozzle 2, wall 3,
// floor 4.
const PrintabilityProfile& PrintabilityProfile::For(PrinterFamily family) {
    static const PrintabilityProfile small{0.4, 0.4, 0.8, 55, 8, true, true, "filament",
                                           "the strands droop without support"};
    static const PrintabilityProfile clay{2, 3, 4, 45, 4, false, false, "clay",
                                          "the wet clay slumps and may collapse"};
    static const PrintabilityProfile fine{0.05, 0.6, 0.6, 45, 6, true, false, "resin",
                                          "the layers may peel away"};
    switch (family) {
        case PrinterFamily::SmallNozzle: return small;
        case PrinterFamily::Fine: return fine;
        default: return clay;
    }
}

namespace {

PrintabilityIssue Issue(std::string_view field, WarningSeverity severity, std::string title, std::string message,
                        std::string suggestion, PrinterFamily family) {
    PrintabilityIssue i;
    i.Field = std::string(field);
    i.Severity = severity;
    i.Title = std::move(title);
    i.Message = std::move(message);
    i.Suggestion = std::move(suggestion);
    i.TargetFamily = family;
    return i;
}

}  // namespace

std::vector<PrintabilityIssue> PrintabilityCheck::Check(const Models::CeramicModel* model) const {
    // The null test must come first, since the family is found through the model's own plate key.
    if (model == nullptr) return {};
    return Check(model, Models::BuildPlatePresets::FamilyFor(model->BuildPlate.PresetKey));
}

std::vector<PrintabilityIssue> PrintabilityCheck::Check(const Models::CeramicModel* model,
                                                        PrinterFamily family) const {
    std::vector<PrintabilityIssue> out;
    if (model == nullptr) return out;
    const Models::CeramicModel& m = *model;
    const PrintabilityProfile& p = PrintabilityProfile::For(family);
    const NumberCulture& c = culture_;
    using namespace PrintabilityFormats;
    // A NaN wall stays NaN and fails every comparison below.
    const double wall = Models::CheckedWallMm(m);
    // Selects wording only; the numeric limits come from the profile.
    const bool clayFamily = family == PrinterFamily::Clay;

    const FindingTexts& t = texts_;
    namespace K = FindingTextKeys;
    const std::string noun = t.Noun(family);

    // 1. Wall below the family minimum.
    if (m.ClosedSolid && wall > 0 && wall < p.MinWallMm) {
        std::string suggestion = clayFamily ? t.Format(K::WallThinSuggestClay, {A(p.MinWallMm, c), A(p.NozzleMm, c)})
                                 : family == PrinterFamily::Fine
                                     ? t.Format(K::WallThinSuggestFine, {A(p.MinWallMm, c)})
                                     : t.Format(K::WallThinSuggestOther, {A(p.NozzleMm, c), A(p.MinFloorMm, c)});
        out.push_back(Issue(PrintabilityFields::Wall, WarningSeverity::Critical, t.Text(K::WallThinTitle),
                            t.Format(K::WallThinMessage, {B(wall, c), noun, A(p.MinWallMm, c)}), std::move(suggestion),
                            family));
    }

    // 2. Texture too deep for the wall.
    if (m.ClosedSolid && m.Texture && Models::IsTextureActive(*m.Texture) && m.Texture->SymmetricDisplacement) {
        const double amp = m.Texture->TextureAmplitude;
        // Depth left for texture once the wall keeps the larger of the family minimum and 80 % of
        // itself. A 4 mm clay wall keeps 3.2, leaving 0.8, less than the 2 mm nozzle, so an
        // amplitude of 2.5 (over half the wall) is reported. At 10 mm the room reaches 2 and the
        // rule stays quiet whatever the amplitude.
        const double room = wall - std::max(p.MinWallMm, 0.8 * wall);
        if (amp > 0 && wall > 0 && amp > 0.5 * wall && room < p.NozzleMm) {
            // A wall below the minimum makes the room negative, hence the clamp to 0 in the
            // message. The suggested numbers meet the half-wall limit from either side: for a 4 mm
            // wall and an amplitude of 2.5, a depth of 2 or a wall of 5.
            out.push_back(Issue(PrintabilityFields::Texture, WarningSeverity::Critical, t.Text(K::TextureDeepTitle),
                                t.Format(K::TextureDeepMessage, {A(amp, c), B(std::max(0.0, room), c), noun}),
                                t.Format(K::DepthSuggest, {A(0.5 * wall, c), A(2 * amp, c)}), family));
        }
    }

    // Tested before the effect's fields in rules 3 and 4, so a design without an effect is not
    // dereferenced there.
    const bool effect = m.SurfaceEffect && m.SurfaceEffect->Type != Models::SurfaceEffectType::None;
    // 3. Surface effect deeper than most of the wall.
    if (m.ClosedSolid && effect && wall > 0 && m.SurfaceEffect->Depth > 0.8 * wall) {
        const double depth = m.SurfaceEffect->Depth;
        // The rule fires above 0.8 of the wall but the advice aims at 0.7, which leaves a margin.
        // A depth of 3.5 in a 4 mm wall exceeds 3.2; the advice is a depth of 2.8 or a wall of 5.
        out.push_back(Issue(PrintabilityFields::EffectDepth, WarningSeverity::Critical, t.Text(K::EffectDeepTitle),
                            t.Format(K::EffectDeepMessage, {A(depth, c), A(wall, c)}),
                            t.Format(K::DepthSuggest, {A(0.7 * wall, c), A(depth / 0.7, c)}), family));
    }

    // 4. Cut-through openings in a thin wall.
    if (m.ClosedSolid && effect && wall > 0 && m.SurfaceEffect->CutThrough &&
        wall < std::max(1.0, 0.9 * p.MinWallMm)) {
        // The threshold is 90 % of the family minimum but at least 1 mm: 2.7 for clay, and 1 for
        // the other two profiles, whose 0.36 and 0.54 lie below that.
        out.push_back(Issue(PrintabilityFields::CutThrough, WarningSeverity::Warning, t.Text(K::CutThinTitle),
                            t.Format(K::CutThinMessage, {A(wall, c)}),
                            clayFamily ? t.Format(K::CutThinSuggestClay, {A(p.MinWallMm + 1, c)})
                                       : t.Text(K::CutThinSuggestOther),
                            family));
    }

    // 5. Floor below the family minimum.
    if (m.ClosedSolid && m.BottomThickness > 0 && m.BottomThickness < p.MinFloorMm) {
        // A thickness of 0 gives no finding; a clay floor of 3 mm does, its limit being 4.
        out.push_back(Issue(PrintabilityFields::Bottom, WarningSeverity::Warning, t.Text(K::FloorThinTitle),
                            t.Format(K::FloorThinMessage, {A(m.BottomThickness, c), noun, A(p.MinFloorMm, c)}),
                            t.Format(clayFamily ? K::FloorThinSuggestClay : K::FloorThinSuggestOther, {A(p.MinFloorMm, c)}),
                            family));
    }

    // 6. Neighbouring primitive layers with different primitive counts.
    if (m.Mode == Models::ModelingMode::Loft && m.LoftingMode == Models::LoftingMode::Primitives &&
        m.DrawnLayers.size() >= 2) {
        // Pointers into the model's list, so sorting leaves the design untouched. Layers without
        // primitives are left out, which makes the layers on either side of them neighbours.
        std::vector<const Models::DrawnCrossSection*> layers;
        for (const auto& l : m.DrawnLayers)
            if (!l.Primitives.empty()) layers.push_back(&l);
        // Stable, so layers at equal height keep their stored order and the findings do not vary
        // between runs.
        std::stable_sort(layers.begin(), layers.end(), [](const auto* a, const auto* b) {
            return a->HeightRatio < b->HeightRatio;
        });
        // Written as i + 1 < size because size - 1 would wrap round to a huge unsigned value for
        // an empty list. Layers with 4, 4 and 6 primitives give one finding, for the upper pair.
        for (size_t i = 0; i + 1 < layers.size(); ++i) {
            const auto* lo = layers[i];
            const auto* hi = layers[i + 1];
            if (lo->Primitives.size() == hi->Primitives.size()) continue;
            out.push_back(Issue(PrintabilityFields::LoftLayers, WarningSeverity::Info, t.Text(K::LayersDifferTitle),
                                t.Format(K::LayersDifferMessage,
                                         {C(lo->HeightRatio * 100, c), std::to_string(lo->Primitives.size()),
                                          C(hi->HeightRatio * 100, c), std::to_string(hi->Primitives.size()),
                                          C((lo->HeightRatio + hi->HeightRatio) / 2 * 100, c)}),
                                t.Text(K::LayersDifferSuggest), family));
        }
    }

    // 7. A wall only one to two beads wide on an open vessel.
    if (m.ClosedSolid && m.OpenTop && wall > 0 && wall < 2 * p.NozzleMm && wall >= p.NozzleMm) {
        // The lower end counts, the upper does not: from 2 to just under 4 mm for clay. A 2.5 mm
        // clay wall is also under the 3 mm minimum, so it carries both this note and the critical
        // finding of rule 1.
        out.push_back(Issue(PrintabilityFields::Wall, WarningSeverity::Info, t.Text(K::NarrowWallTitle),
                            t.Format(clayFamily ? K::NarrowWallMessageClay : K::NarrowWallMessageOther, {B(wall, c)}),
                            clayFamily ? t.Format(K::NarrowWallSuggestClay, {A(p.MinWallMm, c)})
                                       : t.Format(K::NarrowWallSuggestOther, {A(2 * p.NozzleMm, c)}),
                            family));
    }
    return out;
}

std::optional<PrintabilityIssue> PrintabilityCheck::FirstIssueForField(const Models::CeramicModel* model,
                                                                       std::string_view field) const {
    // Runs the whole check and returns a copy of the first match, or nothing for a null model.
    // Rules 1 and 7 share the wall field; as rule 1 reports earlier, its critical finding wins
    // over the narrow-wall note. Reordering the rules would change this result.
    for (auto& issue : Check(model))
        if (issue.Field == field) return issue;
    return std::nullopt;
}

}  // namespace Kelmora::Services
