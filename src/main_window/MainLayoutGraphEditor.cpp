// The texture graph editor in the window: its session (workflow/GraphEditorSession.h) gets the
// window's fields, and the editor's callbacks go to it.
#include "app/localization/LocalizationService.h"
#include "editors/TextureGraphEditor.h"
#include "main_window/MainLayout.h"
#include "main_window/menu/MenuState.h"
#include "workflow/Document.h"
#include "workflow/GraphEditorSession.h"

namespace Kelmora::Components::Layout {

using Platform::Task;

// Keeps one session for the texture graph editor and connects the drawn editor to it. The session
// is made on first use over pointers to State, so its open, docked and split values are the
// window's own. The hook seeds the editor from the session and sends the editor's callbacks back
// to it.
Services::GraphEditorSession& MainLayout::GraphEditor() {
    if (!graphEditor_)
        graphEditor_ = std::make_unique<Services::GraphEditorSession>(
            Viewer(), Doc(),
            Services::GraphEditorFields{&State.model, &State.graphEditorOpen, &State.graphEditorDocked,
                                        &State.graphEditorSplitPct, &State.statusText,
                                        &State.settings.openedWithGraphEditor},
            RedrawCall());
    return *graphEditor_;
}

Task<void> MainLayout::OpenGraphEditor() {
    // Closing the others is awaited before the session opens, so the two do not overlap. Pottery
    // mode is passed as a call because leaving it is a command to be awaited.
    co_await CloseOtherSidePopouts(State, SidePopout::GraphEditor, [this] { return TogglePotteryMode(); });
    co_await GraphEditor().Open();
}

// GraphEditor() makes the session if there is none yet, so this also works when the editor was
// never opened.
void MainLayout::CloseGraphEditorForReplacedDesign() { GraphEditor().CloseForReplacedDesign(); }

void MainLayout::AddGraphEditorHooks(FrameHooks& h) {
    // The separator is copied when the hook is made, so a language change reaches the editor only
    // through a newly made hook. The session pointer stays good because graphEditor_ keeps the
    // object.
    h.GraphEditor = [owner = static_cast<Platform::Component*>(this), session = &GraphEditor(),
                     separator = Loc->Culture().DecimalSeparator](Platform::RenderTreeBuilder& b) {
        using Layout = TextureGraphEditor::Layout;
        b.AddComponent<TextureGraphEditor>([&](TextureGraphEditor& e) {
            e.InitialJson = session->SeedJson();
            // The callbacks capture the session by value, unlike the lambda around them, because
            // they run after this render call has returned.
            e.OnLivePreview = Platform::EventCallback<std::string>(owner, [session](std::string json) {
                return session->LivePreview(std::move(json));
            });
            e.OnComplete = Platform::EventCallback<std::string>(owner, [session](std::string json) {
                return session->Applied(std::move(json));
            });
            e.OnCanceled = Platform::EventCallback<>(owner, [session] { return session->Canceled(); });
            e.OnLayoutChanged = Platform::EventCallback<Layout>(owner, [session](Layout layout) {
                return session->LayoutChanged(layout);
            });
            e.DecimalSeparator = separator;
        });
    };
}

}  // namespace Kelmora::Components::Layout
