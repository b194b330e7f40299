#include "imaging/reverse_gray.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/pixel_block.h"
#include "raster/simd.h"

namespace mien {

namespace {

// The luminance in integers, bit for bit the extended-precision result.
//
// The double values of 0.299, 0.587 and 0.114 are multiples of 2^-56, so every product with a
// channel and both partial sums are multiples of 2^-56 below 2^8: the 64-bit significand holds
// them exactly and the truncation takes the floor of the exact sum
//     S = D / 1000 + F / (125 * 2^56),  D = 299 R + 587 G + 114 B,  F = 37 B - 108 R - 304 G,
// where F carries the differences between the doubles and the decimals. |F| / 2^56 is far below
// 1/1000, so floor(S) is D / 1000 unless D is a multiple of 1000; then S lies just below that
// integer when F < 0 (greys give v - 1) and on or above it otherwise. Both cases are
// (D - [F < 0]) / 1000.
std::uint8_t luminance(int red, int green, int blue) {
    const int decimal = 299 * red + 587 * green + 114 * blue;
    const int belowLattice = 37 * blue < 108 * red + 304 * green;
    return std::uint8_t(unsigned(decimal - belowLattice) / 1000u);
}

// Byte by byte up to a cache-line boundary, so that the vector loop never splits a line. The
// compiler vectorizes the loop at the level of the function it is inlined into.
inline __attribute__((always_inline)) void invertRun(std::uint8_t* bytes, std::size_t count) {
    const std::size_t head = std::min(count, (64 - reinterpret_cast<std::uintptr_t>(bytes) % 64) % 64);
    for (std::size_t i = 0; i < head; ++i) bytes[i] = std::uint8_t(255 - bytes[i]);
    std::uint8_t* aligned = static_cast<std::uint8_t*>(__builtin_assume_aligned(bytes + head, 64));
    for (std::size_t i = 0; i < count - head; ++i) aligned[i] = std::uint8_t(255 - aligned[i]);
}

void invertBaseline(std::uint8_t* bytes, std::size_t count) { invertRun(bytes, count); }
MIEN_AVX2 void invertAvx2(std::uint8_t* bytes, std::size_t count) { invertRun(bytes, count); }
MIEN_AVX512 void invertAvx512(std::uint8_t* bytes, std::size_t count) { invertRun(bytes, count); }

using InvertKernel = void (*)(std::uint8_t*, std::size_t);
constexpr KernelTable<InvertKernel> kInvert{
    {SimdLevel::Baseline, invertBaseline}, {SimdLevel::Avx2, invertAvx2}, {SimdLevel::Avx512, invertAvx512}};

// The same computation for 16 pixels. The test F < 0 is taken from the bytes: for G >= 32 the
// G term alone exceeds 37 B, so G is limited to 32 there, and F = 37 B - 108 R - 76 (4 G') comes
// from two multiply-adds of unsigned bytes with signed ones (37 B - 108 R and -76 (4 G') each fit
// 16 bits, and their saturating sum keeps F's sign); the result is -1 in the 16-bit lanes of half
// h (bytes widened by unpacklo for h = 0, unpackhi for 1) where F < 0. D - [F < 0] then comes
// from two multiply-adds on channels in 16-bit lanes, and the division by 1000 is
// (x / 8) * 33555 / 2^22, exact for x <= 255000.
__m128i belowLattice8(const block::Channels& pixels, __m128i fourGreens, int half) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i blueRed = half ? _mm_unpackhi_epi8(pixels.blue, pixels.red) : _mm_unpacklo_epi8(pixels.blue, pixels.red);
    const __m128i greens = half ? _mm_unpackhi_epi8(fourGreens, zero) : _mm_unpacklo_epi8(fourGreens, zero);
    const __m128i blueAndRed = _mm_maddubs_epi16(blueRed, _mm_set1_epi16(std::int16_t(-108 * 256 + 37)));
    const __m128i green = _mm_maddubs_epi16(greens, _mm_set1_epi16(std::int16_t(std::uint8_t(-76))));
    return _mm_cmpgt_epi16(zero, _mm_adds_epi16(blueAndRed, green));
}

__m128i luminance8(__m128i red, __m128i green, __m128i blue, __m128i belowLattice) {
    const __m128i redGreenWeights = _mm_set1_epi32(587 << 16 | 299);
    const __m128i blueWeights = _mm_set1_epi32(1 << 16 | 114);
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(red, green), redGreenWeights),
                                      _mm_madd_epi16(_mm_unpacklo_epi16(blue, belowLattice), blueWeights));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(red, green), redGreenWeights),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(blue, belowLattice), blueWeights));
    const __m128i eighths = _mm_packus_epi32(_mm_srli_epi32(low, 3), _mm_srli_epi32(high, 3));
    return _mm_srli_epi16(_mm_mulhi_epu16(eighths, _mm_set1_epi16(short(33555))), 6);
}

// 4 min(G, 32) for 16 pixels, at most 128: a byte.
__m128i fourLimitedGreens(__m128i green) {
    const __m128i limited = _mm_min_epu8(green, _mm_set1_epi8(32));
    const __m128i twice = _mm_add_epi8(limited, limited);
    return _mm_add_epi8(twice, twice);
}

__m128i luminance16(const std::uint8_t* bgr) {
    const block::Channels pixels = block::load(bgr);
    const __m128i zero = _mm_setzero_si128();
    const __m128i fourGreens = fourLimitedGreens(pixels.green);
    __m128i halves[2];
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m128i bytes) { return half ? _mm_unpackhi_epi8(bytes, zero) : _mm_unpacklo_epi8(bytes, zero); };
        halves[half] = luminance8(widen(pixels.red), widen(pixels.green), widen(pixels.blue),
                                  belowLattice8(pixels, fourGreens, half));
    }
    return _mm_packus_epi16(halves[0], halves[1]);
}

// The same on 32 pixels with AVX2: each 128-bit lane takes one block of 16, so every step is the
// one above, lane by lane.
MIEN_AVX2 inline __attribute__((always_inline)) __m256i belowLattice16x2(const block::PairChannels& pixels,
                                                                          __m256i fourGreens, int half) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i blueRed = half ? _mm256_unpackhi_epi8(pixels.blue, pixels.red) : _mm256_unpacklo_epi8(pixels.blue, pixels.red);
    const __m256i greens = half ? _mm256_unpackhi_epi8(fourGreens, zero) : _mm256_unpacklo_epi8(fourGreens, zero);
    const __m256i blueAndRed = _mm256_maddubs_epi16(blueRed, _mm256_set1_epi16(std::int16_t(-108 * 256 + 37)));
    const __m256i green = _mm256_maddubs_epi16(greens, _mm256_set1_epi16(std::int16_t(std::uint8_t(-76))));
    return _mm256_cmpgt_epi16(zero, _mm256_adds_epi16(blueAndRed, green));
}

MIEN_AVX2 inline __attribute__((always_inline)) __m256i luminance16x2(__m256i red, __m256i green, __m256i blue,
                                                                       __m256i belowLattice) {
    const __m256i redGreenWeights = _mm256_set1_epi32(587 << 16 | 299);
    const __m256i blueWeights = _mm256_set1_epi32(1 << 16 | 114);
    const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(red, green), redGreenWeights),
                                         _mm256_madd_epi16(_mm256_unpacklo_epi16(blue, belowLattice), blueWeights));
    const __m256i high = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(red, green), redGreenWeights),
                                          _mm256_madd_epi16(_mm256_unpackhi_epi16(blue, belowLattice), blueWeights));
    const __m256i eighths = _mm256_packus_epi32(_mm256_srli_epi32(low, 3), _mm256_srli_epi32(high, 3));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(eighths, _mm256_set1_epi16(short(33555))), 6);
}

// Levels of 32 pixels: pixels 0..15 in the low lane, 16..31 in the high lane.
MIEN_AVX2 inline __attribute__((always_inline)) __m256i luminance32(const std::uint8_t* bgr) {
    const block::PairChannels pixels = block::channels(block::loadPair(bgr));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limitedGreens = _mm256_min_epu8(pixels.green, _mm256_set1_epi8(32));
    const __m256i twiceGreens = _mm256_add_epi8(limitedGreens, limitedGreens);
    const __m256i fourGreens = _mm256_add_epi8(twiceGreens, twiceGreens);  // as fourLimitedGreens
    __m256i halves[2];
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m256i bytes) MIEN_AVX2 {
            return half ? _mm256_unpackhi_epi8(bytes, zero) : _mm256_unpacklo_epi8(bytes, zero);
        };
        halves[half] = luminance16x2(widen(pixels.red), widen(pixels.green), widen(pixels.blue),
                                     belowLattice16x2(pixels, fourGreens, half));
    }
    return _mm256_packus_epi16(halves[0], halves[1]);
}

// Thresholding reads the channels straight from the interleaved bytes into 32-bit lanes, four
// pixels to a 128-bit lane: red and green as the 16-bit pair of one lane, blue alone, ready for
// the multiply-adds. The high lane's bytes start 8 bytes on, so that its 16 bytes end with the
// pixels.
constexpr std::array<std::int8_t, 16> pairMask(int offset, int first, int second) {
    std::array<std::int8_t, 16> mask{};
    for (int i = 0; i < 4; ++i) {
        mask[4 * i] = std::int8_t(offset + 3 * i + first);
        mask[4 * i + 1] = mask[4 * i + 3] = -1;
        mask[4 * i + 2] = std::int8_t(second < 0 ? -1 : offset + 3 * i + second);
    }
    return mask;
}

struct PairMasks {
    __m256i redGreen, blue;
};

MIEN_AVX2 __m256i laneMasks(const std::array<std::int8_t, 16>& low, const std::array<std::int8_t, 16>& high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(block::detail::mask(low)), block::detail::mask(high), 1);
}

MIEN_AVX2 PairMasks pairMasks() {
    return {laneMasks(pairMask(0, 2, 1), pairMask(4, 2, 1)), laneMasks(pairMask(0, 0, -1), pairMask(4, 0, -1))};
}

struct Pairs8 {
    __m256i redGreen, blue;
};

struct Pairs16 {
    __m512i redGreen, blue;
};

// Pixels 0..3 in the low lane, 4..7 in the high lane.
MIEN_AVX2 Pairs8 pairs8(const std::uint8_t* bgr, const PairMasks& masks) {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 8)), 1);
    return {_mm256_shuffle_epi8(bytes, masks.redGreen), _mm256_shuffle_epi8(bytes, masks.blue)};
}

MIEN_AVX2 __m256i decimalSum8(const Pairs8& pixels) {
    return _mm256_add_epi32(_mm256_madd_epi16(pixels.redGreen, _mm256_set1_epi32(587 << 16 | 299)),
                            _mm256_madd_epi16(pixels.blue, _mm256_set1_epi32(114)));
}

// D - [F < 0]: the sign of F, -1 or 0, added to D.
MIEN_AVX2 __m256i latticeSum8(const Pairs8& pixels, __m256i decimal) {
    const __m256i redGreenWeights = _mm256_set1_epi32(int(std::uint32_t(-304) << 16 | std::uint16_t(-108)));
    const __m256i lattice = _mm256_add_epi32(_mm256_madd_epi16(pixels.redGreen, redGreenWeights),
                                             _mm256_madd_epi16(pixels.blue, _mm256_set1_epi32(37)));
    return _mm256_add_epi32(decimal, _mm256_srai_epi32(lattice, 31));
}

// 255 / 0 shades of 32 pixels in order. A level is above t where floor((D - [F < 0]) / 1000) > t,
// that is D - [F < 0] >= K = 1000 (t + 1): where D > K, and where D = K only if F >= 0. D alone
// decides unless some D equals K; then the sums take F in.
MIEN_AVX2 inline __attribute__((always_inline)) __m256i above32(const std::uint8_t* bgr, const PairMasks& masks,
                                                                __m256i lowestWhiteSum) {
    Pairs8 pixels[4];
    __m256i sums[4];
    __m256i ties = _mm256_setzero_si256();
    for (int j = 0; j < 4; ++j) {
        pixels[j] = pairs8(bgr + 24 * j, masks);
        sums[j] = decimalSum8(pixels[j]);
        ties = _mm256_or_si256(ties, _mm256_cmpeq_epi32(sums[j], lowestWhiteSum));
    }
    if (!_mm256_testz_si256(ties, ties))
        for (int j = 0; j < 4; ++j) sums[j] = latticeSum8(pixels[j], sums[j]);
    const __m256i highestBlackSum = _mm256_sub_epi32(lowestWhiteSum, _mm256_set1_epi32(1));
    __m256i white[4];
    for (int j = 0; j < 4; ++j) white[j] = _mm256_cmpgt_epi32(sums[j], highestBlackSum);
    // The packs leave groups of four pixels in the order 0 2 4 6 | 1 3 5 7.
    const __m256i grouped = _mm256_packs_epi16(_mm256_packs_epi32(white[0], white[1]), _mm256_packs_epi32(white[2], white[3]));
    return _mm256_permutevar8x32_epi32(grouped, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

MIEN_AVX2 int thresholdRowAvx2(const std::uint8_t* bgr, int width, int threshold, std::uint8_t* shades) {
    const __m256i lowestWhiteSum = _mm256_set1_epi32(1000 * (threshold + 1));
    const PairMasks masks = pairMasks();
    int x = 0;
    for (; x + block::kPairPixels <= width; x += block::kPairPixels, bgr += 3 * block::kPairPixels)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(shades + x), above32(bgr, masks, lowestWhiteSum));
    return x;
}

MIEN_AVX2 int grayRowAvx2(const std::uint8_t* bgr, int width, std::uint8_t* levels) {
    int x = 0;
    for (; x + block::kPairPixels <= width; x += block::kPairPixels, bgr += 3 * block::kPairPixels)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(levels + x), luminance32(bgr));
    return x;
}

MIEN_AVX2 int grayscaleRowAvx2(const std::uint8_t* from, std::uint8_t* to, int width) {
    int x = 0;
    for (; x + block::kPairPixels <= width;
         x += block::kPairPixels, from += 3 * block::kPairPixels, to += 3 * block::kPairPixels) {
        const __m256i both = luminance32(from);
        for (int part = 0; part < 3; ++part) block::storePairPart(to, part, block::spreadPair(both, part));
    }
    return x;
}


// The same with AVX-512 on 16 pixels to a register, one pixel per 32-bit lane, in order: the 48
// bytes of a block go into the four 128-bit lanes 12 bytes apart, and the pair masks above pick
// each lane's four pixels. The masked load reads none of the 16 bytes past the block.
MIEN_AVX512 inline __attribute__((always_inline)) Pairs16 pairs16(const std::uint8_t* bgr) {
    const __m512i block = _mm512_maskz_loadu_epi32(0x0FFF, bgr);
    const __m512i lanes =
        _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12), block);
    static constexpr std::array<std::int8_t, 16> redGreen = pairMask(0, 2, 1), blue = pairMask(0, 0, -1);
    return {_mm512_shuffle_epi8(lanes, _mm512_broadcast_i32x4(block::detail::mask(redGreen))),
            _mm512_shuffle_epi8(lanes, _mm512_broadcast_i32x4(block::detail::mask(blue)))};
}

MIEN_AVX512 inline __attribute__((always_inline)) __m512i decimalSum16(const Pairs16& pixels) {
    return _mm512_add_epi32(_mm512_madd_epi16(pixels.redGreen, _mm512_set1_epi32(587 << 16 | 299)),
                            _mm512_madd_epi16(pixels.blue, _mm512_set1_epi32(114)));
}

MIEN_AVX512 inline __attribute__((always_inline)) __m512i latticeSum16(const Pairs16& pixels, __m512i decimal) {
    const __m512i redGreenWeights = _mm512_set1_epi32(int(std::uint32_t(-304) << 16 | std::uint16_t(-108)));
    const __m512i lattice = _mm512_add_epi32(_mm512_madd_epi16(pixels.redGreen, redGreenWeights),
                                             _mm512_madd_epi16(pixels.blue, _mm512_set1_epi32(37)));
    return _mm512_add_epi32(decimal, _mm512_srai_epi32(lattice, 31));
}

// Levels of 16 pixels in order: (D - [F < 0]) / 1000 as ((x / 8) * 33555) / 2^22, the high half
// of each lane's product taken by a 16-bit multiply whose upper operand is 0.
MIEN_AVX512 inline __attribute__((always_inline)) __m128i luminance16Avx512(const std::uint8_t* bgr) {
    const Pairs16 pixels = pairs16(bgr);
    const __m512i sum = latticeSum16(pixels, decimalSum16(pixels));
    const __m512i high = _mm512_mulhi_epu16(_mm512_srli_epi32(sum, 3), _mm512_set1_epi32(33555));
    return _mm512_cvtepi32_epi8(_mm512_srli_epi32(high, 6));
}

// White masks of 64 pixels, bit i for pixel i; as above32, F only where some D equals K.
MIEN_AVX512 inline __attribute__((always_inline)) __mmask64 above64(const std::uint8_t* bgr, __m512i lowestWhiteSum) {
    Pairs16 pixels[4];
    __m512i sums[4];
    __mmask16 ties = 0;
    for (int j = 0; j < 4; ++j) {
        pixels[j] = pairs16(bgr + 48 * j);
        sums[j] = decimalSum16(pixels[j]);
        ties |= _mm512_cmpeq_epi32_mask(sums[j], lowestWhiteSum);
    }
    if (ties != 0)
        for (int j = 0; j < 4; ++j) sums[j] = latticeSum16(pixels[j], sums[j]);
    std::uint64_t white = 0;
    for (int j = 0; j < 4; ++j)
        white |= std::uint64_t(_mm512_cmpge_epi32_mask(sums[j], lowestWhiteSum)) << (16 * j);
    return white;
}

constexpr int kPrefetchAhead = 8192;

MIEN_AVX512 int thresholdRowAvx512(const std::uint8_t* bgr, int width, int threshold, std::uint8_t* shades) {
    const __m512i lowestWhiteSum = _mm512_set1_epi32(1000 * (threshold + 1));
    int x = 0;
    for (; x + 64 <= width; x += 64, bgr += 3 * 64) {
        for (int line = 0; line < 3; ++line) _mm_prefetch(reinterpret_cast<const char*>(bgr + kPrefetchAhead + 64 * line), _MM_HINT_T0);
        _mm512_storeu_si512(shades + x, _mm512_movm_epi8(above64(bgr, lowestWhiteSum)));
    }
    for (; x + block::kPixels <= width; x += block::kPixels, bgr += 3 * block::kPixels) {
        const Pairs16 pixels = pairs16(bgr);
        __m512i sums = decimalSum16(pixels);
        if (_mm512_cmpeq_epi32_mask(sums, lowestWhiteSum) != 0) sums = latticeSum16(pixels, sums);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(shades + x),
                         _mm_movm_epi8(_mm512_cmpge_epi32_mask(sums, lowestWhiteSum)));
    }
    return x;
}

MIEN_AVX512 int grayRowAvx512(const std::uint8_t* bgr, int width, std::uint8_t* levels) {
    int x = 0;
    for (; x + block::kPixels <= width; x += block::kPixels, bgr += 3 * block::kPixels)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + x), luminance16Avx512(bgr));
    return x;
}

MIEN_AVX512 int grayscaleRowAvx512(const std::uint8_t* from, std::uint8_t* to, int width) {
    int x = 0;
    for (; x + block::kPixels <= width; x += block::kPixels, from += 3 * block::kPixels, to += 3 * block::kPixels) {
        const __m128i levels = luminance16Avx512(from);
        for (int part = 0; part < 3; ++part) block::storePart(to, part, block::spread(levels, part));
    }
    return x;
}

// Each row kernel starts with the pixels its level's wide blocks take, from the left (none at
// Baseline); the 16-pixel blocks and the scalar form finish the row.
using GrayWide = int (*)(const std::uint8_t*, int, std::uint8_t*);
using ThresholdWide = int (*)(const std::uint8_t*, int, int, std::uint8_t*);
using GrayscaleWide = int (*)(const std::uint8_t*, std::uint8_t*, int);

int noGrayWide(const std::uint8_t*, int, std::uint8_t*) { return 0; }
int noThresholdWide(const std::uint8_t*, int, int, std::uint8_t*) { return 0; }
int noGrayscaleWide(const std::uint8_t*, std::uint8_t*, int) { return 0; }

template <GrayWide wide>
void grayRowAt(const std::uint8_t* bgr, int width, std::uint8_t* levels) {
    int x = wide(bgr, width, levels);
    bgr += 3 * x;
    for (; x + block::kPixels <= width; x += block::kPixels, bgr += 3 * block::kPixels)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + x), luminance16(bgr));
    for (; x < width; ++x, bgr += 3) levels[x] = luminance(bgr[2], bgr[1], bgr[0]);
}

template <ThresholdWide wide>
void thresholdRowAt(const std::uint8_t* bgr, int width, int threshold, std::uint8_t* shades) {
    int x = wide(bgr, width, threshold, shades);
    bgr += 3 * x;
    const __m128i lowestWhite = _mm_set1_epi8(char(threshold + 1));
    for (; x + block::kPixels <= width; x += block::kPixels, bgr += 3 * block::kPixels) {
        const __m128i levels = luminance16(bgr);
        const __m128i white = _mm_cmpeq_epi8(_mm_max_epu8(levels, lowestWhite), levels);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(shades + x), white);
    }
    for (; x < width; ++x, bgr += 3) shades[x] = luminance(bgr[2], bgr[1], bgr[0]) > threshold ? 255 : 0;
}

// The grey pixels of a row of `from` into the same row of `to`, which may be the same row: each
// block of pixels is read whole before its grey bytes are stored.
template <GrayscaleWide wide>
void grayscaleRowAt(const std::uint8_t* from, std::uint8_t* to, int width) {
    int x = wide(from, to, width);
    from += 3 * x;
    to += 3 * x;
    for (; x + block::kPixels <= width; x += block::kPixels, from += 3 * block::kPixels, to += 3 * block::kPixels) {
        const __m128i levels = luminance16(from);
        for (int part = 0; part < 3; ++part) block::storePart(to, part, block::spread(levels, part));
    }
    for (; x < width; ++x, from += 3, to += 3) to[0] = to[1] = to[2] = luminance(from[2], from[1], from[0]);
}

using GrayRowKernel = void (*)(const std::uint8_t*, int, std::uint8_t*);
constexpr KernelTable<GrayRowKernel> kGrayRow{{SimdLevel::Baseline, grayRowAt<noGrayWide>},
                                              {SimdLevel::Avx2, grayRowAt<grayRowAvx2>},
                                              {SimdLevel::Avx512, grayRowAt<grayRowAvx512>}};

using ThresholdRowKernel = void (*)(const std::uint8_t*, int, int, std::uint8_t*);
constexpr KernelTable<ThresholdRowKernel> kThresholdRow{{SimdLevel::Baseline, thresholdRowAt<noThresholdWide>},
                                                        {SimdLevel::Avx2, thresholdRowAt<thresholdRowAvx2>},
                                                        {SimdLevel::Avx512, thresholdRowAt<thresholdRowAvx512>}};

using GrayscaleRowKernel = void (*)(const std::uint8_t*, std::uint8_t*, int);
constexpr KernelTable<GrayscaleRowKernel> kGrayscaleRow{{SimdLevel::Baseline, grayscaleRowAt<noGrayscaleWide>},
                                                        {SimdLevel::Avx2, grayscaleRowAt<grayscaleRowAvx2>},
                                                        {SimdLevel::Avx512, grayscaleRowAt<grayscaleRowAvx512>}};

}  // namespace

SimdLevels reverseGraySimdLevels() {
    return kInvert.levels() | kGrayRow.levels() | kThresholdRow.levels() | kGrayscaleRow.levels();
}

std::uint8_t grayLevel(int red, int green, int blue) {
    return luminance(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue));
}

void grayRow(const std::uint8_t* bgr, int width, std::uint8_t* levels) { kGrayRow.chosen()(bgr, width, levels); }

// Levels never exceed 254, so any threshold outside -1 .. 254 acts as its nearest end.
void thresholdRow(const std::uint8_t* bgr, int width, int threshold, std::uint8_t* shades) {
    kThresholdRow.chosen()(bgr, width, std::clamp(threshold, -1, 254), shades);
}

// Where the rows lie back to back without padding, the whole picture is one run of bytes.
void colorReverse(Bitmap& bitmap) {
    const std::size_t rowBytes = std::size_t(bitmap.width()) * 3;
    const bool contiguous = rowBytes == bitmap.stride();
    const int runs = contiguous ? std::min(bitmap.height(), 1) : bitmap.height();
    const std::size_t runBytes = contiguous ? rowBytes * bitmap.height() : rowBytes;
    const InvertKernel invert = kInvert.chosen();
    for (int y = 0; y < runs; ++y) invert(bitmap.row(y), runBytes);
}

void grayscale(Bitmap& bitmap) {
    const GrayscaleRowKernel grayscaleRow = kGrayscaleRow.chosen();
    for (int y = 0; y < bitmap.height(); ++y) grayscaleRow(bitmap.row(y), bitmap.row(y), bitmap.width());
}

Bitmap grayscaled(const Bitmap& picture) {
    Bitmap grey = Bitmap::forOverwrite(picture.width(), picture.height());
    grey.transparent = picture.transparent;
    grey.monochrome = picture.monochrome;
    const GrayscaleRowKernel grayscaleRow = kGrayscaleRow.chosen();
    for (int y = 0; y < grey.height(); ++y) grayscaleRow(picture.row(y), grey.row(y), grey.width());
    return grey;
}

}  // namespace mien
