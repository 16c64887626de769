// The main window's render tree: the frame, with the regions that the shell draws itself (the
// language entries and the help button until the menu bar has them, the help viewer).
#include "main_window/files/FileMenuEntries.h"
#include "main_window/reference/ReferencePanel.h"
#include "app/Agreement.h"
#include "app/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "app/help/HelpViewer.h"
#include "main_window/HelpInfo.h"
#include "main_window/MainIds.h"
#include "main_window/MainLayout.h"
#include "main_window/settings/SettingsDialog.h"
#include "main_window/pottery/PotteryPanel.h"

namespace Kelmora::Components::Layout {

void MainLayout::BuildRenderTree(Platform::RenderTreeBuilder& b) { RenderFrame(b, State, *dialogs_, Hooks()); }

FrameHooks MainLayout::Hooks() {
    FrameHooks h;
    h.MenuBar = [this](Platform::RenderTreeBuilder& b) {
        RenderShellMenu(b);
        RenderFileEntries(b, *this);
    };
    h.ReferencePanel = [this](Platform::RenderTreeBuilder& b) { RenderReferencePanel(b, *this); };
    h.PotteryPanel = [this](Platform::RenderTreeBuilder& b) { RenderPotteryPanel(b, *this); };
    h.PickPatterns = [this](Platform::RenderTreeBuilder& b) { RenderPickPatterns(b, *this); };
    h.HelpViewer = [this](Platform::RenderTreeBuilder& b) {
        b.AddComponent<HelpViewer>([this](HelpViewer& v) {
            v.Visible = State.helpViewerVisible;
            v.OnClosed = Platform::EventCallback<>(this, [this] { State.helpViewerVisible = false; });
        });
    };
    h.SideTabs = [this](Platform::RenderTreeBuilder& b) { RenderSideTabsUntilTheStripLands(b); };
    h.SideSection = [this](Platform::RenderTreeBuilder& b) { RenderTextureEffectTabs(b); };
    h.Settings = [this](Platform::RenderTreeBuilder& b) { RenderSettingsDialog(b, *this, Rendering()); };
    h.CloseAllMenus = [this] { CloseAllMenus(); };
    h.AcceptEula = [this]() -> Platform::Task<void> {
        AcceptEula();
        co_return;
    };
    h.DeclineEula = [this]() -> Platform::Task<void> { co_await DeclineEula(); };
    h.Agreement.Heading = T("eula.title");
    h.Agreement.CheckBox = T("eula.checkbox");
    h.Agreement.Decline = T("eula.decline");
    h.Agreement.Accept = T("eula.accept");
    h.Splash.VersionLabel = T("app.versionLabel");
    h.Splash.Version = std::string(Services::Agreement::AppVersion);
    h.Splash.Tagline = T("app.tagline");
    h.DecimalSeparator = Loc->Culture().DecimalSeparator;
    h.AboutBlock = AboutBlock();
    AddShapeHooks(h);
    return h;
}

void MainLayout::RenderShellMenu(Platform::RenderTreeBuilder& b) {
    using Services::LocalizationService;
    b.OpenElement("div");
    b.AddAttribute("id", Ids::LanguageMenu);
    b.AddAttribute("class", "menu language-menu");
    b.AddAttribute("role", "group");
    b.AddAttribute("aria-label", T("language.menu"));
    const std::string current = Loc->CurrentCulture();
    for (const auto& lang : Loc->Available()) {
        const bool on = LocalizationService::IsCurrentEntry(lang.Code, current);
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", std::string(Ids::LanguageEntryPrefix) + lang.Code);
        b.AddAttribute("class", on ? "menu-item language-item language-item-current" : "menu-item language-item");
        b.AddAttribute("lang", lang.Code);
        b.AddAttribute("aria-pressed", on ? "true" : "false");
        b.OnClick([this, code = lang.Code] { SetLanguage(code); });
        b.Element("span", [&] {
            b.AddAttribute("class", "menu-check");
            b.AddAttribute("aria-hidden", "true");
            b.AddContent(on ? "✓" : "");
        });
        b.AddContent(lang.DisplayName);
        b.CloseElement();
    }
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", Ids::HelpButton);
    b.AddAttribute("class", "menu-item");
    b.OnClick([this] {
        CloseAllMenus();
        State.helpViewerVisible = true;
    });
    b.AddContent(T("help.title"));
    b.CloseElement();
    // Until the Edit menu has its Settings entry.
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", Ids::SettingsButton);
    b.AddAttribute("class", "menu-item");
    b.OnClick([this] { return HelpSettings(); });
    b.AddContent(T("settings.title"));
    b.CloseElement();
    if (AppSettings->ExperimentalPotteryWheel()) {
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Ids::PotteryToggle);
        b.AddAttribute("class", State.potteryModeOn ? "menu-item active" : "menu-item");
        b.AddAttribute("aria-pressed", State.potteryModeOn ? "true" : "false");
        b.OnClick([this]() -> Platform::Task<void> {
            CloseAllMenus();
            co_await TogglePotteryMode();
        });
        b.AddContent(T("pottery.title"));
        b.CloseElement();
    }
}

}  // namespace Kelmora::Components::Layout
