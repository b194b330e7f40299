#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster/picture.h"
#include "raster/pixel_allocator.h"
#include "raster/safe_writer.h"

namespace mien {

// Load picture by extension (wmf, emf, ico, bmp, any letter case). Failures: "Unknown picture
// file extension (.%s)", "Cannot open file %s", the kind's "... is not valid", "Not enough memory
// to open file %s". The picture keeps what it held on every failure.
void loadPicture(Picture& picture, const std::string& fileName);

// Save picture in its own kind whatever the extension; a bitmap as a 24-bit BMP. Nothing is
// written for an empty picture; an empty bitmap leaves a 0-byte file. Written by writeFileAtomic,
// with its promises and its "Cannot create file %s".
void savePicture(const Picture& picture, const std::string& fileName,
                 Durability durability = Durability::Synced);

// The bytes savePicture writes for the picture; none for an empty picture.
std::vector<std::uint8_t> pictureFileBytes(const Picture& picture);

// Reads a whole file, refusing directories, FIFOs and other non-regular files and anything over
// maxBytes; "Cannot open file %s" when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& fileName, std::size_t maxBytes);
// The same into storage that is not cleared before the file fills it, for a file decoded at once.
using FileContent = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;
FileContent readFileContent(const std::string& fileName, std::size_t maxBytes);

// BMP decoding of every depth and compression that real files use, converted to 24 bits;
// "Bitmap image is not valid" for anything malformed, before any large allocation.
Bitmap decodeBmp(const std::uint8_t* data, std::size_t size);
// 24-bit BMP: 54-byte header, rows bottom-up, padded to 4 bytes. Empty bitmap: no bytes.
std::vector<std::uint8_t> encodeBmp24(const Bitmap& bitmap);

Icon decodeIcon(const std::uint8_t* data, std::size_t size);          // "Icon image is not valid"
// A Windows or an enhanced metafile, told apart by its content, not by the file name's extension.
Metafile decodeMetafile(const std::uint8_t* data, std::size_t size);  // "Metafile is not valid"

}  // namespace mien
