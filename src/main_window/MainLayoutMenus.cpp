// The main component's command surfaces: the menu bar, the viewport bar with its view picker and
// dimensions panel, the docked editor, the sidebar drag, the shortcut keys and exit.
#include "app/AppStartup.h"
#include "app/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/HelpInfo.h"
#include "main_window/MainLayout.h"
#include "workflow/ReferenceCommands.h"
#include "workflow/SettingsCommands.h"
#include "main_window/dock/EditorDock.h"
#include "workflow/FileCommands.h"
#include "main_window/menu/ExitCommand.h"
#include "main_window/menu/MenuBar.h"
#include "workflow/PatternLibraryCommands.h"
#include "workflow/PotteryMode.h"
#include "main_window/viewport_bar/ViewportBar.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewCommands.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"

namespace Kelmora::Components::Layout {

using Platform::Task;

// The named views and display modes behind the menus and the viewport bar (the viewer calls,
// the page calls and the dimension overlay are the document's), and the menu commands.
struct MainLayout::WindowChrome {
    WindowChrome(Services::ViewerCalls& viewer, Services::PageCalls& pageCalls, Services::DimensionOverlay& dims,
                 Services::ViewState& view)
        : viewer(viewer), page(pageCalls), views(viewer, &view), dimensions(dims) {}
    Services::ViewerCalls& viewer;
    Services::PageCalls& page;
    Services::ViewCommands views;
    Services::DimensionOverlay& dimensions;
    MenuCommands commands;
    OpeningGuard dockOpening;
    Platform::ObjectReferencePtr shortcutReceiver;
};

MainLayout::WindowChrome& MainLayout::Chrome() {
    if (!chrome_) {
        chrome_ = std::make_shared<WindowChrome>(Viewer(), Page(), Dimensions(), State.view);
        chrome_->commands = BuildMenuCommands();
    }
    return *chrome_;
}

Task<void> MainLayout::ResetCamera() {
    co_await Chrome().views.ResetCamera();
}

Task<void> MainLayout::ToggleGrid() {
    co_await Chrome().views.ToggleGrid();
}

Task<void> MainLayout::ToggleDimensions() {
    co_await Chrome().dimensions.ToggleDimensions(State.model);
}

Task<void> MainLayout::ToggleDimensionsAnatomy() {
    co_await Chrome().dimensions.ToggleDimensionsAnatomy(State.model);
}

Task<void> MainLayout::SetDimensionUnit(std::string unit) {
    co_await Chrome().dimensions.SetDimensionUnit(State.model, std::move(unit));
}

MenuCommands MainLayout::BuildMenuCommands() {
    MenuCommands c;
    using enum MenuCommand;
    auto t = [this](std::string_view k) { return T(k); };
    // Commands that are one call of the window, of the file commands or of the reference mesh's.
    using Own = Task<void> (MainLayout::*)();
    using FileCall = Task<void> (Services::FileCommands::*)();
    using ReferenceCall = Task<void> (Services::ReferenceCommands::*)();
    const std::pair<MenuCommand, Own> own[] = {
        {Exit, &MainLayout::ExitApp},           {ResetCamera, &MainLayout::ResetCamera},
        {ToggleGrid, &MainLayout::ToggleGrid},  {ToggleDimensions, &MainLayout::ToggleDimensions},
        {PotteryMode, &MainLayout::TogglePotteryMode}, {GraphEditor, &MainLayout::OpenGraphEditor},
        {NewModel, &MainLayout::NewModel},      {RingEditor, &MainLayout::ToggleRingEditor},
    };
    const std::pair<MenuCommand, FileCall> files[] = {
        {OpenProject, &Services::FileCommands::OpenProject},
        {SaveProject, &Services::FileCommands::SaveProject},
        {SaveProjectAs, &Services::FileCommands::SaveProjectAs},
        {ImportForeignProject, &Services::FileCommands::ImportVantrelProject},
        {ExportStl, &Services::FileCommands::ExportStl},
        {ExportObj, &Services::FileCommands::ExportObj},
        {ExportGCode, &Services::FileCommands::ExportGCode},
    };
    const std::pair<MenuCommand, ReferenceCall> reference[] = {
        {ImportMesh, &Services::ReferenceCommands::PickMeshFile},
        {ToggleTemplate, &Services::ReferenceCommands::ToggleTemplateVisible},
        {TemplateCenter, &Services::ReferenceCommands::TemplateCenter},
        {TemplateToFloor, &Services::ReferenceCommands::TemplateSnapToFloor},
        {TemplateResetTransform, &Services::ReferenceCommands::ResetTemplateTransformAndPush},
        {TemplateRemove, &Services::ReferenceCommands::ClearTemplate},
    };
    for (const auto& [command, call] : own) c[command] = [this, call](std::string_view) { return (this->*call)(); };
    for (const auto& [command, call] : files) c[command] = [this, call](std::string_view) { return (Files().*call)(); };
    for (const auto& [command, call] : reference)
        c[command] = [this, call](std::string_view) { return (Reference().*call)(); };
    c[Settings] = [this](std::string_view) -> Task<void> { co_await SettingsCmds().Open(); };
    c[ApplyView] = [this](std::string_view name) -> Task<void> { co_await ApplyViewNamed(std::string(name)); };
    c[PatternLibrary] = [this](std::string_view) -> Task<void> {
        Patterns().OpenPatternLibraryModal();
        co_return;
    };
    c[HelpViewer] = [this](std::string_view) -> Task<void> {
        State.helpViewerVisible = true;
        co_return;
    };
    c[QuickStart] = [this, t](std::string_view) -> Task<void> {
        HelpQuickStart(DialogsPort(), t);
        co_return;
    };
    c[Shortcuts] = [this, t](std::string_view) -> Task<void> {
        HelpShortcuts(DialogsPort(), t);
        co_return;
    };
    c[About] = [this, t](std::string_view) -> Task<void> {
        HelpAbout(DialogsPort(), t);
        co_return;
    };
    c.Start = [this](std::function<Task<void>()> command) {
        InvokeAsync([this, command]() -> Task<void> {
            co_await command();
            StateHasChanged();
        });
    };
    return c;
}

Task<void> MainLayout::ApplyViewNamed(std::string name) {
    CloseForChosenView(State);
    co_await Chrome().views.ApplyView(std::move(name));
}

Task<void> MainLayout::SetDisplayMode(std::string mode) {
    co_await Chrome().views.SetDisplayMode(std::move(mode));
}

Task<void> MainLayout::ExitApp() {
    ExitSteps steps;
    steps.Dialogs = &DialogsPort();
    steps.IsDirty = [this] { return State.isDirty; };
    steps.DesignName = [this] { return State.model.Name; };
    steps.Save = SaveForExit ? SaveForExit : std::function<Task<Status>()>([this] { return SaveProjectForExit(); });
    steps.Quit = [this] {
        if (Host && Host->Host) Host->Host->Quit();
    };
    steps.Report = [this](std::string text) { State.statusText = std::move(text); };
    steps.T = [this](std::string_view k) { return T(k); };
    co_await Layout::ExitApp(steps);
    StateHasChanged();
}

Task<void> MainLayout::ToggleProfileDock() {
    auto opening = Chrome().dockOpening.TryBegin();
    if (!opening) co_return;  // the first click is still opening it
    if (!State.profileDockOpen)
        co_await CloseOtherSidePopouts(State, SidePopout::ProfileDock, [this] { return TogglePotteryMode(); });
    State.profileDockOpen = !State.profileDockOpen;
    StateHasChanged();
    co_await Chrome().viewer.NotifyLayoutChanged();
}

Task<void> MainLayout::OnShortcut(std::string name) {
    const bool asking = State.dialogs.confirmVisible || State.dialogs.triVisible || State.dialogs.promptVisible ||
                        State.settings.open || State.overlays.eulaVisible;
    if (name == "escape") {
        CloseAllMenus();
    } else if (!asking) {
        const char* id = name == "new" ? "menu-new" : name == "open" ? "menu-open" : name == "save" ? "menu-save"
                       : name == "saveAs" ? "menu-save-as" : name == "quit" ? "menu-exit" : nullptr;
        if (const MenuEntry* e = id ? FindEntry(id) : nullptr) {
            const MenuContext context{State};
            if (Look(*e, context, Chrome().commands).Enabled) {
                StateHasChanged();
                co_await RunEntry(*e, State, Chrome().commands);
            }
        }
    }
    StateHasChanged();
}

Task<void> MainLayout::AttachShortcutKeys() {
    auto& c = Chrome();
    if (!c.shortcutReceiver)
        c.shortcutReceiver = Js().CreateReference(*this, {Platform::Method("OnShortcut", &MainLayout::OnShortcut)});
    co_await c.page.AttachShortcutKeys(c.shortcutReceiver, "OnShortcut");
}

void MainLayout::ReleaseChrome() {
    if (!chrome_) return;
    if (chrome_->shortcutReceiver) {
        chrome_->page.DetachShortcutKeys();
        chrome_->shortcutReceiver->Release();
        chrome_->shortcutReceiver.reset();
    }
}

void MainLayout::AddChromeHooks(FrameHooks& h) {
    auto& c = Chrome();
    auto t = [this](std::string_view k) { return T(k); };
    h.MenuBar = [this, t, &c](Platform::RenderTreeBuilder& b) {
        MenuBarProps p;
        p.Owner = this;
        p.State = &State;
        p.Commands = &c.commands;
        p.ForeignImportOn = AppSettings->ExperimentalVantrelImport();
        p.PotteryWheelOn = AppSettings->ExperimentalPotteryWheel();
        p.T = t;
        const auto& langs = Loc->Available();
        p.Languages.assign(langs.begin(), langs.end());
        p.CurrentCulture = Loc->CurrentCulture();
        p.SetLanguage = [this](const std::string& code) { SetLanguage(code); };
        p.SetDisplayMode = [this](std::string mode) { return SetDisplayMode(std::move(mode)); };
        p.SurfaceColorChanged = [this] { return SendSurfaceColor(); };
        RenderMenuBar(b, p);
    };
    auto viewport = [this, t] {
        ViewportProps p;
        p.State = &State;
        p.T = t;
        p.Culture = Loc->Culture();
        p.ApplyView = [this](std::string name) { return ApplyViewNamed(std::move(name)); };
        p.ResetCamera = [this] { return ResetCamera(); };
        p.ToggleGrid = [this] { return ToggleGrid(); };
        p.ToggleRingEditor = [this] { return ToggleRingEditor(); };
        p.ToggleDimensions = [this] { return ToggleDimensions(); };
        p.ToggleAnatomy = [this] { return ToggleDimensionsAnatomy(); };
        p.SetDimensionUnit = [this](std::string unit) { return SetDimensionUnit(std::move(unit)); };
        return p;
    };
    h.ViewportBar = [viewport](Platform::RenderTreeBuilder& b) { RenderViewportBar(b, viewport()); };
    h.ViewportOverlay = [viewport](Platform::RenderTreeBuilder& b) { RenderDimensionsPanel(b, viewport()); };
    h.Dock = [this, t](Platform::RenderTreeBuilder& b) {
        DockProps p;
        p.Owner = this;
        p.State = &State;
        p.T = t;
        p.Undock = [this] { return ToggleProfileDock(); };
        p.OnChanged = [this] { return OnDockedEditorChanged(); };
        RenderEditorDock(b, p);
    };
    h.OnSidebarResizerDown = [this] { return StartSidebarResize(); };
}

// Exit's Save: the project save; whether it left the design clean is what counts (a cancelled file
// dialog or a failed write leaves it dirty and the window open).
Task<Status> MainLayout::SaveProjectForExit() {
    co_await Files().SaveProject();
    co_return Status();
}

// The page runs the whole drag; a missing or failing page function changes nothing.
Task<void> MainLayout::StartSidebarResize() { co_await Chrome().page.StartSidebarResize(); }

Task<void> MainLayout::SendSurfaceColor() { co_await Chrome().viewer.SetSurfaceColor(State.surfaceColorHex); }

// An edit in a docked editor: the mesh follows (the document marks the design and reports failures).
Task<void> MainLayout::OnDockedEditorChanged() { co_await Doc().RefreshMesh(); }

}  // namespace Kelmora::Components::Layout
