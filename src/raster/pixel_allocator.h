#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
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
// grids, in a batch) costs next to nothing; freed with nothing `written`, such a block is kept
// for the next one of its size.
void* allocateZeroed(std::size_t bytes);
void freeZeroed(void* storage, std::size_t bytes, bool written) noexcept;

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

// `count` values of a plain type over zeroed storage, 0 until written. Every access that can write
// counts as writing (so does copying written values in): storage never written goes back as
// still all zeros, and a copy of it costs nothing.
template <class T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t count) : values_(allocate(count)), count_(count) {}
    ZeroedArray(const ZeroedArray& other) : ZeroedArray(other.count_) {
        if (!other.written_) return;
        std::memcpy(values_, other.values_, count_ * sizeof(T));
        written_ = true;
    }
    ZeroedArray(ZeroedArray&& other) noexcept
        : values_(std::exchange(other.values_, nullptr)),
          count_(std::exchange(other.count_, 0)),
          written_(std::exchange(other.written_, false)) {}
    ZeroedArray& operator=(ZeroedArray other) noexcept {
        std::swap(values_, other.values_);
        std::swap(count_, other.count_);
        std::swap(written_, other.written_);
        return *this;
    }
    ~ZeroedArray() {
        if (values_) freeZeroed(values_, count_ * sizeof(T), written_);
    }

    T* data() {
        written_ = true;
        return values_;
    }
    const T* data() const { return values_; }
    std::size_t size() const { return count_; }
    // False while every value is still 0.
    bool written() const { return written_; }

private:
    static T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateZeroed(count * sizeof(T)));
    }

    T* values_ = nullptr;
    std::size_t count_ = 0;
    bool written_ = false;
};

}  // namespace mien
