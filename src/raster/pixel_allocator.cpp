#include "raster/pixel_allocator.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace mien {

namespace {

// Sanitizer builds keep every block on the checked heap, where a stray access is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMappedBytes = std::size_t(-1);
#else
// The working frame (240 x 320, 225 KiB) is above this. Taken from the heap, the frames of
// inputs worked on side by side did not fit back into the pieces the heap had left, so each
// one went to heap memory not touched for a long time, which every write had to fetch first.
constexpr std::size_t kMappedBytes = std::size_t(128) << 10;
#endif
// Mapped blocks of more than half a huge page are whole multiples of this, so that a freed block
// fits requests of nearly its size.
constexpr std::size_t kMappedStep = std::size_t(64) << 10;
// Freed blocks kept for reuse, in all; a larger one is given back at once.
constexpr std::size_t kKeptBytes = std::size_t(64) << 20;
// Zeroed blocks that nothing was written to, kept for reuse as they are: the three grids of two
// workbenches at their starting size.
constexpr std::size_t kKeptCleanBytes = std::size_t(8) << 20;

constexpr std::align_val_t kPixelAlignment = PixelAllocator<std::uint8_t>::kAlignment;

// Blocks this large start on a huge-page boundary and ask for huge pages: a picture-sized
// block then costs a few page faults instead of thousands, and walking it column by column
// (the grids) does not miss the address cache at every column.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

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

// Maps room for one huge page more than asked and gives back what lies before the first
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

// Zeroed blocks still all zeros. A batch makes and drops a workbench for every input, and with it
// grids that most commands never write: mapping and unmapping their blocks each time was six
// system calls an input, and two workers making them at once waited for each other.
KeptBlocks& cleanZeroedBlocks() {
    static KeptBlocks& kept = *new KeptBlocks(kKeptCleanBytes);
    return kept;
}

// A new block. One of up to half a huge page is cut from a huge page, and the rest of that page is
// kept as blocks of the same size: on some virtual machines a page met for the first time costs a
// few microseconds even when it was made beforehand, and a huge page costs that once.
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
