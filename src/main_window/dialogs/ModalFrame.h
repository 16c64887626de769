#pragma once
// The frame every dialog of the window uses: a backdrop whose click dismisses, a box that keeps its
// clicks, a header with the title and a close button, a body and a footer. Escape dismisses too.
#include "platform/Ui.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Components::Layout {

struct ModalSpec {
    std::string_view Id;            // the dialog box's id
    std::string_view Title;
    std::function<void()> Dismiss;  // backdrop, close button and Escape
    bool BackdropDismisses = true;
};

// Opens the backdrop, the box and the header; the caller writes the body and footer and then calls
// CloseModal.
void OpenModal(Platform::RenderTreeBuilder& b, const ModalSpec& spec);
void CloseModal(Platform::RenderTreeBuilder& b);

// A footer button; primary for the accepting one. autofocus takes the focus when the dialog opens.
void ModalButton(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view caption, bool primary,
                 std::function<void()> onClick, bool autofocus = false);

}  // namespace Kelmora::Components::Layout
