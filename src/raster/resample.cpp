// Working-frame resampling. Every frame pixel is the extended-precision blend of the routine's
// definition (blendExact). To be quick about it:
// - where one of the two fractions is 0 (whole frame rows, and single columns) the blend is
//   exact and is worked out in integers;
// - elsewhere each pixel whose source pixels lie in the source rows is first estimated in single
//   precision, several pixels at a time, and only where the estimate comes too close to an
//   integer to tell how the extended-precision value truncates is the pixel settled by the
//   extended-precision blend itself;
// - the few pixels near the right edge or outside the source take the extended-precision blend
//   directly, from the rows where their source pixels lie in them.
#include "raster/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/convert.h"
#include "raster/simd.h"

namespace mien {

namespace {

constexpr int kFixedBits = 52;

// Where one frame column (or row) falls in the source: the integer part, the fraction (stored in
// double precision) and its complement in the extended precision the blend uses, both in single
// precision for the estimate, and the fraction as a multiple of 2^-52 when it is one. The
// complement is worked out where it is used: from a double, that is two quick instructions, where
// loading a stored extended-precision number is a slow one.
struct Tap {
    int index;
    double frac;
    long double rest() const { return 1.0L - static_cast<long double>(frac); }
    float fracSingle;
    float restSingle;
    bool unitFraction;      // 0 <= frac < 1: every weight is a share of one
    bool fixedPoint;        // frac == fixedFrac * 2^-52
    std::int64_t fixedFrac;
};

Tap tapAt(int i, double scale) {
    const double position = static_cast<long double>(i) * scale;
    const int index = truncToInt32(position);
    const double frac = static_cast<long double>(position) - index;
    Tap tap{index, frac, float(frac), 0, frac >= 0 && frac < 1, false, 0};
    tap.restSingle = float(tap.rest());
    if (tap.unitFraction) {
        const double scaled = std::ldexp(frac, kFixedBits);  // exact: a power-of-two scaling
        tap.fixedPoint = scaled == std::floor(scaled);
        tap.fixedFrac = tap.fixedPoint ? std::int64_t(scaled) : 0;
    }
    return tap;
}

std::vector<Tap> tapsFor(int sourceSize, int targetSize) {
    const double scale = static_cast<long double>(sourceSize) / targetSize;
    std::vector<Tap> taps;
    taps.reserve(static_cast<std::size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) taps.push_back(tapAt(i, scale));
    return taps;
}

// The taps of one axis for the sizes last asked for on this thread: a batch of pictures of one
// size works them out once (each takes some hundred cycles of extended-precision arithmetic).
const std::vector<Tap>& cachedTapsFor(int sourceSize, int targetSize, int axis) {
    struct Cached {
        int sourceSize = 0, targetSize = 0;
        std::vector<Tap> taps;
    };
    thread_local Cached cached[2];
    Cached& entry = cached[axis];
    if (entry.taps.empty() || entry.sourceSize != sourceSize || entry.targetSize != targetSize)
        entry = {sourceSize, targetSize, tapsFor(sourceSize, targetSize)};
    return entry.taps;
}

// The four weights of the blend, each formed in extended precision as the routine groups it.
struct Weights {
    long double w00, w10, w01, w11;
};

Weights weightsOf(const Tap& column, const Tap& row) {
    return {column.rest() * row.rest(), row.rest() * column.frac, column.rest() * row.frac,
            static_cast<long double>(column.frac) * row.frac};
}

// The frame pixel as the routine defines it: four canvas pixel reads, weights formed and applied
// in extended precision in the stated grouping, terms added left to right, truncated, stored.
void blendExact(const Bitmap& source, const Tap& column, const Tap& row, std::uint8_t* out) {
    const TColor q00 = source.pixel(column.index, row.index);
    const TColor q10 = source.pixel(column.index + 1, row.index);
    const TColor q01 = source.pixel(column.index, row.index + 1);
    const TColor q11 = source.pixel(column.index + 1, row.index + 1);
    const Weights w = weightsOf(column, row);
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 8 * channel;  // red, green, blue
        const long double value = w.w00 * ((q00 >> shift) & 0xFF) + w.w10 * ((q10 >> shift) & 0xFF) +
                                  w.w01 * ((q01 >> shift) & 0xFF) + w.w11 * ((q11 >> shift) & 0xFF);
        out[2 - channel] = storeByte(truncToInt32(value));
    }
}

// The given channels (bit 0 blue, 1 green, 2 red) of blendExact from pixels already read, for
// fractions in [0, 1), where every value lies in [0, 256) and a plain truncation is the
// truncating conversion.
void blendChannelsExact(const Tap& column, const Tap& row, const std::uint8_t* p00, const std::uint8_t* p10,
                        const std::uint8_t* p01, const std::uint8_t* p11, unsigned channels, std::uint8_t* out) {
    const Weights w = weightsOf(column, row);
    for (; channels != 0; channels &= channels - 1) {
        const int i = __builtin_ctz(channels);
        const long double value = w.w00 * p00[i] + w.w10 * p10[i] + w.w01 * p01[i] + w.w11 * p11[i];
        out[i] = std::uint8_t(static_cast<std::int64_t>(value));
    }
}

// The byte values as single-precision numbers, which the extended-precision multiply takes
// straight from memory (exactly: every byte is a single-precision number).
constexpr auto kByteValues = [] {
    std::array<float, 256> values{};
    for (int i = 0; i < 256; ++i) values[std::size_t(i)] = float(i);
    return values;
}();

// One channel of blendChannelsExact, from the left pixels' channel in the upper and lower source
// rows (the right pixels' is three bytes on). Settling undecided estimates one channel at a time
// keeps their loop free of branches within a pixel.
std::uint8_t blendChannelExact(const Tap& column, const Tap& row, const std::uint8_t* upper,
                               const std::uint8_t* lower) {
    const Weights w = weightsOf(column, row);
    const long double value = w.w00 * kByteValues[upper[0]] + w.w10 * kByteValues[upper[3]] +
                              w.w01 * kByteValues[lower[0]] + w.w11 * kByteValues[lower[3]];
    return std::uint8_t(static_cast<std::int64_t>(value));
}

// The blend when one of the two fractions is 0 and the other is K 2^-52: the weights are 1 - K 2^-52
// and K 2^-52 (or 0), both products need at most 61 significant bits and the value, below 256,
// at most 60, so the extended-precision blend is exact and truncates to
// c0 + floor(K (c1 - c0) / 2^52), computed here in integers.
void blendOneWay(std::int64_t k, const std::uint8_t* p0, const std::uint8_t* p1, std::uint8_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = std::uint8_t(p0[i] + ((k * (p1[i] - p0[i])) >> kFixedBits));
}

// The estimate: the blend in single precision, four lanes per pixel (blue, green, red and a
// spare), first along the two rows, then between them. The weights are rounded to single
// precision and every product and sum rounds once (a fused multiply-add once for both), and
// all of them are non-negative, so each of the four terms carries at most six roundings (its
// two weights, two products, two sums): the estimate lies within 6.01 * 2^-24 * 255 < 1e-4 of
// the exact blend, and the extended-precision value within 1e-16 of that. Where the estimate
// minus kMargin and the estimate plus kMargin truncate alike, no integer lies between them, the
// extended-precision value lies between them too, and that common integer part is the pixel;
// elsewhere the channel is undecided. Either integer part lies in [0, 255] (the estimate is
// below 255 + 1e-4), so narrowing it to a byte keeps it. The spare lanes hold 0 in the vector
// kernels and never count as undecided.
constexpr float kMargin = 1.0f / 4096;

// The frame columns [0, count) whose two source pixels are read straight from the rows: eight
// bytes at the left one's offset hold both (the last two bytes belong to the pixel after them,
// hence the room kept before the row's end). None is the last frame column, so a store may
// reach a few bytes into the pixel after the one it writes, which is written later. The
// arrays run on to a multiple of four columns, repeating the last column.
// The lanes of each four columns x .. x + 3 come in column order, or paired: x, x + 2, x + 1,
// x + 3, for kernels that hold two pixels in a register, one to a 128-bit lane, so that packing
// the two registers together puts the four pixels in order.
struct ColumnRun {
    int count = 0;
    std::vector<std::int32_t> offsets;  // byte offset of the left source pixel in a row
    std::vector<float> rests;           // 1 - frac in single precision, once per lane (four a column)
    std::vector<float> fracs;
    // K of frac = K 2^-52 (0 where frac is no such multiple): in column order, once per lane; or
    // paired, in 13-bit parts (K = K3 2^39 + K2 2^26 + K1 2^13 + K0): for each four columns the
    // pair x, x + 2 and then the pair x + 1, x + 3, each as its eight lanes' K0, then K1, K2, K3.
    std::vector<std::int64_t> fixedFracs;
    std::vector<std::int32_t> fixedParts;
    std::vector<int> unfixed;              // the columns whose frac is no such multiple
    std::vector<int> straight;             // the columns whose frac is 0
    // For each four columns, four bits a column: the lanes whose undecided estimates are settled
    // one by one (those of columns with a fraction, within the run).
    std::vector<std::uint16_t> settledLanes;
};

constexpr int kFixedPartBits = 13;

ColumnRun runFor(const std::vector<Tap>& columns, int readableWidth, bool pairedLanes) {
    ColumnRun run;
    const auto readStraight = [&](int x) {
        const Tap& c = columns[std::size_t(x)];
        return x + 1 < int(columns.size()) && c.unitFraction && c.index >= 0 &&
               std::int64_t(c.index) + 2 < readableWidth;
    };
    while (run.count < int(columns.size()) && readStraight(run.count)) ++run.count;
    const int padded = (run.count + 3) / 4 * 4;
    const auto tap = [&](int x) -> const Tap& { return columns[std::size_t(std::min(x, run.count - 1))]; };
    static constexpr int kPaired[4] = {0, 2, 1, 3}, kInOrder[4] = {0, 1, 2, 3};
    const int* order = pairedLanes ? kPaired : kInOrder;
    for (int step = 0; step < padded; step += 4) {
        for (int i = 0; i < 4; ++i) {
            const Tap& c = tap(step + order[i]);
            run.rests.insert(run.rests.end(), 4, c.restSingle);
            run.fracs.insert(run.fracs.end(), 4, c.fracSingle);
            if (!pairedLanes) run.fixedFracs.insert(run.fixedFracs.end(), 4, c.fixedFrac);
        }
        for (int pair = 0; pairedLanes && pair < 2; ++pair) {
            for (int part = 0; part < 4; ++part) {
                for (int i = 2 * pair; i < 2 * pair + 2; ++i) {
                    const std::int64_t k = tap(step + order[i]).fixedFrac;
                    const auto bits = std::int32_t(k >> (kFixedPartBits * part) & ((1 << kFixedPartBits) - 1));
                    run.fixedParts.insert(run.fixedParts.end(), 4, bits);
                }
            }
        }
    }
    for (int x = 0; x < padded; ++x) {
        const Tap& c = tap(x);
        run.offsets.push_back(c.index * 3);
        if (x % 4 == 0) run.settledLanes.push_back(0);
        if (x >= run.count) continue;
        if (!c.fixedPoint) run.unfixed.push_back(x);
        if (c.frac == 0) run.straight.push_back(x);
        else run.settledLanes.back() |= std::uint16_t(0x7 << (4 * (x % 4)));
    }
    return run;
}

// A step of a row kernel whose estimate left channels undecided: its first column and four
// bits a pixel (bit 0 blue, 1 green, 2 red), as far as the run's settled lanes take them.
struct Undecided {
    int x;
    unsigned channels;
};

// One frame row of the run: its two source rows and its weights in single precision.
struct RowJob {
    const std::uint8_t* upper;
    const std::uint8_t* lower;
    float rest;
    float frac;
    std::uint8_t* out;
};

// The run's arrays and a frame row's as plain pointers, for the vector kernels to hold in locals:
// their byte stores may alias anything, so the compiler would otherwise reload each array for
// every step.
struct RunArrays {
    RunArrays(const ColumnRun& run, const std::uint8_t* upperRow, std::uint8_t* frameRow)
        : offsets(run.offsets.data()), rests(run.rests.data()), fracs(run.fracs.data()),
          fixedFracs(run.fixedFracs.data()), fixedParts(run.fixedParts.data()), settledLanes(run.settledLanes.data()),
          upper(upperRow), out(frameRow), columns(run.count) {}
    const std::int32_t* offsets;
    const float* rests;
    const float* fracs;
    const std::int64_t* fixedFracs;
    const std::int32_t* fixedParts;
    const std::uint16_t* settledLanes;
    const std::uint8_t* upper;
    std::uint8_t* out;
    int columns;
};

__m128 channelsAt(const std::uint8_t* pixel) {
    std::int32_t bytes;
    std::memcpy(&bytes, pixel, sizeof bytes);  // blue, green, red and the next pixel's blue
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

// One pixel: stores the estimate's integer parts (undecided channels are written again later)
// and returns the undecided channels. Four bytes are stored.
inline __attribute__((always_inline)) int estimatePixel(const ColumnRun& run, const RowJob& row, int x) {
    const std::size_t offset = std::size_t(run.offsets[std::size_t(x)]);
    const __m128 rest = _mm_loadu_ps(&run.rests[std::size_t(x) * 4]);
    const __m128 frac = _mm_loadu_ps(&run.fracs[std::size_t(x) * 4]);
    const __m128 upper = _mm_add_ps(_mm_mul_ps(rest, channelsAt(row.upper + offset)),
                                    _mm_mul_ps(frac, channelsAt(row.upper + offset + 3)));
    const __m128 lower = _mm_add_ps(_mm_mul_ps(rest, channelsAt(row.lower + offset)),
                                    _mm_mul_ps(frac, channelsAt(row.lower + offset + 3)));
    const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(row.rest), upper), _mm_mul_ps(_mm_set1_ps(row.frac), lower));
    const __m128i low = _mm_cvttps_epi32(_mm_sub_ps(sum, _mm_set1_ps(kMargin)));
    const __m128i high = _mm_cvttps_epi32(_mm_add_ps(sum, _mm_set1_ps(kMargin)));
    const __m128i words = _mm_packus_epi32(high, high);
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(row.out + std::size_t(x) * 3, &bytes, sizeof bytes);
    return ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high))) & 0x7;
}

// Each kernel writes the run's pixels of one frame row by the estimate and lists the steps with
// undecided pixels in `pending` (room for every column of the run), returning how many it listed.
std::size_t estimateRowBaseline(const ColumnRun& run, const RowJob& row, Undecided* pending) {
    std::size_t count = 0;
    for (int x = 0; x < run.count; ++x) {
        const unsigned channels = unsigned(estimatePixel(run, row, x)) & run.settledLanes[std::size_t(x) / 4] >> (4 * (x % 4));
        pending[count] = {x, channels};
        count += channels != 0;
    }
    return count;
}

// The eight bytes at each of two offsets, rearranged to the left pixels (bytes 0-7, blue,
// green, red and a zero each) and the right pixels (bytes 8-15).
MIEN_AVX2 inline __m128i pixelPairs(const std::uint8_t* row, std::int32_t offset0, std::int32_t offset1) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset0));
    const __m128i both = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(first), reinterpret_cast<const double*>(row + offset1)));
    const __m128i split = _mm_setr_epi8(0, 1, 2, -1, 8, 9, 10, -1, 3, 4, 5, -1, 11, 12, 13, -1);
    return _mm_shuffle_epi8(both, split);
}

// Two columns, one to a 128-bit lane, from the eight bytes at each one's offset in a row: their
// left and right pixels, four 32-bit lanes a pixel (blue, green, red and a zero).
struct PixelLanes {
    __m256i left, right;
};

MIEN_AVX2 inline PixelLanes pixelLanes(const std::uint8_t* row, std::int32_t offset0, std::int32_t offset1) {
    const __m256i bytes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset0))),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset1)), 1);
    const __m256i left = _mm256_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1,  //
                                          0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1);
    const __m256i right = _mm256_setr_epi8(3, -1, -1, -1, 4, -1, -1, -1, 5, -1, -1, -1, -1, -1, -1, -1,  //
                                           3, -1, -1, -1, 4, -1, -1, -1, 5, -1, -1, -1, -1, -1, -1, -1);
    return {_mm256_shuffle_epi8(bytes, left), _mm256_shuffle_epi8(bytes, right)};
}

MIEN_AVX2 inline __m256 blendAlongRow(__m256 rest, __m256 frac, PixelLanes pixels) {
    return _mm256_fmadd_ps(frac, _mm256_cvtepi32_ps(pixels.right), _mm256_mul_ps(rest, _mm256_cvtepi32_ps(pixels.left)));
}

// The estimate of two pixels in the eight lanes of a 256-bit register: the integer parts of
// both ends of the margin.
struct PairEstimate {
    __m256i low, high;
};

MIEN_AVX2 inline __attribute__((always_inline)) PairEstimate estimatePair(const std::uint8_t* upperRow,
                                                                          const std::uint8_t* lowerRow,
                                                                          std::int32_t offset0, std::int32_t offset1,
                                                                          const float* rests, const float* fracs,
                                                                          __m256 rowRest, __m256 rowFrac) {
    const __m256 margin = _mm256_set1_ps(kMargin);
    const __m256 rest = _mm256_loadu_ps(rests), frac = _mm256_loadu_ps(fracs);
    const __m256 upper = blendAlongRow(rest, frac, pixelLanes(upperRow, offset0, offset1));
    const __m256 lower = blendAlongRow(rest, frac, pixelLanes(lowerRow, offset0, offset1));
    const __m256 sum = _mm256_fmadd_ps(rowFrac, lower, _mm256_mul_ps(rowRest, upper));
    return {_mm256_cvttps_epi32(_mm256_sub_ps(sum, margin)), _mm256_cvttps_epi32(_mm256_add_ps(sum, margin))};
}

// The bytes of the four pixels x .. x + 3 from the registers of columns x, x + 2 and x + 1, x + 3,
// four bytes a pixel: 32-bit lanes in [0, 255] packed twice.
MIEN_AVX2 inline __m128i fourPixelBytes(__m256i evenPair, __m256i oddPair) {
    const __m256i words = _mm256_packus_epi32(evenPair, oddPair);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Stores the four pixels x .. x + 3 of a run of `columns` from their bytes. The twelve bytes are
// stored as sixteen, the last four landing on the two pixels after them, while those are frame
// pixels (written later); near the end of the run only the pixels' own bytes are.
MIEN_AVX2 inline void storeFourPixels(__m128i bytes, std::uint8_t* out, int x, int columns) {
    const __m128i packed = _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    std::uint8_t* pixel = out + std::size_t(x) * 3;
    if (columns - x >= 6) _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), packed);
    else std::memcpy(pixel, &packed, std::size_t(3 * std::min(4, columns - x)));
}

// Four pixels a step, two to a 256-bit register.
MIEN_AVX2 std::size_t estimateRowAvx2(const ColumnRun& run, const RowJob& row, Undecided* pending) {
    const __m256 rowRest = _mm256_set1_ps(row.rest), rowFrac = _mm256_set1_ps(row.frac);
    const RunArrays arrays(run, row.upper, row.out);
    const std::uint8_t* lowerRow = row.lower;
    std::size_t count = 0;
    for (int x = 0; x < arrays.columns; x += 4) {
        const auto estimate = [&](int first, std::size_t lane) MIEN_AVX2 {
            return estimatePair(arrays.upper, lowerRow, arrays.offsets[first], arrays.offsets[first + 2],
                                arrays.rests + lane, arrays.fracs + lane, rowRest, rowFrac);
        };
        const std::size_t lane = std::size_t(x) * 4;
        const PairEstimate even = estimate(x, lane), odd = estimate(x + 1, lane + 8);
        const __m128i high = fourPixelBytes(even.high, odd.high);
        storeFourPixels(high, arrays.out, x, arrays.columns);
        const auto decided = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(fourPixelBytes(even.low, odd.low), high)));
        const unsigned channels = ~decided & arrays.settledLanes[x / 4];
        pending[count] = {x, channels};
        count += channels != 0;
    }
    return count;
}

// The left pixels (bytes 0-15) and the right pixels (bytes 16-31) of four columns, four bytes
// a pixel as in pixelPairs.
MIEN_AVX512 inline __m256i pixelQuads(const std::uint8_t* row, const std::int32_t* offsets) {
    const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(pixelPairs(row, offsets[0], offsets[1])),
                                                  pixelPairs(row, offsets[2], offsets[3]), 1);
    return _mm256_permute4x64_epi64(pairs, _MM_SHUFFLE(3, 1, 2, 0));
}

MIEN_AVX512 inline __m512 blendAlongRow(__m512 rest, __m512 frac, __m256i quads) {
    const __m512 left = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_castsi256_si128(quads)));
    const __m512 right = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_extracti128_si256(quads, 1)));
    return _mm512_fmadd_ps(frac, right, _mm512_mul_ps(rest, left));
}

// Four pixels a step, in the sixteen lanes of a 512-bit register; stores are masked to the
// twelve bytes of four pixels (fewer at the end of the run).
MIEN_AVX512 std::size_t estimateRowAvx512(const ColumnRun& run, const RowJob& row, Undecided* pending) {
    const __m512 rowRest = _mm512_set1_ps(row.rest), rowFrac = _mm512_set1_ps(row.frac);
    const __m512 margin = _mm512_set1_ps(kMargin);
    const __m128i packed = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const RunArrays arrays(run, row.upper, row.out);
    const std::uint8_t* lowerRow = row.lower;
    std::size_t count = 0;
    for (int x = 0; x < arrays.columns; x += 4) {
        const __m256i upper = pixelQuads(arrays.upper, arrays.offsets + x);
        const __m256i lower = pixelQuads(lowerRow, arrays.offsets + x);
        const __m512 rest = _mm512_loadu_ps(arrays.rests + std::size_t(x) * 4);
        const __m512 frac = _mm512_loadu_ps(arrays.fracs + std::size_t(x) * 4);
        const __m512 upperBlend = blendAlongRow(rest, frac, upper);
        const __m512 lowerBlend = blendAlongRow(rest, frac, lower);
        const __m512 sum = _mm512_fmadd_ps(rowFrac, lowerBlend, _mm512_mul_ps(rowRest, upperBlend));
        const __m512i low = _mm512_cvttps_epi32(_mm512_sub_ps(sum, margin));
        const __m512i high = _mm512_cvttps_epi32(_mm512_add_ps(sum, margin));
        const int pixels = std::min(4, arrays.columns - x);
        const __m128i bytes = _mm_shuffle_epi8(_mm512_cvtepi32_epi8(high), packed);
        _mm_mask_storeu_epi8(arrays.out + std::size_t(x) * 3, __mmask16((1u << (3 * pixels)) - 1), bytes);
        const unsigned channels = _mm512_cmpneq_epi32_mask(low, high) & arrays.settledLanes[x / 4];
        pending[count] = {x, channels};
        count += channels != 0;
    }
    return count;
}

// A frame row whose fraction is 0 blends along its upper source row only, exactly by
// blendOneWay; each kernel writes the run's pixels but those of its unfixed columns.
void blendAlongRowScalar(const ColumnRun& run, const std::uint8_t* upper, std::uint8_t* out) {
    for (int x = 0; x < run.count; ++x) {
        const std::uint8_t* pixel = upper + run.offsets[std::size_t(x)];
        blendOneWay(run.fixedFracs[std::size_t(x) * 4], pixel, pixel + 3, out + std::size_t(x) * 3);
    }
}

// Two columns as in pixelLanes: the left pixels plus floor(K d / 2^52), d the right pixels
// minus the left ones, from K's 13-bit parts (eight lanes each). K d = ((K3 d 2^13 + K2 d) 2^13 +
// K1 d) 2^13 + K0 d, and floor((A 2^13 + b) / 2^13) = A + floor(b / 2^13) for whole A, so the
// floor is taken 13 bits at a time; every partial sum stays below 2^22 in magnitude, and each
// product of a part (below 2^13) and d (in [-255, 255]) is one multiply-add of 16-bit halves.
MIEN_AVX2 inline __m256i blendPairOneWay(const std::uint8_t* upper, std::int32_t offset0, std::int32_t offset1,
                                         const std::int32_t* parts) {
    const PixelLanes pixels = pixelLanes(upper, offset0, offset1);
    const __m256i d = _mm256_sub_epi32(pixels.right, pixels.left);
    const auto part = [&](int i) MIEN_AVX2 {
        return _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(parts + 8 * i)), d);
    };
    __m256i sum = part(0);
    for (int i = 1; i < 4; ++i) sum = _mm256_add_epi32(part(i), _mm256_srai_epi32(sum, kFixedPartBits));
    return _mm256_add_epi32(pixels.left, _mm256_srai_epi32(sum, kFixedPartBits));
}

// Four pixels a step.
MIEN_AVX2 void blendAlongRowAvx2(const ColumnRun& run, const std::uint8_t* upper, std::uint8_t* out) {
    const RunArrays arrays(run, upper, out);
    for (int x = 0; x < arrays.columns; x += 4) {
        const std::int32_t* parts = arrays.fixedParts + std::size_t(x) * 16;
        const auto pair = [&](int first, const std::int32_t* pairParts) MIEN_AVX2 {
            return blendPairOneWay(arrays.upper, arrays.offsets[first], arrays.offsets[first + 2], pairParts);
        };
        storeFourPixels(fourPixelBytes(pair(x, parts), pair(x + 1, parts + 32)), arrays.out, x, arrays.columns);
    }
}

// floor(K d / 2^52) for eight lanes of K and of d.
MIEN_AVX512 inline __m256i floorSteps(const std::int64_t* k, __m256i d) {
    const __m512i product = _mm512_mullo_epi64(_mm512_loadu_si512(k), _mm512_cvtepi32_epi64(d));
    return _mm512_cvtepi64_epi32(_mm512_srai_epi64(product, kFixedBits));
}

// Four pixels a step: K (c1 - c0) in 64-bit lanes, shifted arithmetically (a floor division).
MIEN_AVX512 void blendAlongRowAvx512(const ColumnRun& run, const std::uint8_t* upper, std::uint8_t* out) {
    const __m128i packed = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    for (int x = 0; x < run.count; x += 4) {
        const __m256i quads = pixelQuads(upper, &run.offsets[std::size_t(x)]);
        const __m512i left = _mm512_cvtepu8_epi32(_mm256_castsi256_si128(quads));
        const __m512i steps = _mm512_sub_epi32(_mm512_cvtepu8_epi32(_mm256_extracti128_si256(quads, 1)), left);
        const std::int64_t* k = &run.fixedFracs[std::size_t(x) * 4];
        const __m512i floors = _mm512_inserti64x4(_mm512_castsi256_si512(floorSteps(k, _mm512_castsi512_si256(steps))),
                                                  floorSteps(k + 8, _mm512_extracti64x4_epi64(steps, 1)), 1);
        const int pixels = std::min(4, run.count - x);
        const __m128i bytes = _mm_shuffle_epi8(_mm512_cvtepi32_epi8(_mm512_add_epi32(left, floors)), packed);
        _mm_mask_storeu_epi8(out + std::size_t(x) * 3, __mmask16((1u << (3 * pixels)) - 1), bytes);
    }
}

using RowKernel = std::size_t (*)(const ColumnRun&, const RowJob&, Undecided*);
using AlongRowKernel = void (*)(const ColumnRun&, const std::uint8_t*, std::uint8_t*);

struct RowKernels {
    RowKernel estimate;
    AlongRowKernel alongRow;
    bool pairedLanes;
};

constexpr KernelTable<RowKernels> kRowKernels{
    {SimdLevel::Baseline, {estimateRowBaseline, blendAlongRowScalar, false}},
    {SimdLevel::Avx2, {estimateRowAvx2, blendAlongRowAvx2, true}},
    {SimdLevel::Avx512, {estimateRowAvx512, blendAlongRowAvx512, false}}};

// One frame row whose fraction lies in [0, 1), over the run, from its two source rows.
void blendRun(const ColumnRun& run, RowKernel estimateRow, const std::vector<Tap>& columns, const Tap& row,
              const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out,
              std::vector<Undecided>& undecided) {
    const RowJob job{upper, lower, row.restSingle, row.fracSingle, out};
    const std::size_t count = estimateRow(run, job, undecided.data());
    for (std::size_t k = 0; k < count; ++k) {
        for (unsigned channels = undecided[k].channels; channels != 0; channels &= channels - 1) {
            const int lane = __builtin_ctz(channels);
            const int x = undecided[k].x + lane / 4;
            const std::size_t offset = std::size_t(run.offsets[std::size_t(x)] + lane % 4);
            out[std::size_t(x) * 3 + lane % 4] =
                blendChannelExact(columns[std::size_t(x)], row, upper + offset, lower + offset);
        }
    }
    // Columns whose fraction is 0 blend along the column only, exactly; written after the
    // estimates, whose stores may reach into them.
    for (int x : run.straight) {
        const std::uint8_t* upperPixel = upper + run.offsets[std::size_t(x)];
        const std::uint8_t* lowerPixel = lower + run.offsets[std::size_t(x)];
        std::uint8_t* pixel = out + std::size_t(x) * 3;
        if (row.fixedPoint) blendOneWay(row.fixedFrac, upperPixel, lowerPixel, pixel);
        else blendChannelsExact(columns[std::size_t(x)], row, upperPixel, upperPixel, lowerPixel, lowerPixel, 0x7, pixel);
    }
}

// One frame row whose fraction is 0, over the run, from its upper source row.
void blendAlongRow(const ColumnRun& run, AlongRowKernel alongRow, const std::vector<Tap>& columns, const Tap& row,
                   const std::uint8_t* upper, std::uint8_t* out) {
    alongRow(run, upper, out);
    for (int x : run.unfixed) {
        const std::uint8_t* pixel = upper + run.offsets[std::size_t(x)];
        blendChannelsExact(columns[std::size_t(x)], row, pixel, pixel + 3, pixel, pixel + 3, 0x7, out + std::size_t(x) * 3);
    }
}

}  // namespace

SimdLevels resampleSimdLevels() { return kRowKernels.levels(); }

std::optional<Bitmap> ResampleToFrame(const Bitmap& source, int sourceWidth, int sourceHeight,
                                      int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return std::nullopt;
    // Every pixel is written below: by the run's kernel, or by the exact blend.
    Bitmap frame = Bitmap::forOverwrite(targetWidth, targetHeight);
    const std::vector<Tap>& columns = cachedTapsFor(sourceWidth, targetWidth, 0);
    const std::vector<Tap>& rows = cachedTapsFor(sourceHeight, targetHeight, 1);
    // Only the pixels the source really has are read directly; anything the caller's size names
    // beyond them reads as white.
    const RowKernels kernels = kRowKernels.chosen();
    const ColumnRun run = runFor(columns, source.width(), kernels.pairedLanes);
    const std::vector<std::uint8_t> whiteRow(std::size_t(std::max(source.width(), 0)) * 3 + 4, 0xFF);
    const auto sourceRow = [&](std::int64_t y) {
        return y >= 0 && y < source.height() ? source.row(int(y)) : whiteRow.data();
    };
    std::vector<Undecided> undecided(std::size_t(run.count));
    for (int y = 0; y < targetHeight; ++y) {
        const Tap& r = rows[std::size_t(y)];
        std::uint8_t* out = frame.row(y);
        int firstExact = run.count;
        if (r.unitFraction && r.frac == 0)
            blendAlongRow(run, kernels.alongRow, columns, r, sourceRow(r.index), out);
        else if (r.unitFraction)
            blendRun(run, kernels.estimate, columns, r, sourceRow(r.index), sourceRow(std::int64_t(r.index) + 1), out,
                     undecided);
        else
            firstExact = 0;
        for (int x = firstExact; x < targetWidth; ++x) {
            // Past the run: read from the rows where both source columns lie in them.
            const Tap& c = columns[std::size_t(x)];
            std::uint8_t* pixel = out + std::size_t(x) * 3;
            if (r.unitFraction && c.unitFraction && c.index >= 0 && std::int64_t(c.index) + 1 < source.width()) {
                const std::size_t offset = std::size_t(c.index) * 3;
                const std::uint8_t* upper = sourceRow(r.index) + offset;
                const std::uint8_t* lower = sourceRow(std::int64_t(r.index) + 1) + offset;
                blendChannelsExact(c, r, upper, upper + 3, lower, lower + 3, 0x7, pixel);
            } else {
                blendExact(source, c, r, pixel);
            }
        }
    }
    return frame;
}

}  // namespace mien
