// The file commands (workflow/FileCommands.h) get the window's fields and the services they use.
#include "app/AppStartup.h"
#include "main_window/MainLayout.h"
#include "printing/GCodeService.h"
#include "workflow/FileCommands.h"
#include "workflow/SettingsCommands.h"

namespace Kelmora::Components::Layout {

// Makes the file commands on first use and returns the same object afterwards. They are wired in
// three groups: the services they call, pointers to the State fields they work on, and calls back
// into the window. The first call must come after the dialogs and SetUpDocument, because the
// document, page and viewer pointers are read once and a null would stay in the kept object.
Services::FileCommands& MainLayout::Files() {
    if (files_) return *files_;
    Services::FileServices sv;
    sv.Dispatcher = &GetDispatcher();
    sv.Doc = document_.get();
    sv.Page = page_.get();
    sv.Viewer = viewer_.get();
    sv.Dialogs = &DialogsPort();
    sv.Settings = &SettingsCmds();
    sv.AppSettings = AppSettings;
    sv.Loc = Loc;
    sv.Modeling = Modeling;
    sv.Library = Library;
    // The G-code service is optional, like the library and the host, so these pointers can be
    // null.
    sv.GCode = TryService<Services::GCodeService>();
    sv.Host = Host ? Host->Host : nullptr;
    Services::FileFields f;
    f.Model = &State.model;
    f.Printer = &State.printerConfig;
    f.ExportQuality = &State.exportQuality;
    f.LastSavedStem = &State.lastSavedStem;
    f.ActiveLibraryEntry = &State.activeLibraryEntry;
    f.LibraryEntries = &State.libraryEntries;
    f.SelectedLayerIndex = &State.selectedLayerIndex;
    f.StatusText = &State.statusText;
    f.ExportBusy = &State.overlays.exportBusy;
    f.ExportTitle = &State.overlays.exportOverlayTitle;
    f.ExportDetail = &State.overlays.exportOverlayDetail;
    f.ImageDataUrl = &State.imageDataUrl;
    f.ImageStatus = &State.imageStatus;
    f.ImageStatusIsError = &State.imageStatusIsError;
    f.ImageBusy = &State.imageBusy;
    Services::FileLinks links;
    links.CloseMenus = CloseMenusCall();
    links.Changed = RedrawCall();
    links.IsDesktop = [this] { return IsDesktopPlatform(); };
    // A design replaced through the file commands gets the same two steps as one replaced through
    // the document's own link; a change to one list belongs in the other too.
    links.DesignReplaced = [this] {
        CloseGraphEditorForReplacedDesign();
        ShowReplacedDesignInTabs();
    };
    // Looked up at each call and not stored, so the answer follows what is registered at that
    // time.
    links.InjectedDialogs = [this] { return TryService<Services::NativeDialogs>(); };
    files_ = std::make_unique<Services::FileCommands>(sv, f, std::move(links));
    return *files_;
}

}  // namespace Kelmora::Components::Layout
