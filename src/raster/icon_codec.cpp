// Icons: the directory is checked here, the first image is decoded by the image library's icon
// reader.
#include "raster/byte_reader.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "raster/qt_codecs.h"

namespace mien {

namespace {

constexpr std::uint64_t kDirectoryHeaderSize = 6;
constexpr std::uint64_t kDirectoryEntrySize = 16;
constexpr std::uint16_t kIconType = 1;
// Icon images are at most 256 pixels a side; PNG images inside an icon are allowed more room,
// but nothing a decoder would need much memory for.
constexpr std::int64_t kMaxIconSide = 1024;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(const ByteReader& in, std::uint64_t offset) {
    if (!in.has(offset, sizeof kPngSignature)) return false;
    for (std::size_t i = 0; i < sizeof kPngSignature; ++i)
        if (in.data()[offset + i] != kPngSignature[i]) return false;
    return true;
}

std::uint32_t bigEndian32(const ByteReader& in, std::uint64_t offset) {
    const std::uint32_t little = in.u32(offset);
    return __builtin_bswap32(little);
}

void checkSide(std::int64_t side, const ByteReader& in) {
    if (side <= 0 || side > kMaxIconSide) in.fail();
}

// The image an entry points at: a PNG stream (IHDR width and height) or a DIB whose info header
// gives the width and twice the height (colour rows, then the mask rows).
void checkImage(const ByteReader& in, std::uint64_t offset) {
    if (isPng(in, offset)) {
        checkSide(bigEndian32(in, offset + 16), in);
        checkSide(bigEndian32(in, offset + 20), in);
        return;
    }
    if (in.u32(offset) < 40) in.fail();
    checkSide(in.i32(offset + 4), in);
    checkSide(std::int64_t(in.i32(offset + 8)) / 2, in);
    const std::uint16_t bitCount = in.u16(offset + 14);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        in.fail();
}

void checkDirectory(const ByteReader& in) {
    if (in.u16(0) != 0 || in.u16(2) != kIconType) in.fail();
    const std::uint64_t count = in.u16(4);
    const std::uint64_t directoryEnd = kDirectoryHeaderSize + count * kDirectoryEntrySize;
    if (count == 0) in.fail();
    in.require(0, directoryEnd);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = kDirectoryHeaderSize + i * kDirectoryEntrySize;
        const std::uint64_t bytes = in.u32(entry + 8);
        const std::uint64_t offset = in.u32(entry + 12);
        if (bytes == 0 || offset < directoryEnd) in.fail();
        in.require(offset, bytes);
        checkImage(in, offset);
    }
}

}  // namespace

Icon decodeIcon(const std::uint8_t* data, std::size_t size) {
    const ByteReader in(data, size, msg::kIconNotValid);
    checkDirectory(in);
    Icon icon;
    if (!imageCodecs().decodeIcon(data, size, icon.width, icon.height, icon.argb)) in.fail();
    icon.fileBytes.assign(data, data + size);
    return icon;
}

}  // namespace mien
