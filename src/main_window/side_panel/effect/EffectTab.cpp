/*
 * Builds the surface-effect tab: a card that picks the effect type, then the cards of settings
 * belonging to that type. The type comes from Commands, and one of RenderCells, RenderStrips or
 * RenderFacets draws the matching fields from the record that EnsureEffect returns. The field
 * callbacks don't keep that record; they look it up again through EffectAccess when they fire,
 * write one member, and are followed by Debounced, or by OnCutThroughToggled for the cut-through
 * switch. Which rows appear depends on values read while rendering, so a changed choice shows its
 * extra rows at the next render.
 */
#include "main_window/side_panel/effect/EffectTab.h"
#include "printing/Printability.h"

#include "editors/FieldRows.h"
#include "main_window/common/DropdownTables.h"
#include "workflow/PanelNumbers.h"
#include "workflow/ShapeCommands.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components {

using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;
using Platform::RenderTreeBuilder;
using namespace Fields;
namespace Limits = Services::PanelLimits;

// The limit is half the wall less 0.05 mm, so the roundings from both faces can't meet in the
// middle. A 2 mm wall allows 0.95 mm; a wall of 0.1 mm or less would give zero or a negative
// limit, and the max holds it at 0.
double EffectTab::EdgeRoundingMax(double wallThickness) { return std::max(0.0, wallThickness * 0.5 - 0.05); }

namespace {

// The design's effect record at the time of the event (null when it is gone).
struct EffectAccess {
    // Points to the component's own Model member, not to the design, so a callback made in an
    // earlier render sees the design that is set when it fires. The component must outlive the
    // callbacks.
    Models::CeramicModel* const* Model;
    SurfaceEffectSettings* operator()() const {
        // The record is optional in the model, so both the design and the record are tested before
        // its address is taken. That address is good for immediate use only and is never stored.
        return *Model && (*Model)->SurfaceEffect ? &*(*Model)->SurfaceEffect : nullptr;
    }
    // Turns a member pointer into a locator that yields the address of that number, or null when
    // the record is gone. The steppers for plain double fields use it, which spares each of them
    // its own commit callback.
    Locate<double> Field(double SurfaceEffectSettings::* member) const {
        // The returned lambda outlives this call and perhaps the accessor itself, so it holds a
        // copy instead of capturing this.
        EffectAccess self = *this;
        return [self, member]() -> double* {
            SurfaceEffectSettings* e = self();
            return e ? &(e->*member) : nullptr;
        };
    }
};

// Draws a dropdown for one enum member of the effect record. The value shown is the one passed in
// at render time, while the commit looks the record up afresh and returns false without writing
// when it is gone. The same E types the value, the items and the member, so a mismatched table
// doesn't compile.
template <class E>
void EnumDropdown(RenderTreeBuilder& b, const Context& c, std::string_view id, std::string_view label, E value,
                  const DropdownItems<E>& items, EffectAccess access, E SurfaceEffectSettings::* member, Then after,
                  std::string_view title = {}) {
    Choice<E>(b, c, {.Id = id, .Label = label, .Value = value, .Items = items, .Commit = [access, member](E v) {
        SurfaceEffectSettings* e = access();
        if (!e) return false;
        e->*member = v;
        return true;
    }, .After = std::move(after), .Title = title});
}

}  // namespace

void EffectTab::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", "effect-tab");
    b.AddAttribute("id", "effect-tab");
    // The notice needs both loft mode and the primitives lofting mode. The fields are still drawn
    // below it, so the settings can be edited while they have no effect on the shape.
    if (Model && Model->Mode == Models::ModelingMode::Loft && Model->LoftingMode == Models::LoftingMode::Primitives) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-notice");
        b.AddContent("A primitive loft carries no surface effect: the settings below apply once you switch back.");
        b.CloseElement();
    }
    // Without Commands the type is None. The three type-specific methods dereference Commands
    // unchecked, so they rely on being chosen only for a type that was read from it.
    const SurfaceEffectType type = Commands ? Commands->EffectType() : SurfaceEffectType::None;
    const Context c{this, Status};
    Card(b, "effect-section", "Surface effect", [&] {
        // The callback copies the Resets pointer, which must still be valid at the click; without
        // one the button gets an empty action.
        Button(b, {.Id = "effect-reset", .Text = "\xE2\x86\xBA", .Title = "Remove the effect and start again",
                   .OnClick = Resets ? [r = Resets] { return r->ResetSurfaceEffect(); } : Fields::Then{}, .Class = "panel-head-button"});
    }, [&] {
        // Changing the type goes through Commands instead of a direct write to the record. The
        // commit therefore returns false in every case: the tab itself has stored nothing, and no
        // After step is attached.
        Choice<SurfaceEffectType>(b, c, {.Id = "effect-type", .Label = "Effect", .Value = type,
                                         .Items = Layout::DropdownTables::Get().EffectTypeItems,
                                         .Commit = [this](SurfaceEffectType v) {
                                             if (Commands) Commands->SelectEffectType(v);
                                             return false;
                                         }});
    });
    // At most one group of cards follows. The Voronoi and tessellation effects share RenderCells,
    // which tells them apart again by type, and a type matching none of the branches leaves just
    // the picker.
    if (type == SurfaceEffectType::Voronoi || Services::IsTessellationEffect(type)) RenderCells(b);
    else if (type == SurfaceEffectType::Strip) RenderStrips(b);
    else if (type == SurfaceEffectType::LowPoly) RenderFacets(b);
    b.CloseElement();
}

// Draws the cards shared by Voronoi and the tessellation effects. Commands must be set. The card
// bodies capture locals by reference, so they must run before this method returns, whereas the
// field callbacks copy what they need because they fire later.
void EffectTab::RenderCells(RenderTreeBuilder& b) {
    const Context c{this, Status};
    // Use e only for the values shown in this render. A callback that kept this reference would
    // dangle once the record is reset or the design replaced, which is why they go through access.
    SurfaceEffectSettings& e = Commands->EnsureEffect();
    const SurfaceEffectType type = e.Type;
    const EffectAccess access{&Model};
    const auto& tables = Layout::DropdownTables::Get();
    auto after = [this] { Debounced(); };
    // Does the same as after, but in the form of a task, as the toggles expect. The co_return is
    // what makes the lambda a coroutine; there is nothing to wait for.
    auto afterTask = [this]() -> Platform::Task<void> { Debounced(); co_return; };
    // Makes the commit callback for a bool member, as the steppers' locator handles only doubles.
    // It returns true once the value is written and false when the effect record no longer exists.
    auto flag = [access](bool SurfaceEffectSettings::* member) {
        return [access, member](bool on) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->*member = on;
            return true;
        };
    };
    Card(b, "effect-cells", "Cells", nullptr, [&] {
        // Density is a whole number, so it can't use access.Field like its neighbours: the
        // stepper's double first passes through RoundCellCount. The control runs from 20 to 800 in
        // steps of 10.
        Stepper(b, c, {"effect-density", "Cells", std::to_string(e.Density), 20, 800, 10, "Number of cells"}, static_cast<double>(e.Density), [access](double v) {
                       if (SurfaceEffectSettings* now = access()) now->Density = Services::RoundCellCount(v);
                   }, after);
        Stepper(b, c, {"effect-width", "Width", FormatA(e.Width), 0.5, 10, 0.1, "Width of the cell walls"}, access.Field(&SurfaceEffectSettings::Width), after);
        Stepper(b, c, {"effect-depth", "Depth", FormatA(e.Depth) + " mm", 0, 15, 0.1, "Depth of the relief", "mm"}, access.Field(&SurfaceEffectSettings::Depth), after, Badges.For(Services::PrintabilityFields::EffectDepth));
        // The seed is edited as a double and stored as an int32_t, which drops any fraction: 12.7
        // becomes 12. Limits::RandomSeed must stay within the int32_t range, since converting a
        // larger double is undefined.
        Number(b, c, {.Id = "effect-seed", .Label = "Random seed", .Limits = Limits::RandomSeed, .Value = static_cast<double>(e.RandomSeed), .Commit = [access](double v) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->RandomSeed = static_cast<int32_t>(v);
            return true;
        }, .After = after});
        // The seed pattern is offered for Voronoi alone; the tessellation effects go straight to
        // the cell shape.
        if (type == SurfaceEffectType::Voronoi)
            EnumDropdown(b, c, "effect-pattern", "Seed pattern", e.Pattern, tables.SeedPatternItems, access,
                         &SurfaceEffectSettings::Pattern, after);
        EnumDropdown(b, c, "effect-cell-shape", "Cell shape", e.CellShape, tables.CellShapeItems, access,
                     &SurfaceEffectSettings::CellShape, after);
    });
    Card(b, "effect-edges", "Edges", nullptr, [&] {
        Stepper(b, c, {"effect-softness", "Edge softness", FormatB(e.EdgeSoftness), 0, 1, 0.05, "Soften the edges"}, access.Field(&SurfaceEffectSettings::EdgeSoftness), after);
        // The carve curve is shown only for smooth cells. Hiding the row leaves the stored curve
        // as it is, so it returns when Smooth is chosen again.
        if (e.CellShape == Models::VoronoiCellShape::Smooth)
            EnumDropdown(b, c, "effect-carve", "Carve curve", e.CarveCurve, tables.CarveCurveItems, access,
                         &SurfaceEffectSettings::CarveCurve, after);
        // Jitter and border noise are Voronoi settings, so the tessellation effects don't show
        // them.
        if (type == SurfaceEffectType::Voronoi) {
            Stepper(b, c, {"effect-jitter", "Jitter", FormatB(e.Jitter), 0, 1, 0.05, "Irregular cells"}, access.Field(&SurfaceEffectSettings::Jitter), after);
            Stepper(b, c, {"effect-border-noise", "Border noise", FormatB(e.BorderNoise), 0, 1, 0.05, "Rough borders"}, access.Field(&SurfaceEffectSettings::BorderNoise), after);
        }
        Stepper(b, c, {"effect-anisotropy", "Anisotropy", FormatB(e.Anisotropy), 0.3, 3, 0.05, "Stretch the cells"}, access.Field(&SurfaceEffectSettings::Anisotropy), after);
        Stepper(b, c, {"effect-twist", "Twist", FormatC(e.Twist) + "\xC2\xB0", 0, 360, 1, "Twist up the vessel", "\xC2\xB0"}, access.Field(&SurfaceEffectSettings::Twist), after);
        Toggle(b, {.Id = "effect-invert", .Label = "Invert", .Value = e.Invert, .Commit = flag(&SurfaceEffectSettings::Invert), .After = afterTask});
        Toggle(b, {.Id = "effect-raise-edges", .Label = "Raise edges", .Value = e.RaiseEdges, .Commit = flag(&SurfaceEffectSettings::RaiseEdges), .After = afterTask});
        // The height row follows the toggle above it. Switching the toggle off hides the row but
        // keeps the height in the record.
        if (e.RaiseEdges)
            Stepper(b, c, {"effect-raise-height", "Raise height", FormatA(e.RaiseHeight) + " mm", 0, 5, 0.1, "Height of the raised edges", "mm"}, access.Field(&SurfaceEffectSettings::RaiseHeight), after);
        // Unlike the other toggles, this one awaits Commands->OnCutThroughToggled after the flag
        // is written instead of calling Debounced. The commit has to come first, so that the
        // command finds the new value in the record.
        Toggle(b, {.Id = "effect-cut-through", .Label = "Cut through", .Value = e.CutThrough, .Commit = flag(&SurfaceEffectSettings::CutThrough), .After = [this]() -> Platform::Task<void> {
                       if (Commands) co_await Commands->OnCutThroughToggled();
                   }, .Title = "Cut the cells through the wall", .Caption = Badges.For(Services::PrintabilityFields::CutThrough)});
        // These rows depend on the cut and stay hidden while it is off; their stored values are
        // left alone.
        if (e.CutThrough) {
            Stepper(b, c, {"effect-cut-amount", "Cut amount", FormatB(e.CutAmount), 0.1, 1, 0.05, "How much of each cell is cut"}, access.Field(&SurfaceEffectSettings::CutAmount), after);
            // The upper limit is worked out from the wall at each render: 3 mm gives 1.45 mm, and
            // with no design it is 0. A change of wall thickness reaches this row only when the
            // tab is drawn again.
            Stepper(b, c, {"effect-cut-rounding", "Edge rounding", FormatB(e.CutEdgeRounding) + " mm", 0, EdgeRoundingMax(Model ? Model->WallThickness : 0), 0.05, "Round the cut edges", "mm"}, access.Field(&SurfaceEffectSettings::CutEdgeRounding), after);
            b.OpenElement("p");
            b.AddAttribute("class", "panel-note");
            b.AddContent("Cut-through walls need a thick enough wall to print.");
            b.CloseElement();
            // The cut shape needs both cut-through and the Truchet effect, and the radius below
            // also needs the tube shape, so that row sits behind three conditions.
            if (type == SurfaceEffectType::Truchet) {
                EnumDropdown(b, c, "effect-truchet", "Cut shape", e.TruchetCut, tables.TruchetCutItems, access,
                             &SurfaceEffectSettings::TruchetCut, after, "Shape of the Truchet cuts");
                if (e.TruchetCut == Models::TruchetCutShape::Tube)
                    Stepper(b, c, {"effect-tube-radius", "Tube radius", FormatB(e.TruchetTubeRadius), 0.05, 0.5, 0.01, "Radius of the tubes"}, access.Field(&SurfaceEffectSettings::TruchetTubeRadius), after);
            }
        }
    });
    Card(b, "effect-depth-variation", "Depth variation", nullptr, [&] {
        Stepper(b, c, {"effect-random-depth", "Random depth", FormatB(e.RandomDepth), 0, 1, 0.05, "Vary the depth per cell"}, access.Field(&SurfaceEffectSettings::RandomDepth), after);
        // The two gradient values run to 2, not to 1 like the random depth, so copying the limits
        // from the row above would halve their range.
        Stepper(b, c, {"effect-gradient-bottom", "Bottom", FormatB(e.DepthGradientBottom), 0, 2, 0.05, "Depth at the bottom"}, access.Field(&SurfaceEffectSettings::DepthGradientBottom), after);
        Stepper(b, c, {"effect-gradient-top", "Top", FormatB(e.DepthGradientTop), 0, 2, 0.05, "Depth at the top"}, access.Field(&SurfaceEffectSettings::DepthGradientTop), after);
    });
    Card(b, "effect-free-areas", "Areas kept free", nullptr, [&] {
        EnumDropdown(b, c, "effect-unhollow", "Keep free", e.UnhollowArea, tables.UnhollowAreaItems, access,
                     &SurfaceEffectSettings::UnhollowArea, after);
        // The tests below use the enum's numbers: 1 shows both ranges, 2 the top one, 3 the bottom
        // one, and other values neither. Renumbering the enum's members would show the wrong rows
        // without a compile error.
        const int area = static_cast<int>(e.UnhollowArea);
        // The ranges are stored as fractions and only their text is a percentage: 0.25 reads "25
        // %", while the stepper moves the stored value by 0.01 between 0.02 and 0.5.
        auto percent = [](double v) { return std::to_string(static_cast<int>(std::trunc(v * 100))) + " %"; };
        if (area == 1 || area == 3)
            Stepper(b, c, {"effect-range-bottom", "Bottom range", percent(e.UnhollowRangeBottom), 0.02, 0.5, 0.01, "Free band at the bottom"}, access.Field(&SurfaceEffectSettings::UnhollowRangeBottom), after);
        if (area == 1 || area == 2)
            Stepper(b, c, {"effect-range-top", "Top range", percent(e.UnhollowRangeTop), 0.02, 0.5, 0.01, "Free band at the top"}, access.Field(&SurfaceEffectSettings::UnhollowRangeTop), after);
    });
}

// Draws the strip settings in a single card. Commands must be set, and as with the cells, e serves
// the display while the callbacks find the record through access.
void EffectTab::RenderStrips(RenderTreeBuilder& b) {
    const Context c{this, Status};
    SurfaceEffectSettings& e = Commands->EnsureEffect();
    const EffectAccess access{&Model};
    auto after = [this] { Debounced(); };
    // Makes commits for the number fields, which take a callback that reports success, unlike the
    // steppers, which take a locator. It is called with a member pointer, so one helper serves
    // both width and gap.
    auto store = [access](double SurfaceEffectSettings::* member) {
        return [access, member](double v) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->*member = v;
            return true;
        };
    };
    Card(b, "effect-strips", "Strips", nullptr, [&] {
        // Width and gap share Limits::StripSize, so a change to that range affects both fields.
        Number(b, c, {.Id = "effect-strip-width", .Label = "Strip width", .Unit = "mm", .Limits = Limits::StripSize, .Value = e.StripWidth, .Commit = store(&SurfaceEffectSettings::StripWidth), .After = after});
        Number(b, c, {.Id = "effect-strip-gap", .Label = "Strip gap", .Unit = "mm", .Limits = Limits::StripSize, .Value = e.StripGap, .Commit = store(&SurfaceEffectSettings::StripGap), .After = after});
        Stepper(b, c, {"effect-strip-depth", "Depth", FormatA(e.StripDepth) + " mm", 0, 10, 0.1, "Depth of the strips", "mm"}, access.Field(&SurfaceEffectSettings::StripDepth), after);
        // The only bool of this card, so its commit is written out here; it follows the same
        // pattern of looking up, returning false when gone, and otherwise storing.
        Toggle(b, {.Id = "effect-strip-diagonal", .Label = "Diagonal", .Value = e.StripDiagonal, .Commit = [access](bool on) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->StripDiagonal = on;
            return true;
        }, .After = [this]() -> Platform::Task<void> { Debounced(); co_return; }});
    });
}

// Draws the low-poly settings, under the same conditions as the strips: Commands must be set, and
// the card body runs during this call.
void EffectTab::RenderFacets(RenderTreeBuilder& b) {
    const Context c{this, Status};
    SurfaceEffectSettings& e = Commands->EnsureEffect();
    const EffectAccess access{&Model};
    auto after = [this] { Debounced(); };
    // The counterpart of the strips' helper for whole numbers. The cast drops the fraction, so
    // 12.9 is stored as 12, and the limits given to the two fields must stay within int32_t.
    auto store = [access](int32_t SurfaceEffectSettings::* member) {
        return [access, member](double v) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->*member = static_cast<int32_t>(v);
            return true;
        };
    };
    Card(b, "effect-facets", "Facets", nullptr, [&] {
        Number(b, c, {.Id = "effect-facet-segments", .Label = "Segments around", .Limits = Limits::FacetSegments, .Value = static_cast<double>(e.FacetSegmentsAround), .Commit = store(&SurfaceEffectSettings::FacetSegmentsAround), .After = after});
        Number(b, c, {.Id = "effect-facet-rings", .Label = "Rings tall", .Limits = Limits::FacetRings, .Value = static_cast<double>(e.FacetRingsTall), .Commit = store(&SurfaceEffectSettings::FacetRingsTall), .After = after});
        // Flatness is a double from 0 to 1, so it can use the locator directly, without the
        // whole-number conversion of the two counts above.
        Stepper(b, c, {"effect-flatness", "Flatness", FormatB(e.FacetFlatness), 0, 1, 0.05, "Flat faces or soft"}, access.Field(&SurfaceEffectSettings::FacetFlatness), after);
    });
}

}  // namespace Kelmora::Components
