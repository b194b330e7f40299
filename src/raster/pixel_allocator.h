#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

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
    // Whole cache lines: a row or column that starts on a line boundary is stored line by line.
    static constexpr std::align_val_t kAlignment{64};
    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(count * sizeof(T), kAlignment));
    }
    void deallocate(T* values, std::size_t count) noexcept {
        ::operator delete(values, count * sizeof(T), kAlignment);
    }
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

}  // namespace mien
