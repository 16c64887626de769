/*
 * Draws a viewport, a height input and a status line, and drives one document with them. The first
 * BuildRenderTree creates the Parts, which the callbacks and later renders then share. After the
 * first render the viewer is started and the first refresh run through RunFirstRender; from then
 * on an accepted height edit changes the model and awaits another refresh. The document holds
 * pointers to the model, the dirty flag and the status text, so a new render shows their current
 * values.
 */
#include "refreshhost/RefreshHarness.h"

#include "files/InvariantNumbers.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "model/RenderingSettings.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/FirstRender.h"

#include <string>

namespace Kelmora::Services {

// The member order matters. The model is made by modeling, which must therefore be declared before
// it, and the document comes last so that it is destroyed first, while the services and fields it
// points to still exist.
struct RefreshHarness::Parts {
    Parts(Platform::Dispatcher& d, Platform::ScriptBridge& js, std::function<void()> changed)
        : viewer(js), page(js), model(modeling.CreateNewModel("Refresh")) {
        DocumentLinks links;
        links.Changed = std::move(changed);
        document = std::make_unique<Document>(d, viewer, page, MeshBuildServices{&modeling, &textures, &effects, &sdf},
                                              DocumentFields{&model, &dirty, &status}, std::move(links));
    }
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    SdfLoftService sdf;
    ViewerCalls viewer;
    PageCalls page;
    Models::CeramicModel model;
    bool dirty = false;
    std::string status;
    std::unique_ptr<Document> document;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete Parts
// type.
RefreshHarness::RefreshHarness() = default;
RefreshHarness::~RefreshHarness() = default;

// Without a first render there is nothing to close. The parts themselves stay allocated until the
// destructor, so callbacks that use parts_ still find them.
void RefreshHarness::Dispose() {
    if (parts_) parts_->document->Close();
}

void RefreshHarness::BuildRenderTree(Platform::RenderTreeBuilder& b) {
    if (!parts_) parts_ = std::make_unique<Parts>(GetDispatcher(), Js(), [this] { StateHasChanged(); });
    Parts& p = *parts_;
    b.OpenElement("div");
    b.AddAttribute("id", "refresh-harness");
    b.OpenElement("div");
    b.AddAttribute("id", "viewport");
    b.AddAttribute("data-kel-preserve", true);
    b.AddAttribute("style", "position:fixed;left:0;top:0;right:0;bottom:28px");
    b.CloseElement();
    b.OpenElement("label");
    b.AddAttribute("for", "height");
    b.AddAttribute("style", "position:fixed;left:4px;bottom:6px");
    b.AddContent("Height");
    b.CloseElement();
    b.OpenElement("input");
    b.AddAttribute("id", "height");
    b.AddAttribute("type", "number");
    b.AddAttribute("step", "0.5");
    b.AddAttribute("value", std::to_string(p.model.Height));
    b.AddAttribute("style", "position:fixed;left:4em;bottom:2px;width:8em");
    // As the size fields do: a text that is not a number changes nothing.
    b.OnChange([this](const Platform::ChangeEventArgs& e) -> Platform::Task<void> {
        double v = 0;
        const std::string* t = e.Text();
        // Both ends of the range count: 20 is taken and refreshes the mesh, while 19.5 leaves the
        // model as it was and starts nothing.
        if (!t || !ParseInvariantDouble(*t, v) || v < 20 || v > 1000) co_return;
        parts_->model.Height = v;
        co_await parts_->document->RefreshMesh();
    });
    b.CloseElement();
    b.OpenElement("output");
    b.AddAttribute("id", "refresh-status");
    b.AddAttribute("data-runs", parts_->document->RunsStarted());
    b.AddAttribute("style", "position:fixed;left:13em;bottom:6px;font:12px monospace");
    b.AddContent(p.status);
    b.CloseElement();
    b.CloseElement();
}

Platform::Task<void> RefreshHarness::OnAfterRenderAsync(bool firstRender) {
    if (!firstRender) co_return;
    FirstRenderSteps steps;
    steps.InitViewer = [this]() -> Platform::Task<Status> {
        // Init looks for the element by its id, so it has to wait until the first render has put
        // the viewport on the page.
        if (co_await parts_->viewer.Init("viewport")) co_return Status();
        co_return Fail(ErrorKind::IoFailure, "the viewer did not start");
    };
    steps.FirstRefresh = [this] { return parts_->document->RefreshMesh(); };
    // The window's picture: its default rendering settings and the build plate, so that frames compare.
    steps.ApplyRendering = [this] { return parts_->viewer.ApplyRendering(Models::RenderingSettings{}.ToJsPayload()); };
    steps.PushBuildPlate = [this]() -> Platform::Task<Status> {
        if (co_await parts_->viewer.SetBuildPlate(MakeBuildPlatePayload(parts_->model.BuildPlate))) co_return Status();
        co_return Fail(ErrorKind::IoFailure, "the build plate was not shown");
    };
    // Writes to the same text as the document does. Nothing is redrawn here; the StateHasChanged
    // at the end shows the last report.
    steps.Report = [this](std::string m) { parts_->status = std::move(m); };
    co_await RunFirstRender(GetDispatcher(), std::move(steps), AliveToken());
    StateHasChanged();
}

}  // namespace Kelmora::Services
