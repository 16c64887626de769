/*
 * Holds the menu entries as constant data and the logic that gives them meaning. Small constexpr
 * helpers build each entry by taking one by value, changing a field or two and returning it, so
 * they nest freely. When a menu is drawn, EntriesOf picks its entries and Look weighs each against
 * MainState and the available commands. When one is clicked, RunEntry closes the menus if the
 * entry asks for it and passes the command on. Neither Look nor RunEntry changes an entry, so
 * pointers into the table can be shared.
 */
#include "main_window/menu/MenuEntries.h"

#include "viewer_bridge/ViewCommands.h"

namespace Kelmora::Components::Layout {

namespace {
using enum MenuCommand;
// The view entries below take their names from this list by index, 0 to 9. A new order in the list
// would pair labels with the wrong views.
constexpr const auto& V = Services::ViewNames::All;

// The fields not set here keep their defaults: shown always, no needs, no marker, menus closed
// first, command started without waiting. An entry without further helpers behaves that way.
constexpr MenuEntry Item(MenuId menu, std::string_view id, std::string_view label, std::string_view icon,
                         MenuCommand command) {
    MenuEntry e;
    e.Menu = menu;
    e.Id = id;
    e.LabelKey = label;
    e.Icon = icon;
    e.Command = command;
    return e;
}
constexpr MenuEntry Heading(MenuId menu, std::string_view label) {
    MenuEntry e;
    e.Menu = menu;
    e.Kind = EntryKind::Heading;
    e.LabelKey = label;
    return e;
}
// Also builds the Languages entry, which like a divider needs only a menu and a kind; the menu bar
// puts the language buttons in its place.
constexpr MenuEntry Divider(MenuId menu, EntryKind kind = EntryKind::Divider) {
    MenuEntry e;
    e.Menu = menu;
    e.Kind = kind;
    return e;
}

// Applies a change to its own copy, for fields that have no helper of their own. The innermost
// helper runs first, so an outer one wins if both set the same field.
constexpr MenuEntry With(MenuEntry e, auto&& change) {
    change(e);
    return e;
}
constexpr MenuEntry Key(MenuEntry e, std::string_view shortcut) {
    e.Shortcut = shortcut;
    return e;
}
// The view name travels as the command's argument, so ten entries share ApplyView. ByCommand makes
// RunEntry leave the menu flags alone, and the command has to close the menus itself.
constexpr MenuEntry View(std::string_view id, std::string_view label, std::string_view name) {
    MenuEntry e = Item(MenuId::View, id, label, "view", ApplyView);
    e.Argument = name;
    e.Closes = EntryCloses::ByCommand;
    e.Run = EntryRun::Awaited;
    return e;
}
constexpr MenuEntry Shown(MenuEntry e, EntryShown shown) {
    e.Shown = shown;
    return e;
}
// Sets the check mark only. The active look is a separate field, so an entry can follow a state
// without becoming a checkbox, as the pottery entry does.
constexpr MenuEntry Marked(MenuEntry e, EntryState state) {
    e.Marker = state;
    return e;
}
// The entry stays visible in other modeling modes but is disabled, with this tooltip as the
// reason. Hiding is left to Shown.
constexpr MenuEntry Revolution(MenuEntry e, std::string_view tooltip) {
    e.Needs = EntryNeeds::RevolutionDesign;
    e.NeedsTooltipKey = tooltip;
    return e;
}

using M = MenuId;
// The order within a menu is the order in its drop-down, as EntriesOf keeps it. Item ids must be
// unique, since FindEntry returns the first match and the menu bar uses them as element ids;
// headings and dividers have none.
const MenuEntry Table[] = {
    Key(Item(M::File, "menu-new", "menu.new", "new", NewModel), "Ctrl+N"),
    Key(Item(M::File, "menu-open", "menu.open", "open", OpenProject), "Ctrl+O"),
    Key(Item(M::File, "menu-save", "menu.save", "save", SaveProject), "Ctrl+S"),
    Key(Item(M::File, "menu-save-as", "menu.saveAs", "save-as", SaveProjectAs), "Ctrl+Shift+S"),
    Heading(M::File, "menu.importHeading"),
    With(Item(M::File, "menu-import-mesh", "menu.importMesh", "import", ImportMesh), [](MenuEntry& e) { e.Run = EntryRun::Awaited; }),
    Shown(Item(M::File, "menu-import-foreign", "menu.importForeign", "import", ImportForeignProject), EntryShown::ForeignImportOn),
    Heading(M::File, "menu.exportHeading"),
    Item(M::File, "menu-export-stl", "menu.exportStl", "export", ExportStl),
    Item(M::File, "menu-export-obj", "menu.exportObj", "export", ExportObj),
    Item(M::File, "menu-export-gcode", "menu.exportGCode", "export", ExportGCode),
    Divider(M::File),
    Key(Item(M::File, "menu-exit", "menu.exit", "exit", Exit), "Ctrl+Q"),

    With(Item(M::Edit, "menu-settings", "menu.settings", "settings", Settings), [](MenuEntry& e) {
        // RunEntry leaves the menus to this command and does not finish until the command has.
        e.Closes = EntryCloses::ByCommand;
        e.Run = EntryRun::Awaited;
    }),

    Heading(M::View, "menu.viewsHeading"),
    View("menu-view-front", "view.front", V[0]),
    View("menu-view-back", "view.back", V[1]),
    View("menu-view-left", "view.left", V[2]),
    View("menu-view-right", "view.right", V[3]),
    View("menu-view-top", "view.top", V[4]),
    View("menu-view-bottom", "view.bottom", V[5]),
    View("menu-view-front-left", "view.frontLeft", V[6]),
    View("menu-view-three-quarter", "view.threeQuarter", V[7]),
    View("menu-view-back-right", "view.backRight", V[8]),
    View("menu-view-below", "view.below", V[9]),
    Item(M::View, "menu-reset-camera", "menu.resetCamera", "camera", ResetCamera),
    Heading(M::View, "menu.showHeading"),
    Marked(Item(M::View, "menu-grid", "menu.grid", "grid", ToggleGrid), EntryState::Grid),
    Marked(Item(M::View, "menu-dimensions", "menu.dimensions", "dimensions", ToggleDimensions), EntryState::Dimensions),
    Shown(Marked(Item(M::View, "menu-view-template", "menu.template", "template", ToggleTemplate), EntryState::TemplateVisible),
          EntryShown::TemplateLoaded),

    With(Shown(Revolution(Item(M::Tools, "menu-pottery", "menu.pottery", "pottery", PotteryMode), "menu.revolutionOnly"),
               EntryShown::PotteryWheelOn),
         [](MenuEntry& e) { e.Active = EntryState::PotteryMode; }),
    Item(M::Tools, "menu-graph-editor", "menu.graphEditor", "graph", GraphEditor),
    With(Shown(Item(M::Tools, "menu-pattern-library", "menu.patternLibrary", "patterns", PatternLibrary),
               EntryShown::PotteryWheelOn),
         [](MenuEntry& e) { e.Run = EntryRun::Immediate; }),
    With(Revolution(Item(M::Tools, "menu-ring-editor", "menu.ringEditor", "ring", RingEditor), "menu.revolutionOnly"),
         [](MenuEntry& e) { e.Active = EntryState::RingEditor; }),
    Shown(Heading(M::Tools, "menu.templateHeading"), EntryShown::TemplateLoaded),
    With(Shown(Marked(Item(M::Tools, "menu-template-visible", "menu.hideTemplate", "template", ToggleTemplate),
                      EntryState::TemplateVisible),
               EntryShown::TemplateLoaded),
         [](MenuEntry& e) { e.OffLabelKey = "menu.showTemplate"; }),
    Shown(Item(M::Tools, "menu-template-centre", "menu.templateCentre", "centre", TemplateCenter), EntryShown::TemplateLoaded),
    Shown(Item(M::Tools, "menu-template-floor", "menu.templateFloor", "floor", TemplateToFloor), EntryShown::TemplateLoaded),
    Shown(Item(M::Tools, "menu-template-reset", "menu.templateReset", "reset", TemplateResetTransform),
          EntryShown::TemplateLoaded),
    Shown(Item(M::Tools, "menu-template-remove", "menu.templateRemove", "remove", TemplateRemove), EntryShown::TemplateLoaded),

    With(Item(M::Help, "help-open", "help.title", "help", HelpViewer), [](MenuEntry& e) { e.Run = EntryRun::Immediate; }),
    With(Item(M::Help, "menu-quick-start", "help.quickStartTitle", "info", QuickStart),
         [](MenuEntry& e) { e.Closes = EntryCloses::ByCommand, e.Run = EntryRun::Immediate; }),
    With(Item(M::Help, "menu-shortcuts", "help.shortcutsTitle", "keyboard", Shortcuts),
         [](MenuEntry& e) { e.Closes = EntryCloses::ByCommand, e.Run = EntryRun::Immediate; }),
    Heading(M::Help, "menu.languageHeading"),
    Divider(M::Help, EntryKind::Languages),
    With(Item(M::Help, "menu-about", "help.aboutTitle", "about", About),
         [](MenuEntry& e) { e.Closes = EntryCloses::ByCommand, e.Run = EntryRun::Immediate; }),
};

// The menu bar draws the buttons in this order, and each id is also the stem of its drop-down's
// id.
const MenuButtonInfo Buttons[] = {
    {M::File, "menu-file", "menu.file", "menu.fileTooltip"},   {M::Edit, "menu-edit", "menu.edit", "menu.editTooltip"},
    {M::View, "menu-view", "menu.view", "menu.viewTooltip"},   {M::Tools, "menu-tools", "menu.tools", "menu.toolsTooltip"},
    {M::Help, "menu-help", "menu.help", "menu.helpTooltip"},
};

// None counts as off, so Look can ask for the marker and the active state of every entry without
// testing first whether it has one.
bool StateOn(EntryState state, const MenuContext& c) {
    switch (state) {
        case EntryState::None: return false;
        case EntryState::Grid: return c.State.view.gridVisible;
        case EntryState::Dimensions: return c.State.view.dimensionsShown;
        case EntryState::TemplateVisible: return c.State.reference.visible;
        case EntryState::PotteryMode: return c.State.pottery.modeOn;
        case EntryState::RingEditor: return c.State.ringEditorOn;
    }
    return false;
}
}  // namespace

std::span<const MenuEntry> MenuEntries() { return Table; }
std::span<const MenuButtonInfo> MenuButtons() { return Buttons; }

// Returns pointers into the static table, which stay valid after the vector is gone; click
// handlers rely on that. Entries hidden at the moment are included, as hiding them is up to Look.
std::vector<const MenuEntry*> EntriesOf(MenuId menu) {
    std::vector<const MenuEntry*> out;
    for (const auto& e : Table)
        if (e.Menu == menu) out.push_back(&e);
    return out;
}

// An empty id finds nothing. Without that test it would match the first heading, whose own id is
// empty.
const MenuEntry* FindEntry(std::string_view id) {
    for (const auto& e : Table)
        if (!id.empty() && e.Id == id) return &e;
    return nullptr;
}

// Works out visibility, marks, label and enabling from the current state without changing
// anything, so it can run for each open entry in each render.
EntryLook Look(const MenuEntry& e, const MenuContext& c, const MenuCommands& commands) {
    EntryLook look;
    switch (e.Shown) {
        case EntryShown::Always: look.Shown = true; break;
        case EntryShown::ForeignImportOn: look.Shown = c.ForeignImportOn; break;
        case EntryShown::PotteryWheelOn: look.Shown = c.PotteryWheelOn; break;
        case EntryShown::TemplateLoaded: look.Shown = c.State.reference.loaded; break;
    }
    look.Marked = StateOn(e.Marker, c);
    look.Active = StateOn(e.Active, c);
    // The off label applies only to an entry that has a marker and such a label.
    // "menu-template-visible" reads "menu.hideTemplate" while the reference is visible and
    // "menu.showTemplate" otherwise; the grid entry has no off label and keeps "menu.grid" in both
    // states.
    look.LabelKey = (e.Marker != EntryState::None && !look.Marked && !e.OffLabelKey.empty()) ? e.OffLabelKey : e.LabelKey;
    // Headings, dividers and the language list stop here, with Enabled false and no tooltip.
    if (e.Kind != EntryKind::Item) return look;
    bool met = true;
    switch (e.Needs) {
        case EntryNeeds::Nothing: break;
        case EntryNeeds::RevolutionDesign: met = c.State.model.Mode == Models::ModelingMode::Revolution; break;
    }
    // None is ruled out first, so the port is never asked about it here.
    const bool there = e.Command != MenuCommand::None && commands.Has(e.Command);
    look.Enabled = met && there;
    // An unmet need takes precedence over a missing command: the ring editor outside Revolution
    // mode shows "menu.revolutionOnly" even if its command is missing too.
    if (!met) look.TooltipKey = e.NeedsTooltipKey;
    else if (!there) look.TooltipKey = "menu.notYetAvailable";
    return look;
}

// The coroutine keeps references to its arguments, so the entry, the state and the port must live
// until the awaited command ends.
Platform::Task<void> RunEntry(const MenuEntry& e, MainState& s, MenuCommands& commands) {
    // Comes before the check for the command, so an entry that closes the menus first does so even
    // when there is nothing to run.
    if (e.Closes == EntryCloses::MenusFirst) CloseAllMenus(s);
    if (e.Command == MenuCommand::None || !commands.Has(e.Command)) co_return;
    // Started returns without waiting; Awaited and Immediate both take the co_await below. The
    // argument is copied into a string that the command owns.
    if (e.Run == EntryRun::Started) commands.Start(e.Command, std::string(e.Argument));
    else co_await commands.Run(e.Command, std::string(e.Argument));
}

}  // namespace Kelmora::Components::Layout
