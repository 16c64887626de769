// The desktop window's native dialogs under a virtual display: the save dialog opens over the
// window with the suggested name and filter, the user cancels it, the answer is "cancelled" and no
// file is left; the folder dialog opens at its start folder and choosing that folder answers its path.
#include "platform/host/gtk/GtkFileDialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace Kelmora::Platform;

namespace {

// One dialog's exchange: Show sets Response, Look records what the dialog displays, and the
// dialog's callback fills Answer. Look polls Answer to learn that the dialog is finished.
struct Run {
    GtkResponseType Response = GTK_RESPONSE_CANCEL;  // what the user does in the dialog
    std::optional<FileDialogResult> Answer;
    bool SawDialog = false;
    GtkFileChooserAction Action = GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string SeenName;
    std::string SeenTitle;
    std::string SeenFolder;
    int Ticks = 0;
};

// Timer callback that plays the user. Each tick it searches GTK's top-level windows for a visible
// file chooser, records its state and sends the chosen response. Answer is tested after the scan,
// so it makes no difference whether the reply arrives during the response or between ticks.
gboolean Look(gpointer data) {
    auto* run = static_cast<Run*>(data);
    // 200 ticks of 50 ms make the 10 s. On tick 201 the loop ends with Answer still empty, so a
    // dialog that does not open becomes failed checks in main and not a hang.
    if (++run->Ticks > 200) {  // 10 s
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(l->data);
        run->SawDialog = true;
        run->Action = gtk_file_chooser_get_action(chooser);
        run->SeenTitle = gtk_window_get_title(GTK_WINDOW(l->data)) ? gtk_window_get_title(GTK_WINDOW(l->data)) : "";
        // A typed name exists in a save dialog only; a folder chooser has none to ask for.
        if (run->Action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gchar* name = gtk_file_chooser_get_current_name(chooser);
            run->SeenName = name ? name : "";
            // GTK hands over a newly allocated string, so it is freed once copied into the run.
            g_free(name);
        }
        gchar* folder = gtk_file_chooser_get_current_folder(chooser);
        run->SeenFolder = folder ? folder : "";
        g_free(folder);
        // The folder shows once the chooser has read it; accept only then.
        if (run->Response == GTK_RESPONSE_ACCEPT && run->SeenFolder.empty()) continue;
        gtk_dialog_response(GTK_DIALOG(l->data), run->Response);
    }
    // Frees the list's nodes alone; the windows in it still belong to GTK.
    g_list_free(tops);
    if (run->Answer) {
        gtk_main_quit();
        // The timer has to end together with the loop, because its data points at Show's local
        // Run.
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Opens the dialog and blocks in a nested main loop until Look quits it, which lets main check one
// dialog after another in plain order.
Run Show(GtkWidget* window, const FileDialogRequest& request, GtkResponseType response) {
    Run run;
    run.Response = response;
    ShowGtkFileDialog(GTK_WINDOW(window), request, [&run](FileDialogResult r) { run.Answer = std::move(r); });
    g_timeout_add(50, Look, &run);
    gtk_main();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Unlike gtk_init, this returns false without a display, so the test can say why it stopped.
    if (!gtk_init_check(&argc, &argv)) {
        std::puts("no display");
        return 1;
    }
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kelmora-dialog-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Pots");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show_all(window);

    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::printf("FAILED: %s\n", what);
            ++failures;
        }
    };

    FileDialogRequest save;
    save.Save = true;
    save.Title = "Save project";
    save.SuggestedName = "Vase.kel";
    save.StartFolder = folder.string();
    save.FilterName = "Kelmora project";
    save.Extensions = {".kel", ".json"};
    Run saved = Show(window, save, GTK_RESPONSE_CANCEL);
    check(saved.SawDialog, "the save dialog opened");
    check(saved.Action == GTK_FILE_CHOOSER_ACTION_SAVE, "it is a save dialog");
    check(saved.SeenTitle == "Save project", "the dialog has its title");
    check(saved.SeenName == "Vase.kel", "the dialog suggests the name");
    check(saved.Answer.has_value(), "the dialog answered");
    // Testing Answer first turns a missing answer into a failed check instead of reading an empty
    // optional.
    check(saved.Answer && saved.Answer->Kind == FileDialogResult::Outcome::Cancelled, "the answer is cancelled");
    check(!std::filesystem::exists(folder / "Vase.kel"), "no file was left");

    FileDialogRequest pick;
    pick.Save = false;
    pick.Folder = true;
    pick.Title = "Choose the library folder";
    // A subfolder of the save dialog's start folder, so the folder check below cannot pass on the
    // location used before.
    pick.StartFolder = (folder / "Pots").string();
    Run picked = Show(window, pick, GTK_RESPONSE_ACCEPT);
    check(picked.SawDialog, "the folder dialog opened");
    check(picked.Action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "it chooses a folder");
    check(picked.SeenTitle == "Choose the library folder", "the folder dialog has its title");
    check(picked.SeenFolder == pick.StartFolder, "the folder dialog opens at its start folder");
    check(picked.Answer && picked.Answer->Kind == FileDialogResult::Outcome::Chosen, "the folder was chosen");
    check(picked.Answer && picked.Answer->Path == pick.StartFolder, "the answer is the folder's path");

    // Removed only after the checks, since one of them looks for a leftover file in it.
    std::filesystem::remove_all(folder);
    std::printf("%s\n", failures ? "file dialog test failed" : "file dialog test passed");
    return failures ? 1 : 0;
}
