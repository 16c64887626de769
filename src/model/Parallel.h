#pragma once
// Splits independent index ranges over a few threads. Each index is handled
// exactly once, so results are identical to a serial loop whenever the body
// writes only to slots that belong to its index.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace Kelmora {

inline unsigned DefaultThreadCount() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1u : std::min(n, 64u);
}

// body(begin, end) is called on disjoint chunks covering [0, count).
// threads == 1 (or a small count) runs on the calling thread.
template <class Body>
void ParallelForChunks(size_t count, Body&& body, unsigned threads = 0, size_t minChunk = 1) {
    if (count == 0) return;
    if (threads == 0) threads = DefaultThreadCount();
    size_t maxUseful = (count + std::max<size_t>(minChunk, 1) - 1) / std::max<size_t>(minChunk, 1);
    size_t n = std::min<size_t>(threads, maxUseful);
    if (n <= 1) {
        body(size_t{0}, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(n - 1);
    std::vector<std::exception_ptr> errors(n);
    size_t chunk = (count + n - 1) / n;
    auto run = [&](size_t k) {
        size_t b = k * chunk, e = std::min(count, b + chunk);
        if (b >= e) return;
        try { body(b, e); } catch (...) { errors[k] = std::current_exception(); }
    };
    // A thread that cannot be started leaves its chunk to this thread, so every
    // chunk still runs once and every started thread is joined.
    size_t started = 1;
    try {
        for (; started < n; ++started) pool.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    for (size_t k = started; k < n; ++k) run(k);
    run(0);
    for (auto& t : pool) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

// body(i) for every i in [0, count).
template <class Body>
void ParallelFor(size_t count, Body&& body, unsigned threads = 0, size_t minChunk = 1) {
    ParallelForChunks(count, [&](size_t b, size_t e) { for (size_t i = b; i < e; ++i) body(i); }, threads, minChunk);
}

}  // namespace Kelmora
