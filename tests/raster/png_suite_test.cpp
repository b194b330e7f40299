// PNG files of every colour type and bit depth, interlaced and not, of sizes from 1 x 1 up, with
// and without a transparent colour, written with libpng at test time from known samples (the
// set a PNG reader is usually tested with, made here), and damaged files that must be refused.
#include <gtest/gtest.h>

#include <QImage>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::failureOf;
using test_support::Bytes;

enum ColourType { kGrey = PNG_COLOR_TYPE_GRAY, kRgb = PNG_COLOR_TYPE_RGB, kPalette = PNG_COLOR_TYPE_PALETTE,
                  kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, kRgba = PNG_COLOR_TYPE_RGB_ALPHA };

int channelsOf(int colourType) {
    switch (colourType) {
        case kRgb: return 3;
        case kGreyAlpha: return 2;
        case kRgba: return 4;
        default: return 1;
    }
}

struct PngFile {
    int colourType;
    int depth;
    int width = 32;
    int height = 32;
    bool interlaced = false;
    bool transparentColour = false;  // a tRNS chunk: a grey level, an RGB colour or palette alphas
    bool gamma = false;              // a gAMA chunk, which readers leave unapplied
    int filter = PNG_ALL_FILTERS;
    int compression = 6;

    std::string name() const {
        return "type " + std::to_string(colourType) + ", " + std::to_string(depth) + " bits, " + std::to_string(width) +
               " x " + std::to_string(height) + (interlaced ? ", interlaced" : "") +
               (transparentColour ? ", tRNS" : "") + (gamma ? ", gAMA" : "") + ", filter " + std::to_string(filter) +
               ", level " + std::to_string(compression);
    }
};

int maxSample(int depth) { return (1 << depth) - 1; }

// The transparent colour of the tRNS files: in each channel a level whose high byte others share
// at 16 bits, so that a reader comparing after dropping the low byte sees it where it is not.
int transparentLevel(int depth, int channel) {
    return depth == 16 ? 0x2040 + channel * 0x2020 : (maxSample(depth) / 3 + channel) & maxSample(depth);
}

// The sample of channel c at (x, y). In tRNS files every fourth pixel is the transparent colour,
// and the next one differs from it only in one channel's lowest bits.
int sampleAt(const PngFile& file, int x, int y, int c) {
    const int top = maxSample(file.depth);
    if (file.transparentColour && file.colourType != kPalette) {
        if ((x + y) % 4 == 0) return transparentLevel(file.depth, c);
        if ((x + y) % 4 == 1) return transparentLevel(file.depth, c) ^ (c == (x % 3) % channelsOf(file.colourType) ? 1 : 0);
    }
    const std::uint32_t mixed = std::uint32_t(x * 7919 + y * 104729 + c * 31337) * 2654435761u;
    return int((mixed >> 8) % std::uint32_t(top + 1));
}

png_color paletteEntry(int index) {
    return {png_byte(index * 37), png_byte(255 - index * 11), png_byte(index * 101 + 7)};
}
int paletteAlpha(int index) { return (index * 53) & 0xFF; }

void packSample(std::vector<png_byte>& row, std::size_t& bit, int depth, int value) {
    if (depth == 16) {
        row[bit / 8] = png_byte(value >> 8);
        row[bit / 8 + 1] = png_byte(value);
    } else {
        row[bit / 8] |= png_byte(value << (8 - depth - int(bit % 8)));
    }
    bit += std::size_t(depth);
}

Bytes written(const PngFile& file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    png_set_write_fn(png, &out, [](png_structp p, png_bytep data, png_size_t length) {
        auto& bytes = *static_cast<Bytes*>(png_get_io_ptr(p));
        bytes.insert(bytes.end(), data, data + length);
    }, nullptr);
    png_set_IHDR(png, info, png_uint_32(file.width), png_uint_32(file.height), file.depth, file.colourType,
                 file.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, file.filter);
    png_set_compression_level(png, file.compression);
    const int entries = 1 << std::min(file.depth, 8);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    for (int i = 0; i < entries; ++i) {
        palette.push_back(paletteEntry(i));
        alphas.push_back(png_byte(paletteAlpha(i)));
    }
    if (file.colourType == kPalette) png_set_PLTE(png, info, palette.data(), entries);
    png_color_16 transparent{};
    transparent.gray = png_uint_16(transparentLevel(file.depth, 0));
    transparent.red = png_uint_16(transparentLevel(file.depth, 0));
    transparent.green = png_uint_16(transparentLevel(file.depth, 1));
    transparent.blue = png_uint_16(transparentLevel(file.depth, 2));
    if (file.transparentColour)
        png_set_tRNS(png, info, file.colourType == kPalette ? alphas.data() : nullptr,
                     file.colourType == kPalette ? entries - 1 : 0, &transparent);
    if (file.gamma) png_set_gAMA(png, info, 1.0);
    const std::size_t rowBytes = (std::size_t(file.width) * channelsOf(file.colourType) * file.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(std::size_t(file.height), std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < file.height; ++y) {
        std::size_t bit = 0;
        for (int x = 0; x < file.width; ++x)
            for (int c = 0; c < channelsOf(file.colourType); ++c)
                packSample(rows[std::size_t(y)], bit, file.depth, sampleAt(file, x, y, c));
        rowPointers.push_back(rows[std::size_t(y)].data());
    }
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- The reference: the samples as 8-bit levels over white ----

int level8(int sample, int depth) {
    if (depth == 16) return (sample * 255 + 32767) / 65535;
    return sample * 255 / maxSample(depth);
}

int overWhite(int channel, int alpha) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; }

bool isTransparentColour(const PngFile& file, int x, int y) {
    if (!file.transparentColour || file.colourType == kPalette) return false;
    for (int c = 0; c < channelsOf(file.colourType); ++c)
        if (sampleAt(file, x, y, c) != transparentLevel(file.depth, c)) return false;
    return true;
}

TColor expectedPixel(const PngFile& file, int x, int y) {
    const auto sample = [&](int c) { return level8(sampleAt(file, x, y, c), file.depth); };
    int red = 0, green = 0, blue = 0, alpha = 255;
    switch (file.colourType) {
        case kGrey: red = green = blue = sample(0); break;
        case kGreyAlpha: red = green = blue = sample(0), alpha = sample(1); break;
        case kRgb: red = sample(0), green = sample(1), blue = sample(2); break;
        case kRgba: red = sample(0), green = sample(1), blue = sample(2), alpha = sample(3); break;
        case kPalette: {
            const int index = sampleAt(file, x, y, 0);
            const png_color entry = paletteEntry(index);
            red = entry.red, green = entry.green, blue = entry.blue;
            const int transparentEntries = (1 << file.depth) - 1;
            if (file.transparentColour && index < transparentEntries) alpha = paletteAlpha(index);
            break;
        }
    }
    if (isTransparentColour(file, x, y)) alpha = 0;
    return rgb(overWhite(red, alpha), overWhite(green, alpha), overWhite(blue, alpha));
}

// The first pixel that differs from the reference by more than `tolerance` levels in a channel.
std::string firstDifference(const Bitmap& bitmap, const PngFile& file, int tolerance) {
    if (bitmap.width() != file.width || bitmap.height() != file.height)
        return "size " + std::to_string(bitmap.width()) + " x " + std::to_string(bitmap.height());
    for (int y = 0; y < file.height; ++y)
        for (int x = 0; x < file.width; ++x) {
            const TColor got = bitmap.pixel(x, y), want = expectedPixel(file, x, y);
            if (std::abs(redOf(got) - redOf(want)) > tolerance || std::abs(greenOf(got) - greenOf(want)) > tolerance ||
                std::abs(blueOf(got) - blueOf(want)) > tolerance)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

std::vector<PngFile> everyKind() {
    const std::pair<int, std::vector<int>> depths[] = {
        {kGrey, {1, 2, 4, 8, 16}}, {kRgb, {8, 16}}, {kPalette, {1, 2, 4, 8}}, {kGreyAlpha, {8, 16}}, {kRgba, {8, 16}}};
    std::vector<PngFile> files;
    for (const auto& [type, typeDepths] : depths)
        for (const int depth : typeDepths)
            for (const bool interlaced : {false, true}) {
                files.push_back({type, depth, 32, 32, interlaced});
                if (type == kGrey || type == kRgb || type == kPalette) files.push_back({type, depth, 32, 32, interlaced, true});
            }
    // Odd sizes, whose last byte of a row is part filled and whose interlace passes may be empty.
    for (const int side : {1, 2, 3, 5, 7, 9, 33, 39, 40})
        for (const bool interlaced : {false, true}) {
            files.push_back({kPalette, 1, side, side, interlaced});
            files.push_back({kRgb, 8, side, 40 - side + 1, interlaced});
        }
    for (const int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH})
        files.push_back({kRgba, 8, 32, 32, false, false, false, filter});
    for (const int level : {0, 9}) files.push_back({kGrey, 16, 32, 32, false, false, false, PNG_ALL_FILTERS, level});
    files.push_back({kRgb, 8, 32, 32, false, false, true});
    files.push_back({kGrey, 4, 32, 32, true, false, true});
    return files;
}

TEST(PngSuite, EveryKindDecodesToItsSamplesOverWhite) {
    for (const PngFile& file : everyKind()) {
        const Bytes bytes = written(file);
        const Bitmap bitmap = decodePhoto(bytes.data(), bytes.size());
        // 16-bit levels round to the nearest 8-bit one; nothing else may differ at all.
        EXPECT_EQ(firstDifference(bitmap, file, file.depth == 16 ? 1 : 0), "") << file.name();
    }
}

// The image library's decode gives the same pixels wherever it is right (it takes a 16-bit
// transparent colour by its high bytes alone); it cuts some 16-bit levels to 8 bits where they
// are rounded here.
TEST(PngSuite, PixelsAreTheImageLibrarysWhereItIsRight) {
    for (const PngFile& file : everyKind()) {
        if (file.depth == 16 && file.transparentColour) continue;
        const Bytes bytes = written(file);
        const Bitmap bitmap = decodePhoto(bytes.data(), bytes.size());
        const QImage qt = QImage::fromData(bytes.data(), int(bytes.size())).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(qt.size(), QSize(bitmap.width(), bitmap.height())) << file.name();
        const int tolerance = file.depth == 16 ? 1 : 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const QRgb p = qt.pixel(x, y);
                const int a = qAlpha(p);
                const TColor ours = bitmap.pixel(x, y);
                ASSERT_LE(std::abs(redOf(ours) - overWhite(qRed(p), a)), tolerance) << file.name() << " at " << x << "," << y;
                ASSERT_LE(std::abs(greenOf(ours) - overWhite(qGreen(p), a)), tolerance) << file.name() << " at " << x << "," << y;
                ASSERT_LE(std::abs(blueOf(ours) - overWhite(qBlue(p), a)), tolerance) << file.name() << " at " << x << "," << y;
            }
    }
}

// ---- Damaged files ----

std::size_t getBig32(const Bytes& bytes, std::size_t at) {
    return std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 | std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::uint32_t crcOf(const std::uint8_t* data, std::size_t size) { return std::uint32_t(crc32(0, data, uInt(size))); }

// The file with the chunk at `at` (its length field) given new data bytes from `offset` on, and
// its CRC fixed unless `keepCrc`.
Bytes patched(Bytes bytes, std::size_t at, std::size_t offset, const Bytes& data, bool keepCrc = false) {
    std::copy(data.begin(), data.end(), bytes.begin() + std::ptrdiff_t(at + 8 + offset));
    if (!keepCrc) {
        const std::size_t length = getBig32(bytes, at);
        const std::uint32_t crc = crcOf(bytes.data() + at + 4, length + 4);
        for (int i = 0; i < 4; ++i) bytes[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return bytes;
}

// The file without the chunks of the type.
Bytes without(const Bytes& bytes, const char* type) {
    Bytes out(bytes.begin(), bytes.begin() + 8);
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t end = at + 12 + getBig32(bytes, at);
        if (std::memcmp(bytes.data() + at + 4, type, 4) != 0) out.insert(out.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end));
        at = end;
    }
    return out;
}

TEST(PngSuite, DamagedFilesAreRefused) {
    const Bytes good = written({kGrey, 8});
    constexpr std::size_t kHeader = 8;  // IHDR's length field
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    const Case cases[] = {
        {"signature", badSignature},
        {"header CRC", patched(good, kHeader, 0, {0, 0, 0, 33}, true)},
        {"colour type 1", patched(good, kHeader, 9, {1})},
        {"bit depth 0", patched(good, kHeader, 8, {0})},
        {"bit depth 3", patched(good, kHeader, 8, {3})},
        {"no image data", without(good, "IDAT")},
        {"zero width", patched(good, kHeader, 0, {0, 0, 0, 0})},
    };
    for (const Case& c : cases) EXPECT_NE(failureOf([&] { decodePhoto(c.bytes.data(), c.bytes.size()); }), "") << c.name;
}

}  // namespace
}  // namespace mien
