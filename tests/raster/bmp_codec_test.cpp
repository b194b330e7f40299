/*
 * Builds BMP files byte by byte, decodes them and compares the pixels, then checks the encoder's
 * output at fixed byte positions. A BmpLayout goes through buildBmp to become a file, which decode
 * turns into a Bitmap for expectPixels, or which expectInvalid requires to be refused. The list
 * from decodeCases serves both the whole decode and the reading of every nth row. The builder
 * writes impossible values as given, so the same path produces the malformed headers.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "raster/failure.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "pixel_compare.h"

namespace mien {
namespace {

using test_support::Bytes;
using test_support::put16;
using test_support::put32;

// Values of the compression field in the BMP header; 0 means plain rows.
constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// What goes into a BMP file; the builder works out the offsets.
struct BmpLayout {
    // The size selects the header form: 12 is the OS/2 core header with 16-bit sides, 40 and above
    // use 32-bit sides and the longer list of fields.
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top first
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks = {};    // inside a 52+ byte header, after a 40-byte one
    std::vector<std::uint32_t> palette = {};  // 0x00RRGGBB
    // Zero leaves the count unstated. Several cases do this with fewer entries than the depth
    // allows, and the pixel offset then shows where the palette stops.
    std::uint32_t coloursUsed = 0;
    Bytes pixels = {};                   // the pixel data exactly as stored
};

// Lays out file header, info header, palette and pixels in that order. The offset is worked out
// first because the file header, written before everything else, has to contain it.
Bytes buildBmp(const BmpLayout& layout) {
    const bool core = layout.headerSize == 12;
    const std::uint32_t entrySize = core ? 3 : 4;
    // Masks add to the offset only after a 40-byte header; in a longer one they already lie within
    // headerSize.
    const std::uint32_t externalMasks = layout.headerSize == 40 ? std::uint32_t(layout.masks.size()) * 4 : 0;
    const std::uint32_t offset =
        14 + layout.headerSize + externalMasks + std::uint32_t(layout.palette.size()) * entrySize;
    Bytes out{'B', 'M'};
    put32(out, offset + std::uint32_t(layout.pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, layout.headerSize);
    if (core) {
        put16(out, std::uint32_t(layout.width));
        put16(out, std::uint32_t(layout.height));
        put16(out, 1);
        put16(out, layout.bitCount);
    } else {
        // A negative height becomes its two's complement, so -2 is stored as 0xFFFFFFFE.
        put32(out, std::uint32_t(layout.width));
        put32(out, std::uint32_t(layout.height));
        put16(out, 1);
        put16(out, layout.bitCount);
        put32(out, layout.compression);
        put32(out, std::uint32_t(layout.pixels.size()));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, layout.coloursUsed);
        put32(out, 0);
        for (std::uint32_t m : layout.masks) put32(out, m);
        // Longer headers are filled up with zeros: with four masks 40 + 16 = 56 bytes are written,
        // then 68 more make 124. Taking the larger size keeps masks that follow a 40-byte header
        // from being cut off.
        out.resize(14 + std::max<std::size_t>(layout.headerSize, out.size() - 14), 0);
    }
    for (std::uint32_t c : layout.palette) {
        // Entries are stored blue first, and the low byte of 0x00RRGGBB is blue. Only the core
        // header's entries lack the fourth byte.
        out.push_back(std::uint8_t(c));
        out.push_back(std::uint8_t(c >> 8));
        out.push_back(std::uint8_t(c >> 16));
        if (!core) out.push_back(0);
    }
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    return out;
}

// Expected pixels as 0x00RRGGBB, top row first.
using Rows = std::vector<std::vector<std::uint32_t>>;

void expectPixels(const Bitmap& bitmap, const Rows& rows) {
    ASSERT_EQ(bitmap.height(), int(rows.size()));
    // The first row supplies the expected width, so rows must not be empty.
    ASSERT_EQ(bitmap.width(), int(rows[0].size()));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t c = rows[std::size_t(y)][std::size_t(x)];
            // The shifted values still carry higher channels, as 0xFF8040 >> 8 is 0xFF80; this
            // relies on rgb keeping the low byte of each argument.
            EXPECT_EQ(bitmap.pixel(x, y), rgb(int(c >> 16), int(c >> 8), int(c))) << x << "," << y;
        }
}

Bitmap decode(const Bytes& bytes) { return decodeBmp(bytes.data(), bytes.size()); }

constexpr std::uint32_t kOrange = 0xFF8040, kTeal = 0x108080, kPlum = 0x802060, kBlack = 0;

struct DecodeCase {
    const char* name;
    BmpLayout layout;
    Rows expected;
};

// Pixel bytes are written out by hand, with rows padded to four bytes unless a case is about
// missing padding. A case added here is also run through decodeBmpRows.
std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> cases;
    // 1 bit: rows 1,0,1 (top) and 0,1,1, stored bottom row first.
    cases.push_back({"1-bit", {.width = 3, .height = 2, .bitCount = 1, .palette = {kBlack, kOrange},
                               .pixels = {0x60, 0, 0, 0, 0xA0, 0, 0, 0}},
                     {{kOrange, kBlack, kOrange}, {kBlack, kOrange, kOrange}}});
    // 4 bit with a 3-entry palette: index 5 lies past it and reads black.
    cases.push_back({"4-bit short palette",
                     {.width = 3, .height = 2, .bitCount = 4, .palette = {kTeal, kOrange, kPlum},
                      .coloursUsed = 3, .pixels = {0x05, 0x10, 0, 0, 0x21, 0x00, 0, 0}},
                     {{kPlum, kOrange, kTeal}, {kTeal, kBlack, kOrange}}});
    // 8 bit stored top row first, full 256-entry palette.
    {
        // Index 200 needs the top bit of the byte, and index 0 stays black. With a height of -2
        // the first stored row, 7 and 200, is the top one.
        std::vector<std::uint32_t> palette(256, 0);
        palette[7] = kOrange;
        palette[200] = kPlum;
        cases.push_back({"8-bit top-down",
                         {.width = 2, .height = -2, .bitCount = 8, .palette = palette,
                          .pixels = {7, 200, 0, 0, 200, 0, 0, 0}},
                         {{kOrange, kPlum}, {kPlum, kBlack}}});
    }
    // The words are little-endian: 0x7C00, 0x03E0 and 0x001F are full red, green and blue. 0x0421
    // has 1 in each five-bit channel, which widens from 1 of 31 to 8 of 255.
    cases.push_back({"16-bit 555",
                     {.width = 2, .height = 2, .bitCount = 16,
                      .pixels = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04}},
                     {{0x0000FF, 0x080808}, {0xFF0000, 0x00FF00}}});
    // Green has six bits here. In 0x0841 red and blue are 1 of 31 and green is 2 of 63, and all
    // three widen to 8.
    cases.push_back({"16-bit 565 bit fields",
                     {.width = 2, .height = 1, .bitCount = 16, .compression = kBitFields,
                      .masks = {0xF800, 0x07E0, 0x001F}, .pixels = {0x00, 0xF8, 0x41, 0x08}},
                     {{0xFF0000, 0x080808}}});
    cases.push_back({"24-bit", {.width = 1, .height = 2, .pixels = {0x40, 0x80, 0xFF, 0, 0x60, 0x20, 0x80, 0}},
                     {{0x802060}, {0xFF8040}}});
    // The fourth byte has no effect without masks: 0x00 and 0xFF both give the plain colour.
    cases.push_back({"32-bit", {.width = 2, .height = 1, .bitCount = 32,
                                .pixels = {0x40, 0x80, 0xFF, 0x00, 0x80, 0x80, 0x10, 0xFF}},
                     {{kOrange, kTeal}}});
    // The pixel reads as 0xFF80407F, so the masks pick red FF, green 80 and blue 40, and the alpha
    // 7F is dropped. Assuming the usual blue-first order would give another colour.
    cases.push_back({"32-bit RGBA fields in a 124-byte header",
                     {.headerSize = 124, .width = 1, .height = 1, .bitCount = 32, .compression = kBitFields,
                      .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
                      .pixels = {0x7F, 0x40, 0x80, 0xFF}},
                     {{kOrange}}});
    // The word is 0xF821. Four-bit channels widen by repeating the digit: red 8 becomes 88, green
    // 2 becomes 22 and blue 1 becomes 11, while the alpha F is left out.
    cases.push_back({"16-bit alpha bit fields after a 40-byte header",
                     {.width = 1, .height = 1, .bitCount = 16, .compression = kAlphaBitFields,
                      .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}, .pixels = {0x21, 0xF8}},
                     {{0x882211}}});
    // This header has room for masks, but they are zero and the compression is 0, so the usual
    // blue, green, red order applies.
    cases.push_back({"56-byte header, 32 bits without fields", {.headerSize = 56, .width = 1, .height = 1,
                                                                  .bitCount = 32, .pixels = {1, 2, 3, 4}},
                     {{0x030201}}});
    // Core palette entries take three bytes, which puts the pixels at 14 + 12 + 2 * 3 = 32.
    // Reading four bytes per entry would garble the second colour.
    cases.push_back({"OS/2 core header, 8 bits", {.headerSize = 12, .width = 2, .height = 1, .bitCount = 8,
                                                  .palette = {kTeal, kOrange}, .pixels = {1, 0, 0, 0}},
                     {{kOrange, kTeal}}});
    cases.push_back({"OS/2 core header, 24 bits", {.headerSize = 12, .width = 1, .height = 1,
                                                   .pixels = {0x60, 0x20, 0x80, 0}},
                     {{kPlum}}});
    // Writers that leave out the padding after the last row: the pixels are all there.
    cases.push_back({"24-bit without the last row's padding",
                     {.width = 1, .height = 2, .pixels = {0x40, 0x80, 0xFF, 0, 0x60, 0x20, 0x80}},
                     {{0x802060}, {0xFF8040}}});
    // RLE8, 4 x 3: bottom row a run of 4, middle row absolute 2,3,1 (padded), top row reached by
    // a delta, then one pixel; pixels no command reaches keep entry 0.
    cases.push_back({"RLE8 with absolute run, end of line and delta",
                     {.width = 4, .height = 3, .bitCount = 8, .compression = kRle8,
                      .palette = {kBlack, kOrange, kTeal, kPlum},
                      .pixels = {4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1}},
                     {{kBlack, kBlack, kPlum, kBlack},
                      {kTeal, kPlum, kOrange, kBlack},
                      {kOrange, kOrange, kOrange, kOrange}}});
    // RLE4, 5 x 2: bottom row a run alternating 1,2; top row absolute 3,4,5 then end of bitmap.
    cases.push_back({"RLE4 with runs of nibbles",
                     {.width = 5, .height = 2, .bitCount = 4, .compression = kRle4,
                      .palette = {kBlack, kOrange, kTeal, kPlum, 0x111111, 0x222222},
                      .pixels = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1}},
                     {{kPlum, 0x111111, 0x222222, kBlack, kBlack},
                      {kOrange, kTeal, kOrange, kTeal, kOrange}}});
    // A run longer than the row is cut at the right edge, never wrapped or written past.
    cases.push_back({"RLE8 run clipped at the right edge",
                     {.width = 2, .height = 2, .bitCount = 8, .compression = kRle8, .palette = {kBlack, kOrange},
                      .pixels = {200, 1, 0, 1}},
                     {{kBlack, kBlack}, {kOrange, kOrange}}});
    // The padding after an absolute run may be missing at the very end of the file.
    cases.push_back({"RLE8 absolute run at the end of the file without its padding",
                     {.width = 3, .height = 1, .bitCount = 8, .compression = kRle8,
                      .palette = {kBlack, kOrange, kTeal}, .pixels = {0, 3, 1, 2, 1}},
                     {{kOrange, kTeal, kOrange}}});
    // Moving past the picture is harmless as long as nothing more is drawn.
    cases.push_back({"RLE8 end of line and delta past the picture after the last pixel",
                     {.width = 3, .height = 1, .bitCount = 8, .compression = kRle8,
                      .palette = {kBlack, kOrange}, .pixels = {2, 1, 0, 0, 0, 2, 5, 5, 0, 1}},
                     {{kOrange, kOrange, kBlack}}});
    return cases;
}

TEST(DecodeBmp, EveryDepthAndCompressionGivesTheRightPixels) {
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap;
        // The fatal form ends the test at the first refused case, before an empty bitmap is
        // compared.
        ASSERT_NO_THROW(bitmap = decode(buildBmp(c.layout)));
        expectPixels(bitmap, c.expected);
        // Only a 1-bit file makes a monochrome bitmap, whose transparent colour is white.
        EXPECT_EQ(bitmap.monochrome, c.layout.bitCount == 1);
    }
}

// Every case, and a tall 24-bit picture stored either way up, read every so many rows: the rows
// of the whole decode, from the top one on.
TEST(DecodeBmpRows, GivesEveryNthRowOfTheWholeDecode) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const DecodeCase& c : decodeCases()) files.push_back({c.name, buildBmp(c.layout)});
    Bitmap tall(5, 23);
    // One pixel per row is coloured, in a column that moves with the row and a colour that differs
    // from row to row, so picking a wrong row is noticed.
    for (int y = 0; y < tall.height(); ++y) tall.setPixel(y % 5, y, rgb(y * 10, 255 - y, y));
    files.push_back({"24-bit tall", encodeBmp24(tall)});
    Bytes topDown = encodeBmp24(tall);
    // The height occupies bytes 22 to 25; -23 is 0xFFFFFFE9, stored low byte first. The pixel rows
    // stay as they are, so this file shows the picture upside down.
    topDown[22] = std::uint8_t(-23);  // the height negated, the rows then read in reverse
    topDown[23] = topDown[24] = topDown[25] = 0xFF;
    files.push_back({"24-bit tall top-down", topDown});
    for (const auto& [name, bytes] : files)
        for (const int mostRows : {1, 2, 4, 7, 23, 100}) {
            SCOPED_TRACE(name + " at most " + std::to_string(mostRows));
            const Bitmap whole = decode(bytes);
            const BmpRows read = decodeBmpRows(bytes.data(), bytes.size(), mostRows);
            EXPECT_EQ(read.height, whole.height());
            EXPECT_LE(read.rows.height(), mostRows);
            // The row count is the height divided by the step, rounded up. With 23 rows and a step
            // of 6 that is (23 + 5) / 6 = 4: rows 0, 6, 12 and 18.
            ASSERT_EQ(read.rows.height(), (whole.height() + read.rowStep - 1) / read.rowStep);
            ASSERT_EQ(read.rows.width(), whole.width());
            for (int row = 0; row < read.rows.height(); ++row)
                for (int x = 0; x < whole.width(); ++x)
                    EXPECT_EQ(read.rows.pixel(x, row), whole.pixel(x, row * read.rowStep)) << x << "," << row;
        }
}

// Only the pixel count is capped: a side may be far longer than any screen.
TEST(DecodeBmp, LongRowsAndColumnsLoadWithinThePixelCap) {
    struct Case {
        const char* name;
        std::int32_t width, height;
    };
    for (const Case& c : {Case{"32769 x 1", 32769, 1}, Case{"1 x 40000 top-down", 1, -40000},
                          Case{"100000 x 2", 100000, 2}}) {
        SCOPED_TRACE(c.name);
        const std::int32_t rows = c.height < 0 ? -c.height : c.height;
        // Rounds the row up to a multiple of four: 32769 pixels take 98307 bytes, stored as 98308.
        const std::size_t rowBytes = (std::size_t(c.width) * 3 + 3) / 4 * 4;
        Bytes pixels(rowBytes * std::size_t(rows), 0x20);
        // The last pixel stored: on the top row of a bottom-up file, the bottom row of a top-down one.
        const std::size_t last = rowBytes * std::size_t(rows - 1) + std::size_t(c.width - 1) * 3;
        pixels[last] = 0x40, pixels[last + 1] = 0x80, pixels[last + 2] = 0xFF;
        Bitmap bitmap;
        ASSERT_NO_THROW(bitmap = decode(buildBmp({.width = c.width, .height = c.height, .pixels = pixels})));
        ASSERT_EQ(bitmap.width(), c.width);
        ASSERT_EQ(bitmap.height(), rows);
        // The opposite corner, checked further down, still has the filler, which shows that the
        // marked pixel landed at the right end of the picture.
        const int lastRow = c.height < 0 ? rows - 1 : 0;
        EXPECT_EQ(bitmap.pixel(c.width - 1, lastRow), rgb(0xFF, 0x80, 0x40));
        EXPECT_EQ(bitmap.pixel(0, rows - 1 - lastRow), rgb(0x20, 0x20, 0x20));
    }
}

// All malformed files must fail with the same message; what names the case in the test output.
void expectInvalid(const Bytes& bytes, const char* what) {
    try {
        decode(bytes);
        ADD_FAILURE() << what << ": decoded";
    } catch (const Failure& f) {
        EXPECT_STREQ(f.what(), "Bitmap image is not valid") << what;
    }
}

TEST(DecodeBmp, HostileHeadersAreRefused) {
    struct Case {
        const char* name;
        BmpLayout layout;
    };
    // Each entry has one fault that must be caught. Four rows of 12 bytes need 48, so the 40 given
    // lack real pixels and not mere padding. INT32_MIN has no positive counterpart in 32 bits, so
    // it cannot simply be negated. The RLE stream past the last row differs from the accepted one
    // in decodeCases by drawing there: after the row ends, its second run of two pixels has no row
    // to go to.
    const Case cases[] = {
        {"huge picture in a tiny file", {.width = 100000, .height = 100000, .pixels = Bytes(46, 0)}},
        {"one row over the pixel cap", {.width = 100'000'001, .height = 1, .pixels = Bytes(64, 0)}},
        {"zero width", {.width = 0, .height = 1, .pixels = {0, 0, 0, 0}}},
        {"zero height", {.width = 1, .height = 0, .pixels = {0, 0, 0, 0}}},
        {"negative width", {.width = -1, .height = 1, .pixels = {0, 0, 0, 0}}},
        {"most negative height", {.width = 1, .height = INT32_MIN, .pixels = {0, 0, 0, 0}}},
        {"rows missing", {.width = 4, .height = 4, .pixels = Bytes(40, 0)}},
        {"depth 2", {.width = 1, .height = 1, .bitCount = 2, .palette = {0, 0, 0, 0}, .pixels = {0, 0, 0, 0}}},
        {"depth 0", {.width = 1, .height = 1, .bitCount = 0, .pixels = {0, 0, 0, 0}}},
        {"JPEG compression", {.width = 1, .height = 1, .compression = 4, .pixels = {0, 0, 0, 0}}},
        {"RLE8 on 24 bits", {.width = 1, .height = 1, .compression = kRle8, .pixels = {0, 1}}},
        {"RLE top-down", {.width = 1, .height = -1, .bitCount = 8, .compression = kRle8, .pixels = {0, 1}}},
        {"absurd colour count", {.width = 1, .height = 1, .bitCount = 8, .coloursUsed = 0x7FFFFFFF,
                                 .pixels = {0, 0, 0, 0}}},
        {"colour count above the depth", {.width = 1, .height = 1, .bitCount = 1, .coloursUsed = 3,
                                          .pixels = {0, 0, 0, 0}}},
        {"scattered mask bits", {.width = 1, .height = 1, .bitCount = 16, .compression = kBitFields,
                                 .masks = {0xF00F, 0x00F0, 0x0F00}, .pixels = {0, 0, 0, 0}}},
        {"RLE past the last row", {.width = 2, .height = 1, .bitCount = 8, .compression = kRle8,
                                   .palette = {0, 0}, .pixels = {2, 1, 0, 0, 2, 1, 0, 1}}},
        {"RLE delta past the last row", {.width = 2, .height = 2, .bitCount = 8, .compression = kRle8,
                                         .palette = {0, 0}, .pixels = {0, 2, 0, 9, 1, 1, 0, 1}}},
        {"RLE absolute run cut off", {.width = 8, .height = 1, .bitCount = 8, .compression = kRle8,
                                      .palette = {0, 0}, .pixels = {0, 8, 1, 1}}},
        {"RLE command cut off", {.width = 8, .height = 1, .bitCount = 8, .compression = kRle8,
                                 .palette = {0, 0}, .pixels = {2, 1, 0}}},
        {"header size 64", {.headerSize = 64, .width = 1, .height = 1, .pixels = {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) expectInvalid(buildBmp(c.layout), c.name);

    // This valid file has 14 + 40 + 4 = 58 bytes with its pixels at 54; each variant below changes
    // one thing in a fresh copy.
    const Bytes good = buildBmp({.width = 1, .height = 1, .pixels = {1, 2, 3, 0}});
    Bytes offsetPastEnd = good;
    test_support::set32(offsetPastEnd, 10, 1000);
    expectInvalid(offsetPastEnd, "pixel offset past the end");
    Bytes offsetInHeader = good;
    test_support::set32(offsetInHeader, 10, 20);
    expectInvalid(offsetInHeader, "pixel offset inside the header");
    Bytes hugeHeader = good;
    // Read as a signed number this size would be -16 and pass a plain upper limit check.
    test_support::set32(hugeHeader, 14, 0xFFFFFFF0);
    expectInvalid(hugeHeader, "header size past the end");
    Bytes notBm = good;
    notBm[0] = 'X';
    expectInvalid(notBm, "no BM signature");
    // The cuts fall inside the signature, just after it, one byte short of the file header, right
    // after it, inside the info header and one byte short of the pixels.
    for (std::size_t cut : {0, 1, 2, 13, 14, 20, 53}) expectInvalid(Bytes(good.begin(), good.begin() + cut), "cut short");
}

// CPU time of the calling thread: other programs on a busy machine do not inflate it.
std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Found by fuzzing: 131 bytes declaring 2053 x 25857 pixels, whose second command, an absolute
// run of 238 pixels, lies past the end of the file. It used to reserve and fill the whole
// 160 MB picture (half a second) before noticing; the command stream is now checked first.
TEST(DecodeBmp, CutOffRleStreamOfAHugePictureIsRefusedBeforeThePictureIsReserved) {
    // The stream starts with a run of 0xDD = 221 pixels. Then 00 EE announces 238 literal pixels,
    // which take 119 bytes at two per byte, but only 9 bytes follow.
    const Bytes file = buildBmp({.width = 2053, .height = 25857, .bitCount = 4, .compression = kRle4,
                                 .palette = std::vector<std::uint32_t>(16, kTeal),
                                 .pixels = {0xDD, 0x22, 0x00, 0xEE, 0xEE, 0x11, 0x00, 0xFF, 0xFF, 0x00, 0x00,
                                            0xBB, 0xBB}});
    // The size is 14 + 40 + 16 * 4 + 13 = 131; the check guards the example against changes in the
    // builder.
    ASSERT_EQ(file.size(), 131u);
    const std::chrono::nanoseconds start = threadCpuTime();
    expectInvalid(file, "cut-off RLE4 stream of a huge picture");
    // The limit on CPU time stands in for a memory check: filling a picture of that size would
    // take far longer.
    EXPECT_LT(threadCpuTime() - start, std::chrono::milliseconds(50));
}

// Real files draw only part of the picture; the rest keeps palette entry 0.
TEST(DecodeBmp, TinyRleStreamMayLeaveMostOfALargePictureUndrawn) {
    // A run of three pixels in entry 1, then the end of the bitmap. Entry 0 is teal and not black,
    // so a picture merely cleared to zero bytes would fail.
    const Bytes file = buildBmp({.width = 1000, .height = 800, .bitCount = 8, .compression = kRle8,
                                 .palette = {kTeal, kOrange}, .pixels = {3, 1, 0, 1}});
    Bitmap bitmap;
    ASSERT_NO_THROW(bitmap = decode(file));
    ASSERT_EQ(bitmap.width(), 1000);
    ASSERT_EQ(bitmap.height(), 800);
    const TColor teal = rgb(0x10, 0x80, 0x80), orange = rgb(0xFF, 0x80, 0x40);
    // The run covers columns 0 to 2 of the bottom row, which is stored first; column 3 is the
    // first pixel left undrawn.
    EXPECT_EQ(bitmap.pixel(2, 799), orange);
    EXPECT_EQ(bitmap.pixel(3, 799), teal);
    EXPECT_EQ(bitmap.pixel(999, 0), teal);
}

TEST(EncodeBmp24, HeaderRowsBottomUpAndPadding) {
    Bitmap bitmap(3, 2);
    bitmap.setPixel(0, 0, rgb(1, 2, 3));     // top-left
    bitmap.setPixel(0, 1, rgb(10, 20, 30));  // bottom-left
    const Bytes bytes = encodeBmp24(bitmap);
    const std::uint32_t rowBytes = 12;
    // Three pixels take 9 bytes and 3 of padding, so the file has 54 + 24 = 78 bytes.
    ASSERT_EQ(bytes.size(), 54 + 2 * rowBytes);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(test_support::get32(bytes, 2), bytes.size());
    EXPECT_EQ(test_support::get32(bytes, 10), 54u);
    EXPECT_EQ(test_support::get32(bytes, 14), 40u);
    EXPECT_EQ(test_support::get32(bytes, 18), 3u);
    EXPECT_EQ(test_support::get32(bytes, 22), 2u);
    // Two 16-bit fields read as one number: a plane count of 1 in the low half and 24 bits per
    // pixel in the high half.
    EXPECT_EQ(test_support::get32(bytes, 26), 1u | 24u << 16);
    EXPECT_EQ(test_support::get32(bytes, 34), 2 * rowBytes);
    // This field and the next are the horizontal and vertical resolution, which the BMP header
    // gives in pixels per metre.
    EXPECT_EQ(test_support::get32(bytes, 38), 3780u);
    EXPECT_EQ(test_support::get32(bytes, 42), 3780u);
    // The bottom row starts at 54, its padding at 54 + 9 = 63 and the top row at 54 + 12 = 66.
    // Colours are stored blue first.
    EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 57), (Bytes{30, 20, 10}));   // bottom row first
    EXPECT_EQ(Bytes(bytes.begin() + 63, bytes.begin() + 66), (Bytes{0, 0, 0}));      // padding
    EXPECT_EQ(Bytes(bytes.begin() + 66, bytes.begin() + 69), (Bytes{3, 2, 1}));
    EXPECT_TRUE(test_support::samePixelsAs(decode(bytes), bitmap));
    // An empty bitmap yields no bytes at all, not a header without pixels, which the decoder would
    // refuse for its zero sides.
    EXPECT_TRUE(encodeBmp24(Bitmap()).empty());
}

}  // namespace
}  // namespace mien
