#pragma once
// Whether the program runs on a mobile platform or in a native desktop window. Each answer is
// worked out on its first read and kept; a failing query counts as false and is kept as well.
// One object lives for the whole run (AppStartup makes it), so every main component shares it.
#include "platform/DevicePlatform.h"

#include <functional>
#include <optional>

namespace Kelmora::Components::Layout {

class PlatformChecks {
public:
    using Query = std::function<Platform::DevicePlatform()>;
    explicit PlatformChecks(Query query) : query_(std::move(query)) {}

    // iOS, then Android (the order in which the native picker keys its file-type lists).
    bool IsMobilePlatform();
    // A native desktop window: its pickers and savers are the host's own. Ask IsMobilePlatform first.
    bool IsDesktopPlatform();

    // How often the host was asked (at most once per check).
    int Queries() const { return queries_; }

private:
    bool Ask(std::optional<bool>& cache, Platform::DevicePlatform first, Platform::DevicePlatform second);
    Query query_;
    std::optional<bool> mobile_, desktop_;
    int queries_ = 0;
};

}  // namespace Kelmora::Components::Layout
