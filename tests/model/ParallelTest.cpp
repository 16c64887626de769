#include "model/Parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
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

// Pieces cover the range once each, in fixed bounds; a throwing piece does not
// stop the others and the first error by piece order comes out.
TEST(ParallelPool, PiecesCoverTheRangeAndReportTheFirstError) {
    std::mutex m;
    std::vector<std::pair<size_t, size_t>> pieces;
    ParallelForPieces(10, 3, [&](size_t b, size_t e) {
        std::lock_guard lock(m);
        pieces.emplace_back(b, e);
    }, 4);
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(pieces, (std::vector<std::pair<size_t, size_t>>{{0, 3}, {3, 6}, {6, 9}, {9, 10}}));

    std::vector<int> ran(100, 0);
    try {
        ParallelForPieces(100, 10, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) ran[i] = 1;
            if (b == 70) throw std::runtime_error("seventy");
            if (b == 30) throw std::runtime_error("thirty");
        }, 8);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "thirty");
    }
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 1), 100);

    ThreadLimit one(1);
    pieces.clear();
    ParallelForPieces(10, 3, [&](size_t b, size_t e) { pieces.emplace_back(b, e); });
    EXPECT_EQ(pieces, (std::vector<std::pair<size_t, size_t>>{{0, 10}}));
}
