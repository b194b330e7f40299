// Metafiles are kept as their bytes; only the header is read, for the picture's size in pixels
// at 96 dots per inch.
#include <cstdlib>

#include "raster/byte_reader.h"
#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint64_t kPlaceableHeaderSize = 22;
constexpr std::uint64_t kWmfHeaderSize = 18;
constexpr std::uint16_t kMetaEof = 0x0000;
constexpr std::uint16_t kMetaSetWindowExt = 0x020C;
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint64_t kEmfHeaderMinSize = 88;
constexpr std::int64_t kScreenDpi = 96;
constexpr std::int64_t kHundredthMmPerInch = 2540;

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// value * numerator / denominator rounded to the nearest integer, for value >= 0.
std::int64_t scaleRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

void checkWmfHeader(const ByteReader& in, std::uint64_t at) {
    const std::uint16_t type = in.u16(at);
    const std::uint16_t headerWords = in.u16(at + 2);
    const std::uint16_t version = in.u16(at + 4);
    if ((type != 1 && type != 2) || headerWords != kWmfHeaderSize / 2 ||
        (version != 0x0100 && version != 0x0300))
        in.fail();
}

// A placeable header gives a bounding box in logical units and the units per inch.
Size placeableSize(const ByteReader& in) {
    const std::int64_t left = in.i16(6), top = in.i16(8), right = in.i16(10), bottom = in.i16(12);
    const std::int64_t unitsPerInch = in.u16(14);
    if (unitsPerInch == 0) in.fail();
    return {scaleRounded(std::llabs(right - left), kScreenDpi, unitsPerInch),
            scaleRounded(std::llabs(bottom - top), kScreenDpi, unitsPerInch)};
}

// Without a placeable header a metafile states no size of its own; the first window extent it
// sets is played one logical unit per pixel, so that is taken as its size (none: 0 x 0).
Size windowExtentSize(const ByteReader& in) {
    std::uint64_t pos = kWmfHeaderSize;
    while (in.has(pos, 6)) {
        const std::uint64_t recordBytes = std::uint64_t(in.u32(pos)) * 2;
        const std::uint16_t function = in.u16(pos + 4);
        if (function == kMetaEof || recordBytes < 6) break;
        if (function == kMetaSetWindowExt) {
            const std::int64_t height = in.i16(pos + 6), width = in.i16(pos + 8);
            return {std::llabs(width), std::llabs(height)};
        }
        pos += recordBytes;
    }
    return {};
}

Size emfSize(const ByteReader& in) {
    if (in.u32(0) != kEmrHeader || in.u32(40) != kEmfSignature) in.fail();
    const std::uint64_t headerSize = in.u32(4);
    if (headerSize < kEmfHeaderMinSize) in.fail();
    in.require(0, headerSize);
    // The frame, in hundredths of a millimetre, is the picture's intended size; when it is empty
    // the device-unit bounds (inclusive) stand in.
    const std::int64_t frameWidth = std::int64_t(in.i32(32)) - in.i32(24);
    const std::int64_t frameHeight = std::int64_t(in.i32(36)) - in.i32(28);
    if (frameWidth > 0 && frameHeight > 0)
        return {scaleRounded(frameWidth, kScreenDpi, kHundredthMmPerInch),
                scaleRounded(frameHeight, kScreenDpi, kHundredthMmPerInch)};
    const std::int64_t boundsWidth = std::int64_t(in.i32(16)) - in.i32(8) + 1;
    const std::int64_t boundsHeight = std::int64_t(in.i32(20)) - in.i32(12) + 1;
    if (boundsWidth > 0 && boundsHeight > 0) return {boundsWidth, boundsHeight};
    return {};
}

// An enhanced metafile opens with its header record, which carries the " EMF" signature.
bool isEnhanced(const ByteReader& in) {
    return in.has(0, 44) && in.u32(0) == kEmrHeader && in.u32(40) == kEmfSignature;
}

Size wmfSize(const ByteReader& in) {
    if (in.has(0, 4) && in.u32(0) == kPlaceableKey) {
        checkWmfHeader(in, kPlaceableHeaderSize);
        return placeableSize(in);
    }
    checkWmfHeader(in, 0);
    return windowExtentSize(in);
}

}  // namespace

// ".wmf" and ".emf" name one kind of picture; either may hold either format.
Metafile decodeMetafile(const std::uint8_t* data, std::size_t size) {
    const ByteReader in(data, size, msg::kMetafileNotValid);
    const bool enhanced = isEnhanced(in);
    const Size picture = enhanced ? emfSize(in) : wmfSize(in);
    // The pane takes the picture's size, and a bitmap view may later fill it.
    if (picture.width > kMaxBitmapSide || picture.height > kMaxBitmapSide ||
        picture.width * picture.height > kMaxBitmapPixels)
        in.fail();
    Metafile metafile;
    metafile.width = int(picture.width);
    metafile.height = int(picture.height);
    metafile.enhanced = enhanced;
    metafile.fileBytes.assign(data, data + size);
    return metafile;
}

}  // namespace mien
