#pragma once
// The side panel's texture tab: the dimension choice, the two pattern pickers with their
// thumbnails, the parameter card of the chosen type, the graph card of a preset graph and the
// scope card (height range, extra bands, fades). It edits Model->Texture through the texture
// commands and the debounced refresh; it keeps no state besides the two fields it points at.
#include "main_window/common/PrintabilityBadge.h"
#include "model/CeramicModel.h"
#include "platform/Ui.h"
#include "workflow/TextureCommands.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kelmora::Services {
class ShapeCommands;
}

namespace Kelmora::Components {

class TextureTab : public Platform::Component {
public:
    Models::CeramicModel* Model = nullptr;
    const std::vector<std::pair<Models::Texture1DType, std::string>>* Textures1D = nullptr;
    const std::vector<std::pair<Models::Texture2DType, std::string>>* Textures2D = nullptr;
    std::string* DimensionChoice = nullptr;
    bool* GraphTreeShown = nullptr;
    Services::TextureCommands* Commands = nullptr;
    // The printability badges of the fields' captions (none without a check).
    Layout::PrintabilityBadges Badges;
    // The status text: what a number kept in its range says.
    std::function<void(std::string)> Status;
    // Where the reset of the texture section is (it asks first); the button is disabled without.
    Services::ShapeCommands* Resets = nullptr;
    // Opens the texture graph editor (the graph card's edit button is disabled without it).
    std::function<Platform::Task<void>()> OpenGraphEditor;

    // Which optional fields of the 2D card a type shows.
    struct Optional2D {
        bool Sharpness, Smoothing, Jitter, CellRotation;
    };
    static Optional2D OptionalFieldsFor(Models::Texture2DType type);
    static bool ShowsDirection(Models::Texture1DType type);

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    Models::TextureSettings* T() const { return Model && Model->Texture ? &*Model->Texture : nullptr; }
    void Debounced() { if (Commands) Commands->RefreshDebounced(); }
    void RenderDimensionCard(Platform::RenderTreeBuilder& b);
    void RenderPicker1D(Platform::RenderTreeBuilder& b);
    void RenderPicker2D(Platform::RenderTreeBuilder& b);
    void RenderCard1D(Platform::RenderTreeBuilder& b);
    void RenderCard2D(Platform::RenderTreeBuilder& b);
    void RenderGraphCard(Platform::RenderTreeBuilder& b);
    void RenderScopeCard(Platform::RenderTreeBuilder& b);
    void RenderCommonFields(Platform::RenderTreeBuilder& b, bool twoD);
};

}  // namespace Kelmora::Components
