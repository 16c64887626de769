#pragma once
// The browser mode: the page is served to any browser on this machine; the address is printed.
#include "platform/host/Host.h"

#include <atomic>

namespace Kelmora::Platform {

class BrowserHost final : public Host {
public:
    HostKind Kind() const override { return HostKind::Browser; }
    int Run(const std::string& address, Dispatcher& dispatcher, std::function<void()> stopRuntime) override;
    void Quit() override;

private:
    std::atomic<Dispatcher*> dispatcher_{nullptr};
    std::function<void()> stop_;
};

}  // namespace Kelmora::Platform
