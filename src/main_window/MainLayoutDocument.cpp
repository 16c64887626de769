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
#include "workflow/GraphEditorSession.h"
#include "workflow/TextureCommands.h"
#include "workflow/FirstRender.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"
#include "workflow/RefreshSchedule.h"
#include "workflow/FileCommands.h"
#include "workflow/ReferenceCommands.h"
#include "workflow/ShapeCommands.h"

namespace Kelmora::Components::Layout {

// Builds the viewer calls, the document and its refresh schedule, brings the viewer up after the
// first render and closes the document side again. SetUpDocument makes each object before the ones
// that take it: viewer and page calls, then the document with pointers into State, then the
// schedule over the document. RunFirstRenderSequence passes the same objects to the first-render
// steps, so SetUpDocument must have run before it.
MainLayout::MainLayout() = default;
// Defined here because the header only forward-declares most of the types held by unique_ptr, and
// deleting them needs the complete types that this file includes.
MainLayout::~MainLayout() = default;

void MainLayout::SetUpDocument() {
    viewer_ = std::make_unique<Services::ViewerCalls>(Js());
    page_ = std::make_unique<Services::PageCalls>(Js());
    rendering_ = std::make_unique<Services::RenderingCommands>(*viewer_, *page_);
    dimensions_ = std::make_unique<Services::DimensionOverlay>(*viewer_, &State.view);
    gravity_ = std::make_unique<Services::GravityView>(*viewer_);

    Services::MeshBuildServices services;
    services.Modeling = Modeling;
    services.Textures = Textures;
    services.Effects = &Service<Services::SurfaceEffectService>();
    services.Sdf = &Service<Services::SdfLoftService>();

    Services::DocumentLinks links;
    // The situation is a call and not a stored value, so each use reads the drag, pottery, ring
    // editor and layer state of that moment.
    links.Situation = [this] {
        Services::RefreshSituation s;
        s.ProfileDragActive = State.profileDragActive;
        s.Mobile = IsMobilePlatform();
        s.PotteryModeOn = State.pottery.modeOn;
        s.PotteryTool = State.pottery.settings.Tool;
        s.RingEditorOn = State.ringEditorOn;
        s.SelectedLayerIndex = State.selectedLayerIndex;
        return s;
    };
    // document_ is still null at this point, so making the path preview must not go through Doc().
    links.Path = &PathPreview();
    links.Dimensions = dimensions_.get();
    links.Changed = RedrawCall();
    links.DesignReplaced = [this] {
        CloseGraphEditorForReplacedDesign();
        ShowReplacedDesignInTabs();
    };

    // These are addresses inside State. State is declared before the unique_ptr members and is
    // therefore destroyed after them; moving it below them would leave the document with dangling
    // pointers during destruction.
    Services::DocumentFields fields{&State.model, &State.isDirty, &State.statusText, &State.profileHandlesRef};
    document_ = std::make_unique<Services::Document>(GetDispatcher(), *viewer_, *page_, services, fields, std::move(links));
    schedule_ = std::make_unique<Services::RefreshSchedule>(GetDispatcher(), *document_);
    SetUpPottery();
}

void MainLayout::ShowReplacedDesignInTabs() {
    const auto& texture = State.model.Texture;
    // A design without a texture gets the 1D tab, as does one whose texture has any dimension
    // other than TwoDimensional.
    State.textureTab = texture && texture->Dimension == Models::TextureDimension::TwoDimensional ? TableKeys::TextureTab2D
                                                                                                  : TableKeys::TextureTab1D;
    // The starter picked last made the design that was there before, not this one.
    State.activeProfileTemplate.reset();
}

void MainLayout::CloseDocument() {
    // Waiting refreshes are cancelled before the document they would run on is closed. The null
    // tests let this run even if the set-up was never reached.
    if (schedule_) schedule_->Cancel();
    if (document_) document_->Close();
    if (pathPreview_) pathPreview_->Close();
}

Platform::Task<void> MainLayout::RunFirstRenderSequence() {
    using Services::StatusOf;
    Services::FirstRenderParts parts;
    parts.Viewer = viewer_.get();
    parts.Doc = document_.get();
    parts.Rendering = rendering_.get();
    parts.Sdf = &Service<Services::SdfLoftService>();
    parts.ViewportId = std::string(FrameIds::Viewport);
    parts.SurfaceColorHex = &State.surfaceColorHex;
    parts.StatusText = &State.statusText;
    parts.Changed = RedrawCall();
    // StepsOf makes its steps from the parts alone. The steps set below need the window itself, so
    // they are assigned afterwards; set earlier, they would be overwritten.
    Services::FirstRenderSteps steps = Services::StepsOf(std::move(parts));
    steps.CheckAgreement = [this] { return StatusOf(LoadAndCheckEula()); };
    steps.StartSplash = [this] {
        // The splash goes by itself; nothing waits for it.
        InvokeAsync([this]() -> Platform::Task<void> {
            co_await ScheduleSplashDismiss(GetDispatcher(), State.overlays, RedrawCall());
        });
    };
    steps.ApplyTextScale = [this] { return StatusOf(SettingsCmds().ApplyUiTextScale()); };
    steps.Log = [](const std::string& message) { StartupTrace::Log("Main window", message); };
    // The steps capture this. The alive token, which the error hook tests for expiry in the same
    // way, gives the sequence the means to notice that the window has gone while it was waiting.
    co_await Services::RunFirstRender(GetDispatcher(), std::move(steps), AliveToken());
}

}  // namespace Kelmora::Components::Layout
