#include "imaging/shared_parts.h"

#include <system_error>

#include <zlib.h>

#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {

namespace {

// Fast deflate: snapshots are made on every command, and the grids are mostly long runs.
constexpr int kPackLevel = 1;
constexpr std::size_t kMaxWorkingFileBytes = std::size_t(1) << 30;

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
    if (previous && *previous == made) return previous;
    return std::make_shared<const T>(std::move(made));
}

}  // namespace

PackedBytes::PackedBytes(const std::uint8_t* data, std::size_t size) : size_(size) {
    uLongf packedSize = compressBound(uLong(size));
    packed_.resize(packedSize);
    if (compress2(packed_.data(), &packedSize, data, uLong(size), kPackLevel) != Z_OK)
        throw Failure("Out of memory while keeping an undo step");
    packed_.resize(packedSize);
    packed_.shrink_to_fit();
}

void PackedBytes::unpackInto(std::uint8_t* data, std::size_t size) const {
    uLongf unpackedSize = uLongf(size);
    if (size != size_ || uncompress(data, &unpackedSize, packed_.data(), uLong(packed_.size())) != Z_OK ||
        unpackedSize != size_)
        throw Failure("An undo step is damaged");
}

std::vector<std::uint8_t> PackedBytes::unpack() const {
    std::vector<std::uint8_t> bytes(size_);
    unpackInto(bytes.data(), bytes.size());
    return bytes;
}

Shared<PackedGrid> shareGrid(const Grid& grid, const Shared<PackedGrid>& previous) {
    return sharedOr(PackedGrid{grid.columns(), grid.rows(), PackedBytes(grid.bytes(), grid.byteCount())}, previous);
}

void restoreGrid(const PackedGrid& packed, Grid& grid) {
    Grid restored(packed.columns, packed.rows);
    packed.cells.unpackInto(restored.bytes(), restored.byteCount());
    grid = std::move(restored);
}

bool samePicture(const Picture& a, const Picture& b) {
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
    if (!std::filesystem::is_regular_file(file, error)) return sharedOr(FileImage{}, previous);
    const std::vector<std::uint8_t> bytes = readFileBytes(file.string(), kMaxWorkingFileBytes);
    return sharedOr(FileImage{true, PackedBytes(bytes.data(), bytes.size())}, previous);
}

void restoreFile(const FileImage& image, const std::filesystem::path& file) {
    if (image.exists) {
        writeFileAtomic(file.string(), image.bytes.unpack(), Durability::Unsynced);
        return;
    }
    std::error_code ignored;  // a file that is already gone is what was asked for
    std::filesystem::remove(file, ignored);
}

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
