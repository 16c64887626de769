#pragma once
// The surface-effect tab's commands: the effect type, the record that the option blocks edit,
// and the cut-through switch that brings its preset when it goes from off to on. Handlers read
// the record from the design at the time of the event (EnsureEffect), never one captured when
// the tab was drawn: a new or opened design replaces it.
#include "model/CeramicModel.h"
#include "workflow/TextureCommands.h"

#include <string_view>

namespace Kelmora::Services {

// True for the tessellations, 4 to 12.
constexpr bool IsTessellationEffect(Models::SurfaceEffectType type) {
    const auto v = static_cast<int>(type);
    return v >= 4 && v <= 12;
}

// The cut-through preset; every other field (type, seed, rounding, strips, facets) stays.
void ApplyCutThroughPreset(Models::SurfaceEffectSettings& effect);

// A cell count from the stepper: nearest whole number, ties to even, within int range.
int RoundCellCount(double value);

class EffectCommands {
public:
    EffectCommands(Models::CeramicModel& model, RefreshPort& refresh) : model_(&model), refresh_(&refresh) {}

    Models::SurfaceEffectType EffectType() const {
        return model_->SurfaceEffect ? model_->SurfaceEffect->Type : Models::SurfaceEffectType::None;
    }
    Models::SurfaceEffectSettings& EnsureEffect();
    void SelectEffectType(Models::SurfaceEffectType type);
    // A change event's value as text: a member name or an integer; anything else is ignored.
    bool OnEffectTypeChanged(const std::string* text);
    // After the box stored its new state in the design's record.
    Platform::Task<Status> OnCutThroughToggled();
    bool CutThroughWasOn() const { return cutThroughWasOn_; }
    // After a field bound to the record changed it.
    void RefreshDebounced() { refresh_->RefreshMeshDebounced(); }

private:
    Models::CeramicModel* model_;
    RefreshPort* refresh_;
    bool cutThroughWasOn_ = false;
};

}  // namespace Kelmora::Services
