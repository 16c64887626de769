// The main component's document and viewport: the viewer and page calls, the viewport's own
// state, the document with its refresh forms, and the sequence that brings the viewer up after
// the first render.
#include "main_window/MainLayout.h"
#include "workflow/SettingsCommands.h"

#include "app/StartupTrace.h"
#include "main_window/FrameIds.h"
#include "main_window/overlays/Overlays.h"
#include "workflow/PotteryMode.h"
#include "workflow/PatternLibraryCommands.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/RenderingCommands.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/EffectCommands.h"
#include "workflow/TextureCommands.h"
#include "workflow/FirstRender.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"
#include "workflow/RefreshSchedule.h"
#include "workflow/FileCommands.h"
#include "workflow/ReferenceCommands.h"
#include "workflow/ShapeCommands.h"

namespace Kelmora::Components::Layout {

MainLayout::MainLayout() = default;
MainLayout::~MainLayout() = default;

void MainLayout::SetUpDocument() {
    viewer_ = std::make_unique<Services::ViewerCalls>(Js());
    page_ = std::make_unique<Services::PageCalls>(Js());
    rendering_ = std::make_unique<Services::RenderingCommands>(*viewer_, *page_, State.surfaceColorHex);
    dimensions_ = std::make_unique<Services::DimensionOverlay>(*viewer_, &State.view);
    gravity_ = std::make_unique<Services::GravityView>(*viewer_);

    Services::MeshBuildServices services;
    services.Modeling = Modeling;
    services.Textures = Textures;
    services.Effects = &Service<Services::SurfaceEffectService>();
    services.Sdf = &Service<Services::SdfLoftService>();

    Services::DocumentLinks links;
    links.Situation = [this] {
        Services::RefreshSituation s;
        s.ProfileDragActive = State.profileDragActive;
        s.Mobile = IsMobilePlatform();
        s.PotteryModeOn = State.pottery.modeOn;
        s.PotteryTool = State.pottery.tool;
        s.RingEditorOn = State.ringEditorOn;
        s.SelectedLayerIndex = State.selectedLayerIndex;
        return s;
    };
    links.GravityViewActive = [this] { return gravity_->Active(); };
    links.PathPreviewShown = [this] { return &gravity_->PathPreviewShown(); };
    links.RegenerateAndShowPath = [this] { return PathPreview().RegenerateAndShowPath(); };
    links.DimensionsShown = [this] { return dimensions_->Shown(); };
    links.PushDimensions = [this]() -> Platform::Task<void> { co_await dimensions_->PushDimensionsToViewport(State.model); };
    links.RingEditorCallbacks = [this] { return State.profileHandlesRef; };
    links.Changed = RedrawCall();
    links.DesignReplaced = [this] {
        CloseGraphEditorForReplacedDesign();
        ShowReplacedDesignInTabs();
    };

    Services::DocumentFields fields{&State.model, &State.isDirty, &State.statusText};
    document_ = std::make_unique<Services::Document>(GetDispatcher(), *viewer_, *page_, services, fields, std::move(links));
    schedule_ = std::make_unique<Services::RefreshSchedule>(GetDispatcher(), *document_);
    SetUpPottery();
}

void MainLayout::ShowReplacedDesignInTabs() {
    const auto& texture = State.model.Texture;
    State.textureTab = texture && texture->Dimension == Models::TextureDimension::TwoDimensional ? TableKeys::TextureTab2D
                                                                                                  : TableKeys::TextureTab1D;
    // The starter picked last made the design that was there before, not this one.
    State.activeProfileTemplate.reset();
}

void MainLayout::CloseDocument() {
    if (schedule_) schedule_->Cancel();
    if (document_) document_->Close();
    if (pathPreview_) pathPreview_->Close();
}

Platform::Task<void> MainLayout::RunFirstRenderSequence() {
    using Services::StatusOf;
    Services::FirstRenderSteps steps;
    steps.CheckAgreement = [this] { return StatusOf(LoadAndCheckEula()); };
    steps.StartSplash = [this] {
        // The splash goes by itself; nothing waits for it.
        InvokeAsync([this]() -> Platform::Task<void> {
            co_await ScheduleSplashDismiss(GetDispatcher(), State.overlays, RedrawCall());
        });
    };
    steps.InitViewer = [this]() -> Platform::Task<Status> {
        if (co_await viewer_->Init(std::string(FrameIds::Viewport))) co_return Status();
        co_return Fail(ErrorKind::IoFailure, "the viewer did not start");
    };
    steps.SendSurfaceColor = [this]() -> Platform::Task<Status> {
        co_await viewer_->SetSurfaceColor(State.surfaceColorHex);
        co_return Status();
    };
    steps.FirstRefresh = [this] { return document_->RefreshMesh(); };
    steps.ApplyRendering = [this]() -> Platform::Task<Status> {
        co_await rendering_->ApplyRenderingSettings();
        if (!rendering_->Status().empty()) co_return Fail(ErrorKind::IoFailure, rendering_->Status());
        co_return Status();
    };
    steps.ApplyTextScale = [this] { return StatusOf(SettingsCmds().ApplyUiTextScale()); };
    steps.PushBuildPlate = [this]() -> Platform::Task<Status> {
        if (co_await viewer_->SetBuildPlate(Services::MakeBuildPlatePayload(State.model.BuildPlate))) co_return Status();
        co_return Fail(ErrorKind::IoFailure, "the build plate was not shown");
    };
    steps.StartDirtyTracking = [this] { document_->StartDirtyTracking(); };
    const Services::SdfLoftService* sdf = &Service<Services::SdfLoftService>();
    steps.SelfTest = [sdf] { return sdf->SelfTest(); };
    steps.SelfTestDone = [this](bool passed) {
        document_->SetSdfLoftAvailable(passed);
        StateHasChanged();
    };
    steps.Log = [](const std::string& message) { StartupTrace::Log("Main window", message); };
    steps.Report = [this](std::string message) {
        State.statusText = std::move(message);
        StateHasChanged();
    };
    co_await Services::RunFirstRender(GetDispatcher(), std::move(steps), AliveToken());
}

}  // namespace Kelmora::Components::Layout
