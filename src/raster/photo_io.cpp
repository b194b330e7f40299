// Photographs: JPEG and PNG through the program's own readers, the other formats through the
// image library's readers and writers, loaded from their module when first needed, behind plain
// bytes and bitmaps.
#include "raster/photo_io.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

#include "raster/failure.h"
#include "raster/module_loader.h"
#include "raster/photo_readers.h"
#include "raster/qt_codecs.h"
#include "raster/safe_writer.h"

namespace mien {

// The first successful call loads the module and fixes the reference; later calls only return it.
// Threads that meet in the first call wait for one of them to finish the load.
const qtcodecs::Functions& imageCodecs() {
    // A failed load is tried again the next time.
    static const qtcodecs::Functions& codecs =
        loadedModule<qtcodecs::Functions>(qtcodecs::kModuleName, qtcodecs::kEntryName, "the image readers");
    return codecs;
}

void prepareImageCodecs() { imageCodecs(); }

namespace {

// No photo file the program reads is larger than its biggest bitmap stored uncompressed.
constexpr std::size_t kMaxPhotoFileBytes = std::size_t(kMaxBitmapPixels) * 4 + 65536;

constexpr int kJpegQuality = 95;
// Qt's WebP writer stores losslessly at the top quality.
constexpr int kWebpLosslessQuality = 100;
// Passed for the formats that set no quality of their own here.
constexpr int kWriterQuality = -1;

struct FormatName {
    const char* extension;
    PhotoFormat format;
};

constexpr FormatName kFormatNames[] = {
    {"bmp", PhotoFormat::Bmp},   {"png", PhotoFormat::Png},   {"jpg", PhotoFormat::Jpeg},
    {"jpeg", PhotoFormat::Jpeg}, {"tif", PhotoFormat::Tiff},  {"tiff", PhotoFormat::Tiff},
    {"webp", PhotoFormat::Webp},
};

// Names that are read as photos, which differ from the names that can be written: gif is read
// only, and bmp is missing because loadAnyPicture leaves it to loadPicture.
constexpr const char* kPhotoExtensions[] = {"png", "jpg", "jpeg", "tif", "tiff", "webp", "gif"};

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The extension after the name's last dot, in lower case; empty when there is none.
std::string lowerExtension(const std::string& fileName) {
    const std::string extension = std::filesystem::path(fileName).extension().string();
    // extension() keeps the dot, so "photo.JPG" gives ".JPG" and then "jpg". A name ending in a
    // bare dot gives "." and counts as having none.
    return extension.size() < 2 ? std::string() : lowerCase(extension.substr(1));
}

bool isBmp(const std::uint8_t* data, std::size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

Bitmap decodeWithReader(const std::uint8_t* data, std::size_t size) {
    Bitmap bitmap;
    // Called back with the picture's size, this makes the bitmap and hands out its first row and
    // stride, so the pixels can go straight into it. It captures nothing, so the bitmap reaches it
    // through the context pointer.
    const auto rowsFor = [](void* context, int width, int height) {
        Bitmap& made = *static_cast<Bitmap*>(context);
        made = Bitmap::forOverwrite(width, height);
        // An empty bitmap has no first row to point at, so a null pointer stands for it.
        return qtcodecs::BgrRows{made.empty() ? nullptr : made.row(0), made.stride()};
    };
    std::string reason;
    // On failure the exception drops the local bitmap, whatever was already written into it.
    if (!imageCodecs().decodePhoto(data, size, kMaxBitmapPixels, {&bitmap, rowsFor}, reason)) throw Failure(reason);
    return bitmap;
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

int writerQuality(PhotoFormat format) {
    return format == PhotoFormat::Jpeg ? kJpegQuality : format == PhotoFormat::Webp ? kWebpLosslessQuality : kWriterQuality;
}

std::vector<std::uint8_t> encodeWithWriter(const Bitmap& bitmap, PhotoFormat format,
                                           std::optional<TColor> transparentColor) {
    // Black only fills the gap when no colour is given; the null pointer passed below then says
    // that there is none.
    const TColor transparent = transparentColor.value_or(clBlack);
    // Blue comes first, to match the byte order of the bitmap's rows.
    const std::uint8_t transparentBgr[3] = {std::uint8_t(blueOf(transparent)), std::uint8_t(greenOf(transparent)),
                                            std::uint8_t(redOf(transparent))};
    // This only points into the bitmap and the local colour array, so both must outlive the call.
    // The bitmap must not be empty, as row(0) is taken; encodePhoto sees to that.
    const qtcodecs::PixelsToWrite pixels{bitmap.row(0), bitmap.stride(), bitmap.width(), bitmap.height(),
                                         transparentColor ? transparentBgr : nullptr};
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!imageCodecs().encodePhoto(pixels, writerFormat(format), writerQuality(format), bytes, reason))
        throw Failure(reason);
    return bytes;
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

std::string overPixelCap(std::int64_t width, std::int64_t height) {
    // The 64-bit sides keep the product exact: 65536 x 65536 is 4294967296, which would not fit in
    // 32 bits. A picture of exactly the cap passes.
    if (width * height <= kMaxBitmapPixels) return {};
    return "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(kMaxBitmapPixels) + " pixels a picture may have";
}

// A least size of 0 x 0 asks for no reduction, so a JPEG comes out whole.
Bitmap decodePhoto(const std::uint8_t* data, std::size_t size) { return decodePhotoAtLeast(data, size, 0, 0); }

Bitmap decodePhotoAtLeast(const std::uint8_t* data, std::size_t size, int leastWidth, int leastHeight) {
    // The leading bytes choose the reader and the file's name plays no part, so a BMP saved as
    // "a.png" still decodes.
    if (isBmp(data, size)) return decodeBmp(data, size);
    if (isPng(data, size)) return decodePng(data, size);
    // decodeJpeg gives nothing for CMYK and YCCK pictures; these fall through to the image library
    // at the end.
    if (isJpeg(data, size))
        if (std::optional<Bitmap> jpeg = decodeJpeg(data, size, leastWidth, leastHeight)) return std::move(*jpeg);
    // A GIF cut short is refused here, before the image library is asked to read it.
    if (isGif(data, size) && gifEndsEarly(data, size)) throw Failure(kFileEndsEarly);
    return decodeWithReader(data, size);
}

Bitmap loadPhoto(const std::string& fileName) {
    // Reading stays outside the try block, so a file that cannot be read keeps its own message and
    // is not reported as an unreadable picture.
    const FileContent bytes = readFileContent(fileName, kMaxPhotoFileBytes);
    try {
        return decodePhoto(bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        throw Failure(msg::notEnoughMemoryToOpen(fileName), fileName);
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
    // loadPhoto finishes before set is called, so a failure leaves the old picture in place.
    if (isPhotoFileName(fileName))
        picture.set(loadPhoto(fileName));
    else
        loadPicture(picture, fileName);
}

void loadAnyPicture(ImagePane& pane, const std::string& fileName) {
    loadAnyPicture(pane.picture, fileName);
    // Reached only when loading succeeded, so a failed load leaves the pane's size alone too.
    pane.pictureChanged();
}

std::vector<std::uint8_t> encodePhoto(const Bitmap& bitmap, PhotoFormat format,
                                      std::optional<TColor> transparentColor) {
    // Checked before the empty bitmap is let through, so a transparent colour with JPEG or BMP
    // fails even when there is nothing to encode.
    if (transparentColor && !photoFormatHasAlpha(format))
        throw Failure("only PNG, TIFF and WebP keep a transparent background");
    if (bitmap.empty()) return {};
    if (format == PhotoFormat::Bmp) return encodeBmp24(bitmap);
    return encodeWithWriter(bitmap, format, transparentColor);
}

void savePictureAs(const Picture& picture, const std::string& fileName, PhotoFormat format, Durability durability,
                   const std::function<void()>& onBytesWritten) {
    if (format == PhotoFormat::Bmp || picture.isEmpty())
        return savePicture(picture, fileName, durability, onBytesWritten);
    // The bytes are complete before writeFileAtomic starts, so a failed encoding never touches the
    // file.
    writeFileAtomic(fileName, pictureBytesAs(picture, format), durability, onBytesWritten);
}

std::vector<std::uint8_t> pictureBytesAs(const Picture& picture, PhotoFormat format) {
    // BMP is settled before the bitmap is looked for, so an icon or metafile asked for as BMP goes
    // to pictureFileBytes, while any other format fails below.
    if (format == PhotoFormat::Bmp || picture.isEmpty()) return pictureFileBytes(picture);
    const Bitmap* bitmap = picture.bitmap();
    if (!bitmap) throw Failure("Only a bitmap can be written in another format than its own");
    return encodePhoto(*bitmap, format);
}

void savePhoto(const Bitmap& bitmap, const std::string& fileName, std::optional<TColor> transparentColor,
               Durability durability) {
    const std::optional<PhotoFormat> format = photoFormatOf(fileName);
    if (!format) throw Failure(fileName + ": choose a name ending in .png, .jpg, .tif, .webp or .bmp");
    // BMP with a transparent colour is not taken here; it goes on to encodePhoto, which refuses it
    // before anything is written.
    if (*format == PhotoFormat::Bmp && !transparentColor) return saveBmp24(bitmap, fileName, durability);
    writeFileAtomic(fileName, encodePhoto(bitmap, *format, transparentColor), durability);
}

}  // namespace mien
