#pragma once
// Large output arrays written once. A resize would zero-fill new storage just
// before the loops overwrite it, so rows are produced in a small scratch that
// stays in the cache and appended from there; big buffers ask the kernel for
// transparent huge pages, which fault in far fewer, larger pieces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>

namespace Kelmora {

// Buffers from this size on ask for huge pages.
inline constexpr size_t HugePageBufferBytes = size_t{4} << 20;

// Asks for huge pages on the whole 2 MiB pages inside [data, data + bytes). A
// hint only: the kernel may ignore it, and nothing changes in the contents.
inline void AdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < HugePageBufferBytes) return;
    constexpr uintptr_t Page = uintptr_t{2} << 20;
    uintptr_t b = (reinterpret_cast<uintptr_t>(data) + Page - 1) & ~(Page - 1);
    uintptr_t e = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Page - 1);
    if (e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Reserves room for n elements; fresh large storage asks for huge pages. A
// buffer that already has the room (one reused from the last build) keeps it.
template <class T>
void ReserveOutput(std::vector<T>& v, size_t n) {
    if (v.capacity() >= n) return;
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// Appends n elements that fill(T* row) writes, through the reused scratch.
template <class T, class Fill>
void AppendRow(std::vector<T>& out, std::vector<T>& scratch, size_t n, Fill&& fill) {
    if (scratch.size() < n) scratch.resize(n);
    fill(scratch.data());
    out.insert(out.end(), scratch.data(), scratch.data() + n);
}

}  // namespace Kelmora
