#pragma once
// What shows the page: the desktop window (GTK with a web view) or any browser. The program asks
// the host for the window's geometry, to quit and what kind it is; later the native file dialogs
// come through here too. The host runs the interface dispatcher until the program ends.
#include "platform/Dispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Platform {

// Device-independent points.
struct WindowGeometry {
    double X = 100, Y = 50, Width = 1400, Height = 900;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

enum class HostKind { Browser, DesktopWindow };

// How the program wants its window; the callbacks run on the host's own thread.
struct WindowOptions {
    std::string Title = "Kelmora";
    WindowGeometry Default;
    // The geometry to open with (the saved one when it is sane); none keeps the default.
    std::function<std::optional<WindowGeometry>()> Restore;
    // The window's size changed, and the window is going away (closed by the user or by Quit).
    std::function<void(const WindowGeometry&)> OnSizeChanged;
    std::function<void(const WindowGeometry&)> OnDestroying;
    // Steps of the window's opening (the start-up trace).
    std::function<void(std::string_view step)> Trace;
};

// A native open or save dialog. The dialog only chooses a path: the program writes or reads the
// file itself afterwards (a save dialog never leaves an empty file behind).
struct FileDialogRequest {
    bool Save = true;
    bool Folder = false;  // choose a folder (open dialogs)
    std::string Title;
    std::string SuggestedName;  // save dialogs
    std::string StartFolder;    // empty: the dialog's own choice
    std::string FilterName;
    std::vector<std::string> Extensions;  // with their full stop; empty: every file
};

struct FileDialogResult {
    // Busy: another file dialog of the program is open; this one was not shown.
    enum class Outcome { Chosen, Cancelled, Unavailable, Busy };
    Outcome Kind = Outcome::Unavailable;
    std::string Path;   // Chosen
    std::string Error;  // Unavailable: why
};

class Host {
public:
    virtual ~Host() = default;
    virtual HostKind Kind() const = 0;
    bool IsDesktopHost() const { return Kind() == HostKind::DesktopWindow; }

    // Shows the page at address and runs the dispatcher until the program ends (Quit, the window
    // closed, or stop from a signal). stopRuntime is posted to the dispatcher before it ends.
    virtual int Run(const std::string& address, Dispatcher& dispatcher, std::function<void()> stopRuntime) = 0;
    // Ends the program: the window closes as if the user closed it (its geometry is saved).
    // Callable from any thread.
    virtual void Quit() = 0;
    // The window's current geometry; none in the browser.
    virtual std::optional<WindowGeometry> Geometry() const { return std::nullopt; }
    // Shows a native file dialog over the window; done runs once, on any thread. A host without
    // native dialogs (the browser) answers Unavailable at once.
    virtual void ShowFileDialog(FileDialogRequest request, std::function<void(FileDialogResult)> done) {
        (void)request;
        done(FileDialogResult{FileDialogResult::Outcome::Unavailable, {}, "no native dialogs here"});
    }
};

}  // namespace Kelmora::Platform
