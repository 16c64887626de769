#pragma once
// A document on the headless test renderer's dispatcher and fake page, with the services it
// builds meshes with and the state fields it works on.
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "support/TestRenderer.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/PageFunctions.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/PathPreview.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace Kelmora::Services::Testing {

namespace PageFn = Services::PageFn;
using Platform::Json;

// The print path as the document sees it: two switches and a regeneration that succeeds.
struct FakePrintPath final : PrintPathPort {
    bool gravity = false, shown = false;
    bool GravityViewActive() const override { return gravity; }
    bool ShownAfterRefresh() override {
        if (gravity) shown = true;
        return shown;
    }
    Platform::Task<Status> RegenerateAndShowPath() override { co_return Status{}; }
};

struct DocumentFixture : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    ViewerCalls viewer{ui.Bridge()};
    PageCalls page{ui.Bridge()};
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    SdfLoftService sdf;
    Models::CeramicModel model = modeling.CreateNewModel("Test");
    bool dirty = false;
    std::string status;
    RefreshSituation situation;
    FakePrintPath path;
    bool& gravity = path.gravity;
    bool& previewShown = path.shown;
    std::unique_ptr<Document> doc;

    void SetUp() override { Make(); }

    void Make(DocumentOptions options = {.OffloadFullBuilds = false}) {
        DocumentLinks links;
        links.Situation = [this] { return situation; };
        links.Path = &path;
        doc = std::make_unique<Document>(ui.GetDispatcher(), viewer, page,
                                         MeshBuildServices{&modeling, &textures, &effects, &sdf},
                                         DocumentFields{&model, &dirty, &status}, std::move(links), options);
    }

    using Slot = std::shared_ptr<std::optional<Status>>;
    // Starts a request on the dispatcher and settles; the slot fills when its task completes.
    Slot Request(RefreshRequest r = {}) {
        auto slot = std::make_shared<std::optional<Status>>();
        ui.OnUi([&] {
            ui.GetDispatcher().Launch([this, slot, r]() -> Platform::Task<void> { *slot = co_await doc->RefreshMesh(r); });
        });
        return slot;
    }
    Slot Replace() {
        auto slot = std::make_shared<std::optional<Status>>();
        ui.OnUi([&] {
            ui.GetDispatcher().Launch([this, slot]() -> Platform::Task<void> { *slot = co_await doc->ShowReplacedDesign(); });
        });
        return slot;
    }
    size_t Calls(std::string_view fn) { return ui.Page().CallCount(fn); }
    void AnswerMesh() {
        ASSERT_TRUE(ui.Page().Answer(PageFn::SetMesh, nullptr));
        ui.Settle();
    }
};

}  // namespace Kelmora::Services::Testing
