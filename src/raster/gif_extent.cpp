// How far a GIF's blocks go: the image library shows a GIF cut short as far as it goes, with the
// rest filled in, so the program walks the blocks to the trailer first.
#include <cstring>

#include "raster/photo_readers.h"

namespace mien {

namespace {

constexpr std::size_t kScreenEnd = 13;  // signature, version and the logical screen descriptor
constexpr std::size_t kImageDescriptorBytes = 10;
constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;

// The bytes of a colour table the flags announce (bit 7 set), else none.
std::size_t colourTableBytes(std::uint8_t flags) { return flags & 0x80 ? std::size_t(3) << ((flags & 7) + 1) : 0; }

// Steps over a chain of sub-blocks and the empty one that ends it; false when the data ends first.
bool skipSubBlocks(const std::uint8_t* data, std::size_t size, std::size_t& at) {
    while (at < size) {
        const std::size_t length = data[at++];
        if (length == 0) return true;
        at += length;
    }
    return false;
}

}  // namespace

bool isGif(const std::uint8_t* data, std::size_t size) {
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

bool gifEndsEarly(const std::uint8_t* data, std::size_t size) {
    if (size < kScreenEnd) return true;
    std::size_t at = kScreenEnd + colourTableBytes(data[10]);
    bool sawImage = false;
    while (at < size) {
        const std::uint8_t block = data[at];
        if (block == kTrailer) return !sawImage;
        if (block == kExtension) {
            at += 2;
        } else if (block == kImage) {
            if (size - at < kImageDescriptorBytes) return true;
            at += kImageDescriptorBytes + colourTableBytes(data[at + 9]) + 1;  // and the LZW code size
            sawImage = true;
        } else {
            return false;  // not a block: the image library says what is wrong
        }
        if (!skipSubBlocks(data, size, at)) return true;
    }
    return true;  // no trailer
}

}  // namespace mien
