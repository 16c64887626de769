// The pottery mode (workflow/PotteryMode.h) and the pattern library's commands get the window's
// fields; the pottery panel, the patterns picker and the library dialog draw from their context.
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "files/PatternLibrary.h"
#include "main_window/MainLayout.h"
#include "main_window/pottery/PatternLibraryDialog.h"
#include "main_window/pottery/PotteryPanel.h"
#include "workflow/PatternLibraryCommands.h"
#include "workflow/PotteryMode.h"

namespace Kelmora::Components::Layout {

// Must run before TogglePotteryMode, which uses pottery_ without a test, and after the document,
// schedule, viewer and page are made, since their raw pointers are copied here once.
void MainLayout::SetUpPottery() {
    Services::PotteryServices sv;
    sv.Dispatcher = &GetDispatcher();
    sv.Js = &Js();
    sv.Doc = document_.get();
    sv.Schedule = schedule_.get();
    sv.Viewer = viewer_.get();
    sv.Page = page_.get();
    sv.Settings = AppSettings;
    sv.Changed = RedrawCall();
    // The fields are filled by position, and the last three are all pointers to bool: swapping two
    // of them would still compile and make the mode switch the wrong panel.
    Services::PotteryFields f{&State.pottery, &State.model, &State.statusText, &State.profileDockOpen, &State.graphEditorOpen,
                              &State.pickPatternsOpen};
    // A second call would destroy the old mode, while the settings commands keep the pointer they
    // took when they were made.
    pottery_ = std::make_unique<Services::PotteryMode>(std::move(sv), f);
}

Platform::Task<void> MainLayout::TogglePotteryMode() { co_await pottery_->TogglePotteryMode(); }

// Made on first use, unlike the pottery mode. page_ is dereferenced here, so it must be set by
// then.
Services::PatternLibraryCommands& MainLayout::Patterns() {
    if (!patterns_)
        patterns_ = std::make_unique<Services::PatternLibraryCommands>(
            State.patternLibrary, TryService<Services::PatternLibraryService>(), Loc, *page_, DialogsPort(),
            RedrawCall());
    return *patterns_;
}

PotteryPanelContext MainLayout::PotteryContext() {
    return {this, pottery_.get(), &State.pottery, &State.model, AppSettings, schedule_.get(), Loc, State.pickPatternsOpen};
}

void MainLayout::AddPotteryHooks(FrameHooks& h) {
    const PotteryPanelContext c = PotteryContext();
    h.PotteryPanel = [c](Platform::RenderTreeBuilder& b) { RenderPotteryPanel(b, c); };
    h.PickPatterns = [c](Platform::RenderTreeBuilder& b) { RenderPickPatterns(b, c); };
    // Patterns() runs while the hooks are being made, not when the dialog is drawn, so the
    // commands exist from the first render on.
    h.PatternLibrary = [&patterns = Patterns()](Platform::RenderTreeBuilder& b) { RenderPatternLibrary(b, patterns); };
}

}  // namespace Kelmora::Components::Layout
