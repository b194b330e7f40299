/*
 * Builds icons and metafiles in memory, with Qt's icon writer or field by field, and checks that
 * decoding finds their size, keeps the file's bytes unchanged and refuses damaged input with one
 * fixed sentence per kind. The same builders feed the direct decoder tests and the tests that go
 * through files in a scratch folder. There, loading must size the pane to the picture and saving
 * must give back the same bytes, while a failed load must leave the earlier picture in place.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <functional>
#include <string>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/pane.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::failureOf;

using test_support::Bytes;
using test_support::put16;
using test_support::put32;
using test_support::ScratchDir;

// A 20 x 12 icon written by Qt's icon writer: red, with a blue top-left pixel.
Bytes qtIcon() {
    QImage image(20, 12, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    image.setPixel(0, 0, qRgba(0, 0, 255, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // Throwing stops the calling test here; an empty icon would make its later checks meaningless.
    if (!writer.write(image)) throw std::runtime_error(writer.errorString().toStdString());
    return Bytes(bytes.begin(), bytes.end());
}

TEST(DecodeIcon, ReadsQtWrittenIconWithoutAnApplicationObject) {
    const Bytes bytes = qtIcon();
    const Icon icon = decodeIcon(bytes.data(), bytes.size());
    EXPECT_EQ(icon.width, 20);
    EXPECT_EQ(icon.height, 12);
    ASSERT_EQ(icon.argb.size(), 240u);
    // Pixels are 0xAARRGGBB from the top left along the rows, so the blue pixel comes first and a
    // red one second.
    EXPECT_EQ(icon.argb[0], 0xFF0000FFu);
    EXPECT_EQ(icon.argb[1], 0xFFFF0000u);
    EXPECT_EQ(icon.fileBytes, bytes);
}

TEST(DecodeIcon, MalformedDirectoriesAreRefused) {
    const Bytes good = qtIcon();
    // Returns a copy of the good icon with a little-endian field of width bytes overwritten at the
    // offset, so each case damages exactly one thing.
    const auto patched = [&](std::size_t at, std::uint32_t value, int width) {
        Bytes b = good;
        for (int i = 0; i < width; ++i) b[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The offsets follow the ICO layout: type at 2, image count at 4, first directory entry at 6,
    // with the image's byte count 8 and its file offset 12 bytes into the entry. That offset is
    // therefore read at 18, and the width lies 4 bytes into the image's own header.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 6)},
        {"cursor type", patched(2, 2, 2)},
        {"no images", patched(4, 0, 2)},
        {"more entries than the file holds", patched(4, 0xFFFF, 2)},
        {"image past the end", patched(6 + 8, 0x7FFFFFFF, 4)},
        {"image offset inside the directory", patched(6 + 12, 2, 4)},
        {"image cut short", Bytes(good.begin(), good.end() - 10)},
        {"absurd image width", patched(test_support::get32(good, 18) + 4, 100000, 4)},
        {"garbage", Bytes(200, 0x5A)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { decodeIcon(c.bytes.data(), c.bytes.size()); }), "Icon image is not valid")
            << c.name;
}

Bytes placeableWmf(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                   std::uint16_t unitsPerInch) {
    Bytes b;
    // The placeable header takes 22 bytes: key 4, handle 2, box 8, units 2, reserved 4, checksum
    // 2. The standard header must follow directly.
    put32(b, 0x9AC6CDD7);
    put16(b, 0);
    // The cast keeps the two's complement bits, so -32768 is written as 0x8000.
    for (std::int16_t v : {left, top, right, bottom}) put16(b, std::uint16_t(v));
    put16(b, unitsPerInch);
    put32(b, 0);
    // Left at zero whatever the other fields hold, so the valid cases pass only while the decoder
    // does not insist on a matching sum.
    put16(b, 0);  // checksum
    // Standard header: disk metafile, 9 words, version 3, then one end-of-file record.
    put16(b, 2);
    put16(b, 9);
    put16(b, 0x0300);
    // The size is in 16-bit words: 9 for the standard header and 3 for the end record.
    put32(b, 12);
    put16(b, 0);
    put32(b, 3);
    put16(b, 0);
    put32(b, 3);
    put16(b, 0);
    return b;
}

Bytes plainWmf(bool withWindowExtent) {
    Bytes b;
    put16(b, 1);
    put16(b, 9);
    put16(b, 0x0100);
    // The file size stays zero although records follow, so the decoder cannot depend on it to
    // reach them.
    put32(b, 0);
    put16(b, 0);
    put32(b, 5);
    put16(b, 0);
    put32(b, 4);  // SetMapMode(MM_TEXT)
    put16(b, 0x0103);
    put16(b, 1);
    // This record is the only place where a plain metafile built here states a size. Without it
    // the file is still valid and decodes as 0 x 0.
    if (withWindowExtent) {
        put32(b, 5);
        put16(b, 0x020C);
        put16(b, 70);   // y
        put16(b, 130);  // x
    }
    put32(b, 3);
    put16(b, 0);
    return b;
}

Bytes emf(std::int32_t frameRight, std::int32_t frameBottom, std::int32_t boundsRight, std::int32_t boundsBottom) {
    Bytes b;
    put32(b, 1);   // EMR_HEADER
    put32(b, 88);  // record size
    // The bounds, in device pixels, come before the frame, in hundredths of a millimetre; both are
    // left, top, right, bottom.
    for (std::int32_t v : {0, 0, boundsRight, boundsBottom, 0, 0, frameRight, frameBottom}) put32(b, std::uint32_t(v));
    put32(b, 0x464D4520);
    put32(b, 0x10000);
    // 88 bytes of header record and 20 of end record.
    put32(b, 108);  // file size
    put32(b, 2);    // records
    put16(b, 1);
    put16(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // The reference device is 1920 x 1080 pixels and 508 x 286 mm, which is 1920 / 508 * 25.4 = 96
    // pixels per inch across.
    put32(b, 1920);
    put32(b, 1080);
    put32(b, 508);
    put32(b, 286);
    put32(b, 14);  // EMR_EOF
    put32(b, 20);
    put32(b, 0);
    put32(b, 0x10);
    put32(b, 20);
    return b;
}

TEST(DecodeMetafile, SizeInPixelsAtNinetySixDpi) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool enhanced;
        int width, height;
    };
    // Placeable: 2880 / 1440 is 2 inches, so 192 pixels; the backwards box counts by its absolute
    // extent, 500 / 1000 * 96 = 48. Enhanced: 5080 is 50.8 mm or 2 inches, again 192. Bounds
    // include both edges, so 0 to 99 is 100 pixels.
    const Case cases[] = {
        {"placeable, 1440 units per inch", placeableWmf(0, 0, 2880, 1440, 1440), false, 192, 96},
        {"placeable, box given backwards", placeableWmf(1000, 500, 0, 0, 1000), false, 96, 48},
        {"plain, with a window extent", plainWmf(true), false, 130, 70},
        {"plain, without any size", plainWmf(false), false, 0, 0},
        {"enhanced, frame 50.8 x 25.4 mm", emf(5080, 2540, 9, 9), true, 192, 96},
        {"enhanced, empty frame: bounds", emf(0, 0, 99, 49), true, 100, 50},
    };
    for (const Case& c : cases) {
        const Metafile m = decodeMetafile(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(m.width, c.width) << c.name;
        EXPECT_EQ(m.height, c.height) << c.name;
        EXPECT_EQ(m.enhanced, c.enhanced) << c.name;
        EXPECT_EQ(m.fileBytes, c.bytes) << c.name;
    }
}

TEST(DecodeMetafile, MalformedOrAbsurdHeadersAreRefused) {
    const Bytes placeable = placeableWmf(0, 0, 1, 1, 96);
    Bytes badVersion = plainWmf(true);
    // Byte 4 is the low byte of the version, which turns 0x0100 into 0x0107.
    badVersion[4] = 7;
    Bytes badSignature = emf(5080, 2540, 9, 9);
    // The signature starts at byte 40, after type, record size and the two rectangles.
    badSignature[40] = 'X';
    Bytes shortHeader = emf(5080, 2540, 9, 9);
    // Byte 4 holds the size of the header record: 40 is less than the 88 bytes its fields take,
    // and 100000 below is more than the whole file.
    test_support::set32(shortHeader, 4, 40);
    const Bytes placeableOnly = Bytes(placeable.begin(), placeable.begin() + 22);
    Bytes longHeader = emf(5080, 2540, 9, 9);
    test_support::set32(longHeader, 4, 100000);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The absurd box is 65535 units at 1 unit per inch, or 6291360 pixels a side. Zero units per
    // inch would be a division by zero.
    const Case cases[] = {
        {"empty", {}},
        {"zero units per inch", placeableWmf(0, 0, 100, 100, 0)},
        {"placeable key without a header", placeableOnly},
        {"absurd size", placeableWmf(-32768, -32768, 32767, 32767, 1)},
        {"unknown version", badVersion},
        // Without its signature an enhanced header is read as a Windows metafile, which it is not.
        {"no EMF signature", badSignature},
        {"header record too short", shortHeader},
        {"header record past the end", longHeader},
        {"absurd frame", emf(2000000000, 100, 9, 9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { decodeMetafile(c.bytes.data(), c.bytes.size()); }), "Metafile is not valid")
            << c.name;
}

TEST(IconAndMetafileFiles, LoadSizeThePaneAndSaveTheSameBytes) {
    ScratchDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
        Picture::Kind kind;
        int width, height;
    };
    const Case cases[] = {
        {"a.ico", qtIcon(), Picture::Kind::Icon, 20, 12},
        {"b.WMF", placeableWmf(0, 0, 2880, 1440, 1440), Picture::Kind::Metafile, 192, 96},
        {"c.emf", emf(5080, 2540, 9, 9), Picture::Kind::Metafile, 192, 96},
        // Both extensions name the metafile kind; the content says which format it is.
        {"enhanced-in.wmf", emf(5080, 2540, 9, 9), Picture::Kind::Metafile, 192, 96},
        {"windows-in.EMF", placeableWmf(0, 0, 1440, 2880, 1440), Picture::Kind::Metafile, 96, 192},
    };
    for (const Case& c : cases) {
        test_support::writeBytes(dir.file(c.name), c.bytes);
        // No case is 119 or 111 in size, so a pane that kept its starting size would fail.
        ImagePane pane(0, 0, 119, 111);
        pane.load(dir.file(c.name));
        EXPECT_EQ(pane.picture.kind(), c.kind) << c.name;
        EXPECT_EQ(pane.width, c.width) << c.name;
        EXPECT_EQ(pane.height, c.height) << c.name;
        // The copy is named .bmp on purpose: saving must write the bytes as loaded and not convert
        // them to suit the extension.
        savePicture(pane.picture, dir.file(std::string("copy-") + c.name + ".bmp"));
        EXPECT_EQ(test_support::readBytes(dir.file(std::string("copy-") + c.name + ".bmp")), c.bytes) << c.name;
    }
}

TEST(IconAndMetafileFiles, InvalidContentKeepsThePicture) {
    ScratchDir dir;
    test_support::writeBytes(dir.file("bad.ico"), Bytes(50, 1));
    test_support::writeBytes(dir.file("bad.emf"), Bytes(50, 1));
    Picture picture;
    // The 2 x 2 bitmap is the mark to look for afterwards; a load that cleared the picture before
    // decoding would lose it.
    picture.set(Bitmap(2, 2));
    EXPECT_EQ(failureOf([&] { loadPicture(picture, dir.file("bad.ico")); }), "Icon image is not valid");
    EXPECT_EQ(failureOf([&] { loadPicture(picture, dir.file("bad.emf")); }), "Metafile is not valid");
    EXPECT_EQ(picture.kind(), Picture::Kind::Bitmap);
    EXPECT_EQ(picture.width(), 2);
}

}  // namespace
}  // namespace mien
