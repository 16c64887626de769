#pragma once
// A message box shown before any window exists (a start that cannot go on).
#include <string>

namespace Kelmora::Platform {

// Shows the message and waits until it is closed; false when there is no display for it.
bool ShowGtkNotice(const std::string& title, const std::string& text);

}  // namespace Kelmora::Platform
