#pragma once
// The side panel's surface-effect tab: the effect type and the option block of its family
// (cell relief and tessellations, strips, facets). Handlers reach the effect record through
// the commands at the time of the event; the tab keeps no state.
#include "model/CeramicModel.h"
#include "platform/Ui.h"
#include "workflow/EffectCommands.h"

#include <functional>
#include <string>

namespace Kelmora::Components {

class EffectTab : public Platform::Component {
public:
    Models::CeramicModel* Model = nullptr;
    Services::EffectCommands* Commands = nullptr;
    std::function<void()> RefreshDebounced;
    // The printability badge of a field's caption (none when empty).
    std::function<std::function<void(Platform::RenderTreeBuilder&)>(std::string_view field)> Badge;
    // The status text: what a number kept in its range says.
    std::function<void(std::string)> Status;
    // The reset of the effect section (asks first); the button is disabled without it.
    std::function<Platform::Task<void>()> ResetEffect;

    // The edge-rounding stepper's upper end for a wall thickness.
    static double EdgeRoundingMax(double wallThickness);

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    void Debounced() { if (RefreshDebounced) RefreshDebounced(); }
    void RenderCells(Platform::RenderTreeBuilder& b);
    void RenderStrips(Platform::RenderTreeBuilder& b);
    void RenderFacets(Platform::RenderTreeBuilder& b);
};

}  // namespace Kelmora::Components
