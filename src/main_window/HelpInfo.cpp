/*
 * Each help entry looks up its title and text through the caller's TextLookup at the moment it is
 * opened, so the notice gets the language in use then.
 */
#include "main_window/HelpInfo.h"

namespace Kelmora::Components::Layout {

void HelpQuickStart(Services::DialogsPort& dialogs, const TextLookup& t) {
    dialogs.OpenInfoModal(t(HelpKeys::QuickStartTitle), t(HelpKeys::QuickStart), false);
}

void HelpShortcuts(Services::DialogsPort& dialogs, const TextLookup& t) {
    dialogs.OpenInfoModal(t(HelpKeys::ShortcutsTitle), t(HelpKeys::Shortcuts), false);
}

void HelpAbout(Services::DialogsPort& dialogs, const TextLookup& t) {
    dialogs.OpenInfoModal(t(HelpKeys::AboutTitle), t(HelpKeys::About), true);
}

// The version is joined into the markup as it stands, so it must hold no HTML special characters.
Platform::MarkupString AboutBlock() {
    return Platform::MarkupString(std::string("<div class=\"about-block\"><strong>Kelmora</strong> ") +
                                  std::string(ApplicationVersion) + "</div>");
}

}  // namespace Kelmora::Components::Layout
