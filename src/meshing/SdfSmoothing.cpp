// Taubin smoothing of the distance-field loft's mesh: passes of lambda and mu
// towards the mean of each vertex's distinct neighbours.
//
// The neighbour lists are built once. Each piece of vertices is then walked
// grouped by valence, so that the inner sum runs a fixed number of times
// (unrolled, no exit to mispredict) and consecutive vertices overlap in the
// processor; within a vertex the neighbours are summed in ascending order as
// always, x and y two at a time in SSE2 with the same IEEE operations, so the
// result does not depend on the grouping or on the threads.
#include "meshing/SdfLoftService.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <span>
#include <utility>

#include "model/OutputBuffers.h"
#include "model/Parallel.h"

namespace Kelmora::Services {

namespace {

// Vertices per piece: a piece's positions stay in a core's cache while its
// vertices are walked once per valence group.
constexpr size_t PieceVertices = 8192;
// Valences 0..MaxFixedValence have their own unrolled loop; longer lists
// share the last group.
constexpr uint32_t MaxFixedValence = 16;
constexpr size_t Groups = MaxFixedValence + 2;

inline size_t GroupOf(uint32_t valence) { return std::min<uint32_t>(valence, MaxFixedValence + 1); }

[[gnu::always_inline]] inline void MoveVertex(const double* src, double* dst, size_t i, __m128d sumXy, __m128d sumZ,
                                              __m128d inv, __m128d factor) {
    const __m128d sxy = _mm_loadu_pd(src + 3 * i);
    const __m128d sz = _mm_load_sd(src + 3 * i + 2);
    _mm_storeu_pd(dst + 3 * i, _mm_add_pd(sxy, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(sumXy, inv), sxy), factor)));
    _mm_store_sd(dst + 3 * i + 2, _mm_add_sd(sz, _mm_mul_sd(_mm_sub_sd(_mm_mul_sd(sumZ, inv), sz), factor)));
}

// The vertices order[0..count), each with V neighbours listed one after the other.
template <uint32_t V>
void SmoothGroup(const uint32_t* order, uint32_t count, const uint32_t* lists, const double* src, double* dst,
                 double factorValue) {
    const __m128d factor = _mm_set1_pd(factorValue);
    const __m128d inv = _mm_set1_pd(1.0 / static_cast<double>(V));
    for (uint32_t r = 0; r < count; ++r, lists += V) {
        __m128d xy = _mm_setzero_pd(), z = _mm_setzero_pd();
#pragma GCC unroll 16
        for (uint32_t k = 0; k < V; ++k) {
            const double* p = src + 3 * static_cast<size_t>(lists[k]);
            xy = _mm_add_pd(xy, _mm_loadu_pd(p));
            z = _mm_add_sd(z, _mm_load_sd(p + 2));
        }
        MoveVertex(src, dst, order[r], xy, z, inv, factor);
    }
}

using GroupKernel = void (*)(const uint32_t*, uint32_t, const uint32_t*, const double*, double*, double);

template <uint32_t... V>
constexpr std::array<GroupKernel, sizeof...(V)> KernelTable(std::integer_sequence<uint32_t, V...>) {
    return {&SmoothGroup<V + 1>...};
}
// Kernels for valences 1..MaxFixedValence.
constexpr auto Kernels = KernelTable(std::make_integer_sequence<uint32_t, MaxFixedValence>{});

}  // namespace

std::vector<double> SdfLoftService::LaplacianSmooth(std::vector<double> vertices,
                                                    const std::vector<uint32_t>& indices, int iterations,
                                                    double lambda, std::span<std::byte> spare) {
    const size_t n = vertices.size() / 3;
    if (n < 4) return vertices;
    if (indices.size() % 3 != 0) throw std::invalid_argument("The index array does not hold whole triangles.");
    for (uint32_t v : indices)
        if (v >= n) throw std::invalid_argument("A triangle names a vertex that does not exist.");
    if (iterations <= 0) return vertices;

    // Each vertex's distinct neighbours, sorted, at all + start[v], first[v + 1] of them
    // (then summed to offsets). The buffers are written whole, so none is cleared first;
    // the gathered lists' memory holds the second set of positions later on (bytes, so
    // that it may hold either).
    std::vector<uint32_t> start(n + 1, 0);
    std::vector<uint32_t> first(n + 1, 0);
    std::unique_ptr<std::byte[]> allBuffer;
    uint32_t* all = nullptr;
    const size_t triangles = indices.size() / 3;
    auto allocate = [&](size_t entries) {
        const size_t allBytes = std::max(entries * sizeof(uint32_t), vertices.size() * sizeof(double));
        allBuffer.reset(new std::byte[allBytes]);
        AdviseHugePages(allBuffer.get(), allBytes);
        all = reinterpret_cast<uint32_t*>(allBuffer.get());
    };
    // One thread: each neighbour goes straight into its sorted place, unless there
    // already. A vertex whose triangles make a fan has at most one neighbour more than
    // triangles, so the lists take about half the memory of gathering every corner
    // twice and need no sort. A list that would outgrow that (a vertex where the
    // surface pinches, a degenerate triangle) sends the build down the general way.
    auto insertLists = [&]() {
        for (uint32_t v : indices) ++start[v + 1];
        for (size_t i = 0; i < n; ++i) start[i + 1] += start[i] + 1;
        allocate(start[n]);
        bool fits = true;
        auto put = [&](uint32_t v, uint32_t x) {
            uint32_t* list = all + start[v];
            const uint32_t count = first[v + 1];
            uint32_t j = count;
            while (j > 0 && list[j - 1] > x) --j;
            if (j > 0 && list[j - 1] == x) return;
            if (count == start[v + 1] - start[v]) {
                fits = false;
                return;
            }
            for (uint32_t m = count; m > j; --m) list[m] = list[m - 1];
            list[j] = x;
            first[v + 1] = count + 1;
        };
        for (size_t t = 0; t < triangles && fits; ++t) {
            const uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
            put(a, b);
            put(a, c);
            put(b, a);
            put(b, c);
            put(c, a);
            put(c, b);
        }
        return fits;
    };
    // The general way: every corner's two others gathered in parallel (the order within
    // a list does not matter), then each list sorted and its repeats dropped. One thread
    // counts without atomic operations (locked, they cost several times a plain add).
    auto gatherLists = [&]() {
        const bool shared = DefaultThreadCount() > 1;
        auto bump = [shared](uint32_t& counter, uint32_t by) {
            if (!shared) return std::exchange(counter, counter + by);
            return std::atomic_ref<uint32_t>(counter).fetch_add(by, std::memory_order_relaxed);
        };
        ParallelForChunks(indices.size(), [&](size_t b, size_t e) {
            for (size_t k = b; k < e; ++k) bump(start[indices[k] + 1], 2);
        }, 0, 65536);
        for (size_t i = 0; i < n; ++i) start[i + 1] += start[i];
        std::unique_ptr<uint32_t[]> fill(new uint32_t[n]);
        std::copy(start.begin(), start.end() - 1, fill.get());
        allBuffer.reset();
        allocate(start[n]);
        ParallelForChunks(triangles, [&](size_t b, size_t e) {
            auto put = [&](uint32_t v, uint32_t x, uint32_t y) {
                const uint32_t at = bump(fill[v], 2);
                all[at] = x;
                all[at + 1] = y;
            };
            for (size_t t = b; t < e; ++t) {
                uint32_t a = indices[3 * t], bb = indices[3 * t + 1], c = indices[3 * t + 2];
                put(a, bb, c);
                put(bb, a, c);
                put(c, a, bb);
            }
        }, 0, 65536);
        fill.reset();
        ParallelForChunks(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                uint32_t* lo = all + start[i];
                uint32_t* hi = all + start[i + 1];
                std::sort(lo, hi);
                first[i + 1] = static_cast<uint32_t>(std::unique(lo, hi) - lo);
            }
        }, 0, 4096);
    };
    if (DefaultThreadCount() > 1) {
        gatherLists();
    } else if (!insertLists()) {
        std::fill(start.begin(), start.end(), 0u);
        std::fill(first.begin(), first.end(), 0u);
        gatherLists();
    }
    for (size_t i = 0; i < n; ++i) first[i + 1] += first[i];

    // Per piece: its vertices grouped by valence (order), their lists packed
    // in that order from the piece's first list on, and the group sizes.
    const size_t pieces = (n + PieceVertices - 1) / PieceVertices;
    std::unique_ptr<uint32_t[]> order(new uint32_t[n]);
    const size_t listBytes = std::max<size_t>(first[n], 1) * sizeof(uint32_t);
    std::unique_ptr<std::byte[]> ownLists;
    if (spare.size() < listBytes) ownLists.reset(new std::byte[listBytes]);
    uint32_t* const lists = reinterpret_cast<uint32_t*>(ownLists ? ownLists.get() : spare.data());
    std::unique_ptr<uint32_t[]> groupSizes(new uint32_t[pieces * Groups]);
    std::unique_ptr<uint32_t[]> reachOf(new uint32_t[pieces]);
    if (ownLists) AdviseHugePages(lists, listBytes);
    ParallelForPieces(pieces, 1, [&](size_t pb, size_t pe) {
        for (size_t piece = pb; piece < pe; ++piece) {
            const size_t b = piece * PieceVertices, e = std::min(n, b + PieceVertices);
            uint32_t* sizes = groupSizes.get() + piece * Groups;
            std::fill(sizes, sizes + Groups, 0u);
            for (size_t i = b; i < e; ++i) ++sizes[GroupOf(first[i + 1] - first[i])];
            uint32_t at[Groups];
            for (size_t g = 0, s = b; g < Groups; ++g) {
                at[g] = static_cast<uint32_t>(s);
                s += sizes[g];
            }
            for (size_t i = b; i < e; ++i) order[at[GroupOf(first[i + 1] - first[i])]++] = static_cast<uint32_t>(i);
            uint32_t* out = lists + first[b];
            uint32_t reach = 0;
            for (size_t s = b; s < e; ++s) {
                const uint32_t v = order[s];
                const uint32_t* list = all + start[v];
                const uint32_t count = first[v + 1] - first[v];
                // Sorted: the first and the last are the farthest.
                if (count > 0) reach = std::max({reach, v > list[0] ? v - list[0] : 0u, list[count - 1] > v ? list[count - 1] - v : 0u});
                out = std::copy(list, list + count, out);
            }
            reachOf[piece] = reach;
        }
    });
    // How many pieces away a vertex's farthest neighbour lies, at most.
    const size_t reach = *std::max_element(reachOf.get(), reachOf.get() + pieces);
    const size_t lag = (reach + PieceVertices - 1) / PieceVertices;
    std::vector<uint32_t>().swap(start);

    double* const scratch = reinterpret_cast<double*>(allBuffer.get());
    double* const positions = vertices.data();
    // One pass over one piece: dst = src moved by factor towards the neighbours' mean.
    auto smoothPiece = [&](size_t piece, const double* src, double* dst, double factorValue) {
        const uint32_t* sizes = groupSizes.get() + piece * Groups;
        const uint32_t* o = order.get() + piece * PieceVertices;
        const uint32_t* l = lists + first[piece * PieceVertices];
        // No neighbours: the vertex stays.
        for (uint32_t r = 0; r < sizes[0]; ++r) {
            const size_t i = o[r];
            std::copy(src + 3 * i, src + 3 * i + 3, dst + 3 * i);
        }
        o += sizes[0];
        for (uint32_t v = 1; v <= MaxFixedValence; ++v) {
            if (sizes[v] == 0) continue;
            Kernels[v - 1](o, sizes[v], l, src, dst, factorValue);
            o += sizes[v];
            l += static_cast<size_t>(sizes[v]) * v;
        }
        const __m128d factor = _mm_set1_pd(factorValue);
        for (uint32_t r = 0; r < sizes[MaxFixedValence + 1]; ++r) {
            const size_t i = o[r];
            const uint32_t valence = first[i + 1] - first[i];
            __m128d xy = _mm_setzero_pd(), z = _mm_setzero_pd();
            for (uint32_t k = 0; k < valence; ++k) {
                const double* p = src + 3 * static_cast<size_t>(l[k]);
                xy = _mm_add_pd(xy, _mm_loadu_pd(p));
                z = _mm_add_sd(z, _mm_load_sd(p + 2));
            }
            l += valence;
            MoveVertex(src, dst, i, xy, z, _mm_set1_pd(1.0 / static_cast<double>(valence)), factor);
        }
    };

    // Each iteration's two passes run in one sweep over a run of pieces: the
    // mu pass follows the lambda pass `lag` pieces behind, where all it reads
    // is written and nothing the lambda pass still reads is overwritten, and
    // finds the lambda results still in cache. Runs go to threads as they come
    // free (one a thread); at a border between runs the mu pass waits for both sides' lambda
    // pass (the pieces within `lag` of the border, done after the sweeps).
    const size_t runCount = std::min<size_t>(pieces, DefaultThreadCount());
    auto runStart = [&](size_t run) { return run * pieces / runCount; };
    auto sweepsWithRun = [&](size_t piece, size_t run) {
        const size_t b = runStart(run), e = runStart(run + 1);
        return (run == 0 || piece >= b + lag) && (run + 1 == runCount || piece + lag < e);
    };
    std::unique_ptr<uint32_t[]> later(new uint32_t[pieces]);
    size_t laterCount = 0;
    for (size_t run = 0; run < runCount; ++run)
        for (size_t piece = runStart(run); piece < runStart(run + 1); ++piece)
            if (!sweepsWithRun(piece, run)) later[laterCount++] = static_cast<uint32_t>(piece);
    const double mu = -lambda - 0.03;
    auto iteration = [&]() {
        ParallelForPieces(runCount, 1, [&](size_t rb, size_t re) {
            for (size_t run = rb; run < re; ++run) {
                const size_t b = runStart(run), e = runStart(run + 1);
                for (size_t piece = b; piece < e + lag; ++piece) {
                    if (piece < e) smoothPiece(piece, positions, scratch, lambda);
                    if (piece >= b + lag && sweepsWithRun(piece - lag, run))
                        smoothPiece(piece - lag, scratch, positions, mu);
                }
            }
        });
        ParallelForPieces(laterCount, 1, [&](size_t b, size_t e) {
            for (size_t k = b; k < e; ++k) smoothPiece(later[k], scratch, positions, mu);
        });
    };
    for (int it = 0; it < iterations; ++it) iteration();
    return vertices;
}

}  // namespace Kelmora::Services
