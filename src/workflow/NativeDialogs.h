#pragma once
// The native file dialogs as the commands await them. The program's own implementation asks the
// window host; tests register a NativeDialogs service of their own.
#include "platform/Dispatcher.h"
#include "platform/host/Host.h"

namespace Kelmora::Services {

class NativeDialogs {
public:
    virtual ~NativeDialogs() = default;
    virtual Platform::Task<Platform::FileDialogResult> Show(Platform::FileDialogRequest request) = 0;
};

class HostDialogs final : public NativeDialogs {
public:
    HostDialogs(Platform::Host* host, Platform::Dispatcher& dispatcher) : host_(host), dispatcher_(dispatcher) {}
    Platform::Task<Platform::FileDialogResult> Show(Platform::FileDialogRequest request) override {
        if (!host_) co_return Platform::FileDialogResult{Platform::FileDialogResult::Outcome::Unavailable, {}, "no window host"};
        Platform::CompletionSource<Platform::FileDialogResult> done(dispatcher_);
        host_->ShowFileDialog(std::move(request), [done](Platform::FileDialogResult r) mutable { done.TrySetResult(std::move(r)); });
        co_return co_await done.Wait();
    }

private:
    Platform::Host* host_;
    Platform::Dispatcher& dispatcher_;
};

}  // namespace Kelmora::Services
