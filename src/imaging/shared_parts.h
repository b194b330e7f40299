#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "imaging/workspace.h"
#include "raster/picture.h"

namespace mien {

// The pieces an undo snapshot is made of. Each is immutable once made and held through a
// shared pointer, so that a snapshot whose piece did not change since the snapshot before it
// points at the same piece instead of holding a copy.
template <class T>
using Shared = std::shared_ptr<const T>;

// Bytes kept deflated; grids and black-and-white files shrink to a fraction.
class PackedBytes {
public:
    PackedBytes() = default;
    PackedBytes(const std::uint8_t* data, std::size_t size);

    std::vector<std::uint8_t> unpack() const;
    void unpackInto(std::uint8_t* data, std::size_t size) const;
    std::size_t size() const { return size_; }
    std::size_t heldBytes() const { return packed_.size(); }
    friend bool operator==(const PackedBytes&, const PackedBytes&) = default;

private:
    std::size_t size_ = 0;
    std::vector<std::uint8_t> packed_;
};

// The 128-bit XXH3 of some bytes: two grids of the same size with the same digest hold the same
// cells, which tells an unchanged grid without packing it again.
struct Digest {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};
Digest digestOf(const std::uint8_t* data, std::size_t size);

struct PackedGrid {
    int columns = 0;
    int rows = 0;
    Digest digest;  // of the cells as unpacked
    PackedBytes cells;
    friend bool operator==(const PackedGrid&, const PackedGrid&) = default;
};

// A working file as it was: its bytes, or that it did not exist.
struct FileImage {
    bool exists = false;
    PackedBytes bytes;
    friend bool operator==(const FileImage&, const FileImage&) = default;
};

// Each `share` makes the piece for the current value, or hands back `previous` when that piece
// already holds the same value.
Shared<PackedGrid> shareGrid(const Grid& grid, const Shared<PackedGrid>& previous);
Shared<Picture> sharePicture(const Picture& picture, const Shared<Picture>& previous);
Shared<FileImage> shareFile(const std::filesystem::path& file, const Shared<FileImage>& previous);

void restoreGrid(const PackedGrid& packed, Grid& grid);
// Writes the file back as it was, or removes it when it did not exist.
void restoreFile(const FileImage& image, const std::filesystem::path& file);

// Same kind, size, pixels, transparency and canvas settings.
bool samePicture(const Picture& a, const Picture& b);
std::size_t heldBytes(const PackedGrid& grid);
std::size_t heldBytes(const Picture& picture);
std::size_t heldBytes(const FileImage& file);

}  // namespace mien
