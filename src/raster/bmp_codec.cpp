// Windows BMP reading (every depth and compression in common use, always converted to 24 bits;
// a 1-bit file leaves its bitmap marked monochrome) and 24-bit writing.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <span>

#include "raster/byte_reader.h"
#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kCoreHeaderSize = 12;
constexpr std::uint64_t kInfoHeaderSize = 40;

// One colour channel of a 16- or 32-bit pixel: a contiguous run of bits, widened to 8 bits by
// repeating its pattern (5 bits 0..31 give 0..255).
struct ChannelMask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    static ChannelMask from(std::uint32_t mask, const ByteReader& in) {
        ChannelMask m;
        if (mask == 0) return m;
        m.mask = mask;
        m.shift = std::countr_zero(mask);
        const std::uint32_t run = mask >> m.shift;
        if ((run & (run + 1)) != 0) in.fail();  // bits must be contiguous
        m.bits = std::popcount(run);
        return m;
    }

    std::uint8_t of(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8) return std::uint8_t(value >> (bits - 8));
        std::uint32_t widened = 0;
        int filled = 0;
        for (; filled < 8; filled += bits) widened = widened << bits | value;
        return std::uint8_t(widened >> (filled - 8));
    }
};

struct BgrEntry {
    std::uint8_t b = 0, g = 0, r = 0;
};

struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint64_t dataOffset = 0;
    std::vector<BgrEntry> palette;  // may be shorter than the depth allows; missing entries are black
    ChannelMask red, green, blue;
};

bool depthAllowed(std::uint32_t compression, int bitCount, bool topDown) {
    switch (compression) {
        case kRgb: return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                          bitCount == 24 || bitCount == 32;
        case kRle8: return bitCount == 8 && !topDown;
        case kRle4: return bitCount == 4 && !topDown;
        case kBitFields:
        case kAlphaBitFields: return bitCount == 16 || bitCount == 32;
        default: return false;
    }
}

bool dimensionsAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxBitmapPixels;
}

void checkDimensions(std::int64_t width, std::int64_t height, const ByteReader& in) {
    if (!dimensionsAllowed(width, height)) in.fail();
}

// The sizes of the info headers (the 12-byte core header aside) that files carry.
bool isInfoHeaderSize(std::uint64_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The bytes of each stored row: its pixels padded to a whole number of 4 bytes.
std::uint64_t storedRowBytes(std::int64_t width, int bitCount) {
    return (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
}

void readDefaultMasks(BmpLayout& layout, const ByteReader& in) {
    if (layout.bitCount == 16) {
        layout.red = ChannelMask::from(0x7C00, in);
        layout.green = ChannelMask::from(0x03E0, in);
        layout.blue = ChannelMask::from(0x001F, in);
    } else {
        layout.red = ChannelMask::from(0xFF0000, in);
        layout.green = ChannelMask::from(0x00FF00, in);
        layout.blue = ChannelMask::from(0x0000FF, in);
    }
}

void readMasksAt(BmpLayout& layout, std::uint64_t offset, const ByteReader& in) {
    layout.red = ChannelMask::from(in.u32(offset), in);
    layout.green = ChannelMask::from(in.u32(offset + 4), in);
    layout.blue = ChannelMask::from(in.u32(offset + 8), in);
}

// Reads the palette that starts at `offset`: `declared` entries (0: as many as the depth
// allows), never past the start of the pixel data, which some writers place right after a
// short palette. Called once the pixel data is known to start at or after `offset`.
void readPalette(BmpLayout& layout, std::uint64_t offset, std::uint64_t entrySize,
                 std::uint64_t declared, const ByteReader& in) {
    const std::uint64_t full = std::uint64_t(1) << layout.bitCount;
    if (declared > full) in.fail();
    const std::uint64_t room = (layout.dataOffset - offset) / entrySize;
    const std::uint64_t count = std::min(declared == 0 ? full : declared, room);
    in.require(offset, count * entrySize);
    layout.palette.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = in.data() + offset + i * entrySize;
        layout.palette[i] = {e[0], e[1], e[2]};
    }
}

BmpLayout readLayout(const ByteReader& in) {
    if (in.u8(0) != 'B' || in.u8(1) != 'M') in.fail();
    BmpLayout layout;
    layout.dataOffset = in.u32(10);
    const std::uint64_t headerSize = in.u32(14);
    in.require(kFileHeaderSize, headerSize);
    std::int64_t width, height;
    std::uint64_t paletteOffset = kFileHeaderSize + headerSize, entrySize, declaredColours = 0;
    if (headerSize == kCoreHeaderSize) {
        width = in.u16(18);
        height = in.u16(20);
        layout.bitCount = in.u16(24);
        entrySize = 3;
    } else if (isInfoHeaderSize(headerSize)) {
        width = in.i32(18);
        height = in.i32(22);
        layout.bitCount = in.u16(28);
        layout.compression = in.u32(30);
        declaredColours = in.u32(46);
        entrySize = 4;
    } else {
        in.fail();
    }
    layout.topDown = height < 0;
    height = height < 0 ? -height : height;
    checkDimensions(width, height, in);
    layout.width = int(width);
    layout.height = int(height);
    if (!depthAllowed(layout.compression, layout.bitCount, layout.topDown)) in.fail();

    const bool bitFields = layout.compression == kBitFields || layout.compression == kAlphaBitFields;
    if (bitFields && headerSize == kInfoHeaderSize) {
        readMasksAt(layout, paletteOffset, in);  // the masks follow a plain info header
        paletteOffset += layout.compression == kAlphaBitFields ? 16 : 12;
    } else if (bitFields) {
        readMasksAt(layout, kFileHeaderSize + kInfoHeaderSize, in);
    } else if (layout.bitCount == 16 || layout.bitCount == 32) {
        readDefaultMasks(layout, in);
    }
    if (layout.dataOffset < paletteOffset || layout.dataOffset >= in.size()) in.fail();
    if (layout.bitCount <= 8) readPalette(layout, paletteOffset, entrySize, declaredColours, in);
    return layout;
}

// The 24-bit colour of palette index `index`; black past the end of a short palette.
BgrEntry colourOf(const BmpLayout& layout, unsigned index) {
    return index < layout.palette.size() ? layout.palette[index] : BgrEntry{};
}

void put(std::uint8_t* pixel, BgrEntry c) {
    pixel[0] = c.b;
    pixel[1] = c.g;
    pixel[2] = c.r;
}

void decodeIndexedRow(const BmpLayout& layout, const std::uint8_t* src, std::uint8_t* dst) {
    const int bits = layout.bitCount;
    const unsigned perByte = 8 / unsigned(bits);
    const unsigned indexMask = (1u << bits) - 1;
    for (int x = 0; x < layout.width; ++x) {
        const unsigned slot = unsigned(x) % perByte;
        const unsigned shift = 8 - unsigned(bits) * (slot + 1);
        const unsigned index = (src[unsigned(x) / perByte] >> shift) & indexMask;
        put(dst + std::size_t(x) * 3, colourOf(layout, index));
    }
}

void decodeMaskedRow(const BmpLayout& layout, const std::uint8_t* src, std::uint8_t* dst) {
    const int bytes = layout.bitCount / 8;
    for (int x = 0; x < layout.width; ++x, src += bytes, dst += 3) {
        std::uint32_t pixel = 0;
        for (int i = 0; i < bytes; ++i) pixel |= std::uint32_t(src[i]) << (8 * i);
        dst[0] = layout.blue.of(pixel);
        dst[1] = layout.green.of(pixel);
        dst[2] = layout.red.of(pixel);
    }
}

// Rows 0, rowStep, 2 rowStep ... of the picture, counted from the top.
Bitmap decodeUncompressed(const BmpLayout& layout, const ByteReader& in, int rowStep = 1) {
    const std::uint64_t bitsPerRow = std::uint64_t(layout.width) * std::uint64_t(layout.bitCount);
    const std::uint64_t rowBytes = storedRowBytes(layout.width, layout.bitCount);
    // The last row's padding may be missing; its pixels may not.
    const std::uint64_t needed = rowBytes * std::uint64_t(layout.height - 1) + (bitsPerRow + 7) / 8;
    in.require(layout.dataOffset, needed);
    Bitmap bitmap = Bitmap::forOverwrite(layout.width, (layout.height + rowStep - 1) / rowStep);
    for (int row = 0; row < bitmap.height(); ++row) {
        const int top = row * rowStep;
        const int fileRow = layout.topDown ? top : layout.height - 1 - top;
        const std::uint8_t* src = in.data() + layout.dataOffset + rowBytes * std::uint64_t(fileRow);
        std::uint8_t* dst = bitmap.row(row);
        if (layout.bitCount == 24) std::memcpy(dst, src, std::size_t(layout.width) * 3);
        else if (layout.bitCount <= 8) decodeIndexedRow(layout, src, dst);
        else decodeMaskedRow(layout, src, dst);
    }
    return bitmap;
}

Bitmap everyNthRow(const Bitmap& bitmap, int rowStep) {
    Bitmap rows = Bitmap::forOverwrite(bitmap.width(), (bitmap.height() + rowStep - 1) / rowStep);
    for (int row = 0; row < rows.height(); ++row)
        std::memcpy(rows.row(row), bitmap.row(row * rowStep), std::size_t(bitmap.width()) * 3);
    return rows;
}

// A stretch of one run that lands inside the picture: `count` pixels from column `x` of bitmap
// row `row`.
struct RleSpan {
    int row = 0;
    int x = 0;
    unsigned count = 0;
};

// The command stream of BI_RLE8 and BI_RLE4 pixel data. walk() checks every command and hands
// each span that lands inside the picture to a painter, with the palette index of each of its
// pixels. Runs are cut at the right edge; a pixel beyond the last row, or a command cut off by the
// end of the file, makes the file invalid. Moving past the picture is allowed as long as nothing
// more is drawn. The stream ends at the end-of-bitmap code or with the file.
class RleStream {
public:
    RleStream(const BmpLayout& layout, const ByteReader& in)
        : layout_(layout), in_(in), pos_(layout.dataOffset) {}

    // paint(const RleSpan&, indexOf) where indexOf(i) is the palette index of the span's pixel i.
    template <class Paint>
    void walk(Paint&& paint) {
        while (in_.has(pos_, 2)) {
            const unsigned count = in_.u8(pos_), value = in_.u8(pos_ + 1);
            pos_ += 2;
            if (count > 0) encodedRun(count, value, paint);
            else if (value == 0) nextLine();
            else if (value == 1) return;
            else if (value == 2) delta();
            else absoluteRun(value, paint);
        }
        if (pos_ != in_.size()) in_.fail();  // a lone byte: a command cut short
    }

private:
    bool fourBit() const { return layout_.bitCount == 4; }

    // Index i of a run whose bytes hold one index (8-bit) or two (4-bit, high nibble first).
    unsigned indexIn(unsigned byte, unsigned i) const {
        if (!fourBit()) return byte;
        return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }

    // Moves past a run of `count` pixels starting at the current position; the part of it that
    // lies inside the row (possibly none) is returned.
    RleSpan advance(unsigned count) {
        if (y_ >= layout_.height) in_.fail();
        RleSpan span{layout_.height - 1 - int(y_), 0, 0};
        if (x_ < layout_.width) {
            span.x = int(x_);
            span.count = unsigned(std::min<std::int64_t>(count, layout_.width - x_));
        }
        x_ += count;
        return span;
    }

    template <class Paint>
    void encodedRun(unsigned count, unsigned value, Paint& paint) {
        const RleSpan span = advance(count);
        if (span.count > 0) paint(span, [&](unsigned i) { return indexIn(value, i); });
    }

    template <class Paint>
    void absoluteRun(unsigned count, Paint& paint) {
        const std::uint64_t bytes = fourBit() ? (count + 1) / 2 : count;
        in_.require(pos_, bytes);
        const std::uint8_t* src = in_.data() + pos_;
        const RleSpan span = advance(count);
        if (span.count > 0) paint(span, [&](unsigned i) { return indexIn(src[fourBit() ? i / 2 : i], i); });
        pos_ += std::min<std::uint64_t>((bytes + 1) & ~std::uint64_t(1), in_.size() - pos_);
    }

    void nextLine() {
        x_ = 0;
        ++y_;
    }

    void delta() {
        x_ += in_.u8(pos_);
        y_ += in_.u8(pos_ + 1);
        pos_ += 2;
    }

    const BmpLayout& layout_;
    const ByteReader& in_;
    std::uint64_t pos_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;  // counted from the bottom row, as the file stores them
};

void fill(Bitmap& bitmap, BgrEntry c) {
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) put(bitmap.row(y) + std::size_t(x) * 3, c);
}

// Run-length decoding of BI_RLE8 and BI_RLE4. The whole stream is checked before the bitmap is
// reserved, so a few bytes declaring a huge picture fail without touching memory. Pixels no
// command reaches keep palette entry 0.
Bitmap decodeRle(const BmpLayout& layout, const ByteReader& in) {
    RleStream(layout, in).walk([](const RleSpan&, auto) {});
    // A valid stream may draw only a corner of the picture, so its size is not bounded by the
    // data: what it can make us reserve is the kMaxBitmapPixels cap that checkDimensions
    // applied to the header.
    Bitmap bitmap(layout.width, layout.height);
    fill(bitmap, colourOf(layout, 0));
    RleStream(layout, in).walk([&](const RleSpan& span, auto indexOf) {
        std::uint8_t* dst = bitmap.row(span.row) + std::size_t(span.x) * 3;
        for (unsigned i = 0; i < span.count; ++i, dst += 3) put(dst, colourOf(layout, indexOf(i)));
    });
    return bitmap;
}

void putLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

}  // namespace

std::optional<PlainBmp24> plainBmp24Layout(std::span<const std::uint8_t, kBmpHeadBytes> head,
                                           std::uint64_t fileSize) {
    const ByteReader in(head.data(), head.size(), msg::kBitmapNotValid);
    const std::uint64_t headerSize = in.u32(14);
    if (in.u8(0) != 'B' || in.u8(1) != 'M' || !isInfoHeaderSize(headerSize) || in.u16(28) != 24 ||
        in.u32(30) != kRgb)
        return std::nullopt;
    const std::int64_t width = in.i32(18), storedHeight = in.i32(22);
    const std::int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    const std::uint64_t dataOffset = in.u32(10);
    // Every row whole, the last one's padding too, which decodeBmp does not insist on.
    if (!dimensionsAllowed(width, height) || dataOffset < kFileHeaderSize + headerSize ||
        dataOffset + storedRowBytes(width, 24) * std::uint64_t(height) > fileSize)
        return std::nullopt;
    return PlainBmp24{int(width), int(height), storedHeight < 0, dataOffset};
}

Bitmap decodeBmp(const std::uint8_t* data, std::size_t size) {
    const ByteReader in(data, size, msg::kBitmapNotValid);
    const BmpLayout layout = readLayout(in);
    if (layout.compression == kRle8 || layout.compression == kRle4) return decodeRle(layout, in);
    Bitmap bitmap = decodeUncompressed(layout, in);
    bitmap.monochrome = layout.bitCount == 1;
    return bitmap;
}

BmpRows decodeBmpRows(const std::uint8_t* data, std::size_t size, int mostRows) {
    const ByteReader in(data, size, msg::kBitmapNotValid);
    const BmpLayout layout = readLayout(in);
    const int rowStep = std::max(1, (layout.height + mostRows - 1) / std::max(1, mostRows));
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return {everyNthRow(decodeRle(layout, in), rowStep), layout.height, rowStep};
    return {decodeUncompressed(layout, in, rowStep), layout.height, rowStep};
}

namespace {

constexpr std::uint32_t kBmp24DataOffset = 54;
// Rows shorter than this are copied: a piece takes 16 bytes, and its padding as many again.
constexpr std::size_t kShortestRowPiece = 256;

void appendBmp24Header(std::vector<std::uint8_t>& out, const Bitmap& bitmap) {
    constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
    const std::uint32_t imageSize = std::uint32_t(bitmap.stride()) * std::uint32_t(bitmap.height());
    out.push_back('B');
    out.push_back('M');
    putLe32(out, kBmp24DataOffset + imageSize);
    putLe32(out, 0);
    putLe32(out, kBmp24DataOffset);
    putLe32(out, std::uint32_t(kInfoHeaderSize));
    putLe32(out, std::uint32_t(bitmap.width()));
    putLe32(out, std::uint32_t(bitmap.height()));
    putLe16(out, 1);   // planes
    putLe16(out, 24);  // bits per pixel
    putLe32(out, kRgb);
    putLe32(out, imageSize);
    putLe32(out, kPixelsPerMetre);
    putLe32(out, kPixelsPerMetre);
    putLe32(out, 0);  // colours used
    putLe32(out, 0);  // colours important
}

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const Bitmap& bitmap) {
    if (bitmap.empty()) return {};
    std::vector<std::uint8_t> out;
    out.reserve(kBmp24DataOffset + bitmap.stride() * std::size_t(bitmap.height()));
    appendBmp24Header(out, bitmap);
    const std::size_t pixelBytes = std::size_t(bitmap.width()) * 3;
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap.row(y);
        out.insert(out.end(), row, row + pixelBytes);
        out.insert(out.end(), bitmap.stride() - pixelBytes, std::uint8_t(0));
    }
    return out;
}

Bmp24Pieces::Bmp24Pieces(const Bitmap& bitmap) {
    if (bitmap.empty()) return;
    const std::size_t pixelBytes = std::size_t(bitmap.width()) * 3;
    if (pixelBytes < kShortestRowPiece) {
        bytes_ = encodeBmp24(bitmap);
        pieces_.emplace_back(bytes_);
        return;
    }
    static constexpr std::uint8_t kPadding[3] = {};
    const std::size_t padding = bitmap.stride() - pixelBytes;
    appendBmp24Header(bytes_, bitmap);
    pieces_.reserve(1 + (padding ? 2 : 1) * std::size_t(bitmap.height()));
    pieces_.emplace_back(bytes_);
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        pieces_.emplace_back(bitmap.row(y), pixelBytes);
        if (padding) pieces_.emplace_back(kPadding, padding);
    }
}

}  // namespace mien
