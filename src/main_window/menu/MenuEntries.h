#pragma once
// The one table of the menu bar's entries: for every entry its menu, id, texts, icon, shortcut,
// command, when it is shown, enabled and marked, and whether it closes the menus before its
// command. The menu bar draws from it; the tests read it.
//
// An entry whose command is not there (it belongs to a part of the program that is not there
// yet) is shown disabled, never as a button that does nothing.
#include "main_window/common/MainState.h"
#include "main_window/menu/MenuState.h"
#include "platform/Dispatcher.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout {

enum class MenuCommand {
    NewModel, OpenProject, SaveProject, SaveProjectAs, ImportMesh, ImportForeignProject, ExportStl, ExportObj, ExportGCode, Exit,
    Settings,
    ApplyView, ResetCamera, ToggleGrid, ToggleDimensions, ToggleTemplate,
    PotteryMode, GraphEditor, PatternLibrary, RingEditor, TemplateCenter, TemplateToFloor, TemplateResetTransform,
    TemplateRemove,
    HelpViewer, QuickStart, Shortcuts, About,
    // The bars' and the dock's own buttons (no menu entry): the dimensions panel, the display
    // modes, the language, the surface colour (after it changed), the profile dock.
    ToggleAnatomy, DimensionUnit, DisplayMode, Language, SurfaceColor, ProfileDock,
    None,
};

enum class EntryKind { Item, Heading, Divider, Languages };
// When an entry is in its drop-down at all.
enum class EntryShown { Always, ForeignImportOn, PotteryWheelOn, TemplateLoaded };
// A condition an entry needs to be enabled (its explaining tooltip otherwise).
enum class EntryNeeds { Nothing, RevolutionDesign };
// The state a check mark or the active look of an entry follows.
enum class EntryState { None, Grid, Dimensions, TemplateVisible, PotteryMode, RingEditor };
// Whether the entry closes the menus before its command, or the command closes them itself.
enum class EntryCloses { MenusFirst, ByCommand };
// Whether the handler waits for the command (the window re-renders again when it ends) or starts
// it and returns.
enum class EntryRun { Started, Awaited, Immediate };

struct MenuEntry {
    MenuId Menu = MenuId::File;
    EntryKind Kind = EntryKind::Item;
    std::string_view Id;
    std::string_view LabelKey;      // heading text, or the item's label
    std::string_view OffLabelKey;   // label while its state is off, when it differs
    std::string_view Icon;          // icon class suffix
    std::string_view Shortcut;      // shown beside the label
    MenuCommand Command = MenuCommand::None;
    std::string_view Argument;      // the view name of a view entry
    EntryShown Shown = EntryShown::Always;
    EntryNeeds Needs = EntryNeeds::Nothing;
    std::string_view NeedsTooltipKey;
    EntryState Marker = EntryState::None;   // check mark
    EntryState Active = EntryState::None;   // active look
    EntryCloses Closes = EntryCloses::MenusFirst;
    EntryRun Run = EntryRun::Started;
};

std::span<const MenuEntry> MenuEntries();
// The entries of one menu, in drop-down order.
std::vector<const MenuEntry*> EntriesOf(MenuId menu);
const MenuEntry* FindEntry(std::string_view id);

struct MenuButtonInfo {
    MenuId Menu;
    std::string_view Id, LabelKey, TooltipKey;
};
std::span<const MenuButtonInfo> MenuButtons();

// The commands the entries and the bars' buttons run, by their command and argument (a view
// name, a unit, a display mode, a language code). The window implements it.
class MenuCommands {
public:
    // False: the command's entries and buttons are disabled.
    virtual bool Has(MenuCommand c) const = 0;
    virtual Platform::Task<void> Run(MenuCommand c, std::string argument) = 0;
    // Starts a command that the handler does not wait for; the window is drawn again when it ends.
    virtual void Start(MenuCommand c, std::string argument) = 0;

protected:
    ~MenuCommands() = default;
};

// A button's handler that runs a command; the port outlives the render that holds it.
inline auto CommandHandler(MenuCommands* commands, MenuCommand c, std::string argument = {}) {
    return [commands, c, argument = std::move(argument)]() { return commands->Run(c, argument); };
}

// What the entries read besides MainState.
struct MenuContext {
    const MainState& State;
    bool ForeignImportOn = false;
    bool PotteryWheelOn = false;
};

// An entry as it is drawn now.
struct EntryLook {
    bool Shown = false;
    bool Enabled = false;
    bool Marked = false;
    bool Active = false;
    std::string_view LabelKey;
    std::string_view TooltipKey;  // empty: no tooltip
};
EntryLook Look(const MenuEntry& e, const MenuContext& c, const MenuCommands& commands);

// The entry's handler: closes the menus first when the entry says so, then runs its command
// (waited for, started, or at once).
Platform::Task<void> RunEntry(const MenuEntry& e, MainState& s, MenuCommands& commands);

}  // namespace Kelmora::Components::Layout
