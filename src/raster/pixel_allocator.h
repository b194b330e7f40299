#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace mien {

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
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// The allocator of grids that start all 0: each block is a mapping of its own, whose pages read as
// 0 and cost nothing until a cell on them is written, so a grid a command never touches (most
// commands touch none of the three) is neither cleared nor faulted in. Elements are left unset,
// that is 0 in a new block.
template <class T>
struct ZeroPageAllocator : PixelAllocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = ZeroPageAllocator<U>;
    };
    ZeroPageAllocator() = default;
    template <class U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* block = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t count) noexcept { ::munmap(block, count * sizeof(T)); }

    friend bool operator==(const ZeroPageAllocator&, const ZeroPageAllocator&) { return true; }
};

}  // namespace mien
