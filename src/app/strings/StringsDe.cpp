// Deutsche Oberflächentexte.
#include "app/strings/StringTable.h"

namespace Kelmora::Services {
namespace {
constexpr StringEntry Table[] = {
    {"app.title", "Kelmora"},
    {"app.tagline", "Keramikgefäße für den Ton-3D-Druck entwerfen."},
    {"app.versionLabel", "Version "},
    {"main.viewport", "3D-Ansicht des Gefäßes"},
    {"main.statusBar", "Status"},
    {"status.ready", "Bereit."},
    {"status.settingsUnreadable", "Die Einstellungsdatei ließ sich nicht lesen ({0}). Kelmora verwendet die Standardeinstellungen und hat die Datei unverändert gelassen."},
    {"status.settingsOddValues", "Einige Zahlen in der Einstellungsdatei lagen außerhalb des gültigen Bereichs und wurden auf ihre Standardwerte gesetzt: {0}."},
    {"status.libraryFolderRejected", "„{0}“ ist kein vorhandener Ordner mit vollständigem Pfad, deshalb verwendet Kelmora den Standardordner der Bibliothek."},
    {"status.eulaUnreadable", "Die Lizenzvereinbarung ließ sich nicht lesen: {0}"},
    {"status.eulaDeclined", "Kelmora konnte sich nicht selbst beenden. Schließen Sie das Fenster, um ohne Zustimmung zu gehen."},
    {"status.eulaTickFirst", "Setzen Sie zuerst das Häkchen, um der Vereinbarung zuzustimmen."},
    {"eula.title", "Lizenzvereinbarung"},
    {"eula.version", "Version {0}"},
    {"eula.checkbox", "Ich habe die Vereinbarung gelesen und stimme ihr zu."},
    {"eula.accept", "Zustimmen"},
    {"eula.decline", "Ablehnen und beenden"},
    {"settings.saved", "Einstellungen gespeichert"},
    {"settings.saveFailed", "Die Einstellungen ließen sich nicht speichern: "},
    {"settings.autoEnabledTitle", "Experimentelle Funktionen eingeschaltet"},
    {"settings.autoEnabledBody", "Der Entwurf „{0}“ verwendet {1}, deshalb hat Kelmora dies für Sie eingeschaltet. In den Einstellungen können Sie es wieder ausschalten."},
    {"settings.listSeparator", ", "},
    {"settings.listLastJoin", " und "},
    {"settings.featureMultiLoft", "den Loft aus mehreren Objekten"},
    {"settings.featurePottery", "die Töpferscheibe"},
    {"language.menu", "Sprache"},
    {"help.title", "Hilfe"},
    {"help.close", "Hilfe schließen"},
    {"help.chapters", "Kapitel"},
    {"help.loading", "Das Kapitel wird geladen…"},
    {"help.failed", "Dieses Kapitel ließ sich nicht laden."},
    {"help.failedDetail", "Grund: "},
    {"help.quickStartTitle", "Schnellstart"},
    {"help.quickStart", "1. Wählen Sie im Reiter Form eine Startform oder zeichnen Sie das Seitenprofil.\n2. Legen Sie Höhe, Durchmesser und Wandstärke fest.\n3. Geben Sie der Oberfläche in ihren Reitern eine Textur oder einen Effekt.\n4. Prüfen Sie den Entwurf im Reiter Analyse.\n5. Speichern Sie das Projekt, exportieren Sie STL oder OBJ oder erzeugen Sie G-Code für Ihren Drucker."},
    {"help.shortcutsTitle", "Tastenkürzel"},
    {"help.shortcuts", "Strg+Z  Rückgängig im offenen Editor\nStrg+Y oder Strg+Umschalt+Z  Wiederholen\nEingabe  Die offene Frage beantworten\nEsc  Die offene Frage abbrechen oder eine Liste schließen\nPfeiltasten  Einen Schieberegler bewegen oder durch eine Liste gehen\nMausrad auf einem Schieberegler  Einen Schritt auf oder ab"},
    {"help.aboutTitle", "Über Kelmora"},
    {"help.about", "Ein Entwurfswerkzeug für Keramikgefäße aus Ton-3D-Druckern: Rotations- und Loftformen, Texturen und Oberflächeneffekte, eine Töpferscheibe, Druckbarkeitsprüfung und G-Code."},
};
}  // namespace
// The array converts to a span without copying any entry. Its storage is constant and lasts as
// long as the program, so a caller may keep the span or the views inside it. The length comes from
// the initialiser, so adding a text needs no count changed. The unnamed namespace keeps this Table
// apart from the arrays of the same name in the other language files. Sizes of the views count
// bytes, not letters: in UTF-8 an umlaut takes two.
StringTable GermanStrings() { return Table; }
}  // namespace Kelmora::Services
