// Picture loading by kind: the first byte picks the decoder (bmp, ico, wmf, emf) and, with its
// top bit set, sends the rest through loadPicture from a file of that extension; the remaining
// bytes are the file. A decoded bitmap must survive a 24-bit write and read back unchanged, and a
// BMP file must load as decoding its whole bytes does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "raster/failure.h"
#include "raster/picture_io.h"
#include "scratch_folder.h"

namespace {

using mien::Bitmap;

enum class Kind { Bmp, Ico, Wmf, Emf };

const std::array<const char*, 4> kExtensions = {"bmp", "ICO", "wmf", "Emf"};

std::filesystem::path scratchFolder() {
    static const std::filesystem::path folder = makeScratchFolder("picture_load_fuzz");
    return folder;
}

void checkRoundTrip(const Bitmap& bitmap) {
    const std::vector<std::uint8_t> bytes = mien::encodeBmp24(bitmap);
    if (bitmap.empty()) {
        if (!bytes.empty()) std::abort();
        return;
    }
    if (!samePixels(mien::decodeBmp(bytes.data(), bytes.size()), bitmap)) std::abort();
}

void checkPicture(const mien::Picture& picture) {
    if (const Bitmap* bitmap = picture.bitmap()) checkRoundTrip(*bitmap);
    if (const mien::Icon* icon = picture.icon()) {
        if (icon->argb.size() != std::size_t(icon->width) * std::size_t(icon->height)) std::abort();
    }
}

void decodeBytes(Kind kind, const std::uint8_t* data, std::size_t size) {
    switch (kind) {
        case Kind::Bmp: checkRoundTrip(mien::decodeBmp(data, size)); break;
        case Kind::Ico: {
            const mien::Icon icon = mien::decodeIcon(data, size);
            if (icon.argb.size() != std::size_t(icon.width) * std::size_t(icon.height)) std::abort();
            break;
        }
        case Kind::Wmf:
        case Kind::Emf: mien::decodeMetafile(data, size); break;
    }
}

// The bitmap that decoding the whole bytes gives; nothing when they are refused.
std::optional<Bitmap> decodedBmp(const std::uint8_t* data, std::size_t size) {
    try {
        return mien::decodeBmp(data, size);
    } catch (const mien::Failure&) {
        return std::nullopt;
    }
}

void loadFromFile(Kind kind, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = scratchFolder() / (std::string("input.") + kExtensions[int(kind)]);
    mien::writeFileAtomic(file.string(), std::vector<std::uint8_t>(data, data + size));
    const std::optional<Bitmap> decoded = kind == Kind::Bmp ? decodedBmp(data, size) : std::nullopt;
    mien::Picture picture;
    try {
        mien::loadPicture(picture, file.string());
    } catch (const mien::Failure&) {
        if (!picture.isEmpty()) std::abort();  // a failed load leaves the picture as it was
        if (decoded) std::abort();
        throw;
    }
    checkPicture(picture);
    if (kind == Kind::Bmp && (!decoded || !samePixels(*picture.bitmap(), *decoded))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Kind kind = Kind(data[0] & 3);
    const bool throughFile = (data[0] & 0x80) != 0;
    try {
        if (throughFile)
            loadFromFile(kind, data + 1, size - 1);
        else
            decodeBytes(kind, data + 1, size - 1);
    } catch (const mien::Failure&) {
        // Refusing a malformed file is the expected outcome.
    }
    return 0;
}
