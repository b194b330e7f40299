// The image library's photograph readers and writers and its icon reader, as the module's table.
// No image library type, and nothing it throws, leaves this file.
#include "raster/qt_codecs.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace mien::qtcodecs {

namespace {

// Qt files each of its objects under the thread that made it, and a process without an
// application object has Qt take the first thread that uses it for the main one. Were that a
// worker of a batch, the image plugins it loaded would stay filed under the worker's data after
// the worker has ended, and the exit handlers that delete them would read freed memory (or, with
// another heap layout, abort). The programs load this module on their main thread before any
// worker can (prepareImageCodecs), and loading it settles the main thread.
[[maybe_unused]] const bool kMainThreadSettled = QThread::currentThread() != nullptr;

// The formats the readers may decode; BMP has the program's own reader.
constexpr const char* kReadableFormats[] = {"png", "jpeg", "tiff", "webp", "gif"};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isReadableFormat(const QByteArray& format) {
    return std::any_of(std::begin(kReadableFormats), std::end(kReadableFormats),
                       [&](const char* name) { return format == name; });
}

// Empty when the size is within the cap or not known before decoding (the allocation limit
// holds that case).
std::string overCap(const QSize& size, std::int64_t maxPixels) {
    if (!size.isValid() || std::int64_t(size.width()) * size.height() <= maxPixels) return {};
    return "it is " + std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels, more than the " +
           std::to_string(maxPixels) + " pixels a picture may have";
}

// Qt converts a large picture in parts on threads of its pool and waits for them all; a part
// whose thread could not start would be waited for forever. Strips of fewer pixels than it
// splits are converted on the calling thread.
constexpr std::int64_t kPixelsConvertedAtOnce = 1 << 16;

// The rows first .. first + count - 1 of the image, converted; throws std::bad_alloc when the
// conversion could not be allocated.
QImage convertedStrip(const QImage& image, int first, int count, QImage::Format format) {
    QImage strip(image.constScanLine(first), image.width(), count, image.bytesPerLine(), image.format());
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB)
        strip.setColorTable(image.colorTable());
    QImage converted = strip.convertToFormat(format);
    if (converted.isNull()) throw std::bad_alloc();
    return converted;
}

// Each strip of the image converted to the format and handed to put(strip, its first row).
template <typename Put>
void forEachStrip(const QImage& image, QImage::Format format, Put put) {
    const int rowsAtOnce = int(std::max<std::int64_t>(1, kPixelsConvertedAtOnce / std::max(1, image.width())));
    for (int first = 0; first < image.height(); first += rowsAtOnce)
        put(convertedStrip(image, first, std::min(rowsAtOnce, image.height() - first), format), first);
}

BgrRows rowsFor(const QImage& image, const RowsFor& target) {
    const BgrRows rows = target.rows(target.context, image.width(), image.height());
    if (!rows.first) throw std::bad_alloc();
    return rows;
}

// An opaque picture: its rows as blue, green, red.
void putOpaque(const QImage& image, const RowsFor& target) {
    const BgrRows rows = rowsFor(image, target);
    forEachStrip(image, QImage::Format_BGR888, [&](const QImage& strip, int first) {
        for (int y = 0; y < strip.height(); ++y)
            std::memcpy(rows.first + std::size_t(first + y) * rows.stride, strip.constScanLine(y),
                        std::size_t(strip.width()) * 3);
    });
}

// Each channel blended over white by its alpha, rounded to the nearest byte.
std::uint8_t overWhite(int channel, int alpha) { return std::uint8_t((channel * alpha + 255 * (255 - alpha) + 127) / 255); }

void putOverWhite(const QImage& image, const RowsFor& target) {
    const BgrRows rows = rowsFor(image, target);
    forEachStrip(image, QImage::Format_ARGB32, [&](const QImage& strip, int first) {
        for (int y = 0; y < strip.height(); ++y) {
            const auto* source = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
            std::uint8_t* pixel = rows.first + std::size_t(first + y) * rows.stride;
            for (int x = 0; x < strip.width(); ++x, pixel += 3) {
                const int alpha = qAlpha(source[x]);
                pixel[0] = overWhite(qBlue(source[x]), alpha);
                pixel[1] = overWhite(qGreen(source[x]), alpha);
                pixel[2] = overWhite(qRed(source[x]), alpha);
            }
        }
    });
}

bool decodePhoto(const std::uint8_t* data, std::size_t size, std::int64_t maxPixels, const RowsFor& target,
                 std::string& reason) {
    // Every picture within the cap fits in this many megabytes at four bytes a pixel; the
    // readers refuse to allocate more.
    QImageReader::setAllocationLimit(int((maxPixels * 4 + (1 << 20) - 1) >> 20));
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        reason = "the format is not one of PNG, JPEG, TIFF, WebP, GIF and BMP";
        return false;
    }
    if (!isReadableFormat(reader.format())) {
        reason = "the format " + lowerCase(reader.format().toStdString()) + " is not one of PNG, JPEG, TIFF, WebP, GIF and BMP";
        return false;
    }
    reason = overCap(reader.size(), maxPixels);
    if (!reason.empty()) return false;
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = reader.errorString().toStdString();
        return false;
    }
    image.hasAlphaChannel() ? putOverWhite(image, target) : putOpaque(image, target);
    return true;
}

// The pixels as an image that shares nothing with them.
QImage imageOf(const PixelsToWrite& pixels) {
    return QImage(pixels.first, pixels.width, pixels.height, qsizetype(pixels.stride), QImage::Format_BGR888).copy();
}

QImage imageWithTransparentColour(const PixelsToWrite& pixels) {
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    const std::uint8_t* transparent = pixels.transparentBgr;
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* pixel = pixels.first + std::size_t(y) * pixels.stride;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width; ++x, pixel += 3) {
            const bool clear = pixel[0] == transparent[0] && pixel[1] == transparent[1] && pixel[2] == transparent[2];
            target[x] = qRgba(pixel[2], pixel[1], pixel[0], clear ? 0 : 255);
        }
    }
    return image;
}

bool encodePhoto(const PixelsToWrite& pixels, const char* format, int quality, std::vector<std::uint8_t>& bytes,
                 std::string& reason) {
    const QImage image = pixels.transparentBgr ? imageWithTransparentColour(pixels) : imageOf(pixels);
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        reason = writer.errorString().toStdString();
        return false;
    }
    bytes.assign(written.begin(), written.end());
    return true;
}

bool decodeIcon(const std::uint8_t* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& argb) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return false;
    width = image.width();
    height = image.height();
    argb.clear();
    argb.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        argb.insert(argb.end(), line, line + width);
    }
    return true;
}

constexpr Functions kFunctions{Functions::kInterfaceVersion, decodePhoto, encodePhoto, decodeIcon};

}  // namespace

}  // namespace mien::qtcodecs

extern "C" __attribute__((visibility("default"))) const mien::qtcodecs::Functions* mien_qt_codecs() {
    return &mien::qtcodecs::kFunctions;
}
