#pragma once
// The main component: the only child of the root. It owns the window's state (MainState) and
// holds the commands; its regions are child components that read State and raise commands.
//
// Files: MainLayout.cpp (lifecycle, events), MainLayoutDocument.cpp (document, viewer and first
// render), MainLayoutInit.cpp (initialisation),
// MainLayoutRender.cpp (the render tree and its hooks), MainLayoutSettings.cpp,
// MainLayoutAgreement.cpp. Services come from the provider that AppStartup fills; MainLayout
// resolves them once in OnInitialized and keeps them in the pointers below.
#include "main_window/Frame.h"
#include "main_window/PlatformChecks.h"
#include "main_window/common/MainState.h"
#include "main_window/dialogs/Dialogs.h"
#include "main_window/menu/MenuEntries.h"
#include "main_window/pottery/PotteryPanel.h"
#include "model/Result.h"
#include "platform/Ui.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace Kelmora {
struct HostAccess;
}
namespace Kelmora::Services {
class AppSettingsService;
class LocalizationService;
class ModelingService;
class TextureService;
class PrinterConfigService;
class LibraryService;
class ViewerCalls;
class PageCalls;
class RenderingCommands;
class DimensionOverlay;
class GravityView;
class Document;
class RefreshSchedule;
class TextureCommands;
class EffectCommands;
class ShapeCommands;
class SettingsCommands;
class ReferenceCommands;
class FileCommands;
class PotteryMode;
class PatternLibraryCommands;
class PrintCommands;
class PathPreview;
class GraphEditorSession;
class PrintabilityCheck;
class AnalysisService;
}  // namespace Kelmora::Services

namespace Kelmora::Components::Layout {

struct SidePanelProps;


// The name of the design the program starts with.
inline constexpr std::string_view StartupModelName = "First vessel";

class MainLayout : public Platform::Component, private MenuCommands {
public:
    MainLayout();
    ~MainLayout() override;
    MainState State;

    // Services (set in OnInitialized; never null afterwards).
    Services::AppSettingsService* AppSettings = nullptr;
    Services::LocalizationService* Loc = nullptr;
    Services::ModelingService* Modeling = nullptr;
    Services::TextureService* Textures = nullptr;
    Services::PrinterConfigService* PrinterConfigs = nullptr;
    Services::LibraryService* Library = nullptr;
    HostAccess* Host = nullptr;
    Services::PrintabilityCheck* Printability = nullptr;
    Services::AnalysisService* Analysis = nullptr;

    // Where the agreement text is read from (tests point it elsewhere).
    std::filesystem::path AgreementPath;
    // The dialogs port (information, confirmations, prompts) over State.dialogs.
    Dialogs& DialogsPort() { return *dialogs_; }

    // Mobile platform and native desktop window, each asked of the host once per run (tests
    // register their own PlatformChecks service). Ask IsMobilePlatform first.
    bool IsMobilePlatform() { return Checks().IsMobilePlatform(); }
    bool IsDesktopPlatform() { return Checks().IsDesktopPlatform(); }
    // The document (current design, dirty state, mesh refresh), its debounced and throttled
    // refresh forms, and the viewer and page calls with the viewport's own state
    // (MainLayoutDocument.cpp). Set in OnInitialized.
    Services::Document& Doc() { return *document_; }
    Services::RefreshSchedule& Schedule() { return *schedule_; }
    Services::ViewerCalls& Viewer() { return *viewer_; }
    Services::PageCalls& Page() { return *page_; }
    Services::RenderingCommands& Rendering() { return *rendering_; }
    Services::DimensionOverlay& Dimensions() { return *dimensions_; }
    Services::GravityView& Gravity() { return *gravity_; }

    // Save, open, export, reference mesh, import, model library, profile from an image
    // (workflow/FileCommands.h).
    Services::FileCommands& Files();
    // The reference mesh beside the design (workflow/ReferenceCommands.h).
    Services::ReferenceCommands& Reference();

    // The texture and surface-effect tabs' commands on State.model (MainLayoutTexture.cpp).
    Services::TextureCommands& TextureCmds();
    Services::EffectCommands& EffectCmds();
    // Shape commands and the side panel (MainLayoutShape.cpp).
    Services::ShapeCommands& Shape();
    // The save that the new-design question's Save runs; empty: the project save (tests put
    // another in).
    std::function<Platform::Task<Status>()> SaveForNewDesign;
    Platform::Task<void> NewModel();
    Platform::Task<void> ToggleRingEditor();
    // Called by the page while a profile handle of the ring editor is dragged, and at its end.
    void OnProfileHandleDragged(int index, double x, double y);
    Platform::Task<void> OnProfileHandleDragEnd(int index);
    // The pick-shapes dialog: which starter shapes (profiles or cross-sections) are offered.
    void OpenStarterShapesPicker();
    void OpenCrossSectionShapesPicker();

    // Languages.
    void SetLanguage(const std::string& code);
    void HandleCultureChanged();

    // Library.
    Platform::Task<void> ReloadLibraryAsync();

    // Printability badges (MainLayoutAnalysis.cpp): a badge for the caption of a field's control.
    std::function<void(Platform::RenderTreeBuilder&)> PrintabilityBadge(std::string field);

    // Menus (the menu bar fills these in).
    void CloseAllMenus();
    // The calls the commands' links use to render the window again and to close its menus.
    std::function<void()> RedrawCall();
    std::function<void()> CloseMenusCall();
    void OpenInfoModal(std::string title, std::string body, bool flag);

    // Window chrome (MainLayoutMenus.cpp): exit with its unsaved-changes question, the dock,
    // the named views and display modes, and the program's shortcut keys.
    Platform::Task<void> ExitApp();
    // Exit's Save: the project save unless a test puts another in.
    std::function<Platform::Task<Status>()> SaveForExit;
    Platform::Task<void> ToggleProfileDock();
    Platform::Task<void> ApplyViewNamed(std::string name);
    Platform::Task<void> SetDisplayMode(std::string mode);
    Platform::Task<void> ResetCamera();
    Platform::Task<void> ToggleGrid();
    Platform::Task<void> ToggleDimensions();
    Platform::Task<void> ToggleDimensionsAnatomy();
    Platform::Task<void> SetDimensionUnit(std::string unit);
    Platform::Task<void> OnShortcut(std::string name);

    // Printer, build plate, print path and gravity view (MainLayoutPrint.cpp).
    Services::PrintCommands& Print();
    Services::PathPreview& PathPreview();
    void RenderPrintTab(Platform::RenderTreeBuilder& b);

    // The texture graph editor (MainLayoutGraphEditor.cpp; workflow/GraphEditorSession.h): opening
    // it closes the other side pop-outs.
    Platform::Task<void> OpenGraphEditor();
    Services::GraphEditorSession& GraphEditor();
    // A new or opened design takes the place of the one the editor edits: the editor closes.
    void CloseGraphEditorForReplacedDesign();
    // A new, opened, library or imported design: the tabs' own choices (texture dimension, the
    // highlighted starter) follow the design that is there now.
    void ShowReplacedDesignInTabs();

    // Pottery mode: entered only for a revolution design.
    Platform::Task<void> TogglePotteryMode();
    Services::PotteryMode& Pottery() { return *pottery_; }
    // The user pattern library dialog's commands.
    Services::PatternLibraryCommands& Patterns();

    // Settings dialog, text scale and experimental switches (workflow/SettingsCommands.h).
    Services::SettingsCommands& SettingsCmds();
    void HandleAppSettingsChanged();

    // End-user agreement.
    Platform::Task<void> LoadAndCheckEula();
    void AcceptEula();
    Platform::Task<void> DeclineEula();

    // Texts in the interface language.
    std::string T(std::string_view key) const;
    // Where the side panel's fields say what a value kept in its range was kept at: the status text
    // (an empty text: the field's value was taken as typed).
    std::function<void(std::string)> FieldStatus();

protected:
    void OnInitialized() override;
    Platform::Task<void> OnInitializedAsync() override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    void SetUpDocument();
    void CloseDocument();
    Platform::Task<void> RunFirstRenderSequence();
    std::unique_ptr<Services::ViewerCalls> viewer_;
    std::unique_ptr<Services::PageCalls> page_;
    std::unique_ptr<Services::RenderingCommands> rendering_;
    std::unique_ptr<Services::DimensionOverlay> dimensions_;
    std::unique_ptr<Services::GravityView> gravity_;
    std::unique_ptr<Services::Document> document_;
    std::unique_ptr<Services::RefreshSchedule> schedule_;
    std::unique_ptr<Services::FileCommands> files_;
    std::unique_ptr<Services::PotteryMode> pottery_;
    std::unique_ptr<Services::PatternLibraryCommands> patterns_;
    void SetUpPottery();
    PotteryPanelContext PotteryContext();
    void AddPotteryHooks(FrameHooks& h);

    struct WindowChrome;
    WindowChrome& Chrome();
    std::shared_ptr<WindowChrome> chrome_;  // shared: its type is complete only in MainLayoutMenus.cpp
    // The menus' and bars' commands (MainLayoutMenus.cpp).
    bool Has(MenuCommand command) const override;
    Platform::Task<void> Run(MenuCommand command, std::string argument) override;
    void Start(MenuCommand command, std::string argument) override;
    void AddChromeHooks(FrameHooks& h);
    Platform::Task<void> AttachShortcutKeys();
    Platform::Task<void> StartSidebarResize();
    Platform::Task<void> SendSurfaceColor();
    Platform::Task<Status> SaveProjectForExit();
    void ReleaseChrome();
    PlatformChecks& Checks();
    std::shared_ptr<PlatformChecks> platformChecks_;
    Platform::ErrorHook previousErrorHook_;
    void ReportSettingsLoadIssue();
    // The hooks through which the frame draws the regions the shell provides.
    FrameHooks Hooks();
    void AddShapeHooks(FrameHooks& h);
    std::unique_ptr<Services::ShapeCommands> shape_;
    std::unique_ptr<Services::SettingsCommands> settingsCommands_;
    // The side panel's tabs: one table maps a key to its renderer, drawn into the panel's frame.
    void RenderSideTab(Platform::RenderTreeBuilder& b, std::string_view key);
    SidePanelProps ShapePanelProps();
    void RenderShapeSideTab(Platform::RenderTreeBuilder& b);
    void RenderTextureSideTab(Platform::RenderTreeBuilder& b);
    void RenderEffectSideTab(Platform::RenderTreeBuilder& b);
    void RenderAnalysisSideTab(Platform::RenderTreeBuilder& b);
    void RenderLibrarySideTab(Platform::RenderTreeBuilder& b);
    void SyncPrintTexts();
    std::unique_ptr<Services::TextureCommands> textureCommands_;
    std::unique_ptr<Services::EffectCommands> effectCommands_;
    std::unique_ptr<Services::PrintCommands> print_;
    std::unique_ptr<Services::PathPreview> pathPreview_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Services::GraphEditorSession> graphEditor_;
    void AddGraphEditorHooks(FrameHooks& h);
    // Each subject hands its regions their context (MainLayoutSettings.cpp, MainLayoutReference.cpp).
    void AddSettingsHooks(FrameHooks& h);
    void AddReferenceHooks(FrameHooks& h);
    std::unique_ptr<Services::ReferenceCommands> reference_;
    std::uint64_t cultureSub_ = 0;
    std::uint64_t settingsSub_ = 0;
};

}  // namespace Kelmora::Components::Layout
