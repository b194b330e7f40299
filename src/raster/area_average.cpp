#include "raster/area_average.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "raster/simd.h"

namespace mien {

namespace {

using Wide = __int128;  // products of two 33-bit coordinate differences

// The source pixels under one target pixel along an axis, measured in units of 1 / (target
// run length), where every pixel edge on both sides lies on a whole unit: a source pixel that the
// target pixel covers fully weighs the run length, the end pixels what they cover. A target
// pixel narrower than a source pixel takes the one source pixel under its centre.
// Along a span the weights come as at most three runs of equal weight: a partly covered pixel,
// the fully covered ones and another partly covered pixel.
struct WeightRun {
    std::uint64_t weight;
    std::size_t count;
};

struct AxisSpan {
    int target = 0;
    int first = 0;  // source index of the span's first pixel
    std::array<WeightRun, 3> runs{};
    int runCount = 0;
    std::size_t pixels = 0;
    std::uint64_t total = 0;

    // Appends the next `count` source pixels of the span, all of one weight.
    void add(std::uint64_t weight, std::size_t count = 1) {
        if (runCount == 0 || runs[runCount - 1].weight != weight) runs[runCount++] = {weight, 0};
        runs[runCount - 1].count += count;
        pixels += count;
        total += weight * count;
    }
    std::span<const WeightRun> weightRuns() const { return {runs.data(), std::size_t(runCount)}; }
};

std::int64_t floorDiv(Wide numerator, Wide denominator) {
    Wide quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return std::int64_t(quotient);
}

AxisSpan spanOver(int target, Wide low, Wide high, Wide unit, int sourceLimit) {
    AxisSpan span;
    span.target = target;
    if (high - low < unit) {
        const std::int64_t centre = floorDiv(low + high, 2 * unit);
        if (centre >= 0 && centre < sourceLimit) {
            span.first = int(centre);
            span.add(1);
        }
        return span;
    }
    const Wide end = std::min(high, Wide(sourceLimit) * unit);
    span.first = int(std::clamp<std::int64_t>(floorDiv(low, unit), 0, sourceLimit));
    Wide edge = Wide(span.first) * unit;
    if (edge >= end) return span;
    span.add(std::uint64_t(std::min(edge + unit, end) - std::max(edge, low)));
    edge += unit;
    const Wide whole = edge < end ? (end - edge) / unit : 0;  // the pixels inside, each weighing unit
    if (whole > 0) span.add(std::uint64_t(unit), std::size_t(whole));
    edge += whole * unit;
    if (edge < end) span.add(std::uint64_t(end - edge));
    return span;
}

// Target pixels [targetStart, targetStart + targetSize) clipped to [0, targetLimit), each mapped
// onto its share of source [sourceStart, sourceStart + sourceSize); a negative size on either
// side runs that side backwards from its start, which mirrors the picture. Target pixels with no
// source pixel under them are left out.
std::vector<AxisSpan> axisSpans(std::int64_t targetStart, std::int64_t targetSize, int targetLimit,
                                std::int64_t sourceStart, std::int64_t sourceSize, int sourceLimit) {
    const std::int64_t count = std::llabs(targetSize);
    const std::int64_t direction = targetSize > 0 ? 1 : -1;
    std::vector<AxisSpan> spans;
    for (int t = 0; t < targetLimit; ++t) {
        // Index of target pixel t counted from the start of the target run.
        const std::int64_t i = direction > 0 ? t - targetStart : targetStart - 1 - t;
        if (i < 0 || i >= count) continue;
        const Wide a = Wide(sourceStart) * count + Wide(sourceSize) * i;
        const Wide b = a + sourceSize;
        AxisSpan span = spanOver(t, std::min(a, b), std::max(a, b), count, sourceLimit);
        if (span.total > 0) spans.push_back(span);
    }
    return spans;
}

std::uint64_t largestTotal(const std::vector<AxisSpan>& spans) {
    std::uint64_t largest = 0;
    for (const AxisSpan& span : spans) largest = std::max(largest, span.total);
    return largest;
}

// sum / total rounded to nearest, halves up, without overflowing the sum's type.
template <typename Unsigned>
std::uint8_t roundedAverage(Unsigned sum, Unsigned total) {
    const Unsigned quotient = sum / total, rest = sum % total;
    return std::uint8_t(quotient + (rest >= total - rest));
}

// The general case, pixel by pixel in 128-bit sums, for geometry whose weights are too large for
// the row sums below.
void averageEachPixel(Bitmap& target, const Bitmap& source, const std::vector<AxisSpan>& columns,
                      const std::vector<AxisSpan>& rows) {
    using Sum = unsigned __int128;
    for (const AxisSpan& row : rows)
        for (const AxisSpan& column : columns) {
            Sum sums[3] = {0, 0, 0};
            int y = row.first;
            for (const WeightRun& rowRun : row.weightRuns())
                for (std::size_t r = 0; r < rowRun.count; ++r, ++y) {
                    const std::uint8_t* pixel = source.row(y) + 3 * std::size_t(column.first);
                    for (const WeightRun& columnRun : column.weightRuns())
                        for (std::size_t c = 0; c < columnRun.count; ++c, pixel += 3)
                            for (int ch = 0; ch < 3; ++ch)
                                sums[ch] += Sum(rowRun.weight) * columnRun.weight * pixel[ch];
                }
            const Sum total = Sum(row.total) * column.total;
            std::uint8_t* out = target.row(row.target) + 3 * std::size_t(column.target);
            for (int ch = 0; ch < 3; ++ch) out[ch] = roundedAverage(sums[ch], total);
        }
}

// sums[i] += weight * bytes[i] for count bytes, 4 at a time.
void addWeightedRow(const std::uint8_t* bytes, std::size_t count, std::uint32_t weight, std::uint32_t* sums) {
    const __m128i factor = _mm_set1_epi32(int(weight));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int32_t four;
        std::memcpy(&four, bytes + i, 4);
        auto* target = reinterpret_cast<__m128i*>(sums + i);
        const __m128i products = _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)), factor);
        _mm_storeu_si128(target, _mm_add_epi32(_mm_loadu_si128(target), products));
    }
    for (; i < count; ++i) sums[i] += weight * bytes[i];
}

// Rows of equal weight are first added unweighted in 16 bits, then weighted once: at most this
// many rows of bytes fit a 16-bit sum.
constexpr std::size_t kPlainRows = 65535 / 255;

// Consecutive source rows of one weight, at most kPlainRows of them.
struct Stretch {
    const std::uint8_t* first;
    std::size_t rows;
    std::uint32_t weight;
};

// total[m] += weight * (16-bit sum of byte m) for the 64 bytes of a strip, from the sums of its
// even bytes and of its odd bytes; total holds four vectors of sixteen 32-bit sums.
MIEN_AVX512 inline void addWeightedEvenOdd(__m512i even, __m512i odd, __m512i factor, __m512i* total) {
    // Output m of sixteen takes lane m / 2 of the even sums or, for odd m, of the odd ones.
    const __m512i low = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
    const __m256i evenHalves[2] = {_mm512_castsi512_si256(even), _mm512_extracti64x4_epi64(even, 1)};
    const __m256i oddHalves[2] = {_mm512_castsi512_si256(odd), _mm512_extracti64x4_epi64(odd, 1)};
    for (int half = 0; half < 2; ++half) {
        const __m512i even32 = _mm512_cvtepu16_epi32(evenHalves[half]);
        const __m512i odd32 = _mm512_cvtepu16_epi32(oddHalves[half]);
        for (int part = 0; part < 2; ++part) {
            const __m512i values = _mm512_permutex2var_epi32(even32, part ? high : low, odd32);
            total[2 * half + part] = _mm512_add_epi32(total[2 * half + part], _mm512_mullo_epi32(values, factor));
        }
    }
}

// sums[i] = the weighted sum of byte i over all the stretches' rows (`step` bytes apart), for
// strips of 64 * kVectors bytes from i = `from` while whole strips fit in count; returns where it
// stopped. Each stretch is added in registers in 16 bits, even and odd bytes apart, down all its rows,
// then weighted once.
template <int kVectors>
MIEN_AVX512 std::size_t sumStripsAvx512(const std::vector<Stretch>& stretches, std::size_t step, std::size_t from,
                                        std::size_t count, std::uint32_t* sums) {
    constexpr std::size_t kStrip = 64 * kVectors;
    const __m512i lowBytes = _mm512_set1_epi16(0xFF);
    std::size_t i = from;
    for (; i + kStrip <= count; i += kStrip) {
        __m512i total[4 * kVectors];
        for (__m512i& sixteen : total) sixteen = _mm512_setzero_si512();
        for (const Stretch& stretch : stretches) {
            __m512i even[kVectors], odd[kVectors];
            for (int v = 0; v < kVectors; ++v) even[v] = odd[v] = _mm512_setzero_si512();
            const std::uint8_t* bytes = stretch.first + i;
            for (std::size_t k = 0; k < stretch.rows; ++k, bytes += step) {
                // Dozens of rows are read side by side, more than the processor follows on its own.
                for (int v = 0; v < kVectors; ++v)
                    _mm_prefetch(reinterpret_cast<const char*>(bytes + 2 * kStrip + 64 * v), _MM_HINT_T0);
                for (int v = 0; v < kVectors; ++v) {
                    const __m512i sixtyFour = _mm512_loadu_si512(bytes + 64 * v);
                    even[v] = _mm512_add_epi16(even[v], _mm512_and_si512(sixtyFour, lowBytes));
                    odd[v] = _mm512_add_epi16(odd[v], _mm512_srli_epi16(sixtyFour, 8));
                }
            }
            const __m512i factor = _mm512_set1_epi32(int(stretch.weight));
            for (int v = 0; v < kVectors; ++v) addWeightedEvenOdd(even[v], odd[v], factor, total + 4 * v);
        }
        for (int t = 0; t < 4 * kVectors; ++t) _mm512_storeu_si512(sums + i + 16 * t, total[t]);
    }
    return i;
}

// Eight 16-bit sums weighted into the 32-bit sums at `total`: added to them, or setting them.
MIEN_AVX2 inline void addWeightedEight(__m128i words, __m256i factor, std::uint32_t* total, bool set) {
    auto* eight = reinterpret_cast<__m256i*>(total);
    const __m256i weighted = _mm256_mullo_epi32(_mm256_cvtepu16_epi32(words), factor);
    _mm256_storeu_si256(eight, set ? weighted : _mm256_add_epi32(_mm256_loadu_si256(eight), weighted));
}

// sums[i] = the weighted sum of byte i over all the stretches' rows (`step` bytes apart), for
// strips of 32 * kVectors bytes from i = `from` while whole strips fit in count; returns where it
// stopped. Each stretch is added in registers in 16 bits down all its rows, two rows at a time,
// then weighted once. The two rows' bytes interleaved make pairs that one multiply-add with ones
// adds; that keeps the bytes of each 128-bit lane in two halves, which the weighting puts back
// in order.
template <int kVectors>
MIEN_AVX2 std::size_t sumStripsAvx2(const std::vector<Stretch>& stretches, std::size_t step, std::size_t from,
                                    std::size_t count, std::uint32_t* sums) {
    constexpr std::size_t kStrip = 32 * kVectors;
    const __m256i ones = _mm256_set1_epi8(1), zero = _mm256_setzero_si256();
    std::size_t i = from;
    for (; i + kStrip <= count; i += kStrip) {
        if (stretches.empty()) std::fill_n(sums + i, kStrip, 0);
        for (std::size_t s = 0; s < stretches.size(); ++s) {
            const Stretch& stretch = stretches[s];
            __m256i halves[kVectors][2];
            for (auto& pair : halves) pair[0] = pair[1] = zero;
            const auto addRows = [&](const std::uint8_t* upperRow, const std::uint8_t* lowerRow) MIEN_AVX2 {
                // The strips down the rows are an order the processor does not follow on its own.
                for (std::size_t line = 0; line < kStrip; line += 64) {
                    _mm_prefetch(reinterpret_cast<const char*>(upperRow + 2 * kStrip + line), _MM_HINT_T0);
                    if (lowerRow)
                        _mm_prefetch(reinterpret_cast<const char*>(lowerRow + 2 * kStrip + line), _MM_HINT_T0);
                }
                for (int v = 0; v < kVectors; ++v) {
                    const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upperRow + 32 * v));
                    const __m256i lower =
                        lowerRow ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lowerRow + 32 * v)) : zero;
                    const __m256i pairs[2] = {_mm256_unpacklo_epi8(upper, lower), _mm256_unpackhi_epi8(upper, lower)};
                    for (int half = 0; half < 2; ++half)
                        halves[v][half] = _mm256_add_epi16(halves[v][half], _mm256_maddubs_epi16(pairs[half], ones));
                }
            };
            const std::uint8_t* row = stretch.first + i;
            std::size_t k = 0;
            for (; k + 2 <= stretch.rows; k += 2, row += 2 * step) addRows(row, row + step);
            if (k < stretch.rows) addRows(row, nullptr);
            const __m256i factor = _mm256_set1_epi32(int(stretch.weight));
            for (int v = 0; v < kVectors; ++v) {
                const __m256i low = halves[v][0], high = halves[v][1];
                const __m128i eights[4] = {_mm256_castsi256_si128(low), _mm256_castsi256_si128(high),
                                           _mm256_extracti128_si256(low, 1), _mm256_extracti128_si256(high, 1)};
                for (int part = 0; part < 4; ++part)
                    addWeightedEight(eights[part], factor, sums + i + 32 * v + 8 * part, s == 0);
            }
        }
    }
    return i;
}

// The bytes left from `from` on, 16 to a strip, widened to 16 bits as they are read, down all
// the rows of each stretch.
MIEN_AVX2 std::size_t sumSixteenByteStripsAvx2(const std::vector<Stretch>& stretches, std::size_t step,
                                               std::size_t from, std::size_t count, std::uint32_t* sums) {
    std::size_t i = from;
    for (; i + 16 <= count; i += 16) {
        std::fill_n(sums + i, 16, 0);
        for (const Stretch& stretch : stretches) {
            __m256i plain = _mm256_setzero_si256();
            const std::uint8_t* bytes = stretch.first + i;
            for (std::size_t k = 0; k < stretch.rows; ++k, bytes += step)
                plain = _mm256_add_epi16(
                    plain, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))));
            const __m256i factor = _mm256_set1_epi32(int(stretch.weight));
            addWeightedEight(_mm256_castsi256_si128(plain), factor, sums + i, false);
            addWeightedEight(_mm256_extracti128_si256(plain, 1), factor, sums + i + 8, false);
        }
    }
    return i;
}

// Bytes from `from` on one by one.
void sumStretchesFrom(const std::vector<Stretch>& stretches, std::size_t step, std::size_t from, std::size_t count,
                      std::uint32_t* sums) {
    for (std::size_t i = from; i < count; ++i) {
        sums[i] = 0;
        for (const Stretch& stretch : stretches)
            for (std::size_t k = 0; k < stretch.rows; ++k) sums[i] += stretch.weight * stretch.first[k * step + i];
    }
}

MIEN_AVX512 void sumStretchesAvx512(const std::vector<Stretch>& stretches, std::size_t step, std::size_t count,
                                    std::uint32_t* sums) {
    std::size_t i = sumStripsAvx512<2>(stretches, step, 0, count, sums);
    i = sumStripsAvx512<1>(stretches, step, i, count, sums);
    sumStretchesFrom(stretches, step, i, count, sums);
}

MIEN_AVX2 void sumStretchesAvx2(const std::vector<Stretch>& stretches, std::size_t step, std::size_t count,
                                std::uint32_t* sums) {
    std::size_t i = sumStripsAvx2<4>(stretches, step, 0, count, sums);
    i = sumStripsAvx2<1>(stretches, step, i, count, sums);
    i = sumSixteenByteStripsAvx2(stretches, step, i, count, sums);
    sumStretchesFrom(stretches, step, i, count, sums);
}

// Four source rows and their weights, one byte each, the first row's lowest. The rows that pad
// a target row's last quad repeat that quad's first row, at weight 0.
struct RowQuad {
    std::array<const std::uint8_t*, 4> rows;
    std::uint32_t weights;
};

// The dot products take bytes as unsigned and weights as signed bytes, into signed 32-bit sums,
// which up to 1024 rows of weights up to 127 keep below 2^31. Taller target rows go as stretches,
// whose list stays short.
constexpr std::size_t kLargestQuadRows = 1024;

bool fitsQuads(const AxisSpan& row) {
    if (row.pixels > kLargestQuadRows) return false;
    for (const WeightRun& run : row.weightRuns())
        if (run.weight > 127) return false;
    return true;
}

// The rows of a target row four by four; `bytesOf(r)` gives where row r's bytes start.
template <typename BytesOf>
void quadsOf(const AxisSpan& row, BytesOf bytesOf, std::vector<RowQuad>& quads) {
    quads.clear();
    std::size_t r = 0;
    for (const WeightRun& run : row.weightRuns())
        for (const std::size_t end = r + run.count; r < end; ++r) {
            const std::uint8_t* bytes = bytesOf(r);
            if (r % 4 == 0) quads.push_back({{bytes, bytes, bytes, bytes}, 0});
            quads.back().rows[r % 4] = bytes;
            quads.back().weights |= std::uint32_t(run.weight) << (8 * (r % 4));
        }
}

// sums[i] = the weighted sum of byte i over the quads' rows, for strips of 64 * kVectors bytes from
// i = `from` while whole strips fit in count; returns where it stopped. The four rows' bytes
// interleaved make groups of four that one dot product with the four weights adds into 32 bits.
// Interleaving works within 128-bit lanes: of the four sums per vector, sum q holds bytes 4q to
// 4q + 3 of each lane, which a transpose of lanes puts back in order.
template <int kVectors>
MIEN_AVX512ICL std::size_t sumQuadStripsAvx512Icl(const std::vector<RowQuad>& quads, std::size_t from,
                                                  std::size_t count, std::uint32_t* sums) {
    constexpr std::size_t kStrip = 64 * kVectors;
    std::size_t i = from;
    for (; i + kStrip <= count; i += kStrip) {
        __m512i total[kVectors][4];
        for (auto& four : total)
            for (__m512i& sixteen : four) sixteen = _mm512_setzero_si512();
        for (const RowQuad& quad : quads) {
            const __m512i weights = _mm512_set1_epi32(int(quad.weights));
            for (int v = 0; v < kVectors; ++v) {
                const auto load = [&](int r) MIEN_AVX512ICL { return _mm512_loadu_si512(quad.rows[r] + i + 64 * v); };
                const __m512i a = load(0), b = load(1), c = load(2), d = load(3);
                const __m512i abLow = _mm512_unpacklo_epi8(a, b), abHigh = _mm512_unpackhi_epi8(a, b);
                const __m512i cdLow = _mm512_unpacklo_epi8(c, d), cdHigh = _mm512_unpackhi_epi8(c, d);
                const __m512i groups[4] = {_mm512_unpacklo_epi16(abLow, cdLow), _mm512_unpackhi_epi16(abLow, cdLow),
                                           _mm512_unpacklo_epi16(abHigh, cdHigh),
                                           _mm512_unpackhi_epi16(abHigh, cdHigh)};
                for (int q = 0; q < 4; ++q) total[v][q] = _mm512_dpbusd_epi32(total[v][q], groups[q], weights);
            }
        }
        for (int v = 0; v < kVectors; ++v) {
            const __m512i* t = total[v];
            const __m512i lowLanes01 = _mm512_shuffle_i32x4(t[0], t[1], 0x44);
            const __m512i lowLanes23 = _mm512_shuffle_i32x4(t[2], t[3], 0x44);
            const __m512i highLanes01 = _mm512_shuffle_i32x4(t[0], t[1], 0xEE);
            const __m512i highLanes23 = _mm512_shuffle_i32x4(t[2], t[3], 0xEE);
            std::uint32_t* out = sums + i + 64 * v;
            _mm512_storeu_si512(out, _mm512_shuffle_i32x4(lowLanes01, lowLanes23, 0x88));
            _mm512_storeu_si512(out + 16, _mm512_shuffle_i32x4(lowLanes01, lowLanes23, 0xDD));
            _mm512_storeu_si512(out + 32, _mm512_shuffle_i32x4(highLanes01, highLanes23, 0x88));
            _mm512_storeu_si512(out + 48, _mm512_shuffle_i32x4(highLanes01, highLanes23, 0xDD));
        }
    }
    return i;
}

// Bytes from `from` on one by one.
void sumQuadsFrom(const std::vector<RowQuad>& quads, std::size_t from, std::size_t count, std::uint32_t* sums) {
    for (std::size_t i = from; i < count; ++i) {
        std::uint32_t sum = 0;
        for (const RowQuad& quad : quads)
            for (int r = 0; r < 4; ++r) sum += ((quad.weights >> (8 * r)) & 0xFF) * quad.rows[std::size_t(r)][i];
        sums[i] = sum;
    }
}

MIEN_AVX512ICL void sumQuadsAvx512Icl(const std::vector<RowQuad>& quads, std::size_t count, std::uint32_t* sums) {
    // Strips of 256 bytes: the processor follows each row's reads on its own at that width, as it
    // did not at 128 bytes even with prefetching; wider ones take more sums than registers hold.
    std::size_t i = sumQuadStripsAvx512Icl<4>(quads, 0, count, sums);
    i = sumQuadStripsAvx512Icl<2>(quads, i, count, sums);
    i = sumQuadStripsAvx512Icl<1>(quads, i, count, sums);
    sumQuadsFrom(quads, i, count, sums);
}

// What the row sums of one target row reuse from the last.
struct RowScratch {
    std::vector<Stretch> stretches;
    std::vector<RowQuad> quads;
};

// Sets `sums` to the weighted source rows of one target row (count bytes from column byte `from`
// of each row). From the AVX2 level on the rows go as stretches of equal weight, as the inside of
// a reduction has, each added unweighted first and weighted once; with dot products of bytes,
// where the weights fit them, four rows go at once, weighted as they are added. The sums are
// the same.
using SumRowsKernel = void (*)(const Bitmap&, const AxisSpan&, std::size_t, std::size_t, RowScratch&, std::uint32_t*);

void sumRowsBaseline(const Bitmap& source, const AxisSpan& row, std::size_t from, std::size_t count, RowScratch&,
                     std::uint32_t* sums) {
    std::fill_n(sums, count, 0);
    std::size_t r = 0;
    for (const WeightRun& run : row.weightRuns())
        for (const std::size_t end = r + run.count; r < end; ++r)
            addWeightedRow(source.row(row.first + int(r)) + from, count, std::uint32_t(run.weight), sums);
}

using SumStretchesKernel = void (*)(const std::vector<Stretch>&, std::size_t, std::size_t, std::uint32_t*);

template <SumStretchesKernel sumStretches>
void sumRowsAsStretches(const Bitmap& source, const AxisSpan& row, std::size_t from, std::size_t count,
                        RowScratch& scratch, std::uint32_t* sums) {
    std::vector<Stretch>& stretches = scratch.stretches;
    stretches.clear();
    std::size_t r = 0;
    for (const WeightRun& run : row.weightRuns())
        for (const std::size_t end = r + run.count; r < end;) {
            const std::size_t rows = std::min(end - r, kPlainRows);
            stretches.push_back({source.row(row.first + int(r)) + from, rows, std::uint32_t(run.weight)});
            r += rows;
        }
    sumStretches(stretches, source.stride(), count, sums);
}

void sumRowsAvx512Icl(const Bitmap& source, const AxisSpan& row, std::size_t from, std::size_t count,
                      RowScratch& scratch, std::uint32_t* sums) {
    if (!fitsQuads(row)) return sumRowsAsStretches<sumStretchesAvx512>(source, row, from, count, scratch, sums);
    quadsOf(row, [&](std::size_t r) { return source.row(row.first + int(r)) + from; }, scratch.quads);
    sumQuadsAvx512Icl(scratch.quads, count, sums);
}

// Separable: the weighted source rows of each target row summed into one row of 32-bit channel
// sums, then the columns of that row weighted into target pixels. Exact while a row sum stays
// below 2^32 and a pixel's sum below 2^62.
bool fitsRowSums(const std::vector<AxisSpan>& columns, const std::vector<AxisSpan>& rows) {
    const std::uint64_t rowTotal = largestTotal(rows), columnTotal = largestTotal(columns);
    constexpr std::uint64_t kRowLimit = (std::uint64_t(1) << 32) / 255;
    return rowTotal < kRowLimit && columnTotal < (std::uint64_t(1) << 62) / 255 / kRowLimit;
}

// One target row from its row of channel sums (starting at source column `from`): the columns
// of each target pixel weighted, a run of equal weights added first and weighted once, in 64-bit
// sums for the reductions whose target pixels' sums may pass 32 bits.
void averageColumns(const std::uint32_t* sums, int from, const std::vector<AxisSpan>& columns, std::uint64_t rowTotal,
                    std::uint8_t* out) {
    using Sum = std::uint64_t;
    for (const AxisSpan& column : columns) {
        const std::uint32_t* sum = sums + 3 * std::size_t(column.first - from);
        Sum channel[3] = {0, 0, 0};
        for (const WeightRun& run : column.weightRuns()) {
            Sum plain[3] = {0, 0, 0};
            for (std::size_t c = 0; c < run.count; ++c, sum += 3)
                for (int ch = 0; ch < 3; ++ch) plain[ch] += sum[ch];
            for (int ch = 0; ch < 3; ++ch) channel[ch] += Sum(run.weight) * plain[ch];
        }
        const auto total = Sum(rowTotal * column.total);
        std::uint8_t* pixel = out + 3 * std::size_t(column.target);
        for (int ch = 0; ch < 3; ++ch) pixel[ch] = roundedAverage(channel[ch], total);
    }
}

// roundedAverage of a 32-bit sum and total, given 1 / (2 total) in double precision: the product
// of 2 sum + total and that lies within 2^-44 of the quotient (2 sum + total) / (2 total), below
// 256, which is a whole number or at least 1 / (2 total) > 2^-33 away from one. So its whole part
// is the quotient's, but where the quotient is a whole number (a sum of exactly a half) and the
// product falls just short of it, which the last step mends.
std::uint8_t roundedAverageByReciprocal(std::uint32_t sum, std::uint32_t total, double reciprocal) {
    const std::uint64_t dividend = 2 * std::uint64_t(sum) + total, divisor = 2 * std::uint64_t(total);
    auto quotient = std::uint64_t(std::int64_t(double(dividend) * reciprocal));
    quotient += (quotient + 1) * divisor <= dividend;
    return std::uint8_t(quotient);
}

// roundedAverageByReciprocal for eight sums at a time while eight remain: the same operations on
// the same numbers, so the same results. Returns how many it took.
MIEN_AVX512 std::size_t roundAveragesAvx512(const std::uint32_t* sums, const std::uint32_t* totals,
                                            const double* reciprocals, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m512i sum = _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i)));
        const __m512i total = _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(totals + i)));
        const __m512i dividend = _mm512_add_epi64(_mm512_add_epi64(sum, sum), total);
        const __m512i divisor = _mm512_add_epi64(total, total);
        const __m512i quotient =
            _mm512_cvttpd_epi64(_mm512_mul_pd(_mm512_cvtepi64_pd(dividend), _mm512_loadu_pd(reciprocals + i)));
        const __m512i next = _mm512_add_epi64(quotient, _mm512_set1_epi64(1));
        const __mmask8 short_ = _mm512_cmple_epu64_mask(_mm512_mullo_epi64(next, divisor), dividend);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm512_cvtepi64_epi8(_mm512_mask_mov_epi64(quotient, short_, next)));
    }
    return i;
}

// The plain sums of `count` columns' three channels from `sum` on, in lanes 0 to 2 of four (the
// fourth, the next column's first channel, goes unused), moving `sum` past them: two columns a
// step into two sums, so that one column's additions need not wait for the last one's.
inline __m128i plainColumns(const std::uint32_t*& sum, std::size_t count) {
    const auto columnAt = [](const std::uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
    std::size_t c = 0;
    for (; c + 2 <= count; c += 2, sum += 6) {
        even = _mm_add_epi32(even, columnAt(sum));
        odd = _mm_add_epi32(odd, columnAt(sum + 3));
    }
    if (c < count) {
        even = _mm_add_epi32(even, columnAt(sum));
        sum += 3;
    }
    return _mm_add_epi32(even, odd);
}

// The same five columns (fifteen lanes) a load, the five then folded into one.
MIEN_AVX512 inline __m128i plainColumnsAvx512(const std::uint32_t*& sum, std::size_t count) {
    __m512i five = _mm512_setzero_si512();
    std::size_t c = 0;
    for (; c + 5 <= count; c += 5, sum += 15) five = _mm512_add_epi32(five, _mm512_maskz_loadu_epi32(0x7FFF, sum));
    five = _mm512_add_epi32(five, _mm512_maskz_loadu_epi32(__mmask16((1u << (3 * (count - c))) - 1), sum));
    sum += 3 * (count - c);
    const __m512i zero = _mm512_setzero_si512();
    // Columns 0 + 3 in lanes 0 to 2, 1 + 4 in lanes 3 to 5, 2 in lanes 6 to 8; then those three.
    const __m512i pairs = _mm512_maskz_add_epi32(0x1FF, five, _mm512_alignr_epi32(zero, five, 9));
    const __m512i all = _mm512_add_epi32(_mm512_add_epi32(pairs, _mm512_alignr_epi32(zero, pairs, 3)),
                                         _mm512_alignr_epi32(zero, pairs, 6));
    return _mm512_castsi512_si128(all);
}

// Runs of at least this many columns go five at a time, and rows whose target pixels are this
// wide on average take that path: folding the five costs more than it saves on shorter runs.
constexpr std::size_t kFoldedRun = 10;

std::size_t sourceColumns(const std::vector<AxisSpan>& columns) {
    std::size_t pixels = 0;
    for (const AxisSpan& column : columns) pixels += column.pixels;
    return pixels;
}

// channels + weight * plain, lanes 0 to 2 of each.
inline __m128i addWeighted(__m128i channels, __m128i plain, std::uint64_t weight) {
    return _mm_add_epi32(channels, _mm_mullo_epi32(plain, _mm_set1_epi32(int(weight))));
}

// Each target pixel's weighted channel sums, three to a column, from the row of channel sums
// starting at source column `from`. Each column's store writes one element past its three, which
// the next column's overwrites (the last one's goes to the one element more that `channelSums`
// has).
void weighColumns(const std::uint32_t* sums, int from, const std::vector<AxisSpan>& columns,
                  std::uint32_t* channelSums) {
    for (const AxisSpan& column : columns) {
        const std::uint32_t* sum = sums + 3 * std::size_t(column.first - from);
        __m128i channels = _mm_setzero_si128();
        for (const WeightRun& run : column.weightRuns())
            channels = addWeighted(channels, plainColumns(sum, run.count), run.weight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(channelSums), channels);
        channelSums += 3;
    }
}

// The same with runs of kFoldedRun columns and more five columns a load.
MIEN_AVX512 void weighColumnsAvx512(const std::uint32_t* sums, int from, const std::vector<AxisSpan>& columns,
                                    std::uint32_t* channelSums) {
    for (const AxisSpan& column : columns) {
        const std::uint32_t* sum = sums + 3 * std::size_t(column.first - from);
        __m128i channels = _mm_setzero_si128();
        for (const WeightRun& run : column.weightRuns()) {
            const __m128i plain = run.count >= kFoldedRun ? plainColumnsAvx512(sum, run.count)
                                                          : plainColumns(sum, run.count);
            channels = addWeighted(channels, plain, run.weight);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(channelSums), channels);
        channelSums += 3;
    }
}

using WeighColumnsKernel = void (*)(const std::uint32_t*, int, const std::vector<AxisSpan>&, std::uint32_t*);
using RoundAveragesKernel = std::size_t (*)(const std::uint32_t*, const std::uint32_t*, const double*, std::size_t,
                                            std::uint8_t*);

// None of the averages: the levels below AVX-512 round them one by one.
std::size_t noRoundedAverages(const std::uint32_t*, const std::uint32_t*, const double*, std::size_t, std::uint8_t*) {
    return 0;
}

// A level's kernels: the weighted rows of a target row; the columns weighed where their runs are
// long enough to fold (weighColumns where they are not); the averages rounded from the left.
struct AreaKernels {
    SumRowsKernel sumRows;
    WeighColumnsKernel weighFoldedColumns;
    RoundAveragesKernel roundAverages;
};

constexpr KernelTable<AreaKernels> kAreaKernels{
    {SimdLevel::Baseline, {sumRowsBaseline, weighColumns, noRoundedAverages}},
    {SimdLevel::Avx2, {sumRowsAsStretches<sumStretchesAvx2>, weighColumns, noRoundedAverages}},
    {SimdLevel::Avx512, {sumRowsAsStretches<sumStretchesAvx512>, weighColumnsAvx512, roundAveragesAvx512}},
    {SimdLevel::Avx512Icl, {sumRowsAvx512Icl, weighColumnsAvx512, roundAveragesAvx512}}};

// The target pixels of one row where each pixel's sum fits 32 bits. A column's three channels are
// added at once, four lanes wide (the fourth lane, the next column's first channel, goes unused;
// the row of sums has one more element for the last column's), into a row of channel sums; then
// all of them are averaged by multiplying with the reciprocals of their totals, which stay the
// same from row to row while the row's own total does.
class ColumnAverager {
public:
    ColumnAverager(const std::vector<AxisSpan>& columns, int from, const AreaKernels& kernels)
        : columns_(columns), from_(from), channelSums_(3 * columns.size() + 1), totals_(3 * columns.size()),
          reciprocals_(3 * columns.size()), averages_(3 * columns.size()),
          weigh_(sourceColumns(columns) >= kFoldedRun * columns.size() ? kernels.weighFoldedColumns : weighColumns),
          roundAverages_(kernels.roundAverages) {}

    void averageRow(const std::uint32_t* sums, std::uint64_t rowTotal, std::uint8_t* out) {
        weigh_(sums, from_, columns_, channelSums_.data());
        if (rowTotal != totalsOf_) takeTotals(rowTotal);
        const std::size_t count = averages_.size();
        std::size_t i = roundAverages_(channelSums_.data(), totals_.data(), reciprocals_.data(), count, averages_.data());
        for (; i < count; ++i) averages_[i] = roundedAverageByReciprocal(channelSums_[i], totals_[i], reciprocals_[i]);
        for (std::size_t k = 0; k < columns_.size(); ++k)
            std::memcpy(out + 3 * std::size_t(columns_[k].target), &averages_[3 * k], 3);
    }

private:
    void takeTotals(std::uint64_t rowTotal) {
        totalsOf_ = rowTotal;
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            const auto total = std::uint32_t(rowTotal * columns_[k].total);
            std::fill_n(&totals_[3 * k], 3, total);
            std::fill_n(&reciprocals_[3 * k], 3, 1.0 / (2.0 * total));
        }
    }

    const std::vector<AxisSpan>& columns_;
    int from_;
    std::vector<std::uint32_t> channelSums_, totals_;
    std::vector<double> reciprocals_;
    std::vector<std::uint8_t> averages_;
    std::uint64_t totalsOf_ = 0;  // the row total that totals_ and reciprocals_ are for
    WeighColumnsKernel weigh_;
    RoundAveragesKernel roundAverages_;
};

void averageRowsThenColumns(Bitmap& target, const Bitmap& source, const std::vector<AxisSpan>& columns,
                            const std::vector<AxisSpan>& rows) {
    int from = source.width(), to = 0;
    for (const AxisSpan& column : columns) {
        from = std::min(from, column.first);
        to = std::max(to, column.first + int(column.pixels));
    }
    // Thumbnails and other modest reductions keep every target pixel's sum within 32 bits.
    const bool pixelSumsFit32 = largestTotal(rows) * 255 * largestTotal(columns) < (std::uint64_t(1) << 32);
    const std::size_t bytes = 3 * std::size_t(to - from);
    std::vector<std::uint32_t> sums(bytes + 1);
    RowScratch scratch;
    const AreaKernels kernels = kAreaKernels.chosen();
    ColumnAverager averager(columns, from, kernels);
    for (const AxisSpan& row : rows) {
        kernels.sumRows(source, row, 3 * std::size_t(from), bytes, scratch, sums.data());
        std::uint8_t* out = target.row(row.target);
        if (pixelSumsFit32) averager.averageRow(sums.data(), row.total, out);
        else averageColumns(sums.data(), from, columns, row.total, out);
    }
}

}  // namespace

SimdLevels areaAverageSimdLevels() { return kAreaKernels.levels(); }

void averageOnto(Bitmap& target, const TRect& targetRect, const Bitmap& source, const TRect& sourceRect) {
    const std::int64_t targetWidth = std::int64_t(targetRect.right) - targetRect.left;
    const std::int64_t targetHeight = std::int64_t(targetRect.bottom) - targetRect.top;
    const std::int64_t sourceWidth = std::int64_t(sourceRect.right) - sourceRect.left;
    const std::int64_t sourceHeight = std::int64_t(sourceRect.bottom) - sourceRect.top;
    if (targetWidth == 0 || targetHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return;
    const auto columns = axisSpans(targetRect.left, targetWidth, target.width(), sourceRect.left, sourceWidth,
                                   source.width());
    const auto rows = axisSpans(targetRect.top, targetHeight, target.height(), sourceRect.top, sourceHeight,
                                source.height());
    if (columns.empty() || rows.empty()) return;
    if (fitsRowSums(columns, rows)) averageRowsThenColumns(target, source, columns, rows);
    else averageEachPixel(target, source, columns, rows);
}

}  // namespace mien
