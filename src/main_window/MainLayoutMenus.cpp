// The main component's command surfaces: the menu bar, the viewport bar with its view picker and
// dimensions panel, the docked editor, the sidebar drag, the shortcut keys and exit.
#include "app/AppStartup.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/HelpInfo.h"
#include "main_window/MainLayout.h"
#include "main_window/dock/EditorDock.h"
#include "main_window/menu/ExitCommand.h"
#include "main_window/menu/MenuBar.h"
#include "main_window/viewport_bar/ViewportBar.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewCommands.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/FileCommands.h"
#include "workflow/PatternLibraryCommands.h"
#include "workflow/PotteryMode.h"
#include "workflow/ReferenceCommands.h"
#include "workflow/SettingsCommands.h"

namespace Kelmora::Components::Layout {

using Platform::Task;

// The named views and display modes behind the menus and the viewport bar (the viewer calls,
// the page calls and the dimension overlay are the document's).
struct MainLayout::WindowChrome {
    // Everything passed in is held by reference, so the viewer, the page calls, the overlay and
    // the view state must outlive this object. Only views, the guard and the receiver below belong
    // to it.
    WindowChrome(Services::ViewerCalls& viewer, Services::PageCalls& pageCalls, Services::DimensionOverlay& dims,
                 Services::ViewState& view)
        : viewer(viewer), page(pageCalls), views(viewer, &view), dimensions(dims) {}
    Services::ViewerCalls& viewer;
    Services::PageCalls& page;
    Services::ViewCommands views;
    Services::DimensionOverlay& dimensions;
    // Taken by ToggleProfileDock for the length of one toggle, so that a second click cannot start
    // another in the middle of the first.
    OpeningGuard dockOpening;
    // Null until AttachShortcutKeys makes it, and null again after ReleaseChrome.
    Platform::ObjectReferencePtr shortcutReceiver;
};

// Made on the first call and kept. Viewer(), Page() and Dimensions() must be usable by then,
// because the references taken here are never renewed.
MainLayout::WindowChrome& MainLayout::Chrome() {
    if (!chrome_) chrome_ = std::make_shared<WindowChrome>(Viewer(), Page(), Dimensions(), State.view);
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

// The menus' and the bars' commands. Most are one call of the window, of the file commands or of
// the reference mesh's commands, from the tables; the rest below them.
bool MainLayout::Has(MenuCommand command) const { return command != MenuCommand::None; }

// Looks the command up in the five tables in turn. The first match is run, awaited where it is a
// task, and ends the call; a command found in no table falls through to the switch. To add a plain
// command, give it a row in the table whose signature fits. The argument reaches the second table
// and Language; the other commands ignore it.
Task<void> MainLayout::Run(MenuCommand command, std::string argument) {
    using enum MenuCommand;
    using Own = Task<void> (MainLayout::*)();
    using OwnWithArgument = Task<void> (MainLayout::*)(std::string);
    using FileCall = Task<void> (Services::FileCommands::*)();
    using ReferenceCall = Task<void> (Services::ReferenceCommands::*)();
    using HelpCall = void (*)(Services::DialogsPort&, const TextLookup&);
    static constexpr std::pair<MenuCommand, Own> OwnCalls[] = {
        {Exit, &MainLayout::ExitApp},
        {NewModel, &MainLayout::NewModel},
        {ResetCamera, &MainLayout::ResetCamera},
        {ToggleGrid, &MainLayout::ToggleGrid},
        {ToggleDimensions, &MainLayout::ToggleDimensions},
        {ToggleAnatomy, &MainLayout::ToggleDimensionsAnatomy},
        {SurfaceColor, &MainLayout::SendSurfaceColor},
        {PotteryMode, &MainLayout::TogglePotteryMode},
        {GraphEditor, &MainLayout::OpenGraphEditor},
        {RingEditor, &MainLayout::ToggleRingEditor},
        {ProfileDock, &MainLayout::ToggleProfileDock},
    };
    // These rows take the caller's text. It is moved in the branch that returns at once, so a
    // search that finds nothing here leaves the argument whole for Language in the switch.
    static constexpr std::pair<MenuCommand, OwnWithArgument> OwnCallsWithArgument[] = {
        {ApplyView, &MainLayout::ApplyViewNamed},
        {DisplayMode, &MainLayout::SetDisplayMode},
        {DimensionUnit, &MainLayout::SetDimensionUnit},
    };
    static constexpr std::pair<MenuCommand, FileCall> FileCalls[] = {
        {OpenProject, &Services::FileCommands::OpenProject},
        {SaveProject, &Services::FileCommands::SaveProject},
        {SaveProjectAs, &Services::FileCommands::SaveProjectAs},
        {ImportForeignProject, &Services::FileCommands::ImportVantrelProject},
        {ExportStl, &Services::FileCommands::ExportStl},
        {ExportObj, &Services::FileCommands::ExportObj},
        {ExportGCode, &Services::FileCommands::ExportGCode},
    };
    static constexpr std::pair<MenuCommand, ReferenceCall> ReferenceCalls[] = {
        {ImportMesh, &Services::ReferenceCommands::PickMeshFile},
        {ToggleTemplate, &Services::ReferenceCommands::ToggleTemplateVisible},
        {TemplateCenter, &Services::ReferenceCommands::TemplateCenter},
        {TemplateToFloor, &Services::ReferenceCommands::TemplateSnapToFloor},
        {TemplateResetTransform, &Services::ReferenceCommands::ResetTemplateTransformAndPush},
        {TemplateRemove, &Services::ReferenceCommands::ClearTemplate},
    };
    // The help calls are plain functions, not tasks, which is why their loop below returns the
    // call without awaiting it.
    static constexpr std::pair<MenuCommand, HelpCall> HelpCalls[] = {
        {QuickStart, &HelpQuickStart}, {Shortcuts, &HelpShortcuts}, {About, &HelpAbout}};
    // For example, ToggleGrid matches the fourth row, ToggleGrid() is awaited on this object, and
    // the remaining tables are never searched.
    for (const auto& [c, call] : OwnCalls)
        if (c == command) co_return co_await (this->*call)();
    for (const auto& [c, call] : OwnCallsWithArgument)
        if (c == command) co_return co_await (this->*call)(std::move(argument));
    for (const auto& [c, call] : FileCalls)
        if (c == command) co_return co_await (Files().*call)();
    for (const auto& [c, call] : ReferenceCalls)
        if (c == command) co_return co_await (Reference().*call)();
    for (const auto& [c, call] : HelpCalls)
        if (c == command) co_return call(DialogsPort(), Loc->Texts());
    // What is left does not fit a table row: a command object made on demand, a flag to raise, or
    // a call that needs the argument. None and any unlisted value end in default and do nothing.
    switch (command) {
        case Settings: co_await SettingsCmds().Open(); break;
        case PatternLibrary: Patterns().OpenPatternLibraryModal(); break;
        case HelpViewer: State.helpViewerVisible = true; break;
        case Language: SetLanguage(argument); break;
        default: break;
    }
}

// A command the entry's handler does not wait for: the window is drawn again when it ends.
void MainLayout::Start(MenuCommand command, std::string argument) {
    // The lambda owns a copy of the argument because the caller's string may be gone before the
    // task runs. The redraw has to follow the await: changes Run makes after a suspension come too
    // late for the redraw of the entry's own handler.
    InvokeAsync([this, command, argument = std::move(argument)]() -> Task<void> {
        co_await Run(command, argument);
        StateHasChanged();
    });
}

Task<void> MainLayout::ApplyViewNamed(std::string name) {
    // Done before the await, so the closing does not wait for the viewer to answer.
    CloseForChosenView(State);
    co_await Chrome().views.ApplyView(std::move(name));
}

Task<void> MainLayout::SetDisplayMode(std::string mode) {
    co_await Chrome().views.SetDisplayMode(std::move(mode));
}

// Gathers what the exit steps need and leaves the decisions to the function of the same name in
// the namespace. The steps point into State, so the exit code sees the values as they are after a
// save, not as they were at the start.
Task<void> MainLayout::ExitApp() {
    ExitSteps steps;
    steps.Dialogs = &DialogsPort();
    steps.Dirty = &State.isDirty;
    steps.DesignName = &State.model.Name;
    steps.StatusText = &State.statusText;
    // A handler set in SaveForExit takes the place of the project save. The explicit std::function
    // gives the lambda a type that the conditional can share with SaveForExit.
    steps.Save = SaveForExit ? SaveForExit : std::function<Task<Status>()>([this] { return SaveProjectForExit(); });
    steps.Host = Host ? Host->Host : nullptr;
    steps.T = Loc->Texts();
    // The qualification is needed: inside the class a bare ExitApp finds this member, which takes
    // no arguments.
    co_await Layout::ExitApp(steps);
    StateHasChanged();
}

Task<void> MainLayout::ToggleProfileDock() {
    // The guard stays in the coroutine's frame until the toggle ends. Without it, two quick clicks
    // could both read profileDockOpen as false while the first waits for the other popouts to
    // close; the first would then set it to true and the second back to false, leaving the dock
    // shut.
    auto opening = Chrome().dockOpening.TryBegin();
    if (!opening) co_return;  // the first click is still opening it
    // Only opening has to make room, so closing the dock leaves the other popouts alone. The
    // callback lets the helper switch pottery mode through the same path as the menu.
    if (!State.profileDockOpen)
        co_await CloseOtherSidePopouts(State, SidePopout::ProfileDock, [this] { return TogglePotteryMode(); });
    State.profileDockOpen = !State.profileDockOpen;
    StateHasChanged();
    // The viewer hears of the change after the flag is flipped and the redraw requested, since the
    // dock alters the space left for the viewport.
    co_await Chrome().viewer.NotifyLayoutChanged();
}

// Called from the page with the name of a shortcut. Each name is turned into a menu entry's id and
// run through that entry, so a key obeys the same enabled state as its menu item. For example,
// saveAs becomes menu-save-as. An unknown name gives a null id and leads to nothing but the redraw
// at the end.
Task<void> MainLayout::OnShortcut(std::string name) {
    // While one of these is up, the file and exit shortcuts are dropped, so that a key cannot
    // start a second question over the first. Escape is tested before this flag and closes the
    // menus regardless.
    const bool asking = State.dialogs.confirmVisible || State.dialogs.triVisible || State.dialogs.promptVisible ||
                        State.settings.open || State.overlays.eulaVisible;
    if (name == "escape") {
        CloseAllMenus();
    } else if (!asking) {
        const char* id = name == "new" ? "menu-new" : name == "open" ? "menu-open" : name == "save" ? "menu-save"
                       : name == "saveAs" ? "menu-save-as" : name == "quit" ? "menu-exit" : nullptr;
        if (const MenuEntry* e = id ? FindEntry(id) : nullptr) {
            const MenuContext context{State};
            if (Look(*e, context, *this).Enabled) {
                // Requests a redraw before the entry runs, because it may wait a long time on a
                // dialog; the one at the end shows the result.
                StateHasChanged();
                co_await RunEntry(*e, State, *this);
            }
        }
    }
    StateHasChanged();
}

// May be called again: the receiver is made once and the same one is handed to the page each time.
// The name given to the page must equal the name registered on the receiver, or the key calls find
// no method.
Task<void> MainLayout::AttachShortcutKeys() {
    auto& c = Chrome();
    if (!c.shortcutReceiver)
        c.shortcutReceiver = Js().CreateReference(*this, {Platform::Method("OnShortcut", &MainLayout::OnShortcut)});
    co_await c.page.AttachShortcutKeys(c.shortcutReceiver, "OnShortcut");
}

void MainLayout::ReleaseChrome() {
    // Tests the field instead of calling Chrome(), which would build the whole object just to tear
    // it down.
    if (!chrome_) return;
    if (chrome_->shortcutReceiver) {
        // The order matters: the page lets go of the keys before the reference is released, so no
        // key press is sent to a released receiver. The reset makes a second call harmless and
        // lets AttachShortcutKeys make a new receiver later.
        chrome_->page.DetachShortcutKeys();
        chrome_->shortcutReceiver->Release();
        chrome_->shortcutReceiver.reset();
    }
}

// Each hook carries its own copy of its props. Texts and switches are therefore fixed at the
// values of this render, while what lies behind the State pointer is read when the hook draws.
void MainLayout::AddChromeHooks(FrameHooks& h) {
    // The hooks are made for each render: what they hand the regions is the state of now.
    MenuBarProps menu;
    menu.Owner = this;
    menu.State = &State;
    menu.Commands = this;
    // Read again for each set of hooks, so a change in the settings reaches the menu with the next
    // render.
    menu.ForeignImportOn = AppSettings->ExperimentalVantrelImport();
    menu.PotteryWheelOn = AppSettings->ExperimentalPotteryWheel();
    menu.T = Loc->Texts();
    const auto& langs = Loc->Available();
    menu.Languages.assign(langs.begin(), langs.end());
    menu.CurrentCulture = Loc->CurrentCulture();
    h.MenuBar = [menu](Platform::RenderTreeBuilder& b) { RenderMenuBar(b, menu); };
    // The bar and the dimensions panel get equal props, and so agree on texts, number format and
    // command target.
    const ViewportProps viewport{&State, Loc->Texts(), Loc->Culture(), this};
    h.ViewportBar = [viewport](Platform::RenderTreeBuilder& b) { RenderViewportBar(b, viewport); };
    h.ViewportOverlay = [viewport](Platform::RenderTreeBuilder& b) { RenderDimensionsPanel(b, viewport); };
    DockProps dock;
    dock.Owner = this;
    dock.State = &State;
    dock.T = Loc->Texts();
    dock.Commands = this;
    dock.Doc = document_.get();
    h.Dock = [dock](Platform::RenderTreeBuilder& b) { RenderEditorDock(b, dock); };
    h.OnSidebarResizerDown = [this] { return StartSidebarResize(); };
}

// Exit's Save: the project save; whether it left the design clean is what counts (a cancelled file
// dialog or a failed write leaves it dirty and the window open).
Task<Status> MainLayout::SaveProjectForExit() {
    co_await Files().SaveProject();
    // This is the default status whatever the save did. The exit code learns the outcome through
    // the pointer to isDirty that ExitApp gave it.
    co_return Status();
}

// The page runs the whole drag; a missing or failing page function changes nothing.
Task<void> MainLayout::StartSidebarResize() { co_await Chrome().page.StartSidebarResize(); }

// Sends the colour already stored in State, so whoever changes it must store it before running
// SurfaceColor.
Task<void> MainLayout::SendSurfaceColor() { co_await Chrome().viewer.SetSurfaceColor(State.surfaceColorHex); }

}  // namespace Kelmora::Components::Layout
