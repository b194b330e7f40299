#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/pixel_allocator.h"

namespace mien {
namespace {

struct LiveBlock {
    std::uint8_t* start;
    std::size_t bytes;
    std::uint8_t mark;
};

// Blocks of many sizes live at once, several times as many of the small ones as fit in one huge
// page, then freed and taken again: every block is aligned, none overlaps another, and each still
// holds what was written to it after all the others were written.
TEST(PixelAllocator, BlocksLiveAtOnceAreDisjointAndKeepTheirBytes) {
    const std::vector<std::size_t> sizes = {
        1000, 128 << 10, (128 << 10) + 1, 200000, 256 << 10, 300000, 921654,
        1 << 20, (1 << 20) + 1, 1500000, 2 << 20, 2100000};
    for (int round = 0; round < 2; ++round) {
        std::vector<LiveBlock> live;
        for (const std::size_t bytes : sizes) {
            const int count = bytes <= (1 << 20) ? 17 : 3;
            for (int i = 0; i < count; ++i) {
                auto* start = static_cast<std::uint8_t*>(allocatePixels(bytes));
                const auto mark = std::uint8_t(live.size() * 7 + 1);
                std::memset(start, mark, bytes);
                live.push_back({start, bytes, mark});
            }
        }
        std::vector<LiveBlock> byAddress = live;
        std::sort(byAddress.begin(), byAddress.end(),
                  [](const LiveBlock& a, const LiveBlock& b) { return a.start < b.start; });
        for (std::size_t i = 0; i + 1 < byAddress.size(); ++i)
            EXPECT_LE(byAddress[i].start + byAddress[i].bytes, byAddress[i + 1].start)
                << "blocks of " << byAddress[i].bytes << " and " << byAddress[i + 1].bytes << " bytes";
        for (const LiveBlock& block : live) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.start) % 64, 0u) << block.bytes;
            const bool intact = std::all_of(block.start, block.start + block.bytes,
                                            [&](std::uint8_t byte) { return byte == block.mark; });
            EXPECT_TRUE(intact) << "block of " << block.bytes << " bytes, round " << round;
        }
        for (const LiveBlock& block : live) freePixels(block.start, block.bytes);
    }
}

// Zeroed storage reads as zeros even where the same addresses held pixels before.
TEST(PixelAllocator, ZeroedStorageReadsAsZerosAfterPixelsWereFreed) {
    for (const std::size_t bytes : {std::size_t(1000), std::size_t(256) << 10, std::size_t(3) << 20}) {
        void* pixels = allocatePixels(bytes);
        std::memset(pixels, 0xAB, bytes);
        freePixels(pixels, bytes);
        auto* zeroed = static_cast<std::uint8_t*>(allocateZeroed(bytes));
        EXPECT_TRUE(std::all_of(zeroed, zeroed + bytes, [](std::uint8_t byte) { return byte == 0; })) << bytes;
        freeZeroed(zeroed, bytes, false);
    }
}

// A zeroed block freed unwritten may be handed out again as it is; one freed written reads as
// zeros when its addresses come back.
TEST(PixelAllocator, ZeroedBlocksFreedWrittenComeBackAsZeros) {
    for (const std::size_t bytes : {std::size_t(1000), std::size_t(1228800), std::size_t(3) << 20}) {
        SCOPED_TRACE(bytes);
        auto* clean = static_cast<std::uint8_t*>(allocateZeroed(bytes));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(clean) % 64, 0u);
        freeZeroed(clean, bytes, false);
        auto* again = static_cast<std::uint8_t*>(allocateZeroed(bytes));
        EXPECT_TRUE(std::all_of(again, again + bytes, [](std::uint8_t byte) { return byte == 0; }));
        std::memset(again, 0x5A, bytes);
        freeZeroed(again, bytes, true);
        auto* fresh = static_cast<std::uint8_t*>(allocateZeroed(bytes));
        EXPECT_TRUE(std::all_of(fresh, fresh + bytes, [](std::uint8_t byte) { return byte == 0; }));
        freeZeroed(fresh, bytes, false);
    }
}

}  // namespace
}  // namespace mien
