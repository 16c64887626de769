// The reference mesh's commands (workflow/ReferenceCommands.h) get the window's fields, and its
// panel draws from their context.
#include "main_window/MainLayout.h"
#include "main_window/reference/ReferencePanel.h"
#include "workflow/ReferenceCommands.h"

namespace Kelmora::Components::Layout {

// Made once, on first use. viewer_ and page_ are dereferenced here and must be set before; the
// links let the commands close the menus and ask for a redraw without knowing the window.
Services::ReferenceCommands& MainLayout::Reference() {
    if (reference_) return *reference_;
    Services::ReferenceLinks links;
    links.CloseMenus = CloseMenusCall();
    links.Changed = RedrawCall();
    reference_ = std::make_unique<Services::ReferenceCommands>(*viewer_, *page_, Loc,
                                                               Services::ReferenceFields{&State.reference, &State.statusText},
                                                               std::move(links));
    return *reference_;
}

void MainLayout::AddReferenceHooks(FrameHooks& h) {
    // Making the context also makes the commands, so this happens with the first render even if no
    // mesh is ever loaded.
    const ReferencePanelContext c{this, &State.reference, &Reference(), FieldStatus()};
    h.ReferencePanel = [c](Platform::RenderTreeBuilder& b) { RenderReferencePanel(b, c); };
}

}  // namespace Kelmora::Components::Layout
