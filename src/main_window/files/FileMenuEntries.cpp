/*
 * Keeps one table that ties a button id and a text key to a command on m.Files(), and draws that
 * table as a group of buttons. Drawing walks the table in order, so a new row is enough to get a
 * new button, and a click runs the function stored in its row.
 */
#include "main_window/files/FileMenuEntries.h"

#include "main_window/MainLayout.h"
#include "main_window/files/FileCommands.h"

namespace Kelmora::Components::Layout {

const std::vector<FileMenuEntry>& FileMenuEntries() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // window is passed in at each run and never stored here.
    static const std::vector<FileMenuEntry> entries = {
        {"file-open", "files.menuOpen", [](MainLayout& m) { return m.Files().OpenProject(); }},
        {"file-save", "files.menuSave", [](MainLayout& m) { return m.Files().SaveProject(); }},
        {"file-save-as", "files.menuSaveAs", [](MainLayout& m) { return m.Files().SaveProjectAs(); }},
        {"file-export-stl", "files.menuExportStl", [](MainLayout& m) { return m.Files().ExportStl(); }},
        {"file-export-obj", "files.menuExportObj", [](MainLayout& m) { return m.Files().ExportObj(); }},
        {"file-export-gcode", "files.menuExportGCode", [](MainLayout& m) { return m.Files().ExportGCode(); }},
        {"file-import-reference", "files.menuReference", [](MainLayout& m) { return m.Files().PickMeshFile(); }},
        {"file-import-foreign", "files.menuForeign", [](MainLayout& m) { return m.Files().ImportVantrelProject(); }},
        {"file-image-profile", "files.menuImageProfile", [](MainLayout& m) { return m.Files().OpenIntelligentImagePicker(); }},
        {"file-library-save", "files.menuLibrarySave", [](MainLayout& m) { return m.Files().SaveToLibrary(); }},
    };
    return entries;
}

void RenderFileEntries(Platform::RenderTreeBuilder& b, MainLayout& m) {
    b.OpenElement("div");
    b.AddAttribute("id", "file-entries");
    b.AddAttribute("class", "menu file-entries");
    b.AddAttribute("role", "group");
    for (const auto& e : FileMenuEntries()) {
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", e.Id);
        b.AddAttribute("class", "menu-item");
        // The handler takes its own copy of the command but only a reference to the window, so the
        // window must outlive the buttons.
        b.OnClick([&m, run = e.Run]() -> Platform::Task<void> { co_await run(m); });
        b.AddContent(m.T(e.TextKey));
        b.CloseElement();
    }
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
