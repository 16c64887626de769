#include "workflow/GraphEditorSession.h"

#include "viewer_bridge/ViewerCalls.h"
#include "workflow/DocumentPort.h"

#include <cmath>

namespace Kelmora::Services {

using Platform::Task;

namespace {
Task<void> IgnoringFailure(Task<void> call) {
    try {
        co_await std::move(call);
    } catch (...) {
    }
}
}  // namespace

Task<void> GraphEditorSession::Open() {
    if (!*f_.Open) {
        // What Cancel puts back: the design's texture as the editor finds it.
        openedOn_ = RememberTexture(*f_.Model);
        closedByReplace_ = false;
    }
    *f_.Open = true;
    Changed();
    if (!*f_.Docked) co_return;
    co_await Platform::Dispatcher::YieldOnce();
    co_await viewer_.NotifyLayoutChanged();
    co_await IgnoringFailure(viewer_.ResetCamera());
}

// The text comes from the editor's copy of the graph; it is still checked (size, reading and
// building within the graph caps) before the design keeps it.
Task<bool> GraphEditorSession::Store(std::string json, bool editsThisDesign) {
    Models::CeramicModel& model = *f_.Model;
    if (!model.Texture) co_return false;
    if (auto ok = CheckGraphJson(json); !ok) {
        *f_.StatusText = ok.Message();
        Changed();
        co_return false;
    }
    if (!editsThisDesign) co_return false;
    StoreUserGraph(model, std::move(json));
    Changed();
    co_await doc_.RefreshMesh();
    co_return true;
}

bool GraphEditorSession::OnOpenedDesign() const {
    return !closedByReplace_ && (!openedOn_ || openedOn_->ModelId == f_.Model->Id);
}

Task<void> GraphEditorSession::LivePreview(std::string json) { co_await Store(std::move(json), OnOpenedDesign()); }

Task<void> GraphEditorSession::Applied(std::string json) {
    const bool current = OnOpenedDesign();
    *f_.Open = false;
    openedOn_.reset();
    Changed();
    co_await Store(std::move(json), current);
}

void GraphEditorSession::CloseForReplacedDesign() {
    *f_.ReopenAfterSettings = false;
    if (!*f_.Open && !openedOn_) return;
    *f_.Open = false;
    openedOn_.reset();
    closedByReplace_ = true;
    Changed();
}

Task<void> GraphEditorSession::Canceled() {
    *f_.Open = false;
    const std::optional<TextureAtOpen> before = std::move(openedOn_);
    openedOn_.reset();
    Changed();
    co_await viewer_.NotifyLayoutChanged();
    co_await IgnoringFailure(viewer_.ResetCamera());
    // The live previews only showed the graph: Cancel puts back the graph and type of the opening.
    if (before && RestoreTexture(*f_.Model, *before)) {
        Changed();
        co_await doc_.RefreshMesh();
    }
}

Task<void> GraphEditorSession::LayoutChanged(std::pair<bool, double> layout) {
    *f_.Docked = layout.first;
    if (std::isfinite(layout.second)) *f_.SplitPct = layout.second;
    co_await viewer_.NotifyLayoutChanged();
    Changed();
}

}  // namespace Kelmora::Services
