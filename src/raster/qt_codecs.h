#pragma once
// What the program and its image reader module share: the photograph readers and writers and the
// icon reader of the image library, behind plain bytes and rows of pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mien::qtcodecs {

inline constexpr char kModuleName[] = "libmien_qtcodecs.so";
inline constexpr char kEntryName[] = "mien_qt_codecs";

// Rows of blue, green and red bytes, `stride` bytes apart.
struct BgrRows {
    std::uint8_t* first = nullptr;
    std::size_t stride = 0;
};

// Where a decoded picture goes: asked once, with the picture's size, for the rows to fill.
struct RowsFor {
    void* context;
    BgrRows (*rows)(void* context, int width, int height);
};

struct PixelsToWrite {
    const std::uint8_t* first;
    std::size_t stride;
    int width;
    int height;
    const std::uint8_t* transparentBgr;  // the colour written fully transparent, or null
};

struct Functions {
    // Raised whenever this table changes; a module of another version is refused.
    static constexpr int kInterfaceVersion = 1;
    int version;
    // PNG, JPEG, TIFF, WebP or GIF (its first frame), told by the content, turned upright by
    // the EXIF orientation, any transparency composited over white. False with the reason when
    // it does not decode or has more than maxPixels pixels.
    bool (*decodePhoto)(const std::uint8_t* data, std::size_t size, std::int64_t maxPixels, const RowsFor& target,
                        std::string& reason);
    // The file bytes of the pixels in format "png", "jpeg", "tiff" or "webp" at the quality
    // (-1 for the writer's own); false with the reason when the writer fails.
    bool (*encodePhoto)(const PixelsToWrite& pixels, const char* format, int quality, std::vector<std::uint8_t>& bytes,
                        std::string& reason);
    // The first image of an .ico file as rows of 0xAARRGGBB; false when it does not decode.
    bool (*decodeIcon)(const std::uint8_t* data, std::size_t size, int& width, int& height,
                       std::vector<std::uint32_t>& argb);
};

}  // namespace mien::qtcodecs

namespace mien {
// The module's table, loaded by the first call; "Cannot load the image readers (...)" when it
// cannot be.
const qtcodecs::Functions& imageCodecs();
}  // namespace mien
