// The analysis and library tabs of the side panel, the printability badges, and the language of
// the printing texts.
#include "app/localization/LocalizationService.h"
#include "files/ModelLibrary.h"
#include "main_window/MainLayout.h"
#include "main_window/common/PrintabilityBadge.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/side_panel/analysis/AnalysisTab.h"
#include "main_window/side_panel/library/LibraryTab.h"
#include "printing/AnalysisService.h"
#include "printing/Printability.h"
#include "workflow/FileCommands.h"
#include "workflow/SettingsCommands.h"

namespace Kelmora::Components::Layout {

// Joins the analysis and library tabs and the printability badges to the window's state and
// services. The render methods gather pointers to State fields and translated labels and pass them
// on, so the tabs draw from the window's own data. SyncPrintTexts hands the printing services a
// copy of the number culture, which is why it has to run again after a language change.
RenderFragment MainLayout::PrintabilityBadge(std::string field) {
    return MakePrintabilityBadge([this] { return &State.model; }, Printability, std::move(field));
}

// The findings' words and numbers follow the interface language (the G-code keeps its own
// invariant numbers).
void MainLayout::SyncPrintTexts() {
    if (!Loc) return;
    const NumberCulture culture = Loc->Culture();
    // The lookup captures the service pointer and not the component, so the printing services hold
    // no reference to the window through it.
    const Services::LocalizationService* loc = Loc;
    auto lookup = [loc](std::string_view key) {
        const std::string_view text = loc->Text(key);
        // A text equal to its key counts as missing: if "a.b" comes back as "a.b", the lookup
        // returns an empty string, and the bare key is not passed on as wording.
        return text == key ? std::string() : std::string(text);
    };
    // Both printing services are optional and stay null when none is registered, so each is tested
    // by itself.
    if (Printability) {
        Printability->SetCulture(culture);
        Printability->SetTexts(lookup);
    }
    if (Analysis) {
        Analysis->SetCulture(culture);
        Analysis->SetTexts(lookup);
    }
}

void MainLayout::RenderAnalysisSideTab(Platform::RenderTreeBuilder& b) {
    RenderAnalysisTab(b, {&State.model, Analysis});
}

void MainLayout::RenderLibrarySideTab(Platform::RenderTreeBuilder& b) {
    LibraryTabProps p;
    p.Entries = &State.libraryEntries;
    p.Loaded = &State.activeLibraryEntry;
    // Without a library service the folder path keeps its default, and the tab is still drawn.
    if (Library) p.FolderPath = Library->FolderPath().string();
    p.Library = &Files();
    p.Settings = &SettingsCmds();
    p.FolderLabel = T("settings.libraryFolder");
    p.BrowseLabel = T("settings.browse");
    p.BrowseTitle = SettingsCmds().BrowseTitle();
    p.ResetTitle = T("settings.resetFolder");
    RenderLibraryTab(b, p);
}

}  // namespace Kelmora::Components::Layout
