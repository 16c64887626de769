#pragma once
// The memory-speed anchors every goal is read against: memset and memcpy of a
// buffer far larger than the caches, on one thread and on eight, in the same
// run as the benchmarks beside them. Include once per benchmark program.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "model/Parallel.h"

namespace BenchAnchors {

// 256 MB each, touched once before timing so no page is faulted in the loop.
inline std::vector<char>& Buffer(int which) {
    static std::vector<char> buffers[2] = {std::vector<char>(size_t{256} << 20, 1),
                                           std::vector<char>(size_t{256} << 20, 2)};
    return buffers[which];
}

inline void BM_Anchor_Memset(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    Kelmora::ThreadLimit limit(threads);
    std::vector<char>& dst = Buffer(0);
    int value = 0;
    for (auto _ : state) {
        ++value;
        Kelmora::ParallelForChunks(dst.size(), [&](size_t b, size_t e) { std::memset(dst.data() + b, value, e - b); },
                                   threads);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(dst.size()) * state.iterations());
}
BENCHMARK(BM_Anchor_Memset)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes processed are the bytes copied (each read once and written once).
inline void BM_Anchor_Memcpy(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    Kelmora::ThreadLimit limit(threads);
    std::vector<char>& src = Buffer(1);
    std::vector<char>& dst = Buffer(0);
    for (auto _ : state) {
        Kelmora::ParallelForChunks(
            dst.size(), [&](size_t b, size_t e) { std::memcpy(dst.data() + b, src.data() + b, e - b); }, threads);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(dst.size()) * state.iterations());
}
BENCHMARK(BM_Anchor_Memcpy)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace BenchAnchors
