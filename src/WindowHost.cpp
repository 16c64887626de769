// The desktop window: a GTK window whose web view shows the page the program serves.
// GTK runs on the main thread; the interface dispatcher runs on its own thread.
#include "platform/Dispatcher.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <thread>

namespace Kelmora::Platform {

namespace {
gboolean QuitMain(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}
void OnDestroy(GtkWidget*, gpointer) { gtk_main_quit(); }
} // namespace

int RunWindow(const std::string& address, Dispatcher& dispatcher, std::function<void()> stop) {
    if (!gtk_init_check(nullptr, nullptr)) return -1;
    std::thread ui([&dispatcher] {
        dispatcher.Run();
        // The dispatcher ended (Ctrl-C): close the window too.
        g_idle_add(QuitMain, nullptr);
    });

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Kelmora");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, TRUE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), nullptr);
    webkit_web_view_load_uri(view, address.c_str());
    gtk_widget_show_all(window);
    gtk_main();

    dispatcher.Post(stop);
    ui.join();
    return 0;
}

} // namespace Kelmora::Platform
