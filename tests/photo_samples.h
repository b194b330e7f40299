#pragma once
// Photographs for the tests: a piece of the bundled photograph, and GIF files (Qt reads GIF but
// cannot write it).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "raster/photo_io.h"

namespace mien::test_support {

// A file of the source tree's assets folder: under $MIEN_SOURCE_DIR when set, else found from the
// test program's folder (inside the build tree) upwards.
inline std::string assetPath(const std::string& name) {
    if (const char* source = std::getenv("MIEN_SOURCE_DIR")) return std::string(source) + "/assets/" + name;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    for (std::filesystem::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const std::filesystem::path candidate = dir / "assets" / name;
        if (std::filesystem::exists(candidate)) return candidate.string();
        if (dir == dir.parent_path()) break;
    }
    return "assets/" + name;
}

// A 120 x 90 piece of the bundled photograph: real detail in every channel.
inline Bitmap photoPiece() {
    const Bitmap baboon = loadPhoto(assetPath("baboon.jpg"));
    Bitmap piece(120, 90);
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x) piece.setPixel(x, y, baboon.pixel(200 + x, 150 + y));
    return piece;
}

inline void put16le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

// LZW with 9-bit codes only: a clear code before every run of 100 literals keeps the code table
// from growing, so each pixel is one literal code.
inline std::vector<std::uint8_t> gifImageData(const std::vector<std::uint8_t>& indices) {
    constexpr unsigned kClear = 256, kEnd = 257;
    std::vector<std::uint8_t> packed;
    std::uint32_t bits = 0;
    int bitCount = 0;
    const auto put = [&](unsigned code) {
        bits |= code << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            packed.push_back(std::uint8_t(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 100 == 0) put(kClear);
        put(indices[i]);
    }
    put(kEnd);
    if (bitCount > 0) packed.push_back(std::uint8_t(bits));
    std::vector<std::uint8_t> out{8};  // minimum code size
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), packed.begin() + std::ptrdiff_t(at), packed.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
    return out;
}

struct GifFrame {
    std::vector<std::uint8_t> indices;  // width * height, top row first
    int transparentIndex = -1;
};

inline TColor paletteColor(int index) { return rgb(index, 255 - index, (index * 3) & 0xFF); }

// A GIF89a whose 256-entry global palette is paletteColor, with the frames in order.
inline std::vector<std::uint8_t> gif(int width, int height, const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    put16le(out, std::uint32_t(width));
    put16le(out, std::uint32_t(height));
    out.insert(out.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) {
        const TColor c = paletteColor(i);
        out.insert(out.end(), {std::uint8_t(redOf(c)), std::uint8_t(greenOf(c)), std::uint8_t(blueOf(c))});
    }
    for (const GifFrame& frame : frames) {
        const bool keyed = frame.transparentIndex >= 0;
        out.insert(out.end(), {0x21, 0xF9, 4, std::uint8_t(keyed ? 1 : 0), 10, 0,
                               std::uint8_t(keyed ? frame.transparentIndex : 0), 0});
        out.insert(out.end(), {0x2C, 0, 0, 0, 0});
        put16le(out, std::uint32_t(width));
        put16le(out, std::uint32_t(height));
        out.push_back(0);
        const std::vector<std::uint8_t> data = gifImageData(frame.indices);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// The photo piece in the GIF palette: each pixel paletteColor(its red).
inline Bitmap palettedPhotoPiece() {
    Bitmap piece = photoPiece();
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x) piece.setPixel(x, y, paletteColor(redOf(piece.pixel(x, y))));
    return piece;
}

// A one-frame GIF of a bitmap whose colours are all paletteColor's (index = red).
inline std::vector<std::uint8_t> gifOf(const Bitmap& bitmap) {
    GifFrame frame;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) frame.indices.push_back(std::uint8_t(redOf(bitmap.pixel(x, y))));
    return gif(bitmap.width(), bitmap.height(), {frame});
}

// The same portrait in each photo format the program reads (JPEG, PNG, TIFF, WebP, GIF), under
// the names given in that order.
struct PhotoFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

inline std::vector<PhotoFile> portraitInEveryFormat(const std::array<const char*, 5>& names) {
    const Bitmap piece = photoPiece();
    return {{names[0], encodePhoto(piece, PhotoFormat::Jpeg)},
            {names[1], encodePhoto(piece, PhotoFormat::Png)},
            {names[2], encodePhoto(piece, PhotoFormat::Tiff)},
            {names[3], encodePhoto(piece, PhotoFormat::Webp)},
            {names[4], gifOf(palettedPhotoPiece())}};
}

}  // namespace mien::test_support
