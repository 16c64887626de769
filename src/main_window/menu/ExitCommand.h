#pragma once
// Exit: quits at once when the design has no unsaved changes; otherwise asks Save / Discard /
// Cancel. Cancel keeps the window; Discard quits; Save quits only when the save left the design
// clean (a save that failed or whose file dialog was cancelled keeps the window and the changes).
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "platform/host/Host.h"
#include "ports/DialogsPort.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout {

// What exit reads and asks: the design's unsaved-changes flag and name (both must be set), the
// status text that says why the window stays after a failed save, and the host that quits.
struct ExitSteps {
    Services::DialogsPort* Dialogs = nullptr;
    const bool* Dirty = nullptr;
    const std::string* DesignName = nullptr;
    std::string* StatusText = nullptr;
    // Saves the design; the design is clean afterwards when it succeeded.
    std::function<Platform::Task<Status>()> Save;
    Platform::Host* Host = nullptr;  // none: nothing to quit
    std::function<std::string(std::string_view)> T;
};

enum class ExitOutcome { Quit, Stayed };

Platform::Task<ExitOutcome> ExitApp(const ExitSteps& steps);

// The name the question shows: the design's, or the default name when it is blank.
std::string ExitDesignName(std::string_view name);

}  // namespace Kelmora::Components::Layout
