// The texture graph editor in the window: opening it, the graph it starts from, what its live
// previews, Apply and Cancel do to the design, and its layout beside the viewport.
#include "app/LocalizationService.h"
#include "editors/TextureGraphEditor.h"
#include "main_window/MainLayout.h"
#include "main_window/menu/MenuState.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/GraphEditorCommands.h"

#include <cmath>

namespace Kelmora::Components::Layout {

using Platform::Task;

namespace {
Task<void> IgnoringFailure(Task<void> call) {
    try {
        co_await std::move(call);
    } catch (...) {
    }
}
}  // namespace

Task<void> MainLayout::OpenGraphEditor() {
    co_await CloseOtherSidePopouts(State, SidePopout::GraphEditor, [this] { return TogglePotteryMode(); });
    if (!State.graphEditorOpen) {
        // What Cancel puts back: the design's texture as the editor finds it.
        graphEditorOpenedOn_ = std::make_shared<Services::TextureAtOpen>(Services::RememberTexture(State.model));
        graphEditorClosedByReplace_ = false;
    }
    State.graphEditorOpen = true;
    StateHasChanged();
    if (!State.graphEditorDocked) co_return;
    co_await Platform::Dispatcher::YieldOnce();
    co_await Viewer().NotifyLayoutChanged();
    co_await IgnoringFailure(Viewer().ResetCamera());
}

std::optional<std::string> MainLayout::CurrentEditorSeedJson() const { return Services::CurrentEditorSeedJson(State.model); }

// The text comes from the editor's copy of the graph; it is still checked (size, reading and
// building within the graph caps) before the design keeps it.
Task<bool> MainLayout::StoreEditorGraph(std::string json, bool editsThisDesign) {
    if (!State.model.Texture) co_return false;
    if (auto ok = Services::CheckGraphJson(json); !ok) {
        State.statusText = ok.Message();
        StateHasChanged();
        co_return false;
    }
    if (!editsThisDesign) co_return false;
    Services::StoreUserGraph(State.model, std::move(json));
    StateHasChanged();
    co_await Doc().RefreshMesh();
    co_return true;
}

// The editor edits the design it was opened on: a callback that comes once that design was
// replaced (a new or opened design; the editor was closed then) changes nothing.
bool MainLayout::GraphEditorOnCurrentDesign() const {
    return !graphEditorOpenedOn_ || graphEditorOpenedOn_->ModelId == State.model.Id;
}

Task<void> MainLayout::OnGraphEditorLivePreview(std::string json) {
    co_await StoreEditorGraph(std::move(json), GraphEditorOnCurrentDesign() && !graphEditorClosedByReplace_);
}

Task<void> MainLayout::OnGraphEditorApplied(std::string json) {
    const bool current = GraphEditorOnCurrentDesign() && !graphEditorClosedByReplace_;
    State.graphEditorOpen = false;
    graphEditorOpenedOn_.reset();
    StateHasChanged();
    co_await StoreEditorGraph(std::move(json), current);
}

// A plain close, as another pop-out closes it: nothing is applied or put back, since the design
// it edited is gone.
void MainLayout::CloseGraphEditorForReplacedDesign() {
    State.settings.openedWithGraphEditor = false;  // the settings dialog does not bring it back either
    if (!State.graphEditorOpen && !graphEditorOpenedOn_) return;
    State.graphEditorOpen = false;
    graphEditorOpenedOn_.reset();
    graphEditorClosedByReplace_ = true;
    StateHasChanged();
}

Task<void> MainLayout::OnGraphEditorCanceled() {
    State.graphEditorOpen = false;
    auto before = std::move(graphEditorOpenedOn_);
    StateHasChanged();
    co_await Viewer().NotifyLayoutChanged();
    co_await IgnoringFailure(Viewer().ResetCamera());
    // The live previews only showed the graph: Cancel puts back the graph and type of the opening.
    if (before && Services::RestoreTexture(State.model, *before)) {
        StateHasChanged();
        co_await Doc().RefreshMesh();
    }
}

Task<void> MainLayout::OnGraphEditorLayoutChanged(std::pair<bool, double> layout) {
    State.graphEditorDocked = layout.first;
    if (std::isfinite(layout.second)) State.graphEditorSplitPct = layout.second;
    co_await Viewer().NotifyLayoutChanged();
    StateHasChanged();
}

void MainLayout::RenderGraphEditor(Platform::RenderTreeBuilder& b) {
    b.AddComponent<TextureGraphEditor>([this](TextureGraphEditor& e) {
        e.InitialJson = CurrentEditorSeedJson();
        e.OnLivePreview = Platform::EventCallback<std::string>(this, [this](std::string json) {
            return OnGraphEditorLivePreview(std::move(json));
        });
        e.OnComplete = Platform::EventCallback<std::string>(this, [this](std::string json) {
            return OnGraphEditorApplied(std::move(json));
        });
        e.OnCanceled = Platform::EventCallback<>(this, [this] { return OnGraphEditorCanceled(); });
        e.OnLayoutChanged = Platform::EventCallback<TextureGraphEditor::Layout>(
            this, [this](TextureGraphEditor::Layout layout) { return OnGraphEditorLayoutChanged(layout); });
        e.DecimalSeparator = Loc->Culture().DecimalSeparator;
    });
}

}  // namespace Kelmora::Components::Layout
