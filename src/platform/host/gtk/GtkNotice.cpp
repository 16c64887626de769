/*
 * Initialises GTK itself, then runs one modal box in a nested loop.
 */
#include "platform/host/gtk/GtkNotice.h"

#include <gtk/gtk.h>

namespace Kelmora::Platform {

bool ShowGtkNotice(const std::string& title, const std::string& text) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    // The fixed "%s" format keeps a percent sign in text from being read as a conversion.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
    return true;
}

}  // namespace Kelmora::Platform
