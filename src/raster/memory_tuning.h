#pragma once
// How this program holds its memory, in one place: the sizes the pixel allocator maps, keeps and
// cuts from huge pages, and what mien-cli asks of the C library's heap. Every figure below was
// measured on the project's 2-core virtual machine with `mien-cli gray` on 200 grey 640 x 480
// photographs (in memory, interleaved rounds of the build before and after, medians):
//
// - A page met for the first time costs about 11 us; made in one call with the rest of its block,
//   under 1 us. Buffers mapped with their pages made at once and kept for the next buffer of their
//   size took the batch from about 0.7 s to 0.4 s with -j 1.
// - Even a page made beforehand costs about 5.6 us when first met here (8 MB: 11-12 ms for the
//   first write, 0.25 ms for the second), while a huge page costs that once (0.24 ms). Cutting
//   blocks of up to 1 MiB from huge pages took one photograph from 16.4 to 9.0 ms, the batch
//   -j 1 221 -> 212 ms, -j 2 139 -> 129 ms.
// - The working frame (240 x 320, 225 KiB) taken from the heap: the frames of inputs worked on side
//   by side no longer fitted back into the pieces the heap had left, and each went to memory not
//   touched for a long time. As a kept mapped block: -j 1 198 -> 180 ms, -j 2 131 -> 110 ms.
// - A batch makes and drops three 640 x 480 grids an input that most commands never write: mapping
//   and unmapping them was six system calls an input, and two workers waited for each other.
// - A thread's own heap goes back to the system each time it empties, which a batch's file buffers
//   make happen after every input: with one heap for all threads the page faults of the batch with
//   -j 2 went from about 10 600 to 9 000, the run from 0.33 to 0.28 s.
// - The heap pages the threads' file buffers will take, made in one call before the batch: page
//   faults -j 1 from about 4 800 to 1 200, -j 2 from about 9 200 to 2 900.
//
// Sanitizer builds keep every pixel buffer on the checked heap, where a stray access is caught.
#include <cstddef>

namespace mien::memory {

// Pixel buffers from this size on are mapped blocks kept for reuse; the working frame is above it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kMappedBytes = std::size_t(-1);
#else
inline constexpr std::size_t kMappedBytes = std::size_t(128) << 10;
#endif
// Blocks from this size on start on a huge-page boundary and ask for huge pages; blocks of up to
// half of it are cut from one.
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Mapped blocks of more than half a huge page are whole multiples of this, so that a freed block
// fits requests of nearly its size.
inline constexpr std::size_t kMappedStep = std::size_t(64) << 10;
// Freed pixel blocks kept for reuse, in all; a larger one is given back at once.
inline constexpr std::size_t kKeptBytes = std::size_t(64) << 20;
// Zeroed blocks nothing was written to, kept as they are: the three grids of two workbenches at
// their starting size.
inline constexpr std::size_t kKeptCleanBytes = std::size_t(8) << 20;

// The heap: blocks this large still get pages of their own; freed memory is given back to the
// system only above the trim size.
inline constexpr int kHeapMapThreshold = 32 << 20;
inline constexpr int kHeapTrimThreshold = 256 << 20;
// What one thread's heap buffers for an input (a photograph's file, its result's bytes) come to,
// and the most made beforehand for all threads: below kHeapMapThreshold, so the block is cut
// from the heap and goes back to it.
inline constexpr std::size_t kHeapPerThread = std::size_t(4) << 20;
inline constexpr std::size_t kMostPreparedHeap = std::size_t(24) << 20;

// For a program that runs batches, called first thing: freed heap memory stays with the process
// for the next input instead of going back to the system, which would hand it out again as fresh
// pages to be faulted in and zeroed, and all threads share one heap.
void keepFreedHeapMemory();

// Makes the heap pages that `threads` threads' buffers (a photograph's whole file, a decoded
// image, a result's bytes) will take, in one call, and gives them back to the heap, which keeps
// them: the buffers are then cut from pages that exist. Pixel buffers and BMP files read and
// written by rows take no heap memory of that size.
void prepareHeap(int threads);

}  // namespace mien::memory
