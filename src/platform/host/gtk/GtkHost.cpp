/*
 * Runs GTK on the calling thread and the dispatcher on a second one, and ties their endings
 * together. When the dispatcher ends, it queues a close of the window; when the window goes, the
 * GTK loop ends, the stop function is posted to the dispatcher and its thread is joined. Other
 * threads reach the window by queueing idle callbacks, and read its geometry from a copy kept
 * under a mutex.
 */
#include "platform/host/gtk/GtkHost.h"
#include "platform/host/gtk/GtkFileDialog.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <clocale>
#include <thread>

namespace Kelmora::Platform {

struct GtkHost::Impl {
    WindowOptions Options;
    // Used on the GTK thread only; null before Run creates the window and again after the loop
    // ends.
    GtkWidget* Window = nullptr;
    mutable std::mutex Mutex;
    // The latest known geometry, guarded by Mutex because Geometry may be called from another
    // thread than the one that updates it.
    WindowGeometry Last;
    bool Closing = false;
    std::atomic<bool> Running{false};

    void Trace(std::string_view step) {
        if (Options.Trace) Options.Trace(step);
    }
    // Asks GTK itself, so it needs the GTK thread and a living window; other threads use Last.
    WindowGeometry Read() const {
        gint x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(Window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(Window), &w, &h);
        return WindowGeometry{double(x), double(y), double(w), double(h)};
    }
};

namespace {

// Runs for moves as well as size changes. A move from 100,50 to 300,50 at 1400 by 900 updates Last
// but does not call OnSizeChanged.
gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    auto* impl = static_cast<GtkHost::Impl*>(data);
    WindowGeometry now = impl->Read();
    bool resized;
    {
        std::lock_guard lock(impl->Mutex);
        resized = now.Width != impl->Last.Width || now.Height != impl->Last.Height;
        impl->Last = now;
    }
    // Called after the lock is released: the mutex is not recursive, so a callback that asks for
    // Geometry would otherwise deadlock.
    if (resized && impl->Options.OnSizeChanged) impl->Options.OnSizeChanged(now);
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* impl = static_cast<GtkHost::Impl*>(data);
    // The last moment to read the geometry, since the window is destroyed once this handler
    // returns FALSE.
    WindowGeometry now = impl->Read();
    {
        std::lock_guard lock(impl->Mutex);
        impl->Last = now;
        impl->Closing = true;
    }
    if (impl->Options.OnDestroying) impl->Options.OnDestroying(now);
    return FALSE;  // go on and destroy the window
}

void OnDestroy(GtkWidget*, gpointer) { gtk_main_quit(); }

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkHost::Impl*>(data)->Trace("Window: page loaded");
}

// Closing through gtk_window_close raises the delete event, so OnDelete reports the geometry just
// as for a close by the user. Without a window no destroy signal would come, so the loop is ended
// directly.
gboolean CloseWindow(gpointer data) {
    auto* impl = static_cast<GtkHost::Impl*>(data);
    if (impl->Window) gtk_window_close(GTK_WINDOW(impl->Window));
    else gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

GtkHost::GtkHost(WindowOptions options) : impl_(std::make_unique<Impl>()) { impl_->Options = std::move(options); }
// Defined here because unique_ptr needs the complete Impl to delete it.
GtkHost::~GtkHost() = default;

std::unique_ptr<GtkHost> GtkHost::TryCreate(WindowOptions options) {
    // Unlike gtk_init, this returns false without a display instead of ending the program, which
    // lets the caller choose another host.
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    // GTK takes the user's locale for everything; numbers written by the program (G-code, files,
    // page values) must keep the decimal point whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<GtkHost>(new GtkHost(std::move(options)));
}

int GtkHost::Run(const std::string& address, Dispatcher& dispatcher, std::function<void()> stopRuntime) {
    Impl& m = *impl_;
    std::thread ui([&dispatcher, this] {
        dispatcher.Run();
        // The dispatcher ended: close the window too.
        g_idle_add(CloseWindow, impl_.get());
    });

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    m.Window = window;
    const WindowGeometry& def = m.Options.Default;
    gtk_window_set_title(GTK_WINDOW(window), m.Options.Title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), int(def.Width), int(def.Height));
    gtk_window_move(GTK_WINDOW(window), int(def.X), int(def.Y));
    m.Trace("Window: created with its default size and position");
    // Without a Restore function, or when it returns nothing, the default geometry is simply
    // applied again.
    WindowGeometry start = def;
    if (m.Options.Restore)
        if (auto g = m.Options.Restore()) start = *g;
    gtk_window_move(GTK_WINDOW(window), int(start.X), int(start.Y));
    gtk_window_set_default_size(GTK_WINDOW(window), int(start.Width), int(start.Height));
    {
        std::lock_guard lock(m.Mutex);
        // Gives Geometry an answer before the first configure event, and gives that event a size
        // to compare with.
        m.Last = start;
    }
    m.Trace("Window: saved geometry applied");

    // The page's address carries the connection's token: an ephemeral context keeps caches, storage
    // and history in memory, so that no file of the user's ever holds it.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, TRUE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Connected before the page loads and the window is shown, so that the first events are not
    // missed.
    g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), &m);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), &m);
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &m);
    m.Trace("Window: events hooked");
    webkit_web_view_load_uri(view, address.c_str());
    gtk_widget_show_all(window);
    m.Running = true;
    gtk_main();
    m.Running = false;
    m.Window = nullptr;

    // The window is gone but the dispatcher may still be running; it has to end before the join
    // below can return.
    dispatcher.Post(std::move(stopRuntime));
    ui.join();
    return 0;
}

// g_idle_add may be called from any thread; the close itself then runs in the GTK loop.
void GtkHost::Quit() { g_idle_add(CloseWindow, impl_.get()); }

std::optional<WindowGeometry> GtkHost::Geometry() const {
    std::lock_guard lock(impl_->Mutex);
    return impl_->Last;
}

namespace {
struct DialogCall {
    GtkHost::Impl* Impl;
    FileDialogRequest Request;
    std::function<void(FileDialogResult)> Done;
};
gboolean ShowDialogOnGtk(gpointer data) {
    std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
    // Checked again here, because the window may have closed between the request and this idle
    // callback.
    if (!call->Impl->Window || !call->Impl->Running) {
        call->Done(FileDialogResult{FileDialogResult::Outcome::Unavailable, {}, "the window is closed"});
        return G_SOURCE_REMOVE;
    }
    ShowGtkFileDialog(GTK_WINDOW(call->Impl->Window), call->Request, std::move(call->Done));
    return G_SOURCE_REMOVE;
}
}  // namespace

void GtkHost::ShowFileDialog(FileDialogRequest request, std::function<void(FileDialogResult)> done) {
    if (!impl_->Running) {
        done(FileDialogResult{FileDialogResult::Outcome::Unavailable, {}, "the window is not running"});
        return;
    }
    // The call object owns the request and callback, since the caller's arguments are gone when
    // the idle callback runs.
    g_idle_add(ShowDialogOnGtk, new DialogCall{impl_.get(), std::move(request), std::move(done)});
}

}  // namespace Kelmora::Platform
