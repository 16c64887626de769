// Textos de la interfaz en español.
#include "app/strings/StringTable.h"

namespace Kelmora::Services {
namespace {
// The feature texts include their article so that they can stand after "usa" in
// settings.autoEnabledBody: with settings.listLastJoin between them they read "el loft de varios
// objetos y el torno de alfarero". Rewording that sentence therefore means checking both features
// against it. The marks «» sit directly against the {0} slot, without inner spaces. Key names in
// help.shortcuts follow the Spanish keyboard, such as Mayús and Intro, while the two spaces before
// each action are the same as in the other languages.
constexpr StringEntry Table[] = {
    {"app.title", "Kelmora"},
    {"app.tagline", "Diseña piezas de cerámica para la impresión 3D en arcilla."},
    {"app.versionLabel", "Versión "},
    {"main.viewport", "Vista 3D de la pieza"},
    {"main.statusBar", "Estado"},
    {"status.ready", "Listo."},
    {"status.settingsUnreadable", "No se pudo leer el archivo de ajustes ({0}). Kelmora usa los ajustes predeterminados y ha dejado el archivo tal como estaba."},
    {"status.settingsOddValues", "Algunos números del archivo de ajustes estaban fuera de rango y volvieron a su valor predeterminado: {0}."},
    {"status.libraryFolderRejected", "«{0}» no es una carpeta existente indicada con su ruta completa, así que Kelmora usa la carpeta de biblioteca predeterminada."},
    {"status.eulaUnreadable", "No se pudo leer el acuerdo de licencia: {0}"},
    {"status.eulaDeclined", "Kelmora no pudo cerrarse por sí mismo. Cierra la ventana para salir sin aceptar el acuerdo."},
    {"status.eulaTickFirst", "Marca primero la casilla para aceptar el acuerdo."},
    {"eula.title", "Acuerdo de licencia"},
    {"eula.version", "Versión {0}"},
    {"eula.checkbox", "He leído el acuerdo y lo acepto."},
    {"eula.accept", "Aceptar"},
    {"eula.decline", "Rechazar y salir"},
    {"settings.saved", "Ajustes guardados"},
    {"settings.saveFailed", "No se pudieron guardar los ajustes: "},
    {"settings.autoEnabledTitle", "Funciones experimentales activadas"},
    {"settings.autoEnabledBody", "El diseño «{0}» usa {1}, así que Kelmora lo ha activado por ti. Puedes desactivarlo de nuevo en los ajustes."},
    {"settings.listSeparator", ", "},
    {"settings.listLastJoin", " y "},
    {"settings.featureMultiLoft", "el loft de varios objetos"},
    {"settings.featurePottery", "el torno de alfarero"},
    {"language.menu", "Idioma"},
    {"help.title", "Ayuda"},
    {"help.close", "Cerrar la ayuda"},
    {"help.chapters", "Capítulos"},
    {"help.loading", "Cargando el capítulo…"},
    {"help.failed", "No se pudo cargar este capítulo."},
    {"help.failedDetail", "Motivo: "},
    {"help.quickStartTitle", "Inicio rápido"},
    {"help.quickStart", "1. Elija una forma inicial o dibuje el perfil lateral en la pestaña Forma.\n2. Ajuste la altura, el diámetro y el grosor de pared.\n3. Dé a la superficie una textura o un efecto en sus pestañas.\n4. Compruebe el diseño en la pestaña Análisis.\n5. Guarde el proyecto, exporte STL u OBJ o genere el G-code para su impresora."},
    {"help.shortcutsTitle", "Atajos de teclado"},
    {"help.shortcuts", "Ctrl+Z  Deshacer en el editor abierto\nCtrl+Y o Ctrl+Mayús+Z  Rehacer\nIntro  Responder a la pregunta abierta\nEsc  Cancelar la pregunta abierta o cerrar una lista\nFlechas  Mover un control deslizante o recorrer una lista\nRueda del ratón sobre un control  Un paso arriba o abajo"},
    {"help.aboutTitle", "Acerca de Kelmora"},
    {"help.about", "Una herramienta de diseño de vasijas de cerámica impresas con impresoras 3D de arcilla: formas de revolución y de recorrido, texturas y efectos de superficie, torno de alfarero, comprobaciones de imprimibilidad y G-code."},
};
}  // namespace
// The span takes its length from the array, so it covers a new entry without a change here. It
// refers to static, constant storage: callers may hold it or single texts from it at any time, and
// threads may read it together without a lock. Accented letters take more than one byte in UTF-8,
// so cutting a text at a byte count could split a letter; "Versión" has seven letters and eight
// bytes.
StringTable SpanishStrings() { return Table; }
}  // namespace Kelmora::Services
