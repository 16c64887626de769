#include "main_window/side_panel/effect/EffectTab.h"
#include "printing/Printability.h"

#include "editors/CustomDropdown.h"
#include "main_window/DropdownTables.h"
#include "main_window/side_panel/texture/PanelRows.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components {

using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;
using Platform::RenderTreeBuilder;
using namespace SidePanel;
namespace Limits = Services::PanelLimits;

double EffectTab::EdgeRoundingMax(double wallThickness) { return std::max(0.0, wallThickness * 0.5 - 0.05); }

namespace {

// The design's effect record at the time of the event (null when it is gone).
struct EffectAccess {
    Models::CeramicModel* const* Model;
    SurfaceEffectSettings* operator()() const {
        return *Model && (*Model)->SurfaceEffect ? &*(*Model)->SurfaceEffect : nullptr;
    }
    Locate<double> Field(double SurfaceEffectSettings::* member) const {
        EffectAccess self = *this;
        return [self, member]() -> double* {
            SurfaceEffectSettings* e = self();
            return e ? &(e->*member) : nullptr;
        };
    }
};

template <class E>
void EnumDropdown(RenderTreeBuilder& b, Platform::Component* owner, std::string_view id, std::string_view label,
                  E value, const DropdownItems<E>& items, EffectAccess access, E SurfaceEffectSettings::* member,
                  std::function<void()> after, std::string_view title = {}) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field");
    b.OpenElement("label");
    b.AddContent(label);
    b.CloseElement();
    b.AddComponent<CustomDropdown<E>>([&](CustomDropdown<E>& d) {
        d.Value = value;
        d.Items = items;
        d.Id = std::string(id);
        if (!title.empty()) d.Title = std::string(title);
        d.ValueChanged = Platform::EventCallback<E>(owner, [access, member, after](E v) {
            if (SurfaceEffectSettings* e = access()) {
                e->*member = v;
                after();
            }
        });
    });
    b.CloseElement();
}

}  // namespace

void EffectTab::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("class", "effect-tab");
    b.AddAttribute("id", "effect-tab");
    if (Model && Model->Mode == Models::ModelingMode::Loft && Model->LoftingMode == Models::LoftingMode::Primitives) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-notice");
        b.AddContent("A primitive loft carries no surface effect: the settings below apply once you switch back.");
        b.CloseElement();
    }
    const SurfaceEffectType type = Commands ? Commands->EffectType() : SurfaceEffectType::None;
    Card(b, "effect-section", "Surface effect", [&] {
        b.OpenElement("button");
        b.AddAttribute("class", "panel-head-button");
        b.AddAttribute("id", "effect-reset");
        b.AddAttribute("title", "Remove the effect and start again");
        b.AddAttribute("disabled", !ResetEffect);
        b.OnClick([this]() -> Platform::Task<void> {
            if (ResetEffect) co_await ResetEffect();
        });
        b.AddContent("\xE2\x86\xBA");
        b.CloseElement();
    }, [&] {
        b.OpenElement("div");
        b.AddAttribute("class", "panel-field");
        b.OpenElement("label");
        b.AddContent("Effect");
        b.CloseElement();
        b.AddComponent<CustomDropdown<SurfaceEffectType>>([&](CustomDropdown<SurfaceEffectType>& d) {
            d.Value = type;
            d.Items = Layout::DropdownTables::Get().EffectTypeItems;
            d.Id = std::string("effect-type");
            d.ValueChanged = Platform::EventCallback<SurfaceEffectType>(this, [this](SurfaceEffectType v) {
                if (Commands) Commands->SelectEffectType(v);
            });
        });
        b.CloseElement();
    });
    if (type == SurfaceEffectType::Voronoi || Services::IsTessellationEffect(type)) RenderCells(b);
    else if (type == SurfaceEffectType::Strip) RenderStrips(b);
    else if (type == SurfaceEffectType::LowPoly) RenderFacets(b);
    b.CloseElement();
}

void EffectTab::RenderCells(RenderTreeBuilder& b) {
    SurfaceEffectSettings& e = Commands->EnsureEffect();
    const SurfaceEffectType type = e.Type;
    const EffectAccess access{&Model};
    const auto& tables = Layout::DropdownTables::Get();
    auto after = [this] { Debounced(); };
    auto afterTask = [this]() -> Platform::Task<void> { Debounced(); co_return; };
    auto flag = [access](bool SurfaceEffectSettings::* member) {
        return [access, member](bool on) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->*member = on;
            return true;
        };
    };
    Card(b, "effect-cells", "Cells", nullptr, [&] {
        StepperRow(b, this, {"effect-density", "Cells", std::to_string(e.Density), 20, 800, 10, "Number of cells"},
                   static_cast<double>(e.Density), [access](double v) {
                       if (SurfaceEffectSettings* now = access()) now->Density = Services::RoundCellCount(v);
                   }, after);
        StepperField(b, this, {"effect-width", "Width", FormatA(e.Width), 0.5, 10, 0.1, "Width of the cell walls"},
                     access.Field(&SurfaceEffectSettings::Width), after);
        StepperField(b, this, {"effect-depth", "Depth", FormatA(e.Depth) + " mm", 0, 15, 0.1, "Depth of the relief"},
                     access.Field(&SurfaceEffectSettings::Depth), after,
                     Badge ? Badge(Services::PrintabilityFields::EffectDepth) : CaptionBadge{});
        NumberField(b, "effect-seed", "Random seed", e.RandomSeed, Limits::RandomSeed, [access](double v) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->RandomSeed = static_cast<int32_t>(v);
            return true;
        }, after);
        if (type == SurfaceEffectType::Voronoi)
            EnumDropdown(b, this, "effect-pattern", "Seed pattern", e.Pattern, tables.SeedPatternItems, access,
                         &SurfaceEffectSettings::Pattern, after);
        EnumDropdown(b, this, "effect-cell-shape", "Cell shape", e.CellShape, tables.CellShapeItems, access,
                     &SurfaceEffectSettings::CellShape, after);
    });
    Card(b, "effect-edges", "Edges", nullptr, [&] {
        StepperField(b, this, {"effect-softness", "Edge softness", FormatB(e.EdgeSoftness), 0, 1, 0.05, "Soften the edges"},
                     access.Field(&SurfaceEffectSettings::EdgeSoftness), after);
        if (e.CellShape == Models::VoronoiCellShape::Smooth)
            EnumDropdown(b, this, "effect-carve", "Carve curve", e.CarveCurve, tables.CarveCurveItems, access,
                         &SurfaceEffectSettings::CarveCurve, after);
        if (type == SurfaceEffectType::Voronoi) {
            StepperField(b, this, {"effect-jitter", "Jitter", FormatB(e.Jitter), 0, 1, 0.05, "Irregular cells"},
                         access.Field(&SurfaceEffectSettings::Jitter), after);
            StepperField(b, this, {"effect-border-noise", "Border noise", FormatB(e.BorderNoise), 0, 1, 0.05, "Rough borders"},
                         access.Field(&SurfaceEffectSettings::BorderNoise), after);
        }
        StepperField(b, this, {"effect-anisotropy", "Anisotropy", FormatB(e.Anisotropy), 0.3, 3, 0.05, "Stretch the cells"},
                     access.Field(&SurfaceEffectSettings::Anisotropy), after);
        StepperField(b, this, {"effect-twist", "Twist", FormatC(e.Twist) + "\xC2\xB0", 0, 360, 1, "Twist up the vessel"},
                     access.Field(&SurfaceEffectSettings::Twist), after);
        CheckField(b, "effect-invert", "Invert", e.Invert, flag(&SurfaceEffectSettings::Invert), afterTask);
        CheckField(b, "effect-raise-edges", "Raise edges", e.RaiseEdges, flag(&SurfaceEffectSettings::RaiseEdges), afterTask);
        if (e.RaiseEdges)
            StepperField(b, this, {"effect-raise-height", "Raise height", FormatA(e.RaiseHeight) + " mm", 0, 5, 0.1, "Height of the raised edges"},
                         access.Field(&SurfaceEffectSettings::RaiseHeight), after);
        CheckField(b, "effect-cut-through", "Cut through", e.CutThrough, flag(&SurfaceEffectSettings::CutThrough),
                   [this]() -> Platform::Task<void> {
                       if (Commands) co_await Commands->OnCutThroughToggled();
                   }, "Cut the cells through the wall",
                   Badge ? Badge(Services::PrintabilityFields::CutThrough) : CaptionBadge{});
        if (e.CutThrough) {
            StepperField(b, this, {"effect-cut-amount", "Cut amount", FormatB(e.CutAmount), 0.1, 1, 0.05, "How much of each cell is cut"},
                         access.Field(&SurfaceEffectSettings::CutAmount), after);
            StepperField(b, this, {"effect-cut-rounding", "Edge rounding", FormatB(e.CutEdgeRounding) + " mm", 0,
                                   EdgeRoundingMax(Model ? Model->WallThickness : 0), 0.05, "Round the cut edges"},
                         access.Field(&SurfaceEffectSettings::CutEdgeRounding), after);
            b.OpenElement("p");
            b.AddAttribute("class", "panel-note");
            b.AddContent("Cut-through walls need a thick enough wall to print.");
            b.CloseElement();
            if (type == SurfaceEffectType::Truchet) {
                EnumDropdown(b, this, "effect-truchet", "Cut shape", e.TruchetCut, tables.TruchetCutItems, access,
                             &SurfaceEffectSettings::TruchetCut, after, "Shape of the Truchet cuts");
                if (e.TruchetCut == Models::TruchetCutShape::Tube)
                    StepperField(b, this, {"effect-tube-radius", "Tube radius", FormatB(e.TruchetTubeRadius), 0.05, 0.5, 0.01, "Radius of the tubes"},
                                 access.Field(&SurfaceEffectSettings::TruchetTubeRadius), after);
            }
        }
    });
    Card(b, "effect-depth-variation", "Depth variation", nullptr, [&] {
        StepperField(b, this, {"effect-random-depth", "Random depth", FormatB(e.RandomDepth), 0, 1, 0.05, "Vary the depth per cell"},
                     access.Field(&SurfaceEffectSettings::RandomDepth), after);
        StepperField(b, this, {"effect-gradient-bottom", "Bottom", FormatB(e.DepthGradientBottom), 0, 2, 0.05, "Depth at the bottom"},
                     access.Field(&SurfaceEffectSettings::DepthGradientBottom), after);
        StepperField(b, this, {"effect-gradient-top", "Top", FormatB(e.DepthGradientTop), 0, 2, 0.05, "Depth at the top"},
                     access.Field(&SurfaceEffectSettings::DepthGradientTop), after);
    });
    Card(b, "effect-free-areas", "Areas kept free", nullptr, [&] {
        EnumDropdown(b, this, "effect-unhollow", "Keep free", e.UnhollowArea, tables.UnhollowAreaItems, access,
                     &SurfaceEffectSettings::UnhollowArea, after);
        const int area = static_cast<int>(e.UnhollowArea);
        auto percent = [](double v) { return std::to_string(static_cast<int>(std::trunc(v * 100))) + " %"; };
        if (area == 1 || area == 3)
            StepperField(b, this, {"effect-range-bottom", "Bottom range", percent(e.UnhollowRangeBottom), 0.02, 0.5, 0.01, "Free band at the bottom"},
                         access.Field(&SurfaceEffectSettings::UnhollowRangeBottom), after);
        if (area == 1 || area == 2)
            StepperField(b, this, {"effect-range-top", "Top range", percent(e.UnhollowRangeTop), 0.02, 0.5, 0.01, "Free band at the top"},
                         access.Field(&SurfaceEffectSettings::UnhollowRangeTop), after);
    });
}

void EffectTab::RenderStrips(RenderTreeBuilder& b) {
    SurfaceEffectSettings& e = Commands->EnsureEffect();
    const EffectAccess access{&Model};
    auto after = [this] { Debounced(); };
    auto store = [access](double SurfaceEffectSettings::* member) {
        return [access, member](double v) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->*member = v;
            return true;
        };
    };
    Card(b, "effect-strips", "Strips", nullptr, [&] {
        NumberField(b, "effect-strip-width", "Strip width (mm)", e.StripWidth, Limits::StripSize,
                    store(&SurfaceEffectSettings::StripWidth), after);
        NumberField(b, "effect-strip-gap", "Strip gap (mm)", e.StripGap, Limits::StripSize,
                    store(&SurfaceEffectSettings::StripGap), after);
        StepperField(b, this, {"effect-strip-depth", "Depth", FormatA(e.StripDepth) + " mm", 0, 10, 0.1, "Depth of the strips"},
                     access.Field(&SurfaceEffectSettings::StripDepth), after);
        CheckField(b, "effect-strip-diagonal", "Diagonal", e.StripDiagonal, [access](bool on) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->StripDiagonal = on;
            return true;
        }, [this]() -> Platform::Task<void> { Debounced(); co_return; });
    });
}

void EffectTab::RenderFacets(RenderTreeBuilder& b) {
    SurfaceEffectSettings& e = Commands->EnsureEffect();
    const EffectAccess access{&Model};
    auto after = [this] { Debounced(); };
    auto store = [access](int32_t SurfaceEffectSettings::* member) {
        return [access, member](double v) {
            SurfaceEffectSettings* now = access();
            if (!now) return false;
            now->*member = static_cast<int32_t>(v);
            return true;
        };
    };
    Card(b, "effect-facets", "Facets", nullptr, [&] {
        NumberField(b, "effect-facet-segments", "Segments around", e.FacetSegmentsAround, Limits::FacetSegments,
                    store(&SurfaceEffectSettings::FacetSegmentsAround), after);
        NumberField(b, "effect-facet-rings", "Rings tall", e.FacetRingsTall, Limits::FacetRings,
                    store(&SurfaceEffectSettings::FacetRingsTall), after);
        StepperField(b, this, {"effect-flatness", "Flatness", FormatB(e.FacetFlatness), 0, 1, 0.05, "Flat faces or soft"},
                     access.Field(&SurfaceEffectSettings::FacetFlatness), after);
    });
}

}  // namespace Kelmora::Components
