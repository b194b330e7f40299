#pragma once
// Photographs in the common file formats (PNG, JPEG, TIFF, WebP, GIF, BMP): decoded into the
// 24-bit bitmap, and bitmaps written out as PNG, JPEG, TIFF, WebP or BMP.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster/bitmap.h"
#include "raster/pane.h"
#include "raster/picture.h"
#include "raster/picture_io.h"

namespace mien {

enum class PhotoFormat { Bmp, Png, Jpeg, Tiff, Webp };

// The format an output file's extension names: bmp, png, jpg or jpeg, tif or tiff, webp, in any
// letter case. Nothing for any other extension or none.
std::optional<PhotoFormat> photoFormatOf(const std::string& fileName);
// Whether the format keeps a transparent colour (PNG, TIFF, WebP).
bool photoFormatHasAlpha(PhotoFormat format);

// The image library's readers and writers (photographs other than BMP, icons) live in a module
// that their first use loads; "Cannot load the image readers (...)" when it cannot be loaded. The
// library takes the thread that loads the module for the program's main thread: a program without
// an application object that may read or write such files on worker threads calls this on its
// main thread first.
void prepareImageCodecs();

// Decodes a picture recognised by its content: BMP, PNG and JPEG through the program's own
// readers; TIFF, WebP and GIF (its first frame) through the image readers; turned upright by the
// EXIF orientation, any transparency composited over white. A picture over the pixel cap is
// refused before it is decoded. Failures carry the reader's reason ("the file ends early" for a
// JPEG, PNG or GIF cut short); std::bad_alloc when memory runs out. A failure never leaves a
// part of a picture.
Bitmap decodePhoto(const std::uint8_t* data, std::size_t size);
// The same, for a preview: a JPEG is decoded reduced by the largest of its reader's factors (1/8,
// 2/8 .. 8/8) that keeps the upright picture at least leastWidth x leastHeight, in a fraction of
// the time; other formats whole.
Bitmap decodePhotoAtLeast(const std::uint8_t* data, std::size_t size, int leastWidth, int leastHeight);

// Reads and decodes a photo file. "Cannot open file %s" when it cannot be read, "Not enough
// memory to open file %s" when decoding runs out of memory; anything that does not decode gives
// "NAME is not a picture this program can read: REASON".
Bitmap loadPhoto(const std::string& fileName);

// Whether the name ends in an extension of the photo formats read here (png, jpg, jpeg, tif,
// tiff, webp, gif; any letter case).
bool isPhotoFileName(const std::string& fileName);

// A name with a photo extension is read as a photo; any other is loaded by loadPicture, by its
// registered kind (bmp, ico, wmf, emf) or refused as an unknown extension. The picture keeps what
// it held on failure.
void loadAnyPicture(Picture& picture, const std::string& fileName);
// The same into a pane's picture, then AutoSize.
void loadAnyPicture(ImagePane& pane, const std::string& fileName);

// The file bytes of the bitmap in the format. With a transparent colour, the pixels of that
// colour are written fully transparent and every other pixel opaque (formats with alpha only;
// JPEG and BMP refuse it). An empty bitmap gives no bytes.
std::vector<std::uint8_t> encodePhoto(const Bitmap& bitmap, PhotoFormat format,
                                      std::optional<TColor> transparentColor = std::nullopt);

// Writes a picture in the format through writeFileAtomic, whatever the name's extension: BMP as
// savePicture writes it, any other format from the picture's bitmap. An empty picture writes
// nothing; an icon or metafile has no bitmap to write in another format.
void savePictureAs(const Picture& picture, const std::string& fileName, PhotoFormat format,
                   Durability durability = Durability::Synced,
                   const std::function<void()>& onBytesWritten = {});
// The bytes savePictureAs writes; none for an empty picture.
std::vector<std::uint8_t> pictureBytesAs(const Picture& picture, PhotoFormat format);

// Writes the bitmap in the format its name's extension gives, through writeFileAtomic. An
// extension that names no format: "NAME: choose a name ending in .png, .jpg, .tif, .webp or
// .bmp".
void savePhoto(const Bitmap& bitmap, const std::string& fileName,
               std::optional<TColor> transparentColor = std::nullopt,
               Durability durability = Durability::Synced);

}  // namespace mien
