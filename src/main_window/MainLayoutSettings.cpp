// The settings dialog's commands: opening and closing it, the explicit save, number fields, the
// text scale and the experimental switches, and their switching-on for a loaded design.
#include "app/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/MainLayout.h"
#include "model/NumberFormat.h"
#include "model/TypedNumber.h"
#include "workflow/LoftCommands.h"

#include <algorithm>

namespace Kelmora::Components::Layout {

Platform::Task<void> MainLayout::HelpSettings() {
    CloseAllMenus();
    State.settingsSection = std::string(StateKeys::FirstSettingsSection);
    State.settingsMessage.reset();
    State.settingsMessageIsError = false;
    State.settingsOpenedInPottery = State.pottery.modeOn;
    State.settingsOpenedWithDock = State.profileDockOpen;
    State.settingsOpenedWithGraphEditor = State.graphEditorOpen;
    if (State.pottery.modeOn) co_await TogglePotteryMode();
    State.profileDockOpen = false;
    State.graphEditorOpen = false;
    State.settingsOpen = true;
    StateHasChanged();
    try {
        co_await Js().InvokeVoidAsync("viewer.notifyLayoutChanged");
    } catch (...) {
    }
}

Platform::Task<void> MainLayout::CloseSettingsModal() {
    State.settingsOpen = false;
    State.settingsMessage.reset();
    State.profileDockOpen = State.settingsOpenedWithDock;
    State.graphEditorOpen = State.settingsOpenedWithGraphEditor;
    if (State.settingsOpenedInPottery && !State.pottery.modeOn) co_await TogglePotteryMode();
    StateHasChanged();
    try {
        co_await Js().InvokeVoidAsync("viewer.notifyLayoutChanged");
    } catch (...) {
    }
}

void MainLayout::SaveSettingsToFile() {
    std::string error;
    if (AppSettings->SaveToFile(error)) {
        State.settingsMessage = "✓ " + T("settings.saved") + ": " + AppSettings->GetSettingsFilePathDisplay();
        State.settingsMessageIsError = false;
    } else {
        State.settingsMessage = T("settings.saveFailed") + error;
        State.settingsMessageIsError = true;
    }
    StateHasChanged();
}

std::optional<double> MainLayout::ParseInvariant(std::string_view text) { return ParseTypedNumber(text); }

double MainLayout::ParseDouble(const Platform::ChangeEventArgs& e, double fallback) {
    if (const std::string* t = e.Text())
        if (auto v = ParseInvariant(*t)) return *v;
    return fallback;
}

namespace {
bool IsTrue(const Platform::ChangeEventArgs& e) {
    const bool* b = e.Bool();
    return b && *b;
}
}  // namespace

void MainLayout::OnExperimentalPrinterSimChanged(const Platform::ChangeEventArgs& e) {
    AppSettings->SetExperimentalPrinterSimulation(IsTrue(e));
    if (!AppSettings->ExperimentalPrinterSimulation() && State.activeSidePanelTab == "print-simulation")
        State.activeSidePanelTab = std::string(StateKeys::FirstSideTab);
    StateHasChanged();
}

void MainLayout::OnExperimentalMultiLoftChanged(const Platform::ChangeEventArgs& e) {
    AppSettings->SetExperimentalMultiObjectLoft(IsTrue(e));
    StateHasChanged();
}

void MainLayout::OnExperimentalVantrelImportChanged(const Platform::ChangeEventArgs& e) {
    AppSettings->SetExperimentalVantrelImport(IsTrue(e));
    StateHasChanged();
}

void MainLayout::OnExperimentalPotteryChanged(const Platform::ChangeEventArgs& e) {
    AppSettings->SetExperimentalPotteryWheel(IsTrue(e));
    if (!AppSettings->ExperimentalPotteryWheel() && State.pottery.modeOn) {
        GetDispatcher().Spawn(TogglePotteryMode());
    }
    StateHasChanged();
}

std::vector<std::string> MainLayout::AutoEnableExperimentalsForLoadedModel(const Models::CeramicModel& model) {
    std::vector<std::string> features;
    bool primitives = std::any_of(model.DrawnLayers.begin(), model.DrawnLayers.end(),
                                  [](const auto& layer) { return !layer.Primitives.empty(); });
    if (model.Mode == Models::ModelingMode::Loft && model.LoftingMode == Models::LoftingMode::Primitives && primitives &&
        !AppSettings->ExperimentalMultiObjectLoft()) {
        AppSettings->SetExperimentalMultiObjectLoft(true);
        features.push_back(T("settings.featureMultiLoft"));
    }
    if (!model.PotteryMarks.empty() && !AppSettings->ExperimentalPotteryWheel()) {
        AppSettings->SetExperimentalPotteryWheel(true);
        features.push_back(T("settings.featurePottery"));
    }
    return features;
}

void MainLayout::NotifyAutoEnabledExperimentals(const std::vector<std::string>& features, const std::string& sourceName) {
    if (features.empty()) return;
    std::string list = features.back();
    if (features.size() > 1) {
        std::string head;
        for (size_t i = 0; i + 1 < features.size(); ++i) {
            if (i > 0) head += T("settings.listSeparator");
            head += features[i];
        }
        list = head + T("settings.listLastJoin") + features.back();
    }
    OpenInfoModal(T("settings.autoEnabledTitle"), Loc->Format("settings.autoEnabledBody", {sourceName, list}), false);
}

std::string MainLayout::UiTextScaleArgument(double scale) { return FormatFixed(scale, 2, 2) + "rem"; }

Platform::Task<void> MainLayout::ApplyUiTextScaleAsync() {
    try {
        co_await Js().InvokeVoidAsync("page.setUiTextScale", UiTextScaleArgument(AppSettings->UiTextScale()));
    } catch (...) {
    }
}

Platform::Task<void> MainLayout::OnUiTextScaleChanged(const Platform::ChangeEventArgs& e) {
    const std::string* t = e.Text();
    if (!t) co_return;
    auto v = ParseInvariant(*t);
    if (!v) co_return;
    AppSettings->SetUiTextScaleLive(*v);
    co_await ApplyUiTextScaleAsync();
}

Platform::Task<void> MainLayout::SetUiTextScalePreset(double value) {
    AppSettings->SetUiTextScale(value);
    co_await ApplyUiTextScaleAsync();
}

}  // namespace Kelmora::Components::Layout
