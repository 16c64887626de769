#pragma once
// The side panel's surface-effect tab: the effect type and the option block of its family
// (cell relief and tessellations, strips, facets). Handlers reach the effect record through
// the commands at the time of the event; the tab keeps no state.
#include "main_window/common/PrintabilityBadge.h"
#include "model/CeramicModel.h"
#include "platform/Ui.h"
#include "workflow/EffectCommands.h"

#include <functional>
#include <string>

namespace Kelmora::Services {
class ShapeCommands;
}

namespace Kelmora::Components {

class EffectTab : public Platform::Component {
public:
    Models::CeramicModel* Model = nullptr;
    Services::EffectCommands* Commands = nullptr;
    // The printability badges of the fields' captions (none without a check).
    Layout::PrintabilityBadges Badges;
    // The status text: what a number kept in its range says.
    std::function<void(std::string)> Status;
    // Where the reset of the effect section is (it asks first); the button is disabled without.
    Services::ShapeCommands* Resets = nullptr;

    // The edge-rounding stepper's upper end for a wall thickness.
    static double EdgeRoundingMax(double wallThickness);

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    void Debounced() { if (Commands) Commands->RefreshDebounced(); }
    void RenderCells(Platform::RenderTreeBuilder& b);
    void RenderStrips(Platform::RenderTreeBuilder& b);
    void RenderFacets(Platform::RenderTreeBuilder& b);
};

}  // namespace Kelmora::Components
