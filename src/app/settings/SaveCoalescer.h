#pragma once
// Coalesces settings-file writes of a slider: the first request writes after a short delay, and
// requests meanwhile ride along, so a drag writes the file a few times a second at most.
#include "platform/Dispatcher.h"

#include <chrono>
#include <functional>
#include <memory>

namespace Kelmora::Services {

class SaveCoalescer {
public:
    static constexpr std::chrono::milliseconds Delay{300};
    SaveCoalescer(Platform::Dispatcher& d, std::function<void()> save) : d_(d), state_(std::make_shared<State>()) {
        state_->Save = std::move(save);
    }
    // Callable from any thread.
    void Request() {
        auto s = state_;
        d_.Post([this, s] {
            if (s->Pending) return;
            s->Pending = true;
            d_.Launch([this, s]() -> Platform::Task<void> {
                co_await d_.Delay(Delay);
                s->Pending = false;
                if (s->Save) s->Save();
            });
        });
    }

private:
    struct State {
        bool Pending = false;
        std::function<void()> Save;
    };
    Platform::Dispatcher& d_;
    std::shared_ptr<State> state_;
};

}  // namespace Kelmora::Services
