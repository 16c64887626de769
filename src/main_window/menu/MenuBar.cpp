/*
 * Turns MainState and the entry table into elements on each render. RenderMenuBar builds one
 * MenuContext and passes it through RenderMenu to RenderEntry, which asks Look how the entry
 * stands now and draws the answer. Clicks go the other way: a menu button flips flags in
 * MainState, an item goes through RunEntry, and the language, display-mode and template buttons
 * call Run on the command port directly. The context is a local of the render, so click handlers
 * hold MainState and the port instead of it.
 */
#include "main_window/menu/MenuBar.h"

#include "editors/CustomDropdown.h"
#include "main_window/common/DropdownTables.h"
#include "viewer_bridge/ViewCommands.h"

namespace Kelmora::Components::Layout {

using namespace Platform;

namespace {
// The active class is appended after a space: "menu-item" becomes "menu-item active" when active
// is true and stays as it is otherwise.
std::string Classes(std::string_view base, bool active) {
    std::string c(base);
    if (active) (c += ' ') += MenuIds::ActiveClass;
    return c;
}

void RenderEntry(RenderTreeBuilder& b, const MenuBarProps& p, const MenuEntry& e, const MenuContext& c) {
    const EntryLook look = Look(e, c, *p.Commands);
    // Leaves before the first element is opened, so a hidden entry adds nothing to the drop-down
    // and no element is left unclosed.
    if (!look.Shown) return;
    switch (e.Kind) {
        case EntryKind::Divider:
            b.OpenElement("div");
            b.AddAttribute("class", "menu-divider");
            b.AddAttribute("role", "separator");
            b.CloseElement();
            return;
        case EntryKind::Heading:
            b.OpenElement("div");
            b.AddAttribute("class", "menu-heading");
            b.AddContent(p.T(look.LabelKey));
            b.CloseElement();
            return;
        case EntryKind::Languages:
            // The one table entry of this kind grows into a button for each language in
            // p.Languages; an empty list draws nothing.
            for (const auto& lang : p.Languages) {
                const bool on = Services::LocalizationService::IsCurrentEntry(lang.Code, p.CurrentCulture);
                b.OpenElement("button");
                b.AddAttribute("type", "button");
                b.AddAttribute("role", "menuitemradio");
                b.AddAttribute("id", std::string(MenuIds::LanguagePrefix) + lang.Code);
                b.AddAttribute("class", on ? "menu-item language-item language-item-current active" : "menu-item language-item");
                b.AddAttribute("lang", lang.Code);
                b.AddAttribute("aria-checked", on ? "true" : "false");
                // Goes straight to Run with the language code and passes by RunEntry, so no menu
                // flag is cleared before the command.
                b.OnClick(CommandHandler(p.Commands, MenuCommand::Language, lang.Code));
                b.Element("span", [&] {
                    b.AddAttribute("class", "menu-check");
                    b.AddAttribute("aria-hidden", "true");
                    b.AddContent(on ? MenuIds::CheckMark : "");
                });
                b.AddContent(lang.DisplayName);
                b.CloseElement();
            }
            return;
        case EntryKind::Item: break;
    }
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    // The role depends on whether the entry has a marker, not on whether the marker is on. The
    // grid entry is a menuitemcheckbox in both states, and aria-checked below tells which one
    // holds.
    b.AddAttribute("role", e.Marker != EntryState::None ? "menuitemcheckbox" : "menuitem");
    b.AddAttribute("id", e.Id);
    b.AddAttribute("class", Classes("menu-item", look.Active));
    if (e.Marker != EntryState::None) b.AddAttribute("aria-checked", look.Marked ? "true" : "false");
    if (!e.Shortcut.empty()) b.AddAttribute("aria-keyshortcuts", e.Shortcut);
    // Look fills the tooltip key only for an item it leaves disabled, so the title says why the
    // item cannot be used.
    if (!look.TooltipKey.empty()) b.AddAttribute("title", p.T(look.TooltipKey));
    if (!look.Enabled) {
        b.AddAttribute("disabled");
        b.AddAttribute("aria-disabled", "true");
    }
    // A disabled item gets no handler at all. An enabled one keeps pointers to the state and the
    // port, because the click comes after this call has returned. Capturing e by reference works
    // since EntriesOf hands out pointers into the static table; a reference to a local copy would
    // dangle.
    if (look.Enabled) {
        MainState* s = p.State;
        MenuCommands* cmds = p.Commands;
        // Not a coroutine itself: the handler may be replaced by a render while the entry runs.
        b.OnClick([&e, s, cmds]() { return RunEntry(e, *s, *cmds); });
    }
    if (e.Marker != EntryState::None) {
        b.Element("span", [&] {
            b.AddAttribute("class", "menu-check");
            b.AddAttribute("aria-hidden", "true");
            b.AddContent(look.Marked ? MenuIds::CheckMark : "");
        });
    }
    RenderMenuIcon(b, e.Icon);
    b.Element("span", [&] {
        b.AddAttribute("class", "menu-label");
        b.AddContent(p.T(look.LabelKey));
    });
    if (!e.Shortcut.empty()) {
        b.Element("kbd", [&] {
            b.AddAttribute("class", "menu-shortcut");
            b.AddContent(e.Shortcut);
        });
    }
    b.CloseElement();
}

// Draws one menu button and, while its flag in MainState is set, the drop-down under it. Entries
// of a closed menu are neither looked up nor drawn, so what they show is worked out afresh in each
// render with the menu open.
void RenderMenu(RenderTreeBuilder& b, const MenuBarProps& p, const MenuButtonInfo& info, const MenuContext& c) {
    MainState& s = *p.State;
    const bool open = IsMenuOpen(s, info.Menu);
    b.OpenElement("div");
    b.AddAttribute("class", "menu");
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", info.Id);
    b.AddAttribute("class", Classes("menu-button", open));
    b.AddAttribute("title", p.T(info.TooltipKey));
    b.AddAttribute("aria-haspopup", "menu");
    b.AddAttribute("aria-expanded", open ? "true" : "false");
    // The click must not travel further out: a click-to-close there would run after the toggle and
    // shut the menu that has just opened. The menu id is copied into the handler.
    b.OnClick([&s, menu = info.Menu] { ToggleMenu(s, menu); }, {.StopPropagation = true});
    b.AddContent(p.T(info.LabelKey));
    b.CloseElement();
    if (open) {
        b.OpenElement("div");
        // The File button's id "menu-file" gives "menu-file-dropdown".
        b.AddAttribute("id", std::string(info.Id) + std::string(MenuIds::DropdownSuffix));
        b.AddAttribute("class", "menu-dropdown");
        b.AddAttribute("role", "menu");
        b.AddAttribute("aria-label", p.T(info.LabelKey));
        // Clicks inside stay here, so the panels' click-to-close does not run. No handler of its
        // own: a second event from the same click would be matched against the next render.
        b.SetEventOptions("click", {.StopPropagation = true});
        for (const MenuEntry* e : EntriesOf(info.Menu)) RenderEntry(b, p, *e, c);
        b.CloseElement();
    }
    b.CloseElement();
}
}  // namespace

// Matches by position in DisplayModes::All, so a new order of that list would swap the texts.
// Index 0 is not tested: it falls through to "display.solid", as does a mode that is not in the
// list.
std::string_view DisplayModeLabelKey(std::string_view mode) {
    const auto& all = Services::DisplayModes::All;
    if (mode == all[1]) return "display.wireframe";
    if (mode == all[2]) return "display.xray";
    return "display.solid";
}

void RenderMenuBar(RenderTreeBuilder& b, const MenuBarProps& p) {
    MainState& s = *p.State;
    const MenuContext c{s, p.ForeignImportOn, p.PotteryWheelOn};

    b.Element("span", [&] {
        b.AddAttribute("id", MenuIds::Mark);
        b.AddAttribute("class", "menu-mark");
        b.AddAttribute("aria-hidden", "true");
        b.AddContent("Kelmora");
    });
    b.OpenElement("nav");
    b.AddAttribute("class", "menus");
    b.AddAttribute("aria-label", p.T("menu.bar"));
    for (const auto& info : MenuButtons()) RenderMenu(b, p, info, c);
    b.CloseElement();

    // Display modes: not menu entries, they close nothing.
    b.OpenElement("div");
    b.AddAttribute("class", "display-modes");
    b.AddAttribute("role", "group");
    b.AddAttribute("aria-label", p.T("display.group"));
    for (std::string_view mode : Services::DisplayModes::All) {
        // Compared by name, so no button is shown pressed when displayMode holds a name outside
        // the list.
        const bool on = s.view.displayMode == mode;
        const std::string key(DisplayModeLabelKey(mode));
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", std::string(MenuIds::DisplayModePrefix) + std::string(mode));
        b.AddAttribute("class", Classes("display-mode", on));
        b.AddAttribute("aria-pressed", on ? "true" : "false");
        // The tooltip key is built from the label key: "display.xray" gives "display.xrayTooltip".
        // A new mode needs both texts.
        b.AddAttribute("title", p.T(key + "Tooltip"));
        b.OnClick(CommandHandler(p.Commands, MenuCommand::DisplayMode, std::string(mode)));
        RenderMenuIcon(b, "display-" + std::string(mode));
        // Its own element: a narrow menu bar shows the icon alone and keeps the name for screen readers.
        b.Element("span", [&] {
            b.AddAttribute("class", "display-mode-label");
            b.AddContent(p.T(key));
        });
        b.CloseElement();
    }
    b.CloseElement();

    b.OpenElement("div");
    b.AddAttribute("class", "appearance");
    b.OpenElement("label");
    b.AddAttribute("class", "surface-color");
    b.AddAttribute("title", p.T("appearance.colorTooltip"));
    RenderMenuIcon(b, "color");
    b.OpenElement("input");
    b.AddAttribute("type", "color");
    b.AddAttribute("id", MenuIds::SurfaceColor);
    b.AddAttribute("aria-label", p.T("appearance.colorTooltip"));
    // The command is given an empty argument, so the chosen colour is found in surfaceColorHex and
    // not in the call.
    b.BindValue(s.surfaceColorHex, "input", CommandHandler(p.Commands, MenuCommand::SurfaceColor));
    b.CloseElement();
    b.CloseElement();

    Component* owner = p.Owner;
    b.AddComponent<CustomDropdown<Models::MeshQuality>>([&s, owner, &p](CustomDropdown<Models::MeshQuality>& d) {
        d.Value = s.exportQuality;
        // The quality is written straight into MainState and no command runs. The owner component
        // is passed as the receiver of the callback.
        d.ValueChanged = EventCallback<Models::MeshQuality>(owner, [&s](Models::MeshQuality q) { s.exportQuality = q; });
        d.Items = DropdownTables::Get().MeshQualityItems;
        d.TriggerClass = std::string(" export-quality-trigger");
        d.Title = p.T("appearance.qualityTooltip");
        d.Id = std::string(MenuIds::ExportQuality);
        d.AriaLabel = p.T("appearance.qualityTooltip");
    });

    // Uses the same flag as the entries shown by TemplateLoaded, so this button and those entries
    // appear and vanish together.
    if (s.reference.loaded) {
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", MenuIds::TemplateToggle);
        b.AddAttribute("class", Classes("toggle-button", s.reference.visible));
        b.AddAttribute("aria-pressed", s.reference.visible ? "true" : "false");
        // The title names what a click will do while aria-pressed gives the present state: a
        // visible reference is pressed and titled "menu.hideTemplate".
        b.AddAttribute("title", p.T(s.reference.visible ? "menu.hideTemplate" : "menu.showTemplate"));
        // This button is not a table entry and does not pass through Look, so it makes the check
        // for a present command itself. Without the command it is disabled and has no handler.
        if (p.Commands->Has(MenuCommand::ToggleTemplate))
            b.OnClick(CommandHandler(p.Commands, MenuCommand::ToggleTemplate));
        else
            b.AddAttribute("disabled");
        RenderMenuIcon(b, "template");
        b.CloseElement();
    }
    b.CloseElement();
}

// The name is not checked; "save-as" simply gives the class "menu-icon icon-save-as". The text of
// a button therefore has to come from its caller, as the icon carries none.
void RenderMenuIcon(RenderTreeBuilder& b, std::string_view name) {
    b.OpenElement("span");
    b.AddAttribute("class", "menu-icon icon-" + std::string(name));
    b.AddAttribute("aria-hidden", "true");
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
