/*
 * Blocks the calling thread in the dispatcher's loop, so stopping works by posting a function into
 * that loop.
 */
#include "platform/host/BrowserHost.h"

#include <iostream>

namespace Kelmora::Platform {

int BrowserHost::Run(const std::string& address, Dispatcher& dispatcher, std::function<void()> stopRuntime) {
    // Set before dispatcher_, so a Quit that sees the dispatcher also finds the stop function.
    stop_ = std::move(stopRuntime);
    dispatcher_ = &dispatcher;
    std::cout << "Kelmora is running at " << address << std::endl;
    std::cout << "Open this address in a browser; press Ctrl-C to stop." << std::endl;
    dispatcher.Run();
    dispatcher_ = nullptr;
    return 0;
}

void BrowserHost::Quit() {
    if (Dispatcher* d = dispatcher_.load()) d->Post([this] {
            if (stop_) stop_();
        });
}

}  // namespace Kelmora::Platform
