// Textes de l'interface en français.
#include "app/strings/StringTable.h"

namespace Kelmora::Services {
namespace {
// French spacing is part of the texts: a space stands before a colon or semicolon and inside the
// marks « », so {0} has one on either side there. The feature texts carry their article to follow
// "utilise" in settings.autoEnabledBody; joined by settings.listLastJoin they read "le lissage de
// plusieurs objets et le tour de potier". app.versionLabel ends in a space and has no slot,
// whereas eula.version places its value through {0}, so the two cannot be swapped for each other.
constexpr StringEntry Table[] = {
    {"app.title", "Kelmora"},
    {"app.tagline", "Concevoir des pièces de céramique pour l'impression 3D en argile."},
    {"app.versionLabel", "Version "},
    {"main.viewport", "Vue 3D de la pièce"},
    {"main.statusBar", "État"},
    {"status.ready", "Prêt."},
    {"status.settingsUnreadable", "Le fichier de réglages n'a pas pu être lu ({0}). Kelmora utilise les réglages par défaut et a laissé le fichier tel quel."},
    {"status.settingsOddValues", "Certains nombres du fichier de réglages étaient hors limites et ont repris leur valeur par défaut : {0}."},
    {"status.libraryFolderRejected", "« {0} » n'est pas un dossier existant donné par son chemin complet ; Kelmora utilise donc le dossier de bibliothèque par défaut."},
    {"status.eulaUnreadable", "Le contrat de licence n'a pas pu être lu : {0}"},
    {"status.eulaDeclined", "Kelmora n'a pas pu se fermer tout seul. Fermez la fenêtre pour partir sans accepter le contrat."},
    {"status.eulaTickFirst", "Cochez d'abord la case pour accepter le contrat."},
    {"eula.title", "Contrat de licence"},
    {"eula.version", "Version {0}"},
    {"eula.checkbox", "J'ai lu le contrat et je l'accepte."},
    {"eula.accept", "Accepter"},
    {"eula.decline", "Refuser et quitter"},
    {"settings.saved", "Réglages enregistrés"},
    {"settings.saveFailed", "Les réglages n'ont pas pu être enregistrés : "},
    {"settings.autoEnabledTitle", "Fonctions expérimentales activées"},
    {"settings.autoEnabledBody", "La pièce « {0} » utilise {1} ; Kelmora l'a donc activé pour vous. Vous pouvez le désactiver dans les réglages."},
    {"settings.listSeparator", ", "},
    {"settings.listLastJoin", " et "},
    {"settings.featureMultiLoft", "le lissage de plusieurs objets"},
    {"settings.featurePottery", "le tour de potier"},
    {"language.menu", "Langue"},
    {"help.title", "Aide"},
    {"help.close", "Fermer l'aide"},
    {"help.chapters", "Chapitres"},
    {"help.loading", "Chargement du chapitre…"},
    {"help.failed", "Ce chapitre n'a pas pu être chargé."},
    {"help.failedDetail", "Raison : "},
    {"help.quickStartTitle", "Prise en main"},
    {"help.quickStart", "1. Choisissez une forme de départ ou dessinez le profil dans l'onglet Forme.\n2. Réglez la hauteur, le diamètre et l'épaisseur de paroi.\n3. Donnez à la surface une texture ou un effet dans leurs onglets.\n4. Vérifiez le modèle dans l'onglet Analyse.\n5. Enregistrez le projet, exportez en STL ou OBJ, ou générez le G-code de votre imprimante."},
    {"help.shortcutsTitle", "Raccourcis clavier"},
    {"help.shortcuts", "Ctrl+Z  Annuler dans l'éditeur ouvert\nCtrl+Y ou Ctrl+Maj+Z  Rétablir\nEntrée  Répondre à la question ouverte\nÉchap  Annuler la question ouverte ou fermer une liste\nFlèches  Déplacer un curseur ou parcourir une liste\nMolette sur un curseur  Un pas vers le haut ou le bas"},
    {"help.aboutTitle", "À propos de Kelmora"},
    {"help.about", "Un outil de conception de vases en céramique imprimés par des imprimantes 3D à argile : formes de révolution et lissées, textures et effets de surface, tour de potier, contrôles d'imprimabilité et G-code."},
};
}  // namespace
// Hands out the array as a span, with no copy and no set-up at run time: the entries are constant
// expressions, so they are ready even for code that runs during static initialisation. The views
// remain valid until the program ends. The function is the way in from other files, because the
// unnamed namespace gives Table internal linkage; the type and size of the array can change
// without touching the declaration in the header.
StringTable FrenchStrings() { return Table; }
}  // namespace Kelmora::Services
