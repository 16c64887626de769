#pragma once
// The native open and save dialogs of the desktop window. Call on the GTK thread; done runs there
// once the user answered. The dialog only picks the path: nothing is written by it.
#include "platform/host/Host.h"

#include <functional>

typedef struct _GtkWindow GtkWindow;

namespace Kelmora::Platform {

void ShowGtkFileDialog(GtkWindow* parent, const FileDialogRequest& request, std::function<void(FileDialogResult)> done);

// The title the dialog's window carries (the window test looks for it).
inline constexpr const char* FileDialogFallbackTitle = "Kelmora";

}  // namespace Kelmora::Platform
