/*
 * Makes one pass over the indices, holding the current run in two locals that flush writes out
 * when the difference changes and once more at the end.
 */
#include "viewer_bridge/IndexRuns.h"

namespace Kelmora::Services {

namespace {
void AppendVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}
} // namespace

void EncodeIndexRuns(std::span<const uint32_t> indices, std::vector<uint8_t>& out) {
    out.clear();
    int64_t runValue = 0;
    uint64_t runLength = 0;
    auto flush = [&] {
        // Nothing is pending before the first index, and empty input writes nothing.
        if (runLength == 0) return;
        // Zigzag keeps small negative differences short: 0, -1, 1, -2 become 0, 1, 2, 3.
        AppendVarint(out, runValue < 0 ? (uint64_t(-runValue) << 1) - 1 : uint64_t(runValue) << 1);
        AppendVarint(out, runLength);
    };
    for (std::size_t k = 0; k < indices.size(); ++k) {
        int64_t d = int64_t(indices[k]) - (k >= IndexRunStride ? int64_t(indices[k - IndexRunStride]) : 0);
        if (runLength > 0 && d == runValue) {
            ++runLength;
            continue;
        }
        flush();
        runValue = d;
        runLength = 1;
    }
    flush();
}

} // namespace Kelmora::Services
