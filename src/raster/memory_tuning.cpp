/*
 * Sets the allocator to hold on to freed memory, and touches heap pages ahead of use so later
 * allocations meet fewer page faults.
 */
#include "raster/memory_tuning.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace mien::memory {

void keepFreedHeapMemory() {
    mallopt(M_MMAP_THRESHOLD, kHeapMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kHeapTrimThreshold);
    // With a single arena, memory freed by one thread can serve another.
    mallopt(M_ARENA_MAX, 1);
}

void prepareHeap(int threads) {
    const std::size_t bytes = std::min(std::size_t(threads) * kHeapPerThread, kMostPreparedHeap);
    void* block = std::malloc(bytes);
    if (!block) return;
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    // Start rounds up and end down, so only whole pages inside the block are populated.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) / kPage * kPage;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / kPage * kPage;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

}  // namespace mien::memory
