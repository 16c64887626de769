#include "model/Parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Kelmora;

TEST(ParallelPool, ThreadCountFollowsAffinityAndLimit) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_GE(AvailableCpuCount(), 1u);
    EXPECT_LE(AvailableCpuCount(), static_cast<unsigned>(CPU_COUNT(&set)));
    {
        ThreadLimit one(1);
        EXPECT_EQ(DefaultThreadCount(), 1u);
        std::vector<std::pair<size_t, size_t>> chunks;
        ParallelForChunks(1000, [&](size_t b, size_t e) { chunks.emplace_back(b, e); });
        EXPECT_EQ(chunks, (std::vector<std::pair<size_t, size_t>>{{0, 1000}}));
    }
    EXPECT_EQ(DefaultThreadCount(), std::min(AvailableCpuCount(), 64u));
}

// The split is a function of count and threads alone, whatever the pool runs.
TEST(ParallelPool, ChunksAreFixedByCountAndThreads) {
    std::mutex m;
    std::vector<std::pair<size_t, size_t>> chunks;
    ParallelForChunks(10, [&](size_t b, size_t e) {
        std::lock_guard lock(m);
        chunks.emplace_back(b, e);
    }, 4);
    std::sort(chunks.begin(), chunks.end());
    EXPECT_EQ(chunks, (std::vector<std::pair<size_t, size_t>>{{0, 3}, {3, 6}, {6, 9}, {9, 10}}));
}

// A loop inside a loop runs to the end (the pool's threads wait by working).
TEST(ParallelPool, NestedLoopsFinish) {
    std::vector<int> sums(8, 0);
    ParallelFor(8, [&](size_t i) {
        std::vector<int> inner(1000, 0);
        ParallelFor(inner.size(), [&](size_t k) { inner[k] = static_cast<int>(k); }, 4);
        for (int v : inner) sums[i] += v;
    }, 8);
    for (int s : sums) EXPECT_EQ(s, 999 * 1000 / 2);
}
