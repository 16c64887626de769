/*
 * Opens a native GTK file dialog and returns at once; the answer arrives later through the
 * response signal. The caller's callback travels with that signal in a heap object, which the
 * response handler takes back, uses once and frees. The handler also releases the dialog, so
 * nothing else has to keep track of either.
 */
#include "platform/host/gtk/GtkFileDialog.h"

#include <gtk/gtk.h>

#include <memory>

namespace Kelmora::Platform {

namespace {

struct Pending {
    std::function<void(FileDialogResult)> Done;
};

void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes ownership back from the signal's raw pointer, so the callback is freed on every path
    // out of here.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    FileDialogResult result;
    if (response == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (name) {
            result.Kind = FileDialogResult::Outcome::Chosen;
            result.Path = name;
            g_free(name);
        } else {
            // GTK gives no file name when the choice has no local path, such as some network
            // places.
            result.Kind = FileDialogResult::Outcome::Unavailable;
            result.Error = "the chosen file has no local path";
        }
    } else {
        result.Kind = FileDialogResult::Outcome::Cancelled;
    }
    // Drops the reference made at creation. This comes before Done, so a callback that opens
    // another dialog does not find this one still held.
    g_object_unref(dialog);
    pending->Done(std::move(result));
}

}  // namespace

void ShowGtkFileDialog(GtkWindow* parent, const FileDialogRequest& request, std::function<void(FileDialogResult)> done) {
    const char* title = request.Title.empty() ? FileDialogFallbackTitle : request.Title.c_str();
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title, parent, request.Save     ? GTK_FILE_CHOOSER_ACTION_SAVE
        : request.Folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                         : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    if (request.Save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.SuggestedName.empty()) gtk_file_chooser_set_current_name(chooser, request.SuggestedName.c_str());
    }
    if (!request.StartFolder.empty()) gtk_file_chooser_set_current_folder(chooser, request.StartFolder.c_str());
    if (!request.Extensions.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        // The title stands in for a missing filter name, so the entry in the filter list has a
        // label.
        gtk_file_filter_set_name(filter, request.FilterName.empty() ? title : request.FilterName.c_str());
        for (const auto& ext : request.Extensions) {
            // Case-blind: "*.[sS][tT][lL]".
            std::string pattern = "*";
            // Letters become two-case sets and other characters stay as they are: ".3mf" gives
            // "*.3[mM][fF]".
            for (char c : ext) {
                if (g_ascii_isalpha(c)) {
                    pattern += '[';
                    pattern += g_ascii_tolower(c);
                    pattern += g_ascii_toupper(c);
                    pattern += ']';
                } else if (c == '*' || c == '?' || c == '[' || c == ']') {
                    continue;  // never a pattern from outside
                } else {
                    pattern += c;
                }
            }
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
        // A second filter lets the user see files with other extensions too; the wanted one is
        // added first.
        GtkFileFilter* all = gtk_file_filter_new();
        gtk_file_filter_set_name(all, "*");
        gtk_file_filter_add_pattern(all, "*");
        gtk_file_chooser_add_filter(chooser, all);
    }
    // The dialog outlives this call, so the callback must live on the heap until OnResponse runs.
    auto* pending = new Pending{std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace Kelmora::Platform
