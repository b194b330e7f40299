/*
 * Checks reading and writing photographs in both directions, using pictures built in memory,
 * bundled files and deliberately damaged bytes. Qt serves as the independent second opinion: it
 * writes files for the decoder, decodes the same bytes for comparison, and reads back what the
 * encoder made. The small writers near the top produce headers and blocks that an ordinary encoder
 * would not, such as a huge declared size or a lone orientation tag. Refusals are compared by
 * their sentence, and the memory test runs in child processes because it limits the address space.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/photo_io.h"
#include "photo_samples.h"
#include "test_files.h"

namespace mien {
namespace {

using test_support::failureOf;
using test_support::Bytes;
using test_support::ScratchDir;
using test_support::GifFrame;
using test_support::gif;
using test_support::paletteColor;
using test_support::photoPiece;

Bitmap decoded(const Bytes& bytes) { return decodePhoto(bytes.data(), bytes.size()); }

Bytes qtBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return Bytes(bytes.begin(), bytes.end());
}

QImage qtImage(const Bytes& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
}

// ---- PNG headers that declare a size, for the pixel cap ----

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // The CRC-32 that PNG uses, one bit at a time: it starts with all ones, shifts right and is
    // inverted at the end.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first: 0x01020304 goes out as 1, 2, 3, 4.
void putBig32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void putChunk(Bytes& out, const Bytes& typeAndData) {
    // The length counts the data without the four type letters, while the checksum below covers
    // both. The argument must hold at least those four letters, or the subtraction wraps.
    putBig32(out, std::uint32_t(typeAndData.size() - 4));
    out.insert(out.end(), typeAndData.begin(), typeAndData.end());
    putBig32(out, crc32(typeAndData.data(), typeAndData.size()));
}

// A PNG whose header (8-bit RGB) declares the size, followed by a few bytes of image data.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header{'I', 'H', 'D', 'R'};
    putBig32(header, width);
    putBig32(header, height);
    // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(out, header);
    // These few bytes cannot fill the declared size, so the file stays tiny however large a
    // picture it announces.
    putChunk(out, Bytes{'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x00, 0x00});
    putChunk(out, Bytes{'I', 'E', 'N', 'D'});
    return out;
}

// An EXIF block with only the orientation tag, inserted after the JPEG's start marker.
Bytes withExifOrientation(const Bytes& jpeg, std::uint16_t orientation) {
    // The length 34 counts itself but not the marker: 2 + 6 for the Exif name + 8 + 2 + 12 + 4.
    // "II" makes the fields after it little-endian, which is why the orientation's low byte comes
    // first.
    const Bytes exif{0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                     'I', 'I', 42, 0, 8, 0, 0, 0,                        // TIFF header, IFD at 8
                     1, 0,                                               // one entry
                     0x12, 0x01, 3, 0, 1, 0, 0, 0,                       // orientation, SHORT, 1
                     std::uint8_t(orientation), std::uint8_t(orientation >> 8), 0, 0,
                     0, 0, 0, 0};                                        // no next IFD
    // The start marker is two bytes and has to stay in front of the block.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// ---- Decoding ----

TEST(PhotoDecode, LosslessFormatsGiveTheBitmapsPixels) {
    const Bitmap piece = photoPiece();
    // Large enough that the image library's pictures are converted in several strips.
    Bitmap tiled(400, 250);
    for (int y = 0; y < tiled.height(); ++y)
        for (int x = 0; x < tiled.width(); ++x) tiled.setPixel(x, y, piece.pixel(x % piece.width(), y % piece.height()));
    for (const Bitmap* bitmap : {&piece, static_cast<const Bitmap*>(&tiled)})
        for (const PhotoFormat format : {PhotoFormat::Png, PhotoFormat::Tiff, PhotoFormat::Webp, PhotoFormat::Bmp}) {
            SCOPED_TRACE(std::to_string(bitmap->width()) + " " + std::to_string(int(format)));
            EXPECT_TRUE(samePixels(decoded(encodePhoto(*bitmap, format)), *bitmap));
        }
    // With a transparent colour, converted strip by strip over white.
    Bitmap keyed = tiled.copy();
    // The transparent pixel is the very last one, so it comes out right only if the final strip is
    // converted too. Decoding lays it over white, hence the white in the expected picture.
    keyed.setPixel(399, 249, rgb(1, 2, 3));
    Bitmap expected = keyed.copy();
    expected.setPixel(399, 249, clWhite);
    EXPECT_TRUE(samePixels(decoded(encodePhoto(keyed, PhotoFormat::Tiff, rgb(1, 2, 3))), expected));
}

TEST(PhotoDecode, JpegIsCloseToTheBitmapAndSavesAsJpeg) {
    const Bitmap piece = photoPiece();
    const Bytes jpeg = encodePhoto(piece, PhotoFormat::Jpeg);
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const Bitmap back = decoded(jpeg);
    ASSERT_EQ(back.width(), piece.width());
    ASSERT_EQ(back.height(), piece.height());
    long long error = 0;
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x) {
            const TColor a = piece.pixel(x, y), b = back.pixel(x, y);
            // Sums the difference over three channels of each pixel; the limit below is then a
            // mean of less than 4 levels out of 255 per channel.
            error += std::abs(redOf(a) - redOf(b)) + std::abs(greenOf(a) - greenOf(b)) + std::abs(blueOf(a) - blueOf(b));
        }
    EXPECT_LT(double(error) / (3.0 * piece.width() * piece.height()), 4.0);
}

TEST(PhotoDecode, BundledPhotographIsItsFullSize) {
    const Bitmap baboon = loadPhoto(test_support::assetPath("baboon.jpg"));
    EXPECT_EQ(baboon.width(), 512);
    EXPECT_EQ(baboon.height(), 512);
}

// The image library's decode of the bytes, orientation applied, as our pixels.
Bitmap qtDecoded(const Bytes& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // Without this Qt returns the picture as stored, and the comparison with our upright decode
    // would fail for turned files.
    reader.setAutoTransform(true);
    // RGB888 is three bytes a pixel in the order red, green, blue, which the 3 * x below relies
    // on. Rows may be padded, so each one is reached through its scan line.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const uchar* p = image.constScanLine(y) + 3 * x;
            bitmap.setPixel(x, y, rgb(p[0], p[1], p[2]));
        }
    return bitmap;
}

Bytes qtJpeg(const QImage& image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return Bytes(bytes.begin(), bytes.end());
}

QImage qtImageOf(const Bitmap& bitmap) {
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB888);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor c = bitmap.pixel(x, y);
            image.setPixel(x, y, qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return image;
}

// JPEG: the bundled photographs, and progressive and grey files; the same inverse transform and
// upsampling as the image library's, so the very same pixels.
TEST(PhotoDecode, JpegPixelsAreTheImageLibrarys) {
    std::vector<std::pair<std::string, Bytes>> files;
    files.emplace_back("baboon.jpg", test_support::readBytes(test_support::assetPath("baboon.jpg")));
    for (const auto& entry : std::filesystem::directory_iterator(MIEN_SOURCE_ROOT "/tests/data/photos"))
        if (entry.path().extension() == ".jpg") files.emplace_back(entry.path().filename(), test_support::readBytes(entry.path()));
    // Guards against a folder that has lost its photographs, where the loop would pass with little
    // to compare.
    ASSERT_GE(files.size(), 5u);
    const QImage piece = qtImageOf(photoPiece());
    files.emplace_back("progressive", qtJpeg(piece, true));
    files.emplace_back("grey", qtJpeg(piece.convertToFormat(QImage::Format_Grayscale8), false));
    files.emplace_back("grey progressive", qtJpeg(piece.convertToFormat(QImage::Format_Grayscale8), true));
    // 37 x 23 is no multiple of the 8-pixel JPEG block, so the blocks at the right and bottom
    // edges are only partly used.
    files.emplace_back("odd size", qtJpeg(piece.copy(0, 0, 37, 23), false));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const Bitmap ours = decoded(bytes);
        const Bitmap qt = qtDecoded(bytes);
        // Fatal, because the pixel comparison says something only for pictures of equal size.
        ASSERT_EQ(ours.width(), qt.width());
        ASSERT_EQ(ours.height(), qt.height());
        EXPECT_TRUE(samePixels(ours, qt));
    }
}

TEST(PhotoDecode, EveryExifOrientationAsTheImageLibraryTurnsIt) {
    const Bytes jpeg = encodePhoto(photoPiece(), PhotoFormat::Jpeg);
    // 1 to 8 are the defined orientations; 0 and 9 are out of range and must be treated as Qt
    // treats them.
    for (std::uint16_t orientation = 0; orientation <= 9; ++orientation) {
        SCOPED_TRACE(orientation);
        const Bytes turned = withExifOrientation(jpeg, orientation);
        EXPECT_TRUE(samePixels(decoded(turned), qtDecoded(turned)));
    }
}

TEST(PhotoDecode, ExifOrientationTurnsThePictureUpright) {
    const Bitmap piece = photoPiece();
    const Bytes jpeg = encodePhoto(piece, PhotoFormat::Jpeg);
    const Bitmap plain = decoded(jpeg);
    // Orientation 6: the stored picture is shown turned a quarter clockwise.
    const Bitmap upright = decoded(withExifOrientation(jpeg, 6));
    ASSERT_EQ(upright.width(), plain.height());
    ASSERT_EQ(upright.height(), plain.width());
    // For a 120 x 90 picture the upright top-left pixel comes from stored (0, 89), the bottom-left
    // corner, and the top-right one at x = 89 from stored (0, 0).
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            ASSERT_EQ(upright.pixel(x, y), plain.pixel(y, plain.height() - 1 - x)) << x << "," << y;
}

TEST(PhotoDecode, TransparencyIsCompositedOverWhite) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 0));
    image.setPixel(2, 0, qRgba(100, 0, 255, 128));
    image.setPixel(3, 0, qRgba(0, 0, 0, 1));
    const Bitmap bitmap = decoded(qtBytes(image, "png"));
    EXPECT_EQ(bitmap.pixel(0, 0), rgb(10, 20, 30));
    EXPECT_EQ(bitmap.pixel(1, 0), clWhite);
    // (c * a + 255 * (255 - a)) / 255 rounded: 100 -> 177.2, 0 -> 127.0, 255 -> 255.
    EXPECT_EQ(bitmap.pixel(2, 0), rgb(177, 127, 255));
    // Black at alpha 1 is (0 * 1 + 255 * 254) / 255 = 254, so even the faintest alpha must not be
    // rounded away to white.
    EXPECT_EQ(bitmap.pixel(3, 0), rgb(254, 254, 254));
}

TEST(PhotoDecode, GifGivesItsFirstFrameWithTheTransparentIndexWhite) {
    constexpr int kWidth = 23, kHeight = 17;
    GifFrame first, second;
    // The cast wraps the indices at 256, and the second frame is one off at each pixel, so showing
    // the wrong frame fails at once.
    for (int i = 0; i < kWidth * kHeight; ++i) {
        first.indices.push_back(std::uint8_t(i * 7));
        second.indices.push_back(std::uint8_t(i * 7 + 1));
    }
    // i = 2 gives 14, and so does i = 258, since 1806 - 7 * 256 = 14. The loop below therefore
    // decides by index and not by position.
    first.transparentIndex = 14;  // the third pixel's index
    const Bitmap bitmap = decoded(gif(kWidth, kHeight, {first, second}));
    ASSERT_EQ(bitmap.width(), kWidth);
    ASSERT_EQ(bitmap.height(), kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int index = first.indices[std::size_t(y * kWidth + x)];
            ASSERT_EQ(bitmap.pixel(x, y), index == 14 ? clWhite : paletteColor(index)) << x << "," << y;
        }
}

TEST(PhotoDecode, PictureOverThePixelCapIsRefusedBeforeDecoding) {
    struct Case {
        std::uint32_t width, height;
        const char* size;
    };
    // 101 million and 400 million pixels. The files hold only a few bytes of image data, so a
    // reader that started decoding would fail with another reason than the size.
    for (const Case& c : {Case{1000000, 101, "1000000 x 101"}, Case{20000, 20000, "20000 x 20000"}}) {
        const std::string message = failureOf([&] { decoded(pngDeclaring(c.width, c.height)); });
        EXPECT_NE(message.find(std::string("it is ") + c.size + " pixels, more than"), std::string::npos) << message;
    }
}

TEST(PhotoDecode, UnreadableInputSaysWhy) {
    ScratchDir dir;
    const Bytes png = encodePhoto(photoPiece(), PhotoFormat::Png);
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;  // the start of the reason
    };
    // The content decides and not the extension: icon.png is recognised as an icon and refused by
    // that name. The cut PNG has an empty reason here because its wording is left open.
    const Case cases[] = {
        {"notes.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}, "the format is not one of PNG, JPEG, TIFF, WebP, GIF and BMP"},
        {"empty.png", Bytes{}, "the format is not one of"},
        {"cut.png", Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)), ""},
        {"icon.png", qtBytes(icon, "ico"), "the format ico is not one of"},
        {"broken.bmp", Bytes{'B', 'M', 0, 0}, "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::writeBytes(dir.file(c.name), c.bytes);
        const std::string message = failureOf([&] { loadPhoto(dir.file(c.name)); });
        const std::string expected = dir.file(c.name) + " is not a picture this program can read: " + c.reason;
        EXPECT_EQ(message.substr(0, expected.size()), expected);
        // Subtracting the reason leaves the length of the fixed sentence, so some reason must
        // follow it even where the case names none.
        EXPECT_GT(message.size(), expected.size() - std::string(c.reason).size() + 1);
    }
    // A file that cannot be opened gets the platform's sentence and not the one about unreadable
    // pictures.
    EXPECT_EQ(failureOf([&] { loadPhoto(dir.file("missing.jpg")); }), "Cannot open file " + dir.file("missing.jpg"));
}

// A file cut anywhere from a tenth of it on is refused, never shown in part.
TEST(PhotoDecode, FilesCutShortAreRefused) {
    const Bitmap piece = photoPiece();
    // The GIF gets a second frame so that a cut behind the first one, the only one shown, has to
    // be refused as well.
    GifFrame first, second;
    for (int i = 0; i < 40 * 30; ++i) {
        first.indices.push_back(std::uint8_t(i * 7));
        second.indices.push_back(std::uint8_t(i * 3));
    }
    const std::pair<const char*, Bytes> files[] = {
        {"baseline JPEG", encodePhoto(piece, PhotoFormat::Jpeg)},
        {"progressive JPEG", qtJpeg(qtImageOf(piece), true)},
        {"GIF", gif(40, 30, {first, second})},
        {"PNG", encodePhoto(piece, PhotoFormat::Png)},
    };
    for (const auto& [name, bytes] : files) {
        // The whole file must decode first; otherwise the refusals below would prove nothing about
        // the cut.
        ASSERT_NO_THROW(decoded(bytes)) << name;
        for (int percent = 10; percent <= 99; ++percent) {
            // Integer division rounds down, so even at 99 percent at least one byte is missing.
            const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * std::size_t(percent) / 100));
            EXPECT_EQ(failureOf([&] { decoded(cut); }), "the file ends early") << name << " cut at " << percent << "%";
        }
    }
}

// The byte offset of the first marker of the type, after the start marker.
std::size_t jpegMarker(const Bytes& jpeg, std::uint8_t type) {
    // Looks at each byte pair instead of stepping from segment to segment, so a match inside a
    // segment's data would count too. Returns the size of the file when there is none.
    for (std::size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == type) return at;
    return jpeg.size();
}

// The JPEG with its frame header declaring another size: its data then runs out early on.
Bytes jpegDeclaring(Bytes jpeg, std::uint8_t frameMarker, int width, int height) {
    const std::size_t frame = jpegMarker(jpeg, frameMarker);
    EXPECT_LT(frame, jpeg.size());
    // Behind the marker come two bytes of length and one of precision, then height before width,
    // each with the high byte first. The parameter is a copy, so the caller's JPEG keeps its size.
    jpeg[frame + 5] = std::uint8_t(height >> 8);
    jpeg[frame + 6] = std::uint8_t(height);
    jpeg[frame + 7] = std::uint8_t(width >> 8);
    jpeg[frame + 8] = std::uint8_t(width);
    return jpeg;
}

// A JPEG whose scans hold fewer pixels than its frame declares: the reader would fill the rest
// with grey.
TEST(PhotoDecode, JpegMissingPartOfItsDataIsRefused) {
    const QImage piece = qtImageOf(photoPiece());
    for (const bool progressive : {false, true}) {
        // 0xC0 starts a baseline frame and 0xC2 a progressive one. 240 x 180 declares four times
        // the pixels that the 120 x 90 scans hold.
        const Bytes jpeg = jpegDeclaring(qtJpeg(piece, progressive), progressive ? 0xC2 : 0xC0, 240, 180);
        // This is libjpeg's text for a mere warning, after which it would go on; here it has to
        // end the decode.
        EXPECT_EQ(failureOf([&] { decoded(jpeg); }), "Corrupt JPEG data: premature end of data segment") << progressive;
    }
}

// Pictures too big for the memory the process may use, run in a child whose address space is
// limited: a PNG and a JPEG whose bitmap cannot be made, and a progressive JPEG whose reader needs
// buffers as large as the bitmap again. Each gives the sentence, never a part of a picture.
TEST(PhotoDecode, RunningOutOfMemoryIsASentence) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    ScratchDir dir;
    const Bitmap piece = photoPiece();
    // 90 million pixels at three bytes each are 270000000 bytes, just over the 268435456 of the
    // limit, yet few enough pixels to be let past the pixel cap.
    test_support::writeBytes(dir.file("big.png"), pngDeclaring(10000, 9000));
    test_support::writeBytes(dir.file("big.jpg"), jpegDeclaring(encodePhoto(piece, PhotoFormat::Jpeg), 0xC0, 10000, 9000));
    // At three bytes a pixel this bitmap takes 162000000 bytes and would fit alone; a second
    // buffer of that size no longer does.
    test_support::writeBytes(dir.file("progressive.jpg"), jpegDeclaring(qtJpeg(qtImageOf(piece), true), 0xC2, 9000, 6000));
    for (const char* name : {"big.png", "big.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        // The limit has to stay in a child, because it holds for the rest of the process and would
        // starve the tests that follow.
        const pid_t child = ::fork();
        if (child == 0) {
            // 256 << 20 is 256 MiB, set as both the soft and the hard limit.
            rlimit limit{rlim_t(256) << 20, rlim_t(256) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            const std::string message = failureOf([&] { loadPhoto(file); });
            // The parent sees only the exit status, so an unexpected sentence is printed here to
            // be readable in the test's output.
            if (message != msg::notEnoughMemoryToOpen(file)) std::fprintf(stderr, "%s\n", message.c_str());
            ::_exit(message == msg::notEnoughMemoryToOpen(file) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
#endif
}

// A preview's decode: a JPEG comes at the smallest eighth of its size that still covers the
// size asked for, upright; other formats whole.
TEST(PhotoDecode, ReducedDecodeCoversTheSizeAsked) {
    const Bitmap piece = photoPiece();  // 120 x 90
    const Bytes jpeg = encodePhoto(piece, PhotoFormat::Jpeg);
    struct Case {
        int leastWidth, leastHeight, width, height;
    };
    // Sizes round up: one eighth is 15 x 12, two are 30 x 23, three 45 x 34. Asking for 16 across
    // rules out the first, asking for 30 x 30 the second because 23 is too low. Seven eighths give
    // 105, so 119 needs the whole picture. A least size of 0 means no reduction, and 500 does not
    // enlarge.
    for (const Case& c : {Case{0, 0, 120, 90}, Case{15, 1, 15, 12}, Case{16, 1, 30, 23}, Case{30, 30, 45, 34},
                          Case{119, 0, 120, 90}, Case{500, 500, 120, 90}}) {
        const Bitmap reduced = decodePhotoAtLeast(jpeg.data(), jpeg.size(), c.leastWidth, c.leastHeight);
        EXPECT_EQ(reduced.width(), c.width) << c.leastWidth << " x " << c.leastHeight;
        EXPECT_EQ(reduced.height(), c.height) << c.leastWidth << " x " << c.leastHeight;
    }
    // Turned a quarter, the least size is the upright picture's.
    const Bytes turned = withExifOrientation(jpeg, 6);
    // One eighth of the upright 90 x 120 is 12 x 15, which just covers 11 x 15. Measured against
    // the stored 120 x 90 the height would be only 12, and a larger step would be taken.
    const Bitmap upright = decodePhotoAtLeast(turned.data(), turned.size(), 11, 15);
    EXPECT_EQ(upright.width(), 12);
    EXPECT_EQ(upright.height(), 15);
    const Bytes png = encodePhoto(piece, PhotoFormat::Png);
    EXPECT_EQ(decodePhotoAtLeast(png.data(), png.size(), 10, 10).width(), 120);
}

TEST(PhotoDecode, PhotoExtensionsLoadAsPhotosAndOthersAsBefore) {
    ScratchDir dir;
    const Bitmap piece = photoPiece();
    // A PNG under a .JPG name: the extension only selects the photo reader, which then goes by the
    // content. PNG is lossless, so the pixels can be compared exactly.
    test_support::writeBytes(dir.file("photo.JPG"), encodePhoto(piece, PhotoFormat::Png));
    test_support::writeBytes(dir.file("photo.bmp"), encodePhoto(piece, PhotoFormat::Bmp));
    // The .bmp name leads to the bitmap reader, which refuses PNG content; the .txt file is
    // refused by its name although its content is readable.
    test_support::writeBytes(dir.file("not-a-bmp.bmp"), encodePhoto(piece, PhotoFormat::Png));
    test_support::writeBytes(dir.file("photo.txt"), encodePhoto(piece, PhotoFormat::Png));
    for (const char* name : {"a.png", "a.JPG", "a.jpeg", "a.Tif", "a.tiff", "a.webp", "a.GIF"}) EXPECT_TRUE(isPhotoFileName(name)) << name;
    // Only what follows the last dot counts, and a name without a dot has no extension.
    for (const char* name : {"a.bmp", "a.ico", "a", "png", "a.png.txt"}) EXPECT_FALSE(isPhotoFileName(name)) << name;
    Picture picture;
    loadAnyPicture(picture, dir.file("photo.JPG"));
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(picture.bitmap(), nullptr);
    EXPECT_TRUE(samePixels(*picture.bitmap(), piece));
    loadAnyPicture(picture, dir.file("photo.bmp"));
    EXPECT_TRUE(samePixels(*picture.bitmap(), piece));
    EXPECT_EQ(failureOf([&] { loadAnyPicture(picture, dir.file("not-a-bmp.bmp")); }), "Bitmap image is not valid");
    EXPECT_EQ(failureOf([&] { loadAnyPicture(picture, dir.file("photo.txt")); }), "Unknown picture file extension (.txt)");
}

// ---- Encoding ----

TEST(PhotoEncode, FormatComesFromTheExtension) {
    // GIF can be read but not written, so it has no format here. In dir.png/a the dot belongs to
    // the folder and must not count.
    const std::pair<const char*, std::optional<PhotoFormat>> cases[] = {
        {"a.png", PhotoFormat::Png},   {"a.PNG", PhotoFormat::Png},   {"a.jpg", PhotoFormat::Jpeg},
        {"a.JPEG", PhotoFormat::Jpeg}, {"a.tif", PhotoFormat::Tiff},  {"a.tiff", PhotoFormat::Tiff},
        {"a.WebP", PhotoFormat::Webp}, {"a.bmp", PhotoFormat::Bmp},   {"a.gif", std::nullopt},
        {"a", std::nullopt},           {"dir.png/a", std::nullopt},   {"a.", std::nullopt},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(photoFormatOf(name), format) << name;
}

TEST(PhotoEncode, TransparentColorBecomesFullyTransparent) {
    Bitmap bitmap(3, 2);
    bitmap.setPixel(1, 0, rgb(1, 2, 3));
    // One level off white: only an exact match with the transparent colour may vanish, so this
    // pixel has to stay opaque.
    bitmap.setPixel(2, 1, rgb(254, 255, 255));
    for (const PhotoFormat format : {PhotoFormat::Png, PhotoFormat::Tiff, PhotoFormat::Webp}) {
        SCOPED_TRACE(int(format));
        // Qt reads the file back, because our own decoder would lay the transparent pixels over
        // white and hide their alpha.
        const QImage image = qtImage(encodePhoto(bitmap, format, clWhite)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const TColor color = bitmap.pixel(x, y);
                EXPECT_EQ(qAlpha(image.pixel(x, y)), color == clWhite ? 0 : 255) << x << "," << y;
                // The colour under a fully transparent pixel is left open; the others must come
                // back exactly, which also requires WebP to be written without loss.
                if (color != clWhite) {
                    EXPECT_EQ(image.pixel(x, y), qRgba(redOf(color), greenOf(color), blueOf(color), 255));
                }
            }
    }
    // JPEG has no alpha channel, so asking for transparency is an error and the background is not
    // silently kept.
    EXPECT_EQ(failureOf([&] { encodePhoto(bitmap, PhotoFormat::Jpeg, clWhite); }),
              "only PNG, TIFF and WebP keep a transparent background");
}

TEST(PhotoEncode, SaveWritesTheNamedFormatOrNothing) {
    ScratchDir dir;
    const Bitmap piece = photoPiece();
    savePhoto(piece, dir.file("out.png"));
    EXPECT_TRUE(samePixels(loadPhoto(dir.file("out.png")), piece));
    // The second byte of the PNG signature, which shows that the name chose the format.
    EXPECT_EQ(test_support::readBytes(dir.file("out.png"))[1], 'P');
    savePhoto(piece, dir.file("out.bmp"));
    EXPECT_EQ(test_support::readBytes(dir.file("out.bmp")), encodeBmp24(piece));
    // The name is checked before anything is written, so no empty out.gif may appear.
    EXPECT_EQ(failureOf([&] { savePhoto(piece, dir.file("out.gif")); }),
              dir.file("out.gif") + ": choose a name ending in .png, .jpg, .tif, .webp or .bmp");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.gif")));
    // Missing folders are not created on the way; the save fails with the platform's sentence.
    EXPECT_EQ(failureOf([&] { savePhoto(piece, dir.file("no/such/folder.png")); }),
              "Cannot create file " + dir.file("no/such/folder.png"));
}

}  // namespace
}  // namespace mien
