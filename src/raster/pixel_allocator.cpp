#include "raster/pixel_allocator.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "raster/memory_tuning.h"

namespace mien {

namespace {

using memory::kHugePage;
using memory::kKeptBytes;
using memory::kKeptCleanBytes;
using memory::kMappedBytes;
using memory::kMappedStep;

constexpr std::align_val_t kPixelAlignment = PixelAllocator<std::uint8_t>::kAlignment;

// Blocks of up to half a huge page are a power of two in size, so that a huge page is cut into
// whole blocks of one size with nothing left over (see mapFreshBlock).
std::size_t mappedSize(std::size_t bytes) {
    if (bytes <= kHugePage / 2) return std::bit_ceil(bytes);
    return (bytes + kMappedStep - 1) / kMappedStep * kMappedStep;
}

void* mapPages(std::size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

// A picture-sized block on huge pages costs a few page faults instead of thousands, and walking it
// column by column (the grids) does not miss the address cache at every column. Maps room for one
// huge page more than asked and gives back what lies before the first
// boundary and after the block.
void* mapHugeBlock(std::size_t bytes) {
    constexpr std::size_t kPage = 4096;
    if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
    const std::size_t size = (bytes + kPage - 1) / kPage * kPage;
    auto* room = static_cast<std::uint8_t*>(mapPages(size + kHugePage));
    const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(room) % kHugePage) % kHugePage;
    std::uint8_t* block = room + lead;
    if (lead != 0) munmap(room, lead);
    munmap(block + size, kHugePage - lead);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // a hint: where refused, the block keeps small pages
#endif
    return block;
}

// Fresh zeroed pages, made only when first touched.
void* mapBlock(std::size_t size) { return size >= kHugePage ? mapHugeBlock(size) : mapPages(size); }

// The same with every page made in one call.
void* mapPopulatedBlock(std::size_t size) {
    void* block = mapBlock(size);
#ifdef MADV_POPULATE_WRITE
    madvise(block, size, MADV_POPULATE_WRITE);  // where the system cannot, pages come on first touch
#endif
    return block;
}

// Freed mapped blocks, by size, shared by all threads.
class KeptBlocks {
public:
    // Room for as many blocks as can be kept, so that keeping one never allocates.
    explicit KeptBlocks(std::size_t mostBytes) : mostBytes_(mostBytes) {
        blocks_.reserve(mostBytes / kMappedBytes + 1);
    }

    void* take(std::size_t size) {
        std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(blocks_.begin(), blocks_.end(), [size](const Block& block) { return block.size == size; });
        if (found == blocks_.end()) return nullptr;
        void* start = found->start;
        keptBytes_ -= size;
        blocks_.erase(found);
        return start;
    }

    bool keep(void* start, std::size_t size) {
        std::lock_guard lock(mutex_);
        if (keptBytes_ + size > mostBytes_) return false;
        blocks_.push_back({start, size});
        keptBytes_ += size;
        return true;
    }

private:
    struct Block {
        void* start;
        std::size_t size;
    };
    const std::size_t mostBytes_;
    std::mutex mutex_;
    std::vector<Block> blocks_;
    std::size_t keptBytes_ = 0;
};

// Both live to the end of the process: storage freed while statics are destroyed still comes
// back here.
KeptBlocks& keptBlocks() {
    static KeptBlocks& kept = *new KeptBlocks(kKeptBytes);
    return kept;
}

// Zeroed blocks still all zeros, for the grids a batch makes and drops with every input's
// workbench (see memory_tuning.h).
KeptBlocks& cleanZeroedBlocks() {
    static KeptBlocks& kept = *new KeptBlocks(kKeptCleanBytes);
    return kept;
}

// A new block. One of up to half a huge page is cut from a huge page, and the rest of that page is
// kept as blocks of the same size (see memory_tuning.h for why).
void* mapFreshBlock(std::size_t size) {
    if (size > kHugePage / 2) return mapPopulatedBlock(size);
    auto* hugePage = static_cast<std::uint8_t*>(mapPopulatedBlock(kHugePage));
    for (std::size_t offset = size; offset < kHugePage; offset += size)
        if (!keptBlocks().keep(hugePage + offset, size)) munmap(hugePage + offset, size);
    return hugePage;
}

}  // namespace

void* allocatePixels(std::size_t bytes) {
    if (bytes < kMappedBytes) return ::operator new(bytes, kPixelAlignment);
    if (bytes > std::size_t(-1) - kMappedStep) throw std::bad_alloc();
    const std::size_t size = mappedSize(bytes);
    if (void* kept = keptBlocks().take(size)) return kept;
    return mapFreshBlock(size);
}

void freePixels(void* pixels, std::size_t bytes) noexcept {
    if (bytes < kMappedBytes) {
        ::operator delete(pixels, bytes, kPixelAlignment);
        return;
    }
    const std::size_t size = mappedSize(bytes);
    if (!keptBlocks().keep(pixels, size)) munmap(pixels, size);
}

void* allocateZeroed(std::size_t bytes) {
    if (bytes >= kMappedBytes) {
        if (void* kept = cleanZeroedBlocks().take(bytes)) return kept;
        return mapBlock(bytes);
    }
    void* storage = ::operator new(bytes, kPixelAlignment);
    std::memset(storage, 0, bytes);
    return storage;
}

void freeZeroed(void* storage, std::size_t bytes, bool written) noexcept {
    if (bytes < kMappedBytes) {
        ::operator delete(storage, bytes, kPixelAlignment);
        return;
    }
    if (written || !cleanZeroedBlocks().keep(storage, bytes)) munmap(storage, bytes);
}

}  // namespace mien
