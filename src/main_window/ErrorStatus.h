#pragma once
// An error that escaped an event handler or a started command: the dispatcher has logged it; the
// window shows it in the status text and keeps running.
#include "main_window/common/MainState.h"
#include "platform/Errors.h"

namespace Kelmora::Components::Layout {

inline std::string EscapedErrorText(const Platform::ErrorInfo& e) {
    return "Something went wrong: " + (e.Message.empty() ? e.TypeName : e.Message);
}

inline void ShowEscapedError(MainState& s, const Platform::ErrorInfo& e) { s.statusText = EscapedErrorText(e); }

}  // namespace Kelmora::Components::Layout
