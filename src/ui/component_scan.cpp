#include "ui/component_scan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include "raster/picture_io.h"
#include "workbench/readouts.h"

namespace fs = std::filesystem;

namespace mien::ui {

namespace {

SharedComponentScan* activeSharing = nullptr;

// The current directory's entries in name order.
std::vector<ComponentScan::Entry> listCurrentDirectory() {
    std::vector<fs::directory_entry> found;
    std::error_code error;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) found.push_back(*it);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    std::vector<ComponentScan::Entry> entries;
    for (const fs::directory_entry& entry : found) {
        std::error_code statError;
        const std::string name = entry.path().filename().string();
        entries.push_back({name, !entry.is_directory(statError) && thumbnailKindOf(name) != ThumbnailKind::Unlisted});
    }
    return entries;
}

// The tiles of `source` in every size, plain silver for an empty source.
TileCache::Tiles tilesOfPicture(Picture& source, const std::vector<QSize>& tileSizes) {
    TileCache::Tiles tiles;
    for (const QSize size : tileSizes)
        tiles.push_back(
            std::make_shared<const Bitmap>(thumbnailTile(source, size.width(), size.height())));
    return tiles;
}

// A .BMP is read by its bare name, relative to the current directory; the other listed types
// are never opened and keep an empty source. The picture's key is taken before it is read, so a
// picture that changes meanwhile is stored under the old key and read again next time.
ComponentScan::Tiles makeTiles(const ComponentScan::Entry& entry, const std::vector<QSize>& tileSizes,
                               const std::shared_ptr<const TileCache>& cache, const fs::path& directory) {
    ComponentScan::Tiles tiles;
    if (!entry.listed) return tiles;
    const bool isBitmapFile = thumbnailKindOf(entry.name) == ThumbnailKind::Read;
    if (isBitmapFile && cache) {
        tiles.cacheKey = TileCache::keyOf(entry.name);
        if (tiles.cacheKey && cache->holds(*tiles.cacheKey)) {
            tiles.made = std::make_shared<const EntryTiles>(cache, *tiles.cacheKey, directory / entry.name, tileSizes);
            tiles.fromCache = true;
            return tiles;
        }
    }
    Picture source;
    if (isBitmapFile) {
        try {
            loadPicture(source, entry.name);
        } catch (const std::exception& loadFailure) {
            tiles.failure = loadFailure.what();
            tiles.cacheKey.reset();
        }
    }
    tiles.made = std::make_shared<const EntryTiles>(tilesOfPicture(source, tileSizes));
    return tiles;
}

}  // namespace

EntryTiles::EntryTiles(TileCache::Tiles made) : tiles_(std::move(made)) {}

EntryTiles::EntryTiles(std::shared_ptr<const TileCache> cache, TileCache::Key key, fs::path picture,
                       std::vector<QSize> sizes)
    : cache_(std::move(cache)), key_(std::move(key)), picture_(std::move(picture)), sizes_(std::move(sizes)) {}

// Tiles without a cache were made by the scan. The picture is read by its full path: the browsers
// may have changed the current directory since the scan. One that no longer loads gets plain tiles.
const TileCache::Tiles& EntryTiles::bySize() const {
    if (!cache_) return tiles_;
    std::call_once(made_, [this] {
        if (std::optional<TileCache::Tiles> cached = cache_->find(key_)) {
            tiles_ = std::move(*cached);
            return;
        }
        Picture source;
        try {
            loadPicture(source, picture_.string());
        } catch (const std::exception&) {
            source = Picture();
        }
        tiles_ = tilesOfPicture(source, sizes_);
    });
    return tiles_;
}

ComponentScan::ComponentScan(std::vector<QSize> tileSizes, std::optional<fs::path> cacheFolder)
    : tileSizes_(std::move(tileSizes)), entries_(listCurrentDirectory()) {
    std::error_code error;
    directory_ = fs::current_path(error);
    if (cacheFolder && !error) cache_ = std::make_shared<const TileCache>(*cacheFolder, directory_, tileSizes_);
    tiles_ = QtConcurrent::mapped(entries_.cbegin(), entries_.cend(),
                                  [sizes = tileSizes_, cache = cache_, directory = directory_](const Entry& entry) {
                                      return makeTiles(entry, sizes, cache, directory);
                                  });
}

// With a cache the remaining tiles are still made, so that the cache can be brought up to date.
ComponentScan::~ComponentScan() {
    if (!cache_) tiles_.cancel();
    tiles_.waitForFinished();
    if (!cache_ || tiles_.isCanceled()) return;
    try {
        updateCache();
    } catch (const std::exception&) {
        // Out of memory for the cache's copy: the next start simply reads the pictures again.
    }
}

// Rewrites the cache when a picture was read afresh or a stored one has gone from the directory;
// only then are the tiles that came from the cache read from it.
void ComponentScan::updateCache() const {
    std::vector<std::pair<TileCache::Key, std::shared_ptr<const EntryTiles>>> readable;
    bool anyRead = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Tiles tiles = tiles_.resultAt(int(i));
        if (!tiles.cacheKey) continue;
        anyRead = anyRead || !tiles.fromCache;
        readable.emplace_back(std::move(*tiles.cacheKey), std::move(tiles.made));
    }
    std::vector<TileCache::Key> keys;
    for (const auto& entry : readable) keys.push_back(entry.first);
    if (!anyRead && cache_->holdsExactly(keys)) return;
    std::vector<std::pair<TileCache::Key, TileCache::Tiles>> stored;
    for (const auto& [key, made] : readable) stored.emplace_back(key, made->bySize());
    cache_->store(stored);
}

bool ComponentScan::makesTilesOf(QSize tileSize) const {
    return std::find(tileSizes_.begin(), tileSizes_.end(), tileSize) != tileSizes_.end();
}

ComponentScan::Tiles ComponentScan::tilesOf(std::size_t entryIndex) const { return tiles_.resultAt(int(entryIndex)); }

BrowserTile ComponentScan::tile(const Tiles& tiles, QSize tileSize) const {
    const auto size = std::find(tileSizes_.begin(), tileSizes_.end(), tileSize);
    return {tiles.made, std::size_t(size - tileSizes_.begin()), tileSize};
}

SharedComponentScan::SharedComponentScan(std::vector<QSize> tileSizes, std::optional<fs::path> cacheFolder)
    : tileSizes_(std::move(tileSizes)), cacheFolder_(std::move(cacheFolder)), outer_(activeSharing) {
    activeSharing = this;
}

// The scan ends on the thread pool, where it brings the tile cache up to date while the windows
// show; the application waits for the pool before it ends.
SharedComponentScan::~SharedComponentScan() {
    activeSharing = outer_;
    if (scan_)
        QThreadPool::globalInstance()->start(
            [scan = std::shared_ptr<ComponentScan>(std::move(scan_))]() mutable { scan.reset(); });
}

ComponentScan* SharedComponentScan::ofCurrentDirectory() {
    if (!activeSharing) return nullptr;
    std::unique_ptr<ComponentScan>& scan = activeSharing->scan_;
    std::error_code error;
    if (!scan || scan->directory() != fs::current_path(error))
        scan = std::make_unique<ComponentScan>(activeSharing->tileSizes_, activeSharing->cacheFolder_);
    return scan.get();
}

}  // namespace mien::ui
