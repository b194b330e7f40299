#pragma once
// The program's own readers for the photo formats it meets most (JPEG through libjpeg-turbo, PNG
// through libspng), and what it checks of a GIF before the image library reads one. Each gives
// the picture upright as a 24-bit bitmap with any transparency composited over white, or throws:
// a Failure with the reason, std::bad_alloc when memory runs out. Nothing returns a part of a
// picture.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "raster/bitmap.h"

namespace mien {

// The reason given for a file whose data stops before the picture does.
inline constexpr const char* kFileEndsEarly = "the file ends early";

// "it is W x H pixels, more than the N pixels a picture may have"; empty within the cap.
std::string overPixelCap(std::int64_t width, std::int64_t height);

bool isJpeg(const std::uint8_t* data, std::size_t size);
bool isPng(const std::uint8_t* data, std::size_t size);
bool isGif(const std::uint8_t* data, std::size_t size);

// A JPEG turned upright by its EXIF orientation. With a least size, it is decoded reduced by the
// largest of the reader's factors (1/8, 2/8 .. 8/8) that keeps the upright picture at least that
// wide and that high (its whole size when it is smaller). Nothing for CMYK and YCCK pictures,
// whose colours the image library converts.
std::optional<Bitmap> decodeJpeg(const std::uint8_t* data, std::size_t size, int leastWidth = 0, int leastHeight = 0);

// Any PNG: every colour type and bit depth, interlaced or not; 16-bit samples rounded to the
// nearest 8-bit level.
Bitmap decodePng(const std::uint8_t* data, std::size_t size);

// Whether a GIF's blocks stop short: inside a block, before the trailer, or with no image before
// the trailer.
bool gifEndsEarly(const std::uint8_t* data, std::size_t size);

}  // namespace mien
