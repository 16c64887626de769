#pragma once
// A parameterless event of a service: handlers connect and disconnect from any thread, and a raise
// calls the handlers connected at that moment, on the raising thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Kelmora::Services {

class Signal {
public:
    using Handler = std::function<void()>;
    // Returns the id to disconnect with (never 0).
    std::uint64_t Connect(Handler h) {
        std::lock_guard lock(mutex_);
        handlers_.emplace(next_, std::move(h));
        return next_++;
    }
    void Disconnect(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        handlers_.erase(id);
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    void Raise() const {
        std::vector<Handler> now;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, h] : handlers_) now.push_back(h);
        }
        for (const auto& h : now) h();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::uint64_t, Handler> handlers_;
    std::uint64_t next_ = 1;
};

}  // namespace Kelmora::Services
