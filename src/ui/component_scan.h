#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>
#include <QSize>

#include "raster/bitmap.h"
#include "ui/component_scan_cache.h"

namespace mien::ui {

// The tiles of one entry, one per tile size the scan makes. A picture the scan reads has its
// tiles made at once; one the tile cache holds has them read from the cache when first asked
// for, so that a start with a filled cache reads no tile that no browser shows. A cached tile that
// turns out damaged is made from the picture instead.
class EntryTiles {
public:
    explicit EntryTiles(TileCache::Tiles made);
    EntryTiles(std::shared_ptr<const TileCache> cache, TileCache::Key key, std::filesystem::path picture,
               std::vector<QSize> sizes);
    EntryTiles(const EntryTiles&) = delete;
    EntryTiles& operator=(const EntryTiles&) = delete;

    // In the scan's order of sizes. Safe from any thread.
    const TileCache::Tiles& bySize() const;

private:
    mutable std::once_flag made_;
    mutable TileCache::Tiles tiles_;
    std::shared_ptr<const TileCache> cache_;
    TileCache::Key key_;
    std::filesystem::path picture_;
    std::vector<QSize> sizes_;
};

// One entry's tile of one size, made when first drawn or asked for.
struct BrowserTile {
    std::shared_ptr<const EntryTiles> entry;
    std::size_t sizeIndex = 0;
    QSize size;

    const Bitmap& bitmap() const { return *entry->bySize().at(sizeIndex); }
};

// One listing of the current directory in name order, and the browser tiles of its listed files
// made on the thread pool: each picture is read once and fitted into every tile size asked for.
// Given a cache folder, tiles of unchanged pictures come from the tile cache instead, and the
// cache is brought up to date when the scan ends.
class ComponentScan {
public:
    struct Entry {
        std::string name;  // as the directory gives it
        bool listed;       // a file with one of the browsers' extensions
    };

    // What one entry gives: a tile per size asked for, and the load failure's message when the
    // file is a .BMP that could not be read (its tiles are then plain).
    struct Tiles {
        std::shared_ptr<const EntryTiles> made;
        std::optional<std::string> failure;
        std::optional<TileCache::Key> cacheKey;  // of a .BMP read with success
        bool fromCache = false;
    };

    // Lists the current directory and starts making the tiles.
    explicit ComponentScan(std::vector<QSize> tileSizes, std::optional<std::filesystem::path> cacheFolder = {});
    ~ComponentScan();
    ComponentScan(const ComponentScan&) = delete;
    ComponentScan& operator=(const ComponentScan&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    const std::vector<Entry>& entries() const { return entries_; }
    bool makesTilesOf(QSize tileSize) const;
    // Waits until the entry's tiles are made; a listed entry only.
    Tiles tilesOf(std::size_t entryIndex) const;
    BrowserTile tile(const Tiles& tiles, QSize tileSize) const;

private:
    void updateCache() const;

    std::filesystem::path directory_;
    std::vector<QSize> tileSizes_;
    std::vector<Entry> entries_;
    std::shared_ptr<const TileCache> cache_;
    QFuture<Tiles> tiles_;
};

// While one lives, the browsers that scan the same directory share one ComponentScan that makes
// the tiles of every browser size at once: start-up keeps one around creating the browsers.
class SharedComponentScan {
public:
    explicit SharedComponentScan(std::vector<QSize> tileSizes, std::optional<std::filesystem::path> cacheFolder = {});
    ~SharedComponentScan();
    SharedComponentScan(const SharedComponentScan&) = delete;
    SharedComponentScan& operator=(const SharedComponentScan&) = delete;

    // The shared scan of the current directory (made on first use), or null when none is shared.
    static ComponentScan* ofCurrentDirectory();

private:
    std::vector<QSize> tileSizes_;
    std::optional<std::filesystem::path> cacheFolder_;
    std::unique_ptr<ComponentScan> scan_;
    SharedComponentScan* outer_;
};

}  // namespace mien::ui
