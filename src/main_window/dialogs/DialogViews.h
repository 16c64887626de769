#pragma once
// The information notice and the three awaitable dialogs, drawn from DialogState while their flags
// are set. Handlers answer through Dialogs; the component that renders them re-renders after each.
#include "main_window/dialogs/Dialogs.h"
#include "platform/Ui.h"

namespace Kelmora::Components::Layout {

// extraBlock: the program's own fixed markup shown between the header and the text when asked for.
void RenderInfoDialog(Platform::RenderTreeBuilder& b, const DialogState& s, Dialogs& d,
                      const Platform::MarkupString& extraBlock);
void RenderConfirmDialog(Platform::RenderTreeBuilder& b, const DialogState& s, Dialogs& d);
void RenderTriDialog(Platform::RenderTreeBuilder& b, const DialogState& s, Dialogs& d);
void RenderPromptDialog(Platform::RenderTreeBuilder& b, DialogState& s, Dialogs& d);

}  // namespace Kelmora::Components::Layout
