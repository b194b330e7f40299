#include "imaging/region_grow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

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

// Marks the dark cells of a column from row `from` up to row `last`, up to the first cell that
// is not dark; returns the last row marked (from - 1 when none).
int markUp(std::int32_t* column, int from, int last) {
    for (; from <= last && column[from] == kDark; ++from) column[from] = kMarked;
    return from - 1;
}

// Most runs are short: the first eight cells one by one, then eight cells at a time.
MIEN_AVX2 int markUpAvx2(std::int32_t* column, int from, int last) {
    const int lastMarked = markUp(column, from, std::min(last, from + 7));
    if (lastMarked < from + 7) return lastMarked;
    from += 8;
    const __m256i dark = _mm256_set1_epi32(kDark), marked = _mm256_set1_epi32(kMarked);
    for (; from + 7 <= last; from += 8) {
        auto* cells = reinterpret_cast<__m256i*>(column + from);
        const auto isDark = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_loadu_si256(cells), dark))));
        if (isDark != 0xFF) return markUp(column, from, from + std::countr_one(isDark) - 1);
        _mm256_storeu_si256(cells, marked);
    }
    return markUp(column, from, last);
}

// Likewise with AVX-512: sixteen cells one by one, then sixteen at a time.
MIEN_AVX512 int markUpAvx512(std::int32_t* column, int from, int last) {
    const int lastMarked = markUp(column, from, std::min(last, from + 15));
    if (lastMarked < from + 15) return lastMarked;
    from += 16;
    const __m512i dark = _mm512_set1_epi32(kDark), marked = _mm512_set1_epi32(kMarked);
    for (; from + 15 <= last; from += 16) {
        const auto isDark = unsigned(_mm512_cmpeq_epi32_mask(_mm512_loadu_si512(column + from), dark));
        const int run = std::countr_one(isDark);
        _mm512_mask_storeu_epi32(column + from, __mmask16((1u << run) - 1), marked);
        if (run < 16) return from + run - 1;
    }
    return markUp(column, from, last);
}

// Marks the dark cells of a column from row `from` down to row `lowest`, up to the first cell
// that is not dark; returns the last row marked (from + 1 when none).
int markDown(std::int32_t* column, int from, int lowest = 0) {
    for (; from >= lowest && column[from] == kDark; --from) column[from] = kMarked;
    return from + 1;
}

// Likewise: eight cells one by one, then eight at a time.
MIEN_AVX2 int markDownAvx2(std::int32_t* column, int from) {
    const int stop = std::max(from - 7, 0);
    const int lastMarked = markDown(column, from, stop);
    if (lastMarked > stop) return lastMarked;
    from = stop - 1;
    const __m256i dark = _mm256_set1_epi32(kDark), marked = _mm256_set1_epi32(kMarked);
    for (; from >= 7; from -= 8) {
        auto* cells = reinterpret_cast<__m256i*>(column + from - 7);
        const auto isDark = std::uint8_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_loadu_si256(cells), dark))));
        // rows from, from - 1, ... in lanes 7, 6, ...
        if (isDark != 0xFF) return markDown(column, from, from - std::countl_one(isDark) + 1);
        _mm256_storeu_si256(cells, marked);
    }
    return markDown(column, from);
}

// Likewise with AVX-512: sixteen cells one by one, then sixteen at a time.
MIEN_AVX512 int markDownAvx512(std::int32_t* column, int from) {
    const int stop = std::max(from - 15, 0);
    const int lastMarked = markDown(column, from, stop);
    if (lastMarked > stop) return lastMarked;
    from = stop - 1;
    const __m512i dark = _mm512_set1_epi32(kDark), marked = _mm512_set1_epi32(kMarked);
    for (; from >= 15; from -= 16) {
        const auto isDark = std::uint16_t(_mm512_cmpeq_epi32_mask(_mm512_loadu_si512(column + from - 15), dark));
        const int run = std::countl_one(isDark);  // rows from, from - 1, ... in lanes 15, 14, ...
        _mm512_mask_storeu_epi32(column + from - 15, __mmask16(~((1u << (16 - run)) - 1)), marked);
        if (run < 16) return from - run + 1;
    }
    return markDown(column, from);
}

// Marks the first cell of each stretch of dark cells in rows from .. to of a column and hands its
// row to `pending`, eight cells at a time.
template <class Pending>
MIEN_AVX2 void markStretchStartsAvx2(std::int32_t* column, int from, int to, const Pending& pending) {
    const __m256i dark = _mm256_set1_epi32(kDark), laneRows = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    unsigned darkBefore = 0;  // the cell below the eight is dark
    for (int r = from; r <= to; r += 8) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(std::min(8, to - r + 1)), laneRows);
        const __m256i cells = _mm256_maskload_epi32(column + r, lanes);
        const auto isDark =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(_mm256_cmpeq_epi32(cells, dark), lanes))));
        for (unsigned starts = isDark & ~((isDark << 1) | darkBefore); starts != 0; starts &= starts - 1) {
            const int start = r + std::countr_zero(starts);
            column[start] = kMarked;
            pending(start);
        }
        darkBefore = (isDark >> 7) & 1;
    }
}

// The same with AVX-512, sixteen cells at a time.
template <class Pending>
MIEN_AVX512 void markStretchStartsAvx512(std::int32_t* column, int from, int to, const Pending& pending) {
    const __m512i dark = _mm512_set1_epi32(kDark);
    unsigned darkBefore = 0;  // the cell below the sixteen is dark
    for (int r = from; r <= to; r += 16) {
        const auto lanes = __mmask16((1u << std::min(16, to - r + 1)) - 1);
        const __m512i cells = _mm512_maskz_loadu_epi32(lanes, column + r);
        const auto isDark = unsigned(_mm512_mask_cmpeq_epi32_mask(lanes, cells, dark));
        for (unsigned starts = isDark & ~((isDark << 1) | darkBefore); starts != 0; starts &= starts - 1) {
            const int start = r + std::countr_zero(starts);
            column[start] = kMarked;
            pending(start);
        }
        darkBefore = (isDark >> 15) & 1;
    }
}

}  // namespace

void fillRegion(Grid& mask, int seedX, int seedRow, int boundWidth, int boundHeight) {
    if (seedX < 0 || seedRow < 0 || seedX >= mask.columns() || seedRow >= mask.rows())
        throw Failure("The seed cell (" + std::to_string(seedX) + ", " + std::to_string(seedRow) +
                      ") is outside the grid");
    // A step to smaller x or r needs only to stay at or above 0; a step to larger x or r must
    // stay within the bounds (and the grid).
    const int highestX = std::min(boundWidth, mask.columns()) - 1;
    const int highestRow = std::min(boundHeight, mask.rows()) - 1;
    // Marked cells whose run along their column is still to be followed, each with the run it
    // was found beside. A column's cells lie next to each other, so runs are followed along r
    // and their neighbour columns scanned.
    struct Pending {
        int x, r;
        int besideX, besideLow, besideHigh;  // every cell of this run is marked already
    };
    std::vector<Pending> pending;
    mask.at(seedX, seedRow) = kMarked;
    pending.push_back({seedX, seedRow, -1, 0, -1});
    const SimdLevel level = simdLevel();
    const bool wide = level >= SimdLevel::Avx512, pair = level >= SimdLevel::Avx2;
    while (!pending.empty()) {
        const Pending found = pending.back();
        pending.pop_back();
        const int x = found.x;
        std::int32_t* column = mask.column(x);
        // Runs are mostly short: the vector helpers only once the next cell is dark.
        const bool darkBelow = found.r > 0 && column[found.r - 1] == kDark;
        const bool darkAbove = found.r < highestRow && column[found.r + 1] == kDark;
        const int low = !darkBelow ? found.r
                        : wide     ? markDownAvx512(column, found.r - 1)
                        : pair     ? markDownAvx2(column, found.r - 1)
                                   : markDown(column, found.r - 1);
        const int high = !darkAbove ? found.r
                         : wide     ? markUpAvx512(column, found.r + 1, highestRow)
                         : pair     ? markUpAvx2(column, found.r + 1, highestRow)
                                    : markUp(column, found.r + 1, highestRow);
        // One pending cell per stretch of dark cells in rows from .. to of the column beside:
        // its run covers the stretch, except above the highest row, which no step to larger r
        // reaches.
        const auto markStretches = [&](int beside, int from, int to) {
            std::int32_t* next = mask.column(beside);
            const auto found = [&](int r) { pending.push_back({beside, r, x, low, high}); };
            if (wide && to - from >= 15 && to <= highestRow) {
                markStretchStartsAvx512(next, from, to, found);
                return;
            }
            if (pair && to - from >= 7 && to <= highestRow) {
                markStretchStartsAvx2(next, from, to, found);
                return;
            }
            bool inStretch = false;
            for (int i = from; i <= to; ++i) {
                if (next[i] != kDark) {
                    inStretch = false;
                    continue;
                }
                if (!inStretch || i > highestRow) {
                    next[i] = kMarked;
                    pending.push_back({beside, i, x, low, high});
                }
                inStretch = true;
            }
        };
        for (const int beside : {x - 1, x + 1}) {
            const bool allowed = beside < x ? beside >= 0 : beside <= highestX;
            if (!allowed) continue;
            if (beside != found.besideX) {
                markStretches(beside, low, high);
                continue;
            }
            // The run this one was found beside is marked and needs no second look.
            markStretches(beside, low, std::min(high, found.besideLow - 1));
            markStretches(beside, std::max(low, found.besideHigh + 1), high);
        }
    }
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

void writeGrowResult(const std::filesystem::path& templateFile,
                     const std::filesystem::path& resultFile, const Grid& mask) {
    std::vector<std::uint8_t> bytes = readFilePrefix(templateFile, kGrowTemplateHeaderBytes);
    if (bytes.size() < std::size_t(kGrowTemplateHeaderBytes))
        throw Failure("The template file " + templateFile.string() +
                      " is shorter than its 1078-byte header", templateFile.string());
    bytes.resize(kGrowResultBytes);
    std::uint8_t* out = bytes.data() + kGrowTemplateHeaderBytes;
    for (int r = 0; r < kGrowFrameHeight; ++r)
        for (int x = 0; x < kGrowFrameWidth; ++x) *out++ = storeByte(mask.valueOr0(x, r));
    writeFileAtomic(resultFile.string(), bytes);
}

}  // namespace mien
