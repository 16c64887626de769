/*
 * Writes the window into the render tree in document order, so each OpenElement needs its
 * CloseElement, and attributes and handlers must follow the element they belong to before its
 * children are added. State flags decide which optional parts appear, and hooks fill them.
 * RootClass repeats some of those flags as classes on the root, so a changed condition may have to
 * change in both places.
 */
#include "main_window/Frame.h"

#include "main_window/FrameIds.h"
#include "main_window/dialogs/DialogViews.h"
#include "main_window/status/StatusBar.h"
#include "model/Measures.h"

namespace Kelmora::Components::Layout {

using namespace Platform;
namespace Ids = FrameIds;

// The base class always comes first. With only pottery mode on and its panel expanded, the result
// is "window-root pottery-on pottery-expanded"; an expanded panel adds nothing while the mode is
// off.
std::string RootClass(const MainState& s) {
    std::string c(Ids::RootClass);
    auto add = [&](std::string_view m) {
        c += ' ';
        c += m;
    };
    if (IsProfileDockVisible(s)) add(Ids::DockModifier);
    if (s.settings.open) add(Ids::SettingsModifier);
    if (s.graphEditorOpen && s.graphEditorDocked) add(Ids::GraphDockModifier);
    if (s.pottery.modeOn) add(Ids::PotteryModifier);
    if (s.pottery.modeOn && s.pottery.panelExpanded) add(Ids::PotteryExpandedModifier);
    return c;
}

namespace {
// The id doubles as the class. The hook runs while the element is open, so it must close whatever
// it opens, or the CloseElement below would end the wrong element.
void Region(RenderTreeBuilder& b, std::string_view tag, std::string_view id, const RegionHook& hook,
            std::string_view label = {}) {
    b.OpenElement(tag);
    b.AddAttribute("id", id);
    b.AddAttribute("class", id);
    if (!label.empty()) b.AddAttribute("aria-label", label);
    if (hook) hook(b);
    b.CloseElement();
}

void FileInput(RenderTreeBuilder& b, std::string_view id, std::string_view accept,
               const std::function<void(const ChangeEventArgs&)>& onChange) {
    b.OpenElement("input");
    b.AddAttribute("type", "file");
    b.AddAttribute("id", id);
    b.AddAttribute("accept", accept);
    b.AddAttribute("hidden");
    b.AddAttribute("style", "display:none");
    // The handler holds its own copy of onChange, so it does not depend on the caller's hooks
    // still existing when the event arrives.
    if (onChange) b.OnChange([onChange](const ChangeEventArgs& e) { onChange(e); });
    b.CloseElement();
}
}  // namespace

void RenderFrame(RenderTreeBuilder& b, MainState& s, Dialogs& dialogs, const FrameHooks& hooks) {
    FileInput(b, Ids::ImageFileInput, Ids::ImageFileTypes, hooks.OnImageFileSelected);

    auto closeMenus = hooks.CloseAllMenus;
    // Attaches to the element open at the time of the call, so it has to be called before that
    // element's children are added. The side panel and the centre area use it; the menu bar does
    // not, as a click there must be able to leave a menu open.
    auto closeMenusOnClick = [&] {
        if (closeMenus) b.OnClick([closeMenus] { closeMenus(); });
    };

    b.OpenElement("div");
    b.AddAttribute("id", Ids::Root);
    b.AddAttribute("class", RootClass(s));
    // When FormatNumber gives 40, the style reads "--graph-width:40%". An undocked or closed
    // editor gets an empty style instead.
    if (s.graphEditorOpen && s.graphEditorDocked)
        b.AddAttribute("style", std::string(Ids::GraphWidthPrefix) + FormatNumber(s.graphEditorSplitPct) +
                                    std::string(Ids::GraphWidthSuffix));
    else
        b.AddAttribute("style", "");

    Region(b, "header", Ids::MenuBar, hooks.MenuBar, "Menu bar");

    b.OpenElement("div");
    b.AddAttribute("id", Ids::SidebarResizer);
    b.AddAttribute("class", Ids::SidebarResizer);
    b.AddAttribute("title", Ids::ResizerTooltip);
    b.AddAttribute("role", "separator");
    b.AddAttribute("aria-orientation", "vertical");
    // PreventDefault stops the browser's own response to the press, such as starting a text
    // selection during the drag.
    if (auto down = hooks.OnSidebarResizerDown) b.OnMouseDown([down]() { return down(); }, {.PreventDefault = true});
    b.CloseElement();

    b.OpenElement("aside");
    b.AddAttribute("id", Ids::SidePanel);
    b.AddAttribute("class", Ids::SidePanel);
    b.AddAttribute("aria-label", "Side panel");
    closeMenusOnClick();
    Region(b, "nav", Ids::SideTabs, hooks.SideTabs, "Side panel tabs");
    Region(b, "section", Ids::SideSection, hooks.SideSection);
    b.CloseElement();

    // The same test adds the dock class in RootClass, so the class and the element appear
    // together.
    if (IsProfileDockVisible(s)) Region(b, "div", Ids::EditorDock, hooks.Dock, "Docked editor");

    b.OpenElement("main");
    b.AddAttribute("id", Ids::CentreArea);
    b.AddAttribute("class", Ids::CentreArea);
    closeMenusOnClick();
    Region(b, "div", Ids::ViewportBar, hooks.ViewportBar, "Viewport");
    b.OpenElement("div");
    b.AddAttribute("id", Ids::Viewport);
    b.AddAttribute("class", Ids::Viewport);
    b.AddAttribute("data-kel-preserve");
    b.CloseElement();
    // The panels over the view share one column at its right edge, so that none covers another.
    b.OpenElement("div");
    b.AddAttribute("class", "viewport-panels");
    if (hooks.ViewportOverlay) hooks.ViewportOverlay(b);
    if (s.pottery.modeOn) Region(b, "div", Ids::PotteryPanel, hooks.PotteryPanel, "Pottery");
    if (s.reference.loaded) Region(b, "div", Ids::ReferencePanel, hooks.ReferencePanel, "Reference mesh");
    b.CloseElement();
    b.CloseElement();

    // The callback holds references to the state and the hooks, so both must still exist whenever
    // it runs.
    b.AddComponent<StatusBar>([&s, &hooks](StatusBar& bar) {
        bar.Name = s.model.Name;
        // The vessel as built: its measured height and each axis's scale with the uniform one in it.
        bar.Height = Models::VesselHeightMm(s.model);
        // A ScaleX of 1.2 with a uniform scale of 2 is shown as 2.4.
        bar.ScaleX = s.model.ScaleX * s.model.ScaleUniform;
        bar.ScaleY = s.model.ScaleY * s.model.ScaleUniform;
        bar.ScaleZ = s.model.ScaleZ * s.model.ScaleUniform;
        bar.Mode = s.model.Mode;
        bar.Dirty = s.isDirty;
        bar.DisplayMode = s.view.displayMode;
        bar.StatusText = s.statusText;
        bar.DecimalSeparator = hooks.DecimalSeparator;
    });
    b.CloseElement();  // root

    // Drawn after the root is closed whether the editor is docked or not; docking changes only the
    // root's class and style.
    if (s.graphEditorOpen && hooks.GraphEditor) hooks.GraphEditor(b);
    RenderInfoDialog(b, s.dialogs, dialogs, hooks.AboutBlock);
    // No state flag is tested here, so the hook itself has to draw nothing while the help is
    // closed.
    if (hooks.HelpViewer) hooks.HelpViewer(b);
    RenderBusyOverlay(b, s.overlays);
    RenderConfirmDialog(b, s.dialogs, dialogs);
    RenderTriDialog(b, s.dialogs, dialogs);
    // The hook is tested as well as the flag, because calling an empty std::function throws.
    if (s.pickShapes.open && hooks.PickShapes) hooks.PickShapes(b);
    if (s.patternLibrary.open && hooks.PatternLibrary) hooks.PatternLibrary(b);
    if (s.pickPatternsOpen && hooks.PickPatterns) hooks.PickPatterns(b);
    // Placed after the pickers, so a prompt opened from one of them lies above it.
    RenderPromptDialog(b, s.dialogs, dialogs);
    if (s.settings.open && hooks.Settings) hooks.Settings(b);
    RenderSplash(b, s.overlays, hooks.Splash);
    // Comes last so that the agreement covers the splash and every dialog.
    RenderAgreement(b, s.overlays, hooks.AcceptEula, hooks.DeclineEula, hooks.Agreement);
}

}  // namespace Kelmora::Components::Layout
