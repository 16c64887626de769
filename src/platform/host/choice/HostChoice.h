#pragma once
// Which host shows the page. It lives above the hosts it chooses between, so the host interface
// and the browser host never see the window's toolkit.
#include "platform/host/Host.h"

#include <memory>
#include <string>

namespace Kelmora::Platform {

// The desktop window when it is built and a display is there, the browser host otherwise
// (and always when browserOnly). The window's toolkit is started here, on the main thread.
std::unique_ptr<Host> CreateHost(bool browserOnly, WindowOptions options);

// A message for a start that cannot go on: on the error output, and in a message box when a
// window could be shown.
void ShowStartupNotice(bool browserOnly, const std::string& title, const std::string& text);

}  // namespace Kelmora::Platform
