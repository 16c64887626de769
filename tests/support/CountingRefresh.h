#pragma once
// A refresh port that counts what the panels' commands ask: awaited, started and debounced refreshes.
#include "workflow/DocumentPort.h"

namespace Kelmora::Testing {

struct CountingRefresh final : Services::RefreshPort {
    int awaited = 0, started = 0, debounced = 0;
    Platform::Task<Status> RefreshNow() override {
        ++awaited;
        co_return Status{};
    }
    void StartRefresh() override { ++started; }
    void RefreshMeshDebounced() override { ++debounced; }
};

}  // namespace Kelmora::Testing
