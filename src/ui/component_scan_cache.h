#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QSize>

#include "raster/bitmap.h"

namespace mien::ui {

// The finished browser tiles of one component directory, kept between runs in one file under the
// user's cache folder, so that a later start reads small tiles instead of decoding pictures. An
// entry is found only under the picture's name, size and modification time; the file also names
// the directory, the tile sizes and its format, and every tile carries a checksum. Anything that
// does not match (a damaged, short or foreign file, a changed picture) is simply not found.
class TileCache {
public:
    // What identifies a picture's content: its name in the directory, byte size and modification
    // time in nanoseconds.
    struct Key {
        std::string name;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
    };
    using Tiles = std::vector<std::shared_ptr<const Bitmap>>;  // one per tile size, in order

    // Opens what the cache folder holds for `directory` and these tile sizes; a missing or
    // unreadable folder or file gives an empty cache.
    TileCache(std::filesystem::path cacheFolder, std::filesystem::path directory, std::vector<QSize> tileSizes);
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // The picture's key, or none when it cannot be read. Safe from any thread.
    static std::optional<Key> keyOf(const std::string& fileName);
    // Whether the index lists the picture under this key; its tiles are read only by find().
    // Safe from any thread.
    bool holds(const Key& key) const;
    // The stored tiles of the picture, or none (also when they turn out damaged). Safe from any
    // thread.
    std::optional<Tiles> find(const Key& key) const;
    // Whether the stored entries are exactly these.
    bool holdsExactly(const std::vector<Key>& keys) const;
    // Replaces the directory's file by these entries, then trims the folder to its budget. Failures
    // to write are ignored: the cache only ever saves work.
    void store(const std::vector<std::pair<Key, Tiles>>& entries) const;

    // The file of the cache folder that holds `directory`'s tiles.
    static std::filesystem::path fileFor(const std::filesystem::path& cacheFolder,
                                         const std::filesystem::path& directory);
    // Total bytes the cache folder may hold; the oldest files go first when it is over.
    static constexpr std::uintmax_t kFolderBudget = std::uintmax_t(256) << 20;

private:
    struct Stored {
        std::uint64_t size;
        std::int64_t modified;
        std::uint64_t offset;
        std::uint64_t checksum;
    };
    void readIndex();
    // The index entry of the picture under this key, or null.
    const Stored* storedUnder(const Key& key) const;
    std::vector<std::uint8_t> header() const;
    std::size_t tileBytes() const;

    std::filesystem::path cacheFolder_;
    std::filesystem::path directory_;
    std::vector<QSize> tileSizes_;
    int file_ = -1;
    std::uint64_t fileSize_ = 0;
    std::unordered_map<std::string, Stored> stored_;
};

// $XDG_CACHE_HOME/mien (~/.cache/mien without it).
std::filesystem::path defaultTileCacheFolder();

}  // namespace mien::ui
