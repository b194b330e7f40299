#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace mien {

// Storage for pixels, aligned to 64 bytes. Blocks of an eighth of a megabyte and more are mapped
// with their pages made at once, which costs a fraction of meeting each page on first touch,
// and a freed one is kept for the next block of its size: a batch of photographs of one size
// reuses the same few blocks.
void* allocatePixels(std::size_t bytes);
void freePixels(void* pixels, std::size_t bytes) noexcept;

// Storage that reads as zeros before anything is written to it, aligned to 64 bytes. Blocks of an
// eighth of a megabyte and more are mapped with no page made, so that storage nobody writes (most
// grids, in a batch) costs next to nothing.
void* allocateZeroed(std::size_t bytes);
void freeZeroed(void* storage, std::size_t bytes) noexcept;

// The allocator of pixel buffers and grids: leaves elements unset where a vector would zero them,
// for pixels that are written before they are read.
template <class T>
struct PixelAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = PixelAllocator<U>;
    };
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}
    // Whole cache lines: a row or column that starts on a line boundary is stored line by line.
    static constexpr std::align_val_t kAlignment{64};
    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocatePixels(count * sizeof(T)));
    }
    void deallocate(T* values, std::size_t count) noexcept { freePixels(values, count * sizeof(T)); }
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// PixelAllocator over zeroed storage: a vector's value-initialised elements are 0 without being
// written.
template <class T>
struct ZeroedAllocator : PixelAllocator<T> {
    template <class U>
    struct rebind {
        using other = ZeroedAllocator<U>;
    };
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateZeroed(count * sizeof(T)));
    }
    void deallocate(T* values, std::size_t count) noexcept { freeZeroed(values, count * sizeof(T)); }
};

}  // namespace mien
