// The texture and surface-effect tabs of the side panel and the commands behind them.
#include "main_window/MainLayout.h"
#include "main_window/side_panel/effect/EffectTab.h"
#include "main_window/side_panel/texture/TextureTab.h"
#include "workflow/Document.h"
#include "workflow/EffectCommands.h"
#include "workflow/MeshRefresh.h"
#include "workflow/RefreshSchedule.h"
#include "workflow/ShapeCommands.h"
#include "workflow/TextureCommands.h"

#include <array>
#include <string_view>

namespace Kelmora::Components::Layout {

static Services::RefreshLinks PanelRefreshLinks(MainLayout& m) {
    Services::RefreshLinks links;
    links.Refresh = [&m]() -> Platform::Task<Status> { co_return co_await m.Doc().RefreshMesh(); };
    links.Start = [&m] {
        m.GetDispatcher().Launch([&m]() -> Platform::Task<void> { co_await m.Doc().RefreshMesh(); });
    };
    links.Debounced = [&m] { m.Schedule().RefreshMeshDebounced(); };
    return links;
}

Services::TextureCommands& MainLayout::TextureCmds() {
    if (!textureCommands_) textureCommands_ = std::make_unique<Services::TextureCommands>(State.model, PanelRefreshLinks(*this));
    return *textureCommands_;
}

Services::EffectCommands& MainLayout::EffectCmds() {
    if (!effectCommands_) effectCommands_ = std::make_unique<Services::EffectCommands>(State.model, PanelRefreshLinks(*this));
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
        t.OpenGraphEditor = [this] { return OpenGraphEditor(); };
        t.RefreshDebounced = [this] { Schedule().RefreshMeshDebounced(); };
        t.ResetTexture = [this] { return Shape().ResetTextureDimension(); };
        t.CellsAround = [this] { return Services::ResolvedCellsAround(State.model); };
        t.CellsTall = [this] { return Services::ResolvedCellsTall(State.model); };
        t.Badge = [this](std::string_view field) { return PrintabilityBadge(std::string(field)); };
        t.Status = FieldStatus();
    });
}

void MainLayout::RenderEffectSideTab(Platform::RenderTreeBuilder& b) {
    b.AddComponent<EffectTab>([this](EffectTab& t) {
        t.Model = &State.model;
        t.Commands = &EffectCmds();
        t.Badge = [this](std::string_view field) { return PrintabilityBadge(std::string(field)); };
        t.RefreshDebounced = [this] { Schedule().RefreshMeshDebounced(); };
        t.ResetEffect = [this] { return Shape().ResetSurfaceEffect(); };
        t.Status = FieldStatus();
    });
}

}  // namespace Kelmora::Components::Layout
