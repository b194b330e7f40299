/*
 * Keeps the tiles of one directory in a single file. The constructor opens it and reads its index
 * into stored_; find() then reads one entry's pixels at the offset the index gives, and store()
 * writes a whole new file. Both sides build the header with header(), so a file made for other
 * tile sizes or another directory fails the comparison and leaves the index empty. Lookups go by
 * the index and descriptor set up at construction, which store() leaves as they are: what it
 * writes is found by a TileCache opened afterwards. Numbers are stored in the machine's own byte
 * order.
 */
#include "ui/component_scan_cache.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xxhash.h>

#include "raster/safe_writer.h"

namespace fs = std::filesystem;

namespace mien::ui {

namespace {

// Raised whenever the layout of the stored tiles changes.
constexpr std::uint32_t kFormat = 1;
constexpr char kMagic[8] = {'m', 'i', 'e', 'n', 't', 'i', 'l', 'e'};
// trimFolder() counts and removes only files with this suffix, so other files in the folder stay.
constexpr const char* kFileSuffix = ".tiles";

// XXH3 catches damaged bytes; no defence against forgery is needed.
std::uint64_t checksum(const std::uint8_t* bytes, std::size_t count) { return XXH3_64bits(bytes, count); }

// Hashes the tiles as one stream in their order, over the same range of bytes (stride times height
// from row 0) that store() writes and find() reads. A tile of another size or in another place
// therefore changes the sum.
std::uint64_t checksumOf(const TileCache::Tiles& tiles) {
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    for (const auto& tile : tiles) XXH3_64bits_update(state, tile->row(0), tile->stride() * std::size_t(tile->height()));
    const std::uint64_t sum = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return sum;
}

// The count is tested because an empty source may give a null pointer, which memcpy must not get.
void putBytes(std::vector<std::uint8_t>& bytes, const void* from, std::size_t count) {
    const std::size_t at = bytes.size();
    bytes.resize(at + count);
    if (count > 0) std::memcpy(bytes.data() + at, from, count);
}

// The stored width is that of T, so callers cast to a fixed-width type first: a size_t would tie
// the layout to the platform.
template <class T>
void put(std::vector<std::uint8_t>& bytes, T value) {
    putBytes(bytes, &value, sizeof value);
}

// A 32-bit length, then the characters without a terminator: "ab.bmp" takes 4 + 6 = 10 bytes.
void putText(std::vector<std::uint8_t>& bytes, const std::string& text) {
    put(bytes, std::uint32_t(text.size()));
    putBytes(bytes, text.data(), text.size());
}

// Reads values out of a byte range, failing softly past its end.
class Reader {
public:
    Reader(const std::uint8_t* begin, std::size_t count) : at_(begin), left_(count) {}
    // Copies instead of casting the pointer, since names of any length leave the values after them
    // unaligned. On failure neither the value nor the position changes.
    template <class T>
    bool get(T& value) {
        if (left_ < sizeof value) return false;
        std::memcpy(&value, at_, sizeof value);
        skip(sizeof value);
        return true;
    }
    // A failure on the text itself leaves the reader past the length, so a caller has to stop at
    // the first false, as readIndex() does.
    bool getText(std::string& text) {
        std::uint32_t length = 0;
        if (!get(length) || left_ < length) return false;
        text.assign(reinterpret_cast<const char*>(at_), length);
        skip(length);
        return true;
    }

private:
    void skip(std::size_t count) {
        at_ += count;
        left_ -= count;
    }
    const std::uint8_t* at_;
    std::size_t left_;
};

// Loops because pread may give fewer bytes than asked; the end of the file before count bytes is a
// failure. The offset is passed in and the file position never used, so threads can share the
// descriptor.
bool readAt(int file, std::uint8_t* into, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
        const ssize_t got = ::pread(file, into, count, off_t(offset));
        if (got <= 0) return false;
        into += got;
        count -= std::size_t(got);
        offset += std::uint64_t(got);
    }
    return true;
}

// Removes the oldest cache files until the folder is within its budget, sparing `keep`.
void trimFolder(const fs::path& folder, const fs::path& keep) {
    struct CacheFile {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type modified;
    };
    std::vector<CacheFile> files;
    std::uintmax_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (it->path().extension() != kFileSuffix || !it->is_regular_file(statError)) continue;
        const CacheFile file{it->path(), it->file_size(statError), it->last_write_time(statError)};
        if (statError) continue;
        total += file.size;
        files.push_back(file);
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.modified < b.modified; });
    for (const CacheFile& file : files) {
        // With a budget of 256 MiB and files of 100, 100 and 90 MiB, removing the oldest brings
        // 290 down to 190 and the loop ends.
        if (total <= TileCache::kFolderBudget) break;
        if (file.path == keep) continue;
        if (fs::remove(file.path, error)) total -= file.size;
    }
}

}  // namespace

TileCache::TileCache(fs::path cacheFolder, fs::path directory, std::vector<QSize> tileSizes)
    : cacheFolder_(std::move(cacheFolder)), directory_(std::move(directory)), tileSizes_(std::move(tileSizes)) {
    // O_NONBLOCK keeps the open from waiting on a pipe of that name; readIndex() then turns away
    // whatever is not a regular file. When the open fails stored_ stays empty, so no lookup gets
    // as far as using file_.
    file_ = ::open(fileFor(cacheFolder_, directory_).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file_ >= 0) readIndex();
}

TileCache::~TileCache() {
    if (file_ >= 0) ::close(file_);
}

// The name is 16 hex digits of the path's hash plus the suffix. Two directories with the same hash
// would share a file, and the directory text in the header tells them apart.
fs::path TileCache::fileFor(const fs::path& cacheFolder, const fs::path& directory) {
    const std::string name = directory.string();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(checksum(reinterpret_cast<const std::uint8_t*>(name.data()), name.size())));
    return cacheFolder / (std::string(hex) + kFileSuffix);
}

// A relative name is looked up in the process's current directory. stat follows links, so a link
// gets its target's size and time. 5 s and 7 ns become 5000000007.
std::optional<TileCache::Key> TileCache::keyOf(const std::string& fileName) {
    struct stat status{};
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return Key{fileName, std::uint64_t(status.st_size),
               std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// The stride comes from a bitmap one row high, which spares allocating the full tile. This counts
// on the stride depending on the width alone.
std::size_t TileCache::tileBytes() const {
    std::size_t bytes = 0;
    for (const QSize size : tileSizes_) bytes += Bitmap::forOverwrite(size.width(), 1).stride() * std::size_t(size.height());
    return bytes;
}

// Magic, format, the tile sizes and the directory: a file made for anything else differs here.
std::vector<std::uint8_t> TileCache::header() const {
    std::vector<std::uint8_t> bytes;
    putBytes(bytes, kMagic, sizeof kMagic);
    put(bytes, kFormat);
    put(bytes, std::uint32_t(tileSizes_.size()));
    for (const QSize size : tileSizes_) {
        put(bytes, std::int32_t(size.width()));
        put(bytes, std::int32_t(size.height()));
    }
    putText(bytes, directory_.string());
    return bytes;
}

// Layout: header, entry count and index length (two 64-bit words), the index, its checksum over
// everything before it, then the tiles of each entry back to back.
void TileCache::readIndex() {
    // Each early return below leaves stored_ empty, which is how a file that does not match
    // becomes an empty cache.
    struct stat status{};
    if (::fstat(file_, &status) != 0 || !S_ISREG(status.st_mode) || std::uintmax_t(status.st_size) > kFolderBudget)
        return;
    fileSize_ = std::uint64_t(status.st_size);
    std::vector<std::uint8_t> expected = header();
    const std::size_t headerBytes = expected.size();
    std::vector<std::uint8_t> front(headerBytes + 16);
    if (fileSize_ < front.size() || !readAt(file_, front.data(), front.size(), 0)) return;
    if (!std::equal(expected.begin(), expected.end(), front.begin())) return;
    std::uint64_t count = 0, indexBytes = 0;
    std::memcpy(&count, front.data() + headerBytes, 8);
    std::memcpy(&indexBytes, front.data() + headerBytes + 8, 8);
    // The file is known to be at least front.size() long, so the subtractions cannot wrap,
    // whatever indexBytes says. With 76 bytes of front and a file of 1000, the index may take 916
    // of the remaining 924, as 8 belong to its checksum.
    if (indexBytes > fileSize_ - front.size() || fileSize_ - front.size() - indexBytes < 8) return;
    front.resize(front.size() + indexBytes + 8);
    // Read again from the start because the checksum also covers the header and the two counts.
    if (!readAt(file_, front.data(), front.size(), 0)) return;
    const std::size_t indexEnd = front.size() - 8;
    std::uint64_t storedSum = 0;
    std::memcpy(&storedSum, front.data() + indexEnd, 8);
    if (checksum(front.data(), indexEnd) != storedSum) return;
    Reader index(front.data() + headerBytes + 16, indexBytes);
    const std::uint64_t entryBytes = tileBytes();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name;
        Stored entry{};
        if (!index.getText(name) || !index.get(entry.size) || !index.get(entry.modified) || !index.get(entry.offset) ||
            !index.get(entry.checksum))
            break;
        // Drops an entry whose tiles would run past the end of the file. Comparing the remainder
        // avoids adding to an offset that could overflow.
        if (entry.offset <= fileSize_ && fileSize_ - entry.offset >= entryBytes) stored_.emplace(name, entry);
    }
}

// The pointer stays good for the life of the cache, since stored_ is filled only during
// construction.
const TileCache::Stored* TileCache::storedUnder(const Key& key) const {
    const auto found = stored_.find(key.name);
    if (found == stored_.end() || found->second.size != key.size || found->second.modified != key.modified)
        return nullptr;
    return &found->second;
}

bool TileCache::holds(const Key& key) const { return storedUnder(key) != nullptr; }

std::optional<TileCache::Tiles> TileCache::find(const Key& key) const {
    const Stored* stored = storedUnder(key);
    if (!stored) return std::nullopt;
    std::vector<Bitmap> made;
    std::vector<iovec> parts;
    std::size_t total = 0;
    for (const QSize size : tileSizes_) made.push_back(Bitmap::forOverwrite(size.width(), size.height()));
    for (Bitmap& tile : made) {
        parts.push_back({tile.row(0), tile.stride() * std::size_t(tile.height())});
        total += parts.back().iov_len;
    }
    // One call fills all the tiles, which lie back to back in the file. A short read is a miss,
    // not retried: tiles of 100 and 400 bytes must give exactly 500.
    if (::preadv(file_, parts.data(), int(parts.size()), off_t(stored->offset)) != ssize_t(total))
        return std::nullopt;
    Tiles tiles;
    for (Bitmap& tile : made) tiles.push_back(std::make_shared<const Bitmap>(std::move(tile)));
    if (checksumOf(tiles) != stored->checksum) return std::nullopt;
    return tiles;
}

// Equal counts and every key held make the sets equal only if the keys have distinct names.
bool TileCache::holdsExactly(const std::vector<Key>& keys) const {
    if (keys.size() != stored_.size()) return false;
    return std::all_of(keys.begin(), keys.end(), [this](const Key& key) { return holds(key); });
}

// Each entry must bring tiles of exactly tileSizes_, in that order, because the offsets advance by
// tileBytes() whatever the tiles measure.
void TileCache::store(const std::vector<std::pair<Key, Tiles>>& entries) const {
    constexpr std::size_t kIndexWords = 4;  // size, modification time, offset, checksum
    std::vector<std::uint8_t> bytes = header();
    std::uint64_t indexBytes = 0;
    // Must agree with what the loop below appends: "ab.bmp" takes 4 + 6 + 32 = 42 bytes.
    for (const auto& entry : entries) indexBytes += 4 + entry.first.name.size() + 8 * kIndexWords;
    put(bytes, std::uint64_t(entries.size()));
    put(bytes, indexBytes);
    // The first tile follows the index and its 8-byte checksum. With 76 bytes written so far and
    // an index of 42, it starts at 126.
    std::uint64_t offset = bytes.size() + indexBytes + 8;
    const std::size_t entryBytes = tileBytes();
    for (const auto& [key, tiles] : entries) {
        putText(bytes, key.name);
        put(bytes, key.size);
        put(bytes, key.modified);
        put(bytes, offset);
        put(bytes, checksumOf(tiles));
        offset += entryBytes;
    }
    put(bytes, checksum(bytes.data(), bytes.size()));
    // The offset has now moved past the last entry, so it is the size of the whole file.
    bytes.reserve(offset);
    for (const auto& entry : entries)
        for (const auto& tile : entry.second)
            bytes.insert(bytes.end(), tile->row(0), tile->row(0) + tile->stride() * std::size_t(tile->height()));
    const fs::path file = fileFor(cacheFolder_, directory_);
    try {
        std::error_code ignored;
        fs::create_directories(cacheFolder_, ignored);
        writeFileAtomic(file.string(), bytes, Durability::Unsynced);
        trimFolder(cacheFolder_, file);
    } catch (const std::exception&) {
        // An unwritable cache folder costs the next start its head start, nothing more.
    }
}

fs::path defaultTileCacheFolder() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) / "mien";
}

}  // namespace mien::ui
