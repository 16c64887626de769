// The texture and surface-effect tabs of the side panel and the commands behind them: the commands
// ask the refresh schedule for their refreshes, the tabs reach the section resets of the shape
// commands and draw the printability badges themselves.
#include "main_window/MainLayout.h"
#include "main_window/side_panel/effect/EffectTab.h"
#include "main_window/side_panel/texture/TextureTab.h"
#include "workflow/EffectCommands.h"
#include "workflow/RefreshSchedule.h"
#include "workflow/ShapeCommands.h"
#include "workflow/TextureCommands.h"

namespace Kelmora::Components::Layout {

Services::TextureCommands& MainLayout::TextureCmds() {
    if (!textureCommands_) textureCommands_ = std::make_unique<Services::TextureCommands>(State.model, *schedule_);
    return *textureCommands_;
}

Services::EffectCommands& MainLayout::EffectCmds() {
    if (!effectCommands_) effectCommands_ = std::make_unique<Services::EffectCommands>(State.model, *schedule_);
    return *effectCommands_;
}

void MainLayout::RenderTextureSideTab(Platform::RenderTreeBuilder& b) {
    b.AddComponent<TextureTab>([this](TextureTab& t) {
        t.Model = &State.model;
        t.Textures1D = &State.textures1D;
        t.Textures2D = &State.textures2D;
        t.DimensionChoice = &State.textureTab;
        t.GraphTreeShown = &State.graphTreeExpanded;
        t.Commands = &TextureCmds();
        t.Resets = &Shape();
        t.OpenGraphEditor = [this] { return OpenGraphEditor(); };
        t.Badges = {&State.model, Printability};
        t.Status = FieldStatus();
    });
}

void MainLayout::RenderEffectSideTab(Platform::RenderTreeBuilder& b) {
    b.AddComponent<EffectTab>([this](EffectTab& t) {
        t.Model = &State.model;
        t.Commands = &EffectCmds();
        t.Resets = &Shape();
        t.Badges = {&State.model, Printability};
        t.Status = FieldStatus();
    });
}

}  // namespace Kelmora::Components::Layout
