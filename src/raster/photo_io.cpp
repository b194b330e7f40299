// Photographs: Qt's image readers and writers behind plain bytes and bitmaps; no Qt type leaves
// this file.
#include "raster/photo_io.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "raster/failure.h"
#include "raster/safe_writer.h"

namespace mien {

namespace {

// Qt files each of its objects under the thread that made it, and a process without an
// application object has Qt take the first thread that uses it for the main one. When that is a
// worker of a batch, the image plugins it loaded stay filed under the worker's data after the
// worker has ended, and the exit handlers that delete them read freed memory (or, with another
// heap layout, abort). Asking at start-up, on the main thread, settles the main thread first.
[[maybe_unused]] const bool kMainThreadSettled = QThread::currentThread() != nullptr;

// Every decoded picture fits in this many megabytes at four bytes a pixel; Qt refuses to
// allocate more for any image it reads.
constexpr int kAllocationLimitMegabytes = int((kMaxBitmapPixels * 4 + (1 << 20) - 1) >> 20);

// No photo file the program reads is larger than its biggest bitmap stored uncompressed.
constexpr std::size_t kMaxPhotoFileBytes = std::size_t(kMaxBitmapPixels) * 4 + 65536;

constexpr int kJpegQuality = 95;
// Qt's WebP writer stores losslessly at the top quality.
constexpr int kWebpLosslessQuality = 100;

struct FormatName {
    const char* extension;
    PhotoFormat format;
};

constexpr FormatName kFormatNames[] = {
    {"bmp", PhotoFormat::Bmp},   {"png", PhotoFormat::Png},   {"jpg", PhotoFormat::Jpeg},
    {"jpeg", PhotoFormat::Jpeg}, {"tif", PhotoFormat::Tiff},  {"tiff", PhotoFormat::Tiff},
    {"webp", PhotoFormat::Webp},
};

constexpr const char* kPhotoExtensions[] = {"png", "jpg", "jpeg", "tif", "tiff", "webp", "gif"};

// The formats the image readers may decode; BMP has the program's own reader.
constexpr const char* kReadableFormats[] = {"png", "jpeg", "tiff", "webp", "gif"};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The extension after the name's last dot, in lower case; empty when there is none.
std::string lowerExtension(const std::string& fileName) {
    const std::string extension = std::filesystem::path(fileName).extension().string();
    return extension.size() < 2 ? std::string() : lowerCase(extension.substr(1));
}

bool isBmp(const std::uint8_t* data, std::size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

bool isReadableFormat(const QByteArray& format) {
    return std::any_of(std::begin(kReadableFormats), std::end(kReadableFormats),
                       [&](const char* name) { return format == name; });
}

void checkPixelCap(const QSize& size) {
    if (!size.isValid()) return;  // unknown before decoding: the allocation limit holds it
    if (std::int64_t(size.width()) * size.height() <= kMaxBitmapPixels) return;
    throw Failure("it is " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                  " pixels, more than the " + std::to_string(kMaxBitmapPixels) + " pixels a picture may have");
}

// An opaque picture: its rows as blue, green, red.
Bitmap bitmapFromOpaque(const QImage& image) {
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    Bitmap bitmap(bgr.width(), bgr.height());
    for (int y = 0; y < bgr.height(); ++y) std::memcpy(bitmap.row(y), bgr.constScanLine(y), std::size_t(bgr.width()) * 3);
    return bitmap;
}

// Each channel blended over white by its alpha, rounded to the nearest byte.
std::uint8_t overWhite(int channel, int alpha) { return std::uint8_t((channel * alpha + 255 * (255 - alpha) + 127) / 255); }

Bitmap bitmapOverWhite(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Bitmap bitmap(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* target = bitmap.row(y);
        for (int x = 0; x < argb.width(); ++x, target += 3) {
            const int alpha = qAlpha(source[x]);
            target[0] = overWhite(qBlue(source[x]), alpha);
            target[1] = overWhite(qGreen(source[x]), alpha);
            target[2] = overWhite(qRed(source[x]), alpha);
        }
    }
    return bitmap;
}

Bitmap decodeWithReader(const std::uint8_t* data, std::size_t size) {
    QImageReader::setAllocationLimit(kAllocationLimitMegabytes);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) throw Failure("the format is not one of PNG, JPEG, TIFF, WebP, GIF and BMP");
    if (!isReadableFormat(reader.format()))
        throw Failure("the format " + lowerCase(reader.format().toStdString()) + " is not one of PNG, JPEG, TIFF, WebP, GIF and BMP");
    checkPixelCap(reader.size());
    QImage image = reader.read();
    if (image.isNull()) throw Failure(reader.errorString().toStdString());
    return image.hasAlphaChannel() ? bitmapOverWhite(image) : bitmapFromOpaque(image);
}

// The bitmap's pixels as an image that shares nothing with it.
QImage imageOf(const Bitmap& bitmap) {
    return QImage(bitmap.row(0), bitmap.width(), bitmap.height(), qsizetype(bitmap.stride()), QImage::Format_BGR888)
        .copy();
}

QImage imageWithTransparentColor(const Bitmap& bitmap, TColor transparentColor) {
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor color = bitmap.pixel(x, y);
            target[x] = qRgba(redOf(color), greenOf(color), blueOf(color), color == transparentColor ? 0 : 255);
        }
    }
    return image;
}

const char* writerFormat(PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Png: return "png";
        case PhotoFormat::Jpeg: return "jpeg";
        case PhotoFormat::Tiff: return "tiff";
        case PhotoFormat::Webp: return "webp";
        case PhotoFormat::Bmp: break;
    }
    return "bmp";
}

std::vector<std::uint8_t> encodeWithWriter(const QImage& image, PhotoFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat(format));
    if (format == PhotoFormat::Jpeg) writer.setQuality(kJpegQuality);
    if (format == PhotoFormat::Webp) writer.setQuality(kWebpLosslessQuality);
    if (!writer.write(image)) throw Failure(writer.errorString().toStdString());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<PhotoFormat> photoFormatOf(const std::string& fileName) {
    const std::string name = lowerExtension(fileName);
    for (const FormatName& entry : kFormatNames)
        if (name == entry.extension) return entry.format;
    return std::nullopt;
}

bool photoFormatHasAlpha(PhotoFormat format) {
    return format == PhotoFormat::Png || format == PhotoFormat::Tiff || format == PhotoFormat::Webp;
}

Bitmap decodePhoto(const std::uint8_t* data, std::size_t size) {
    if (isBmp(data, size)) return decodeBmp(data, size);
    return decodeWithReader(data, size);
}

Bitmap loadPhoto(const std::string& fileName) {
    const FileContent bytes = readFileContent(fileName, kMaxPhotoFileBytes);
    try {
        return decodePhoto(bytes.data(), bytes.size());
    } catch (const Failure& failure) {
        throw Failure(fileName + " is not a picture this program can read: " + failure.what());
    }
}

bool isPhotoFileName(const std::string& fileName) {
    const std::string extension = lowerExtension(fileName);
    return std::any_of(std::begin(kPhotoExtensions), std::end(kPhotoExtensions),
                       [&](const char* name) { return extension == name; });
}

void loadAnyPicture(Picture& picture, const std::string& fileName) {
    if (isPhotoFileName(fileName))
        picture.set(loadPhoto(fileName));
    else
        loadPicture(picture, fileName);
}

void loadAnyPicture(ImagePane& pane, const std::string& fileName) {
    loadAnyPicture(pane.picture, fileName);
    pane.pictureChanged();
}

std::vector<std::uint8_t> encodePhoto(const Bitmap& bitmap, PhotoFormat format,
                                      std::optional<TColor> transparentColor) {
    if (transparentColor && !photoFormatHasAlpha(format))
        throw Failure("only PNG, TIFF and WebP keep a transparent background");
    if (bitmap.empty()) return {};
    if (format == PhotoFormat::Bmp) return encodeBmp24(bitmap);
    return encodeWithWriter(transparentColor ? imageWithTransparentColor(bitmap, *transparentColor) : imageOf(bitmap),
                            format);
}

void savePictureAs(const Picture& picture, const std::string& fileName, PhotoFormat format) {
    if (format == PhotoFormat::Bmp || picture.isEmpty()) return savePicture(picture, fileName);
    writeFileAtomic(fileName, pictureBytesAs(picture, format));
}

std::vector<std::uint8_t> pictureBytesAs(const Picture& picture, PhotoFormat format) {
    if (format == PhotoFormat::Bmp || picture.isEmpty()) return pictureFileBytes(picture);
    const Bitmap* bitmap = picture.bitmap();
    if (!bitmap) throw Failure("Only a bitmap can be written in another format than its own");
    return encodePhoto(*bitmap, format);
}

void savePhoto(const Bitmap& bitmap, const std::string& fileName, std::optional<TColor> transparentColor,
               Durability durability) {
    const std::optional<PhotoFormat> format = photoFormatOf(fileName);
    if (!format) throw Failure(fileName + ": choose a name ending in .png, .jpg, .tif, .webp or .bmp");
    writeFileAtomic(fileName, encodePhoto(bitmap, *format, transparentColor), durability);
}

}  // namespace mien
