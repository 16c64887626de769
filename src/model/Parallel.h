#pragma once
// Splits independent index ranges over the threads of one persistent pool
// (oneTBB), shared by every parallel loop of the program. Each index is handled
// exactly once, so results are identical to a serial loop whenever the body
// writes only to slots that belong to its index.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace Kelmora {

// The CPUs this process may run on: its affinity mask, lowered to a CPU quota
// of its control group when it has one; at least 1. (The hardware count reports
// every core of the machine even when the process may use fewer.)
unsigned AvailableCpuCount();

// Threads a parallel loop uses by default: the available CPUs, at most 64, and
// at most the innermost ThreadLimit alive.
unsigned DefaultThreadCount();

// While alive, parallel loops use at most `threads` threads (0: no limit).
// For benchmarks and tools that compare one core with several; not nested
// across threads.
class ThreadLimit {
public:
    explicit ThreadLimit(unsigned threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    unsigned previous_;
    void* control_;
};

namespace Detail {
// Runs task(context, k) once for every k in [0, tasks) on the pool, the
// calling thread taking part; returns when all have run.
void RunTasks(size_t tasks, void (*task)(void*, size_t), void* context);
}  // namespace Detail

// body(begin, end) is called on disjoint chunks covering [0, count): as many
// chunks as threads (at least minChunk indices each, the last one shorter), so
// the split depends only on count, threads and minChunk. threads == 0 takes
// DefaultThreadCount(); one chunk runs on the calling thread. Every chunk runs
// even when one throws; the first error by chunk order is rethrown.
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
    struct Context {
        Body& Run;
        size_t Count, Chunk;
        std::vector<std::exception_ptr> Errors;
    } context{body, count, (count + n - 1) / n, std::vector<std::exception_ptr>(n)};
    Detail::RunTasks(n, [](void* p, size_t k) {
        auto& c = *static_cast<Context*>(p);
        size_t b = k * c.Chunk, e = std::min(c.Count, b + c.Chunk);
        if (b >= e) return;
        try { c.Run(b, e); } catch (...) { c.Errors[k] = std::current_exception(); }
    }, &context);
    for (auto& e : context.Errors)
        if (e) std::rethrow_exception(e);
}

// body(begin, end) on pieces of `piece` indices covering [0, count) (the last
// one shorter), taken by the pool's threads as they come free: for loops whose
// indices cost unevenly, or whose threads other work may slow down, where one
// chunk per thread would leave the others waiting for the slowest. One thread
// runs body(0, count). Every piece runs even when one throws; the first error
// by piece order is rethrown.
template <class Body>
void ParallelForPieces(size_t count, size_t piece, Body&& body, unsigned threads = 0) {
    if (count == 0) return;
    if (threads == 0) threads = DefaultThreadCount();
    piece = std::max<size_t>(piece, 1);
    const size_t n = (count + piece - 1) / piece;
    if (threads <= 1 || n <= 1) {
        body(size_t{0}, count);
        return;
    }
    struct Context {
        Body& Run;
        size_t Count, Piece;
        std::vector<std::exception_ptr> Errors;
    } context{body, count, piece, std::vector<std::exception_ptr>(n)};
    Detail::RunTasks(n, [](void* p, size_t k) {
        auto& c = *static_cast<Context*>(p);
        size_t b = k * c.Piece, e = std::min(c.Count, b + c.Piece);
        try { c.Run(b, e); } catch (...) { c.Errors[k] = std::current_exception(); }
    }, &context);
    for (auto& e : context.Errors)
        if (e) std::rethrow_exception(e);
}

// body(i) for every i in [0, count).
template <class Body>
void ParallelFor(size_t count, Body&& body, unsigned threads = 0, size_t minChunk = 1) {
    ParallelForChunks(count, [&](size_t b, size_t e) { for (size_t i = b; i < e; ++i) body(i); }, threads, minChunk);
}

}  // namespace Kelmora
