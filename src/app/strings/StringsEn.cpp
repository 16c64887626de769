// English interface texts (the reference table: every other language has exactly these keys).
#include "app/strings/StringTable.h"

namespace Kelmora::Services {
namespace {
// Entries are grouped by subject and not sorted by key, so a binary search would not work on this
// array as it stands. The array type does not reject a repeated key either, so look for the key
// before adding one. In help.quickStart and help.shortcuts a line break parts the steps or
// shortcuts, and two spaces part a key from its action. Those texts only describe the keys and
// tabs, so a change to a shortcut or a tab name has to be repeated here.
constexpr StringEntry Table[] = {
    {"app.title", "Kelmora"},
    {"app.tagline", "Design ceramic vessels for clay 3D printers."},
    {"app.versionLabel", "Version "},
    {"main.viewport", "3D view of the vessel"},
    {"main.statusBar", "Status"},
    {"status.ready", "Ready."},
    {"status.settingsUnreadable", "The settings file could not be read ({0}). Kelmora uses the default settings and has left the file as it was."},
    {"status.settingsOddValues", "Some numbers in the settings file were out of range and fell back to their defaults: {0}."},
    {"status.libraryFolderRejected", "\"{0}\" is not an existing folder given as a full path, so Kelmora uses the default library folder."},
    {"status.eulaUnreadable", "The licence agreement could not be read: {0}"},
    {"status.eulaDeclined", "Kelmora could not quit by itself. Close the window to leave without accepting the agreement."},
    {"status.eulaTickFirst", "Tick the box to accept the agreement first."},
    {"eula.title", "Licence agreement"},
    {"eula.version", "Version {0}"},
    {"eula.checkbox", "I have read the agreement and accept it."},
    {"eula.accept", "Accept"},
    {"eula.decline", "Decline and quit"},
    {"settings.saved", "Settings saved"},
    {"settings.saveFailed", "The settings could not be saved: "},
    {"settings.autoEnabledTitle", "Experimental features switched on"},
    {"settings.autoEnabledBody", "The design \"{0}\" uses {1}, so Kelmora has switched this on for you. You can switch it off again in the settings."},
    {"settings.listSeparator", ", "},
    {"settings.listLastJoin", " and "},
    {"settings.featureMultiLoft", "the multi-object loft"},
    {"settings.featurePottery", "the pottery wheel"},
    {"language.menu", "Language"},
    {"help.title", "Help"},
    {"help.close", "Close help"},
    {"help.chapters", "Chapters"},
    {"help.loading", "Loading the chapter…"},
    {"help.failed", "This chapter could not be loaded."},
    {"help.failedDetail", "Reason: "},
    {"help.quickStartTitle", "Quick start"},
    {"help.quickStart", "1. Choose a starter shape or draw the side profile in the Shape tab.\n2. Set height, diameter and wall thickness.\n3. Give the surface a texture or an effect in their tabs.\n4. Check the design in the Analysis tab.\n5. Save the project, export STL or OBJ, or write G-code for your printer."},
    {"help.shortcutsTitle", "Keyboard shortcuts"},
    {"help.shortcuts", "Ctrl+Z  Undo in the open editor\nCtrl+Y or Ctrl+Shift+Z  Redo\nEnter  Answer the open question\nEscape  Cancel the open question or close a list\nArrow keys  Move a slider or step through a list\nMouse wheel on a slider  One step up or down"},
    {"help.aboutTitle", "About Kelmora"},
    {"help.about", "A design tool for ceramic vessels printed on clay-extruding 3D printers: revolution and loft shapes, textures and surface effects, a pottery wheel, printability checks and G-code."},
};
}  // namespace
// Returns a view of the constant array, so the call costs nothing and the result stays valid for
// the whole run. The entries are string views on literals, so nothing is allocated or freed for
// them. Code that needs a table it can change or extend has to copy the entries first, as
// JoinTables does with its vector; even then the copied entries still point at the literals here.
StringTable EnglishStrings() { return Table; }
}  // namespace Kelmora::Services
