#include "imaging/region_grow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <smmintrin.h>

#include "raster/convert.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "raster/simd.h"

namespace mien {

namespace {

constexpr int kFrameBytes = kGrowFrameWidth * kGrowFrameHeight * 3;
constexpr std::int32_t kDark = 0;
constexpr std::int32_t kMarked = 128;
constexpr std::int32_t kLight = 255;

// The first `count` bytes of a regular file, fewer when the file is shorter.
std::vector<std::uint8_t> readFilePrefix(const std::filesystem::path& file, std::size_t count) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) throw Failure(msg::cannotOpen(file.string()), file.string());
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure(msg::cannotOpen(file.string()), file.string());
    std::vector<std::uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
    if (in.bad()) throw Failure(msg::cannotOpen(file.string()), file.string());
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

std::uint32_t readU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t readU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// The binarized frame must be the uncompressed bottom-up 24-bit 240 x 320 BMP that binarizing
// the working frame writes; anything else would be read as a meaningless frame.
void checkFrameLayout(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file) {
    const std::string name = file.string();
    if (bytes.size() < std::size_t(kGrowFramePixelOffset))
        throw Failure("The working frame file " + name + " is incomplete");
    const bool frameLayout = bytes[0] == 'B' && bytes[1] == 'M' &&
                             readU32(bytes, 10) == std::uint32_t(kGrowFramePixelOffset) &&
                             readU32(bytes, 14) == 40 &&
                             readU32(bytes, 18) == std::uint32_t(kGrowFrameWidth) &&
                             readU32(bytes, 22) == std::uint32_t(kGrowFrameHeight) &&
                             readU16(bytes, 28) == 24 && readU32(bytes, 30) == 0;
    if (!frameLayout)
        throw Failure("The working frame file " + name +
                      " is not a 240 x 320 24-bit BMP picture; binarize a 240 x 320 frame first");
    if (bytes.size() < std::size_t(kGrowFramePixelOffset + kFrameBytes))
        throw Failure("The working frame file " + name + " is incomplete");
}

// One row of the frame as bits, x in bit x % 64 of word x / 64.
constexpr int kWordsPerRow = 4;
struct BitRow {
    std::uint64_t word[kWordsPerRow] = {};
};
using BitPlane = std::array<BitRow, kGrowFrameHeight>;

// The frame's light and marked cells; every other value never changes while smoothing.
struct SmoothState {
    BitPlane light;
    BitPlane marked;
    bool operator==(const SmoothState& other) const {
        return std::memcmp(this, &other, sizeof(SmoothState)) == 0;
    }
};

// Bit x of the result is bit x - shift of the row (shift 1 or 2).
BitRow towardHigherX(const BitRow& row, int shift) {
    BitRow out;
    for (int i = 0; i < kWordsPerRow; ++i)
        out.word[i] = row.word[i] << shift | (i > 0 ? row.word[i - 1] >> (64 - shift) : 0);
    return out;
}

// Bit x of the result is bit x + shift of the row (shift 1 or 2).
BitRow towardLowerX(const BitRow& row, int shift) {
    BitRow out;
    for (int i = 0; i < kWordsPerRow; ++i)
        out.word[i] = row.word[i] >> shift |
                      (i + 1 < kWordsPerRow ? row.word[i + 1] << (64 - shift) : 0);
    return out;
}

// Bit x set when any of x - 2 .. x + 2 is set.
BitRow spreadAlongRow(const BitRow& row) {
    const BitRow shifted[] = {towardHigherX(row, 1), towardHigherX(row, 2), towardLowerX(row, 1),
                              towardLowerX(row, 2)};
    BitRow out = row;
    for (const BitRow& s : shifted)
        for (int i = 0; i < kWordsPerRow; ++i) out.word[i] |= s.word[i];
    return out;
}

// The cells that smoothing may change: 2 <= x <= 237 (rows 2 .. 317 are chosen by the loops).
BitRow changeableColumns() {
    BitRow columns;
    for (int x = 2; x <= kGrowFrameWidth - 3; ++x) columns.word[x / 64] |= std::uint64_t(1) << (x % 64);
    return columns;
}

constexpr int kFirstChangeableRow = 2;
constexpr int kLastChangeableRow = kGrowFrameHeight - 3;

// Every changeable cell of `from` that has a cell of `trigger` in its 5 x 5 block moves to `to`.
void moveTouchedCells(BitPlane& from, BitPlane& to, const BitPlane& trigger) {
    static const BitRow columns = changeableColumns();
    BitPlane spread;
    for (int r = 0; r < kGrowFrameHeight; ++r) spread[r] = spreadAlongRow(trigger[r]);
    for (int r = kFirstChangeableRow; r <= kLastChangeableRow; ++r) {
        for (int i = 0; i < kWordsPerRow; ++i) {
            std::uint64_t block = 0;
            for (int d = -2; d <= 2; ++d) block |= spread[r + d].word[i];
            const std::uint64_t moving = from[r].word[i] & block & columns.word[i];
            from[r].word[i] &= ~moving;
            to[r].word[i] |= moving;
        }
    }
}

// Bits x .. x + 7 of a row, x a multiple of 8 (the words are little-endian).
std::uint8_t* eightBits(BitRow& row, int x) {
    static_assert(std::endian::native == std::endian::little);
    return reinterpret_cast<std::uint8_t*>(row.word) + x / 8;
}

SmoothState loadState(const Grid& mask) {
    static_assert(kGrowFrameWidth % 8 == 0);
    SmoothState state;
    // Eight columns at a time: one byte of each plane per row, no read-modify-write.
    for (int x = 0; x < kGrowFrameWidth; x += 8) {
        const std::int32_t* columns[8];
        for (int k = 0; k < 8; ++k) columns[k] = mask.column(x + k);
        for (int r = 0; r < kGrowFrameHeight; ++r) {
            unsigned light = 0, marked = 0;
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) {
                light |= unsigned(columns[k][r] == kLight) << k;
                marked |= unsigned(columns[k][r] == kMarked) << k;
            }
            *eightBits(state.light[r], x) = std::uint8_t(light);
            *eightBits(state.marked[r], x) = std::uint8_t(marked);
        }
    }
    return state;
}

// Writes into `target` the cells that moved between light and marked from `before` to `after`.
void applyChanges(const SmoothState& before, const SmoothState& after, Grid& target) {
    for (int r = 0; r < kGrowFrameHeight; ++r)
        for (int i = 0; i < kWordsPerRow; ++i) {
            std::uint64_t changed = before.marked[r].word[i] ^ after.marked[r].word[i];
            for (; changed != 0; changed &= changed - 1) {
                const int bit = std::countr_zero(changed);
                const bool marked = (after.marked[r].word[i] >> bit) & 1;
                target.at(i * 64 + bit, r) = marked ? kMarked : kLight;
            }
        }
}

void copyFrameArea(const Grid& from, Grid& to) {
    for (int x = 0; x < kGrowFrameWidth; ++x)
        std::memcpy(to.column(x), from.column(x), sizeof(std::int32_t) * kGrowFrameHeight);
}

}  // namespace

void readWorkingFrame(const std::filesystem::path& file, Grid& mask) {
    const auto bytes = readFilePrefix(file, std::size_t(kGrowFramePixelOffset + kFrameBytes));
    checkFrameLayout(bytes, file);
    mask.ensure(kGrowFrameWidth, kGrowFrameHeight);
    const std::uint8_t* pixel = bytes.data() + kGrowFramePixelOffset;
    for (int r = 0; r < kGrowFrameHeight; ++r)
        for (int x = 0; x < kGrowFrameWidth; ++x, pixel += 3) mask.at(x, r) = pixel[2];
}

TPoint seedCell(int seedX, int seedY) {
    if (seedX < 0 || seedX >= kGrowFrameWidth || seedY < 0 || seedY >= kGrowFrameHeight)
        throw Failure("The seed (" + std::to_string(seedX) + ", " + std::to_string(seedY) +
                      ") is outside the 240 x 320 frame");
    return TPoint{seedX, kGrowFrameHeight - 1 - seedY};
}

namespace {

// The low `count` bits of a word, 0 <= count <= 64.
std::uint64_t lowBits(int count) {
    return count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
}

// 64 cells of a column as bits, row r in bit r % 64: the dark cells the region has not taken
// yet, and the cells it has taken.
struct CellBits {
    std::uint64_t open;
    std::uint64_t taken;

    void take(std::uint64_t cells) {
        open &= ~cells;
        taken |= cells;
    }
};

// The fill's view of a grid: word w of column x holds rows 64 w .. 64 w + 63. A word is read
// from the grid the first time it is needed, so the fill reads the grid only around the region
// and works on bits; the taken cells are written back once at the end, in memory order.
class FillBits {
public:
    explicit FillBits(Grid& mask)
        : columns_(mask.writableColumns()),
          rows_(mask.rows()),
          wordsPerColumn_((mask.rows() + 63) / 64),
          words_(std::make_unique_for_overwrite<CellBits[]>(std::size_t(mask.columns()) * wordsPerColumn_)),
          read_((std::size_t(mask.columns()) * wordsPerColumn_ + 63) / 64) {}

    CellBits& word(int x, int w) {
        const std::size_t index = std::size_t(x) * wordsPerColumn_ + w;
        const std::uint64_t readBit = std::uint64_t(1) << (index % 64);
        if (!(read_[index / 64] & readBit)) {
            words_[index] = {readDark(columns_.column(x) + 64 * w, std::min(64, rows_ - 64 * w)), 0};
            read_[index / 64] |= readBit;
        }
        return words_[index];
    }

    // Marks every taken cell in the grid.
    void writeTaken() {
        for (std::size_t group = 0; group < read_.size(); ++group)
            for (std::uint64_t read = read_[group]; read != 0; read &= read - 1) {
                const std::size_t index = 64 * group + std::countr_zero(read);
                const auto x = int(index / wordsPerColumn_), w = int(index % wordsPerColumn_);
                markCells(columns_.column(x) + 64 * w, words_[index].taken);
            }
    }

private:
    // The cells that are 0 among the first `count` (1 .. 64), sixteen at a time (four compares
    // packed into one byte mask): the padding after each column, a whole number of 16 cells,
    // keeps the reads within it.
    static std::uint64_t readDark(const std::int32_t* cells, int count) {
        const __m128i dark = _mm_set1_epi32(kDark);
        const auto darkAt = [&](int k) {
            return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k)), dark);
        };
        std::uint64_t bits = 0;
        for (int k = 0; k < count; k += 16) {
            const __m128i low = _mm_packs_epi32(darkAt(k), darkAt(k + 4));
            const __m128i high = _mm_packs_epi32(darkAt(k + 8), darkAt(k + 12));
            bits |= std::uint64_t(_mm_movemask_epi8(_mm_packs_epi16(low, high))) << k;
        }
        return bits & lowBits(count);
    }

    // Sets the cells whose bits are set to marked, sixteen at a time where any is. Only rows of
    // the grid have bits, and sixteen cells lie either all within a column and its padding or
    // all beyond it.
    static void markCells(std::int32_t* cells, std::uint64_t bits) {
        const __m128i laneBits = _mm_setr_epi32(1, 2, 4, 8), marked = _mm_set1_epi32(kMarked);
        for (int k = 0; k < 64; k += 16) {
            if (((bits >> k) & 0xFFFF) == 0) continue;
            for (int j = k; j < k + 16; j += 4) {
                const __m128i lanes = _mm_and_si128(_mm_set1_epi32(int(bits >> j)), laneBits);
                __m128i* four = reinterpret_cast<__m128i*>(cells + j);
                const __m128i chosen = _mm_cmpeq_epi32(lanes, laneBits);
                _mm_storeu_si128(four, _mm_blendv_epi8(_mm_loadu_si128(four), marked, chosen));
            }
        }
    }

    // The grid's cells, taken once: the fill reads and writes no other cells.
    Grid::Columns columns_;
    int rows_;
    int wordsPerColumn_;
    std::unique_ptr<CellBits[]> words_;
    std::vector<std::uint64_t> read_;  // bit i: words_[i] holds the grid's cells
};

// Takes the open cells of column x from row `from` up to row `last`, up to the first that is
// not; returns the last row taken (from - 1 when none).
inline __attribute__((always_inline)) int takeUp(FillBits& bits, int x, int from, int last) {
    int r = from;
    while (r <= last) {
        CellBits& word = bits.word(x, r / 64);
        const int bit = r % 64;
        const int run = std::min(std::countr_one(word.open >> bit), last - r + 1);
        word.take(lowBits(run) << bit);
        r += run;
        if (bit + run < 64) break;
    }
    return r - 1;
}

// Likewise from row `from` down to row 0; returns the last row taken (from + 1 when none).
inline __attribute__((always_inline)) int takeDown(FillBits& bits, int x, int from) {
    int r = from;
    while (r >= 0) {
        CellBits& word = bits.word(x, r / 64);
        const int bit = r % 64;
        const int run = std::countl_one(word.open << (63 - bit));
        word.take(lowBits(bit + 1) & ~lowBits(bit + 1 - run));
        r -= run;
        if (run <= bit) break;
    }
    return r + 1;
}

// Rows low .. high of column x.
struct Run {
    int x, low, high;
};

// Cells of one column taken into the region whose run is still to be followed, with the run
// beside them that they were found from (column x - side, every cell taken already). The cells
// beside that run next to a stretch were looked at when it was found, so the run can go on past
// the stretch only where it reaches that run's ends.
struct Stretch {
    int x, low, high;
    int side, besideLow, besideHigh;
};

// Takes every open cell of rows from .. to of column x, beside the cells of `run`, and hands on
// each stretch of them. Inlined: it runs up to three times for each run.
inline __attribute__((always_inline)) void takeStretches(FillBits& bits, int x, int from, int to, const Run& run,
                                                         std::vector<Stretch>& pending) {
    if (from > to) return;
    const auto handOn = [&](int low, int high) { pending.push_back({x, low, high, x - run.x, run.low, run.high}); };
    int open = -1;  // the first row of a stretch that goes on into the next word
    for (int w = from / 64; w <= to / 64; ++w) {
        const int base = 64 * w;
        const int first = std::max(from, base) - base, last = std::min(to, base + 63) - base;
        CellBits& word = bits.word(x, w);
        std::uint64_t found = word.open & lowBits(last + 1) & ~lowBits(first);
        word.take(found);
        if (open >= 0 && !(found & 1)) {
            handOn(open, base - 1);
            open = -1;
        }
        while (found != 0) {
            const int start = std::countr_zero(found);
            const int length = std::countr_one(found >> start);
            const int low = start == 0 && open >= 0 ? open : base + start;
            open = -1;
            if (start + length == 64) {
                open = low;
                break;
            }
            handOn(low, base + start + length - 1);
            found &= ~(lowBits(length) << start);
        }
    }
    if (open >= 0) handOn(open, to);
}

// The fill from the seed, within columns 0 .. highestX and rows 0 .. highestRow for steps toward
// larger x or r. Inlined into one copy for each vector level: from AVX2 on, each bit scan is one
// instruction.
inline __attribute__((always_inline)) void fillFromSeed(Grid& mask, int seedX, int seedRow, int highestX,
                                                        int highestRow) {
    // The region is followed in runs along a column, whose cells lie next to each other: every
    // dark cell beside a run joins it by a step along x, and a run grows by steps along r from
    // the cells it was found with.
    FillBits bits(mask);
    bits.word(seedX, seedRow / 64).take(std::uint64_t(1) << (seedRow % 64));  // the seed, dark or not
    std::vector<Stretch> pending{{seedX, seedRow, seedRow, 0, seedRow, seedRow}};
    while (!pending.empty()) {
        // Field by field: one wide copy of an entry just handed on would wait for its stores.
        const Stretch& last = pending.back();
        const int x = last.x, entrySide = last.side;
        const int besideLow = last.besideLow, besideHigh = last.besideHigh;
        const int low = last.low > besideLow ? last.low : takeDown(bits, x, last.low - 1);
        const int high = last.high < besideHigh ? last.high : takeUp(bits, x, last.high + 1, highestRow);
        const Run run{x, low, high};
        pending.pop_back();
        for (const int side : {-1, 1}) {
            const int beside = run.x + side;
            if (side < 0 ? beside < 0 : beside > highestX) continue;
            if (side != -entrySide) {
                takeStretches(bits, beside, run.low, run.high, run, pending);
                continue;
            }
            // The run these cells were found beside needs no second look.
            takeStretches(bits, beside, run.low, std::min(run.high, besideLow - 1), run, pending);
            takeStretches(bits, beside, std::max(run.low, besideHigh + 1), run.high, run, pending);
        }
    }
    bits.writeTaken();
}

void fillFromSeedBaseline(Grid& mask, int seedX, int seedRow, int highestX, int highestRow) {
    fillFromSeed(mask, seedX, seedRow, highestX, highestRow);
}

MIEN_AVX2 void fillFromSeedAvx2(Grid& mask, int seedX, int seedRow, int highestX, int highestRow) {
    fillFromSeed(mask, seedX, seedRow, highestX, highestRow);
}

using FillKernel = void (*)(Grid&, int, int, int, int);
constexpr KernelTable<FillKernel> kFill{{SimdLevel::Baseline, fillFromSeedBaseline},
                                        {SimdLevel::Avx2, fillFromSeedAvx2}};

}  // namespace

SimdLevels fillSimdLevels() { return kFill.levels(); }

void fillRegion(Grid& mask, int seedX, int seedRow, int boundWidth, int boundHeight) {
    if (seedX < 0 || seedRow < 0 || seedX >= mask.columns() || seedRow >= mask.rows())
        throw Failure("The seed cell (" + std::to_string(seedX) + ", " + std::to_string(seedRow) +
                      ") is outside the grid");
    // A step to smaller x or r needs only to stay at or above 0; a step to larger x or r must
    // stay within the bounds (and the grid).
    const int highestX = std::min(boundWidth, mask.columns()) - 1;
    const int highestRow = std::min(boundHeight, mask.rows()) - 1;
    kFill.chosen()(mask, seedX, seedRow, highestX, highestRow);
}

void smoothRegion(Grid& mask, Grid& snapshot) {
    constexpr int kIterations = 20;
    mask.ensure(kGrowFrameWidth, kGrowFrameHeight);
    snapshot.ensure(kGrowFrameWidth, kGrowFrameHeight);
    const SmoothState initial = loadState(mask);
    SmoothState state = initial;
    SmoothState eroded = state;
    // Each iteration depends only on the state before it: once one changes nothing, the rest
    // change nothing either, and their erosions match the last one computed.
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        eroded = state;
        moveTouchedCells(eroded.marked, eroded.light, eroded.light);
        SmoothState dilated = eroded;
        moveTouchedCells(dilated.light, dilated.marked, eroded.marked);
        const bool settled = dilated == state;
        state = dilated;
        if (settled) break;
    }
    copyFrameArea(mask, snapshot);
    applyChanges(initial, eroded, snapshot);
    applyChanges(initial, state, mask);
}

namespace {

std::vector<std::uint8_t> templateHeader(const std::filesystem::path& templateFile) {
    std::vector<std::uint8_t> bytes = readFilePrefix(templateFile, kGrowTemplateHeaderBytes);
    if (bytes.size() < std::size_t(kGrowTemplateHeaderBytes))
        throw Failure("The template file " + templateFile.string() +
                      " is shorter than its 1078-byte header", templateFile.string());
    return bytes;
}

std::int32_t headerField(const std::vector<std::uint8_t>& header, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | header[at + i];
    return size == 2 ? std::int32_t(std::int16_t(value)) : std::int32_t(value);
}

// What keeps the header from describing the result's layout; nothing when it does.
std::optional<std::string> templateFault(const std::vector<std::uint8_t>& header) {
    if (header[0] != 'B' || header[1] != 'M') return "it is not a BMP file";
    if (headerField(header, 14, 4) != 40) return "its info header is not the 40-byte one";
    if (const std::int32_t bits = headerField(header, 28, 2); bits != 8)
        return "it has " + std::to_string(bits) + " bits per pixel";
    if (headerField(header, 30, 4) != 0) return "it is compressed";
    const std::int32_t width = headerField(header, 18, 4), height = headerField(header, 22, 4);
    if (width != kGrowFrameWidth || height != kGrowFrameHeight)
        return "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (const std::int32_t offset = headerField(header, 10, 4); offset != kGrowTemplateHeaderBytes)
        return "its pixels start at byte " + std::to_string(offset);
    return std::nullopt;
}

}  // namespace

void checkGrowTemplate(const std::filesystem::path& templateFile) {
    if (const std::optional<std::string> fault = templateFault(templateHeader(templateFile)))
        throw Failure("The template file " + templateFile.string() + " is not an 8-bit 240 x 320 BMP whose pixels "
                      "start at byte 1078: " + *fault, templateFile.string());
}

void writeGrowResult(const std::filesystem::path& templateFile,
                     const std::filesystem::path& resultFile, const Grid& mask) {
    std::vector<std::uint8_t> bytes = templateHeader(templateFile);
    bytes.resize(kGrowResultBytes);
    std::uint8_t* out = bytes.data() + kGrowTemplateHeaderBytes;
    for (int r = 0; r < kGrowFrameHeight; ++r)
        for (int x = 0; x < kGrowFrameWidth; ++x) *out++ = storeByte(mask.valueOr0(x, r));
    writeFileAtomic(resultFile.string(), bytes);
}

}  // namespace mien
