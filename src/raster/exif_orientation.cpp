// The EXIF orientation tag, and the picture turned upright by it.
#include "raster/exif_orientation.h"

#include <algorithm>
#include <cstring>

namespace mien {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::size_t kEntryBytes = 12;

// Reads the TIFF header's byte order once, then its numbers.
class TiffNumbers {
public:
    TiffNumbers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool readOrder() {
        if (size_ < 8) return false;
        if (data_[0] == 'I' && data_[1] == 'I') littleEndian_ = true;
        else if (data_[0] == 'M' && data_[1] == 'M') littleEndian_ = false;
        else return false;
        return number(2, 2) == 42;
    }

    // The unsigned number of `bytes` bytes (2 or 4) at the offset; 0 past the end.
    std::uint32_t number(std::size_t offset, std::size_t bytes) const {
        if (offset > size_ || size_ - offset < bytes) return 0;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint8_t byte = data_[offset + (littleEndian_ ? bytes - 1 - i : i)];
            value = (value << 8) | byte;
        }
        return value;
    }

    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool littleEndian_ = true;
};

// Where a pixel of the upright picture comes from: the stored pixel at first + x * alongX +
// y * alongY (byte offsets), for the upright picture's x and y.
struct SourceWalk {
    std::ptrdiff_t first;
    std::ptrdiff_t alongX;
    std::ptrdiff_t alongY;
};

SourceWalk walkFor(const Bitmap& stored, int orientation) {
    const std::ptrdiff_t stride = std::ptrdiff_t(stored.stride());
    const std::ptrdiff_t right = std::ptrdiff_t(stored.width() - 1) * 3;  // the last column
    const std::ptrdiff_t bottom = std::ptrdiff_t(stored.height() - 1) * stride;  // the last row
    switch (orientation) {
        case 2: return {right, -3, stride};
        case 3: return {right + bottom, -3, -stride};
        case 4: return {bottom, 3, -stride};
        case 5: return {0, stride, 3};
        case 6: return {bottom, -stride, 3};
        case 7: return {right + bottom, -stride, -3};
        case 8: return {right, stride, -3};
        default: return {0, 3, stride};
    }
}

}  // namespace

int exifOrientation(const std::uint8_t* tiff, std::size_t size) {
    TiffNumbers numbers(tiff, size);
    if (!numbers.readOrder()) return 1;
    const std::size_t directory = numbers.number(4, 4);
    const std::size_t entries = numbers.number(directory, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntryBytes;
        if (entry + kEntryBytes > numbers.size()) break;
        if (numbers.number(entry, 2) != kOrientationTag) continue;
        const std::uint32_t orientation = numbers.number(entry + 8, 2);
        return orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
    }
    return 1;
}

Bitmap turnedUpright(Bitmap stored, int orientation) {
    if (orientation < 2 || orientation > 8 || stored.empty()) return stored;
    const bool swaps = orientationSwapsSides(orientation);
    Bitmap upright = Bitmap::forOverwrite(swaps ? stored.height() : stored.width(),
                                          swaps ? stored.width() : stored.height());
    const SourceWalk walk = walkFor(stored, orientation);
    const std::uint8_t* source = stored.row(0);
    // Tiles small enough that the stored rows a tile reads stay in the cache.
    constexpr int kTile = 64;
    for (int top = 0; top < upright.height(); top += kTile)
        for (int left = 0; left < upright.width(); left += kTile)
            for (int y = top; y < std::min(top + kTile, upright.height()); ++y) {
                std::uint8_t* target = upright.row(y) + std::size_t(left) * 3;
                std::ptrdiff_t from = walk.first + y * walk.alongY + left * walk.alongX;
                for (int x = left; x < std::min(left + kTile, upright.width()); ++x, target += 3, from += walk.alongX)
                    std::memcpy(target, source + from, 3);
            }
    return upright;
}

}  // namespace mien
