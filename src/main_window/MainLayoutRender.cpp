// The main window's render tree: the frame, with the menu bar, viewport bar, dock, reference panel
// and the help viewer.
#include "app/Agreement.h"
#include "app/help/HelpViewer.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/HelpInfo.h"
#include "main_window/MainIds.h"
#include "main_window/MainLayout.h"
#include "main_window/dialogs/PickShapesDialog.h"

namespace Kelmora::Components::Layout {

// The hooks are built anew for each render and live until RenderFrame returns, so the frame must
// not keep references to them.
void MainLayout::BuildRenderTree(Platform::RenderTreeBuilder& b) { RenderFrame(b, State, *dialogs_, Hooks()); }

// Building the hooks also creates the reference, settings, shape and pattern library commands on
// the first render, and through the shape commands the path preview. Whatever those dereference,
// such as the viewer, page and gravity view, must therefore exist before the window first draws.
FrameHooks MainLayout::Hooks() {
    FrameHooks h;
    AddChromeHooks(h);
    AddReferenceHooks(h);
    // The picker's state is taken by reference and read when drawn; the intro is a copy in the
    // language of this render.
    h.PickShapes = [&shapes = State.pickShapes, intro = T("shapes.pickIntro")](Platform::RenderTreeBuilder& b) {
        RenderPickShapes(b, shapes, intro);
    };
    // The viewer shows while the flag is up; closing it lowers the flag.
    h.HelpViewer = [owner = static_cast<Platform::Component*>(this),
                    shown = &State.helpViewerVisible](Platform::RenderTreeBuilder& b) {
        b.AddComponent<HelpViewer>([&](HelpViewer& v) {
            v.Visible = *shown;
            // Captures the pointer by value because the callback runs long after this hook has
            // returned.
            v.OnClosed = Platform::EventCallback<>(owner, [shown] { *shown = false; });
        });
    };
    AddSettingsHooks(h);
    AddGraphEditorHooks(h);
    h.CloseAllMenus = CloseMenusCall();
    // Accepting is a plain call, so the coroutine only wraps it in the task type that the hook
    // expects.
    h.AcceptEula = [this]() -> Platform::Task<void> {
        AcceptEula();
        co_return;
    };
    h.DeclineEula = [this]() -> Platform::Task<void> { co_await DeclineEula(); };
    // Looked up on each render, which is how a change of language reaches the agreement and the
    // splash.
    h.Agreement.Heading = T("eula.title");
    h.Agreement.CheckBox = T("eula.checkbox");
    h.Agreement.Decline = T("eula.decline");
    h.Agreement.Accept = T("eula.accept");
    h.Splash.VersionLabel = T("app.versionLabel");
    h.Splash.Version = std::string(Services::Agreement::AppVersion);
    h.Splash.Tagline = T("app.tagline");
    h.DecimalSeparator = Loc->Culture().DecimalSeparator;
    h.AboutBlock = AboutBlock();
    AddShapeHooks(h);
    AddPotteryHooks(h);
    return h;
}

}  // namespace Kelmora::Components::Layout
