/*
 * Decides whether the program may close. A clean design quits at once; a dirty one asks to save,
 * discard or cancel, and quits only after discard or a save that left the design clean. The
 * window, dialogs and save come in through ExitSteps, whose pointers must stay valid across the
 * waits.
 */
#include "main_window/menu/ExitCommand.h"

#include "model/CeramicModel.h"
#include "model/WhiteSpace.h"

#include <algorithm>
#include <cctype>

namespace Kelmora::Components::Layout {

std::string ExitDesignName(std::string_view name) {
    return IsBlank(name) ? std::string(Models::DefaultModelName) : std::string(name);
}

Platform::Task<ExitOutcome> ExitApp(const ExitSteps& steps) {
    auto quit = [&] {
        try {
            if (steps.Host) steps.Host->Quit();
        } catch (...) {
            // Quitting failed: nothing more to do, the window simply stays.
        }
    };
    if (!*steps.Dirty) {
        quit();
        co_return ExitOutcome::Quit;
    }
    const auto& t = steps.T;
    const std::string name = ExitDesignName(*steps.DesignName);
    const Services::TriResult answer = co_await steps.Dialogs->ConfirmThreeAsync(
        t("exit.title"), t("exit.messageStart") + name + t("exit.messageEnd"), t("exit.save"), t("exit.discard"),
        t("exit.cancel"));
    if (answer == Services::TriResult::Cancel) co_return ExitOutcome::Stayed;
    if (answer == Services::TriResult::FirstChoice) {
        // Starts as a failure, so a missing save step keeps the window open.
        Status saved = Fail(ErrorKind::NotFound, "no save");
        if (steps.Save) saved = co_await steps.Save();
        if (!saved) {
            if (steps.StatusText && !saved.Is(ErrorKind::Cancelled)) *steps.StatusText = t("exit.saveFailed") + saved.Message();
            co_return ExitOutcome::Stayed;
        }
        // Dirty is read again because a successful save does not prove the design is clean, for
        // example after an edit made during the wait.
        if (*steps.Dirty) co_return ExitOutcome::Stayed;
    }
    quit();
    co_return ExitOutcome::Quit;
}

}  // namespace Kelmora::Components::Layout
