#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
// with its promises and its "Cannot create file %s" (and its `onBytesWritten`); a bitmap's rows
// go into the file from where they lie.
void savePicture(const Picture& picture, const std::string& fileName,
                 Durability durability = Durability::Synced,
                 const std::function<void()>& onBytesWritten = {});

// A bitmap as encodeBmp24's bytes, written by writeFileAtomic from the rows where they lie.
void saveBmp24(const Bitmap& bitmap, const std::string& fileName, Durability durability = Durability::Synced,
               const std::function<void()>& onBytesWritten = {});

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
// Every rowStep-th row of a BMP, from the top row on, as decodeBmp decodes them, with rowStep the
// smallest that leaves at most `mostRows` rows; of an uncompressed file only those rows are read.
// For a look at a large picture: a preview scales them to the picture's proportions.
struct BmpRows {
    Bitmap rows;
    int height = 0;  // the picture's
    int rowStep = 1;
};
BmpRows decodeBmpRows(const std::uint8_t* data, std::size_t size, int mostRows);
// Where a plain 24-bit BMP (uncompressed, as encodeBmp24 writes them) keeps its rows: file row
// r, the bitmap's row r when topDown and height - 1 - r otherwise, starts at dataOffset + r times
// the row's padded length.
struct PlainBmp24 {
    int width = 0;
    int height = 0;
    bool topDown = false;
    std::uint64_t dataOffset = 0;
};
// The bytes at the start of a BMP file that plainBmp24Layout reads.
inline constexpr std::size_t kBmpHeadBytes = 54;
// The layout when the file's first bytes and its size show a plain 24-bit BMP with every row
// whole, whose rows may be read straight into a bitmap: decodeBmp accepts such a file and copies
// the same bytes. Nothing for any other file, which is to be decoded whole.
std::optional<PlainBmp24> plainBmp24Layout(std::span<const std::uint8_t, kBmpHeadBytes> head,
                                           std::uint64_t fileSize);

// 24-bit BMP: 54-byte header, rows bottom-up, padded to 4 bytes. Empty bitmap: no bytes.
std::vector<std::uint8_t> encodeBmp24(const Bitmap& bitmap);

// The bytes of encodeBmp24 as pieces for writeFileAtomic: the header, then each row from the
// bottom up where it lies in the bitmap, and its padding. Rows too short to be worth a piece of
// their own are copied together instead, so that the pieces take little memory beside the
// bitmap's. The bitmap must stay unchanged while the pieces are used.
class Bmp24Pieces {
public:
    explicit Bmp24Pieces(const Bitmap& bitmap);
    Bmp24Pieces(const Bmp24Pieces&) = delete;
    Bmp24Pieces& operator=(const Bmp24Pieces&) = delete;
    std::span<const BytePiece> pieces() const { return pieces_; }

private:
    std::vector<std::uint8_t> bytes_;  // the header, or the whole file when the rows are copied
    std::vector<BytePiece> pieces_;
};

Icon decodeIcon(const std::uint8_t* data, std::size_t size);          // "Icon image is not valid"
// A Windows or an enhanced metafile, told apart by its content, not by the file name's extension.
Metafile decodeMetafile(const std::uint8_t* data, std::size_t size);  // "Metafile is not valid"

}  // namespace mien
