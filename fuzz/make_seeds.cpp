// Writes the seed corpora of the fuzz targets: small valid files of every kind the decoders
// read, and working files as binarizing and installing the defaults make them.
//   fuzz_seeds CORPUS_ROOT   (the folder that holds one corpus folder per target)
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "imaging/binarize.h"
#include "imaging/paths.h"
#include "imaging/region_grow.h"
#include "imaging/workspace.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using mien::Bitmap;

using mien::test_support::put16;
using mien::test_support::put32;

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A picture with a little of everything: gradients, a skin tone, dark and light areas.
Bitmap samplePicture(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, mien::rgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    // Pictures of four pixels or fewer on a side go without the skin tone; the 5 x 3 seed is one
    // of them.
    if (width > 4 && height > 4) bitmap.setPixel(2, 2, mien::rgb(200, 150, 120));
    return bitmap;
}

// The defaults describe an uncompressed file with a 40-byte header. A negative height means the
// rows are stored top row first.
struct BmpHeader {
    int width, height, bitCount;
    std::uint32_t compression = 0;
    std::uint32_t headerSize = 40;
    std::uint32_t paletteBytes = 0;
};

Bytes bmpFile(const BmpHeader& h, const Bytes& afterHeader, const Bytes& pixels) {
    // Whatever follows the header, palette or masks, pushes the pixels back: a 256-entry palette
    // of 4-byte entries gives 14 + 40 + 1024 = 1078.
    const std::uint32_t dataOffset = 14 + h.headerSize + std::uint32_t(afterHeader.size());
    Bytes out = {'B', 'M'};
    put32(out, dataOffset + std::uint32_t(pixels.size()));
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, h.headerSize);
    // The 12-byte header has 16-bit dimensions and ends after the bit count, so compression and
    // the later fields must not be written.
    if (h.headerSize == 12) {
        put16(out, std::uint32_t(h.width));
        put16(out, std::uint32_t(h.height));
        put16(out, 1);
        put16(out, std::uint32_t(h.bitCount));
    } else {
        put32(out, std::uint32_t(h.width));
        // The cast keeps a negative height as two's complement: -2 is stored as 0xFFFFFFFE.
        put32(out, std::uint32_t(h.height));
        put16(out, 1);
        put16(out, std::uint32_t(h.bitCount));
        put32(out, h.compression);
        put32(out, std::uint32_t(pixels.size()));
        put32(out, 3780);
        put32(out, 3780);
        put32(out, 0);
        put32(out, 0);
        // The fields so far end at byte 54. A 40-byte header is complete there and stays as it is,
        // while a 124-byte one grows to 138 bytes.
        out.resize(14 + h.headerSize, 0);  // the rest of a longer header (masks, colour space)
    }
    append(out, afterHeader);
    append(out, pixels);
    return out;
}

// Needs at least two entries, since the level is divided by entries - 1. The third byte, red in a
// BMP, runs against the other two: two entries give 0, 0, 255 and 255, 255, 0.
Bytes greyPalette(int entries, int entrySize) {
    Bytes palette;
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t level = std::uint8_t(i * 255 / (entries - 1));
        palette.insert(palette.end(), {level, level, std::uint8_t(255 - level)});
        if (entrySize == 4) palette.push_back(0);
    }
    return palette;
}

// Rows of `bits`-deep indices, bottom row first, padded to 4 bytes.
Bytes indexedPixels(int width, int height, int bits) {
    // Rounds the row's bits up to whole 32-bit words: 9 pixels of 1 bit take 4 bytes, 5 pixels of
    // 8 bits take 8.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    Bytes pixels(std::size_t(rowBytes) * height, 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const unsigned index = unsigned(x + row) % (1u << bits);
            const int bit = x * bits;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is shifted
            // by 4 and x = 1 by 0. This relies on a depth that divides 8, so that no index
            // straddles two bytes.
            pixels[std::size_t(row) * rowBytes + bit / 8] |= std::uint8_t(index << (8 - bits - bit % 8));
        }
    return pixels;
}

// Fills rows, padding included, with a repeating byte pattern. Rows are rounded up to 4 bytes: 3
// pixels of 2 bytes take 8, not 6. The height must be positive, also for a top-down file.
Bytes maskedPixels(int width, int height, int bytesPerPixel) {
    const int rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
    Bytes pixels(std::size_t(rowBytes) * height, 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 37);
    return pixels;
}

Bytes bmpIndexed(int width, int height, int bits) {
    return bmpFile({width, height, bits}, greyPalette(1 << bits, 4), indexedPixels(width, height, bits));
}

Bytes bmpRle8() {
    // 6 x 3: a run, an absolute run, a delta, end of line, end of bitmap.
    const Bytes rle = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 0, 4, 5, 0, 0, 0, 1};
    // The first line is 1 1 1 2 3 4, the absolute run being padded to an even length. On the
    // second, the delta skips one pixel and four of index 5 follow. The bitmap ends before the
    // third line gets any pixel.
    return bmpFile({6, 3, 8, 1}, greyPalette(256, 4), rle);
}

Bytes bmpRle4() {
    // A run's byte holds two indices that alternate: 5, 0x67 gives 6 7 6 7 6. An absolute run
    // packs two indices to a byte, so three of them fill two bytes and need no padding.
    const Bytes rle = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 5, 0x67, 0, 1};
    return bmpFile({5, 2, 4, 2}, greyPalette(16, 4), rle);
}

Bytes bmpBitFields32() {
    Bytes masks;
    put32(masks, 0x00FF0000);
    put32(masks, 0x0000FF00);
    put32(masks, 0x000000FF);
    // The masks stand between the 40-byte header and the pixels, which therefore start at 14 + 40
    // + 12 = 66.
    return bmpFile({3, 2, 32, 3}, masks, maskedPixels(3, 2, 4));
}

Bytes bmpBitFields16V5() {
    // A 124-byte header carries its masks at offset 54 of the file.
    Bytes file = bmpFile({4, 2, 16, 3, 124}, {}, maskedPixels(4, 2, 2));
    // Five bits of red, six of green, five of blue. bmpFile leaves this part of the header zero,
    // so the masks are patched in afterwards, low byte first.
    const std::uint32_t masks[] = {0xF800, 0x07E0, 0x001F};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b) file[54 + 4 * i + b] = std::uint8_t(masks[i] >> (8 * b));
    return file;
}

Bytes bmpCore24() { return bmpFile({2, 2, 24, 0, 12}, {}, maskedPixels(2, 2, 3)); }

Bytes bmpTopDown24() { return bmpFile({3, -2, 24}, {}, maskedPixels(3, 2, 3)); }

// Without compression or masks, 16-bit pixels have the format's default layout of five bits per
// channel.
Bytes bmp16Default() { return bmpFile({3, 3, 16}, {}, maskedPixels(3, 3, 2)); }

Bytes encoded(const Bitmap& bitmap) { return mien::encodeBmp24(bitmap); }

// An icon directory with one image at offset 22.
Bytes iconFile(int width, int height, const Bytes& image) {
    Bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    // Width and height get one byte each, so images here must stay below 256 pixels a side.
    out.insert(out.end(), {std::uint8_t(width), std::uint8_t(height), 0, 0});
    put16(out, 1);
    put16(out, 32);
    put32(out, std::uint32_t(image.size()));
    // The 6-byte directory and its single 16-byte entry come before the image.
    put32(out, 22);
    append(out, image);
    return out;
}

Bytes iconDib32(int width, int height) {
    Bytes image;
    put32(image, 40);
    put32(image, std::uint32_t(width));
    // An icon's bitmap header counts the colour rows and the mask rows together, so a 3 x 2 icon
    // states a height of 4.
    put32(image, std::uint32_t(height * 2));
    put16(image, 1);
    put16(image, 32);
    // Completes the 40-byte header, of which 16 bytes are written above.
    for (int i = 0; i < 6; ++i) put32(image, 0);
    for (int i = 0; i < width * height; ++i) image.insert(image.end(), {std::uint8_t(i * 40), 90, 200, 255});
    // The mask has one bit per pixel in rows padded to 4 bytes. Its zero bits leave every pixel to
    // the colour data, whose alpha is 255.
    const int maskRow = (width + 31) / 32 * 4;
    image.resize(image.size() + std::size_t(maskRow) * height, 0);
    return iconFile(width, height, image);
}

Bytes iconPng(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 150, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return iconFile(width, height, Bytes(png.begin(), png.end()));
}

Bytes wmfHeader() {
    Bytes out;
    put16(out, 1);       // in memory
    put16(out, 9);       // header words
    put16(out, 0x0300);  // version
    put32(out, 0);       // size in words (not read)
    put16(out, 0);
    // Size of the largest record, in 16-bit words.
    put32(out, 5);
    put16(out, 0);
    return out;
}

Bytes wmfPlaceable() {
    Bytes out;
    put32(out, 0x9AC6CDD7);
    put16(out, 0);
    // The bounding box: 1440 x 960 units at 1440 per inch is one inch by two thirds.
    for (int v : {0, 0, 1440, 960}) put16(out, std::uint32_t(v));
    put16(out, 1440);  // units per inch
    put32(out, 0);
    put16(out, 0);  // checksum (not read)
    append(out, wmfHeader());
    // Record sizes count 16-bit words and include the size field: 3 words are the 4-byte size and
    // the 2-byte function.
    put32(out, 3);
    put16(out, 0);  // end of file record
    return out;
}

// This file has no placeable header, so its one statement of a size is the window extent record: 5
// words, with the height before the width.
Bytes wmfWindowExtent() {
    Bytes out = wmfHeader();
    put32(out, 5);
    put16(out, 0x020C);
    put16(out, 40);  // height
    put16(out, 60);  // width
    put32(out, 3);
    put16(out, 0);
    return out;
}

Bytes emfHeader() {
    Bytes out;
    put32(out, 1);   // EMR_HEADER
    put32(out, 88);  // header size
    for (int v : {0, 0, 99, 49}) put32(out, std::uint32_t(v));      // bounds
    // 26.46 x 13.23 mm, which at 96 pixels per inch matches the 100 x 50 pixels of the inclusive
    // bounds.
    for (int v : {0, 0, 2646, 1323}) put32(out, std::uint32_t(v));  // frame, 0.01 mm
    put32(out, 0x464D4520);
    put32(out, 0x10000);
    put32(out, 88 + 20);  // file bytes
    put32(out, 2);        // records
    // Zeroes the rest of the header up to its stated 88 bytes; the end record must start exactly
    // there.
    out.resize(88, 0);
    put32(out, 14);  // EMR_EOF
    put32(out, 20);
    for (int i = 0; i < 3; ++i) put32(out, 0);
    return out;
}

// A seed that the decoder refuses would only teach the fuzzer the refusal.
void checkDecodes(const std::string& name, std::uint8_t kind, const Bytes& file) {
    try {
        switch (kind) {
            case 0: mien::decodeBmp(file.data(), file.size()); break;
            case 1: mien::decodeIcon(file.data(), file.size()); break;
            // Kinds 2 and 3, WMF and EMF, share one decoder.
            default: mien::decodeMetafile(file.data(), file.size()); break;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "seed %s refused: %s\n", name.c_str(), failure.what());
        std::exit(1);
    }
}

void writeSeed(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    mien::writeFileAtomic((folder / name).string(), bytes);
}

void pictureLoadSeeds(const fs::path& folder) {
    // The low two bits of a tag name the kind and the high bit is a separate flag: 0x81 is an icon
    // with the flag set, and 0x81 & 3 gives 1 again.
    enum : std::uint8_t { kBmp = 0, kIco = 1, kWmf = 2, kEmf = 3, kThroughFile = 0x80 };
    const auto seed = [&](const std::string& name, std::uint8_t tag, const Bytes& file) {
        checkDecodes(name, tag & 3, file);
        // The tag becomes the seed's first byte. The decoder check above gets the file without it.
        Bytes tagged = {tag};
        append(tagged, file);
        writeSeed(folder, name, tagged);
    };
    const Bytes bmp24 = encoded(samplePicture(5, 3));
    seed("bmp24", kBmp, bmp24);
    seed("bmp1", kBmp, bmpIndexed(9, 2, 1));
    seed("bmp4", kBmp, bmpIndexed(5, 3, 4));
    seed("bmp8", kBmp, bmpIndexed(5, 3, 8));
    seed("bmp16", kBmp, bmp16Default());
    seed("bmp16-v5-bitfields", kBmp, bmpBitFields16V5());
    seed("bmp32-bitfields", kBmp, bmpBitFields32());
    seed("bmp-rle8", kBmp, bmpRle8());
    seed("bmp-rle4", kBmp, bmpRle4());
    seed("bmp-core24", kBmp, bmpCore24());
    seed("bmp-topdown24", kBmp, bmpTopDown24());
    seed("ico-dib32", kIco, iconDib32(3, 2));
    seed("ico-png", kIco, iconPng(3, 3));
    seed("wmf-placeable", kWmf, wmfPlaceable());
    seed("wmf-window-extent", kWmf, wmfWindowExtent());
    seed("emf", kEmf, emfHeader());
    seed("file-bmp24", kThroughFile | kBmp, bmp24);
    seed("file-ico", kThroughFile | kIco, iconDib32(2, 2));
    seed("file-wmf", kThroughFile | kWmf, wmfPlaceable());
    seed("file-emf", kThroughFile | kEmf, emfHeader());
}

void thumbnailSeeds(const fs::path& folder) {
    const auto bmpSeed = [&](const std::string& name, const Bytes& file) {
        checkDecodes(name, 0, file);
        writeSeed(folder, name, file);
    };
    // Measured against a 75 x 65 tile: one that fits, one a single row too tall, one too wide and
    // one narrow but too tall. These seeds carry no tag byte.
    bmpSeed("fits-50x40", encoded(samplePicture(50, 40)));
    bmpSeed("one-taller-75x66", bmpIndexed(75, 66, 1));
    bmpSeed("wide-200x30", bmpIndexed(200, 30, 4));
    bmpSeed("tall-18x78", bmpIndexed(18, 78, 8));
    bmpSeed("rle8", bmpRle8());
}

// The template exactly as the program installs it.
Bytes installedTemplate() {
    // The process id keeps simultaneous runs out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("fuzz-seeds-" + std::to_string(getpid()));
    setenv("MIEN_DRIVE_D", root.c_str(), 1);
    mien::installDefaults();
    // The bytes must be in memory before the folder is removed below.
    const Bytes bytes = mien::readFileBytes(mien::GrowTemplatePath().string(), 1 << 20);
    fs::remove_all(root);
    return bytes;
}

// A binarized 240 x 320 working frame: light, with a dark square and a dark bar at the left edge.
Bytes workingFrame() {
    // The square covers columns 90 to 119 and rows 100 to 129, the bar columns 0 to 2 and rows 200
    // to 259. The seed points in workingFrameSeeds are chosen to lie in them, so move both
    // together.
    Bitmap frame(mien::kGrowFrameWidth, mien::kGrowFrameHeight);
    for (int y = 100; y < 130; ++y)
        for (int x = 90; x < 120; ++x) frame.setPixel(x, y, mien::clBlack);
    for (int y = 200; y < 260; ++y)
        for (int x = 0; x < 3; ++x) frame.setPixel(x, y, mien::clBlack);
    mien::Workspace workspace;
    return encoded(mien::binarize(frame, 100, workspace));
}

// Lays out 12 bytes of parameters, then the template's header, then the frame file. The template
// must hold at least kGrowTemplateHeaderBytes bytes, or the copy would read past its end.
Bytes growInput(int seedX, int seedY, int boundWidth, int boundHeight, int extraColumns,
                const Bytes& growTemplate, const Bytes& frame) {
    Bytes out;
    for (int v : {seedX, seedY, boundWidth, boundHeight}) put16(out, std::uint32_t(v));
    out.push_back(std::uint8_t(extraColumns));
    out.push_back(0);
    put16(out, std::uint32_t(mien::kGrowTemplateHeaderBytes));
    out.insert(out.end(), growTemplate.begin(), growTemplate.begin() + mien::kGrowTemplateHeaderBytes);
    append(out, frame);
    return out;
}

void workingFrameSeeds(const fs::path& folder) {
    const Bytes growTemplate = installedTemplate();
    const Bytes frame = workingFrame();
    // The point (100, 110) lies in the dark square, with bounds as large as the 240 x 320 frame.
    writeSeed(folder, "seed-in-square", growInput(100, 110, 240, 320, 0, growTemplate, frame));
    // The point (1, 230) lies in the bar at the left edge, with both bounds zero and 20 extra
    // columns.
    writeSeed(folder, "seed-at-edge-no-bounds", growInput(1, 230, 0, 0, 20, growTemplate, frame));
}

}  // namespace

// Returns 2 on a wrong argument count. A seed that its decoder refuses ends the run with 1,
// leaving the seeds written before it in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    pictureLoadSeeds(root / "picture_load_fuzz");
    thumbnailSeeds(root / "thumbnail_fuzz");
    workingFrameSeeds(root / "working_frame_fuzz");
    return 0;
}
