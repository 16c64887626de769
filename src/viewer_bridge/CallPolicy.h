#pragma once
// How a wrapper treats a failed page call, by the row's failure rule: ignored calls answer whether
// they ran (so a guarded block can skip its remaining calls), reported calls hand back the failure's
// text, and calls that end their operation simply let the failure through.
#include "model/Result.h"
#include "platform/Dispatcher.h"

#include <exception>
#include <optional>
#include <string>

namespace Kelmora::Services {

using Platform::Task;

// The failure's text as callers show it.
inline std::string FailureText(const std::exception& e) { return e.what(); }

// Runs the call; false when it failed.
inline Task<bool> Ignoring(Task<void> call) {
    try {
        co_await std::move(call);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

// Runs the call; none when it failed.
template <class T>
Task<std::optional<T>> IgnoringResult(Task<T> call) {
    try {
        co_return co_await std::move(call);
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// Runs the call; a failed status carries the failure's text.
inline Task<Status> Reporting(Task<void> call) {
    std::string message;
    try {
        co_await std::move(call);
        co_return Status();
    } catch (const std::exception& e) {
        message = FailureText(e);
    }
    co_return Fail(ErrorKind::IoFailure, std::move(message));
}

template <class T>
Task<Result<T>> ReportingResult(Task<T> call) {
    std::string message;
    try {
        co_return Result<T>(co_await std::move(call));
    } catch (const std::exception& e) {
        message = FailureText(e);
    }
    co_return Result<T>(Fail(ErrorKind::IoFailure, std::move(message)));
}

} // namespace Kelmora::Services
