#pragma once
// Fields of the overlays that lie over the whole window.
#include <string>

namespace Kelmora::Components::Layout {

struct OverlayState {
    bool splashVisible = true;
    bool splashFading = false;

    bool eulaVisible = false;
    bool eulaAgreeChecked = false;
    std::string eulaText;

    bool exportBusy = false;
    std::string exportOverlayTitle = "Exporting\xE2\x80\xA6";
    std::string exportOverlayDetail;
};

}  // namespace Kelmora::Components::Layout
