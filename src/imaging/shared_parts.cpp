/*
 * Turns grids, pictures and working files into pieces for undo snapshots, and puts grids and files
 * back from them. Each share function weighs the current value against the previous piece and
 * returns that same pointer when they match. Grids and file contents pass through PackedBytes,
 * which deflates with zlib and throws Failure when packing or unpacking fails; pictures are not
 * packed.
 */
#include "imaging/shared_parts.h"

#include <system_error>

#include <memory>
#include <new>

#include <xxhash.h>
#include <zlib.h>

#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {

namespace {

// Fast deflate: snapshots are made on every command, and the grids are mostly long runs.
constexpr int kPackLevel = 1;
constexpr std::size_t kMaxWorkingFileBytes = std::size_t(1) << 30;

// The pen position counts as state, so moving the pen alone makes a picture differ.
bool sameState(const CanvasState& a, const CanvasState& b) {
    return a.pen.color == b.pen.color && a.pen.width == b.pen.width && a.brush.color == b.brush.color &&
           a.brush.style == b.brush.style && a.penPos == b.penPos;
}

bool sameBitmap(const Bitmap& a, const Bitmap& b) {
    return a.transparent == b.transparent && samePixels(a, b) &&
           sameState(a.canvasState(), b.canvasState());
}

template <class T>
Shared<T> sharedOr(T&& made, const Shared<T>& previous) {
    // The new value is complete before it is compared, so an unchanged file is still read and
    // deflated. For packed bytes the deflated forms are compared, which works because both were
    // packed at the same level.
    if (previous && *previous == made) return previous;
    return std::make_shared<const T>(std::move(made));
}

}  // namespace

// Deflated into room that is not cleared first (a vector would zero as many bytes as it packs),
// then kept at the size it came to.
PackedBytes::PackedBytes(const std::uint8_t* data, std::size_t size) : size_(size) {
    // Worst-case size, so incompressible data still fits; compress2 then overwrites packedSize
    // with the length really used.
    uLongf packedSize = compressBound(uLong(size));
    const std::unique_ptr<std::uint8_t[]> room(new (std::nothrow) std::uint8_t[packedSize]);
    if (!room || compress2(room.get(), &packedSize, data, uLong(size), kPackLevel) != Z_OK)
        throw Failure("Out of memory while keeping an undo step");
    packed_.assign(room.get(), room.get() + packedSize);
}

Digest digestOf(const std::uint8_t* data, std::size_t size) {
    const XXH128_hash_t hash = XXH3_128bits(data, size);
    return {hash.low64, hash.high64};
}

void PackedBytes::unpackInto(std::uint8_t* data, std::size_t size) const {
    uLongf unpackedSize = uLongf(size);
    // The size is checked first, so a mismatch throws before anything is written to data. A stream
    // that unpacks to fewer bytes is caught by the last test, when data may already be partly
    // overwritten.
    if (size != size_ || uncompress(data, &unpackedSize, packed_.data(), uLong(packed_.size())) != Z_OK ||
        unpackedSize != size_)
        throw Failure("An undo step is damaged");
}

std::vector<std::uint8_t> PackedBytes::unpack() const {
    std::vector<std::uint8_t> bytes(size_);
    unpackInto(bytes.data(), bytes.size());
    return bytes;
}

// A grid that did not change is told by its digest and not packed again.
Shared<PackedGrid> shareGrid(const Grid& grid, const Shared<PackedGrid>& previous) {
    const Digest digest = digestOf(grid.bytes(), grid.byteCount());
    // The digest covers only the cell bytes, so the shape is compared too: a 2 by 6 and a 3 by 4
    // grid can hold the same bytes.
    if (previous && previous->columns == grid.columns() && previous->rows == grid.rows() &&
        previous->digest == digest && previous->cells.size() == grid.byteCount())
        return previous;
    return std::make_shared<const PackedGrid>(
        PackedGrid{grid.columns(), grid.rows(), digest, PackedBytes(grid.bytes(), grid.byteCount())});
}

void restoreGrid(const PackedGrid& packed, Grid& grid) {
    // Unpacked into a separate grid, so a Failure leaves the caller's grid as it was.
    Grid restored(packed.columns, packed.rows);
    packed.cells.unpackInto(restored.bytes(), restored.byteCount());
    grid = std::move(restored);
}

bool samePicture(const Picture& a, const Picture& b) {
    // Past this test both pictures are of one kind, so each case can use the same accessor on
    // both.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Picture::Kind::None: return true;
        case Picture::Kind::Bitmap: return sameBitmap(*a.bitmap(), *b.bitmap());
        case Picture::Kind::Icon: return a.icon()->fileBytes == b.icon()->fileBytes;
        case Picture::Kind::Metafile:
            return a.metafile()->fileBytes == b.metafile()->fileBytes && a.metafile()->enhanced == b.metafile()->enhanced;
    }
    return false;
}

Shared<Picture> sharePicture(const Picture& picture, const Shared<Picture>& previous) {
    if (previous && samePicture(*previous, picture)) return previous;
    return std::make_shared<const Picture>(picture);
}

Shared<FileImage> shareFile(const std::filesystem::path& file, const Shared<FileImage>& previous) {
    std::error_code error;
    // A missing path, a folder or a failed query all count as not existing, without a throw.
    if (!std::filesystem::is_regular_file(file, error)) return sharedOr(FileImage{}, previous);
    const std::vector<std::uint8_t> bytes = readFileBytes(file.string(), kMaxWorkingFileBytes);
    return sharedOr(FileImage{true, PackedBytes(bytes.data(), bytes.size())}, previous);
}

void restoreFile(const FileImage& image, const std::filesystem::path& file) {
    // Must be tested before unpacking: an image of an absent file holds no deflated stream, and
    // unpack would throw.
    if (image.exists) {
        writeFileAtomic(file.string(), image.bytes.unpack(), Durability::Unsynced);
        return;
    }
    std::error_code ignored;  // a file that is already gone is what was asked for
    std::filesystem::remove(file, ignored);
}

// Counts the deflated size, not the unpacked one, and in full even when several snapshots share
// the piece.
std::size_t heldBytes(const PackedGrid& grid) { return sizeof grid + grid.cells.heldBytes(); }

std::size_t heldBytes(const Picture& picture) {
    switch (picture.kind()) {
        case Picture::Kind::Bitmap: return sizeof picture + picture.bitmap()->stride() * picture.bitmap()->height();
        case Picture::Kind::Icon:
            return sizeof picture + picture.icon()->argb.size() * 4 + picture.icon()->fileBytes.size();
        case Picture::Kind::Metafile: return sizeof picture + picture.metafile()->fileBytes.size();
        case Picture::Kind::None: break;
    }
    return sizeof picture;
}

std::size_t heldBytes(const FileImage& file) { return sizeof file + file.bytes.heldBytes(); }

}  // namespace mien
