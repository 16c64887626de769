// The desktop window's native save dialog under a virtual display: it opens over the window with
// the suggested name and filter, the user cancels it, the answer is "cancelled" and no file is left.
#include "platform/host/gtk/GtkFileDialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace Kelmora::Platform;

namespace {

struct Run {
    std::optional<FileDialogResult> Answer;
    bool SawDialog = false;
    std::string SeenName;
    std::string SeenTitle;
    int Ticks = 0;
};

gboolean Look(gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (++run->Ticks > 200) {  // 10 s
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
        run->SawDialog = true;
        run->SeenTitle = gtk_window_get_title(GTK_WINDOW(l->data)) ? gtk_window_get_title(GTK_WINDOW(l->data)) : "";
        gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(l->data));
        run->SeenName = name ? name : "";
        g_free(name);
        gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    }
    g_list_free(tops);
    if (run->Answer) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::puts("no display");
        return 1;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("kelmora-dialog-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show_all(window);

    Run run;
    FileDialogRequest request;
    request.Save = true;
    request.Title = "Save project";
    request.SuggestedName = "Vase.kel";
    request.StartFolder = folder.string();
    request.FilterName = "Kelmora project";
    request.Extensions = {".kel", ".json"};
    ShowGtkFileDialog(GTK_WINDOW(window), request, [&run](FileDialogResult r) { run.Answer = std::move(r); });
    g_timeout_add(50, Look, &run);
    gtk_main();

    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::printf("FAILED: %s\n", what);
            ++failures;
        }
    };
    check(run.SawDialog, "the save dialog opened");
    check(run.SeenTitle == "Save project", "the dialog has its title");
    check(run.SeenName == "Vase.kel", "the dialog suggests the name");
    check(run.Answer.has_value(), "the dialog answered");
    check(run.Answer && run.Answer->Kind == FileDialogResult::Outcome::Cancelled, "the answer is cancelled");
    check(!std::filesystem::exists(folder / "Vase.kel"), "no file was left");
    std::filesystem::remove_all(folder);
    std::printf("%s\n", failures ? "file dialog test failed" : "file dialog test passed");
    return failures ? 1 : 0;
}
