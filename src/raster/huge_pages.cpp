#include "raster/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace mien {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// Below this a buffer holds at most one whole huge page; the advice is not worth a call.
constexpr std::size_t kWorthAdvising = std::size_t(4) << 20;
}  // namespace

void adviseHugePages(void* begin, std::size_t bytes) {
    if (bytes < kWorthAdvising) return;
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t alignedFirst = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t alignedEnd = (first + bytes) & ~(kHugePage - 1);
    if (alignedEnd <= alignedFirst) return;
    madvise(reinterpret_cast<void*>(alignedFirst), alignedEnd - alignedFirst, MADV_HUGEPAGE);
}

}  // namespace mien
