#include "imaging/skin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/pixel_block.h"

namespace mien {

namespace {

// The HSV rule as the program defines it: singles where values are kept, extended arithmetic
// in between, square root and arc cosine of doubles.
bool hsvSkinExact(int red, int green, int blue) {
    const float r = float(red), g = float(green), b = float(blue);
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    static const long double inverse255 = 1.0L / 255;
    const float v = float(maximum * inverse255);
    const float s = maximum > 0 ? float((static_cast<long double>(maximum) - minimum) / maximum) : 0.0f;
    float h = 0.0f;
    if (!(r == g && g == b)) {
        const long double rg = static_cast<long double>(r) - g;
        const long double rb = static_cast<long double>(r) - b;
        const long double gb = static_cast<long double>(g) - b;
        const double root = std::sqrt(double(rg * rg + rb * gb));
        const double theta = std::acos(double((rg + rb) * 0.5f / root));
        h = b <= g ? float(theta) : float(2.0f * static_cast<long double>(3.1415926) - theta);
    }
    return h >= 0.0f && h <= 1.388 && s >= 0.23 && s <= 0.63 && v >= 0.35 && v <= 1.0f;
}

enum Verdict : std::uint8_t { Reject, Accept, Undecided };

// The hue bound in squares. With n = 2R - G - B and root^2 = (R - G)^2 + (R - B)(G - B), the
// hue lies within 1.388 where B <= G, n > 0 and n^2 >= 4 cos^2(1.388) root^2. Singles compare
// n^2 against root^2 times a factor widened by 2^-14 each way: above the higher factor the hue
// is surely within the bound, below the lower one surely beyond it, and between them too close
// to tell by this test. The widening is far more than the rounding of the singles' products.
struct HueFactors {
    float within, beyond;
};
const HueFactors kHueFactors = [] {
    const double cosBoundSquared = double(float(std::cos(1.388) * std::cos(1.388)));
    const double widening = 1.0 / 16384;
    return HueFactors{float(4 * (cosBoundSquared + widening) / (1 - widening)),
                      float(4 * (cosBoundSquared - widening) / (1 + widening))};
}();

// Integer form of the HSV rule, equal to hsvSkinExact for every colour: V >= 0.35 is max >= 90;
// the saturation bounds are 23 max <= 100 (max - min) <= 63 max; hue needs B <= G and
// cos(theta) >= cos(1.388), compared in squares. Colours whose hue lies too close to the bound
// for that comparison are left undecided.
Verdict hsvVerdict(int red, int green, int blue) {
    const int maximum = std::max({red, green, blue});
    const int spread = maximum - std::min({red, green, blue});
    const int twiceCosineNumerator = 2 * red - green - blue;
    const bool plain = maximum >= 90 && blue <= green && spread > 0 && 23 * maximum <= 100 * spread &&
                       100 * spread <= 63 * maximum && twiceCosineNumerator > 0;
    if (!plain) return Reject;
    const float numeratorSquared = float(twiceCosineNumerator * twiceCosineNumerator);
    const float rootSquared = float((red - green) * (red - green) + (red - blue) * (green - blue));
    if (numeratorSquared > rootSquared * kHueFactors.within) return Accept;
    if (numeratorSquared < rootSquared * kHueFactors.beyond) return Reject;
    return Undecided;
}

// 1000 (Cr - 128) and 1000 (Cb - 128) in integers against the bounds taken alike: the decimal
// results are multiples of 0.001, far coarser than the doubles' errors and the single rounding,
// which only decide a value that equals a bound, and that compares equal.
bool ycbcrFast(int red, int green, int blue) {
    const int cr = 500 * red - 419 * green - 81 * blue;
    const int cb = 500 * blue - 169 * red - 332 * green;
    return cr >= 5000 && cr <= 45000 && cb >= -51000 && cb <= -1000;
}

bool hsvFast(int red, int green, int blue) {
    const Verdict verdict = hsvVerdict(red, green, blue);
    return verdict == Undecided ? hsvSkinExact(red, green, blue) : verdict == Accept;
}

// Byte pairs (spread, max) weighted by (100, -23) and by (-100, 63), for multiply-adds of unsigned
// bytes with signed ones.
constexpr std::int16_t kSpreadMaxLow = std::int16_t(-23 * 256 + 100);
constexpr std::int16_t kSpreadMaxHigh = std::int16_t(63 * 256 + std::uint8_t(-100));

// Accept masks of 16 pixels, one byte each (0xFF accepted). The same tests as above in vector
// lanes; HSV leaves a second mask of undecided pixels, which the exact rule settles one by one.
struct BlockVerdict {
    __m128i accepted;
    __m128i undecided;
};

__m128i packMasks(__m128i a, __m128i b, __m128i c, __m128i d) {
    return _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

__m128i between(__m128i value, int lowest, int highest) {
    return _mm_and_si128(_mm_cmpgt_epi32(value, _mm_set1_epi32(lowest - 1)),
                         _mm_cmpgt_epi32(_mm_set1_epi32(highest + 1), value));
}

BlockVerdict ycbcrBlock(const block::Channels& pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i crRedGreen = _mm_set_epi16(-419, 500, -419, 500, -419, 500, -419, 500);
    const __m128i cbRedGreen = _mm_set_epi16(-332, -169, -332, -169, -332, -169, -332, -169);
    const __m128i crBlue = _mm_set_epi16(0, -81, 0, -81, 0, -81, 0, -81);
    const __m128i cbBlue = _mm_set_epi16(0, 500, 0, 500, 0, 500, 0, 500);
    __m128i masks[4];
    for (int half = 0; half < 2; ++half) {
        const __m128i red = half ? _mm_unpackhi_epi8(pixels.red, zero) : _mm_unpacklo_epi8(pixels.red, zero);
        const __m128i green = half ? _mm_unpackhi_epi8(pixels.green, zero) : _mm_unpacklo_epi8(pixels.green, zero);
        const __m128i blue = half ? _mm_unpackhi_epi8(pixels.blue, zero) : _mm_unpacklo_epi8(pixels.blue, zero);
        for (int quarter = 0; quarter < 2; ++quarter) {
            const __m128i redGreen = quarter ? _mm_unpackhi_epi16(red, green) : _mm_unpacklo_epi16(red, green);
            const __m128i blueZero = quarter ? _mm_unpackhi_epi16(blue, zero) : _mm_unpacklo_epi16(blue, zero);
            const __m128i cr = _mm_add_epi32(_mm_madd_epi16(redGreen, crRedGreen), _mm_madd_epi16(blueZero, crBlue));
            const __m128i cb = _mm_add_epi32(_mm_madd_epi16(redGreen, cbRedGreen), _mm_madd_epi16(blueZero, cbBlue));
            masks[2 * half + quarter] = _mm_and_si128(between(cr, 5000, 45000), between(cb, -51000, -1000));
        }
    }
    return {packMasks(masks[0], masks[1], masks[2], masks[3]), zero};
}

// Hue against the bound for 4 pixels: numerator and root from multiply-adds, compared in floats.
// `notBeyond` includes the accepted pixels.
void hueQuarter(__m128i numerator, __m128i redMinusGreen, __m128i greenMinusBlue, __m128i& accepted,
                __m128i& notBeyond) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i paired = _mm_unpacklo_epi16(numerator, zero);
    const __m128 numeratorSquared = _mm_cvtepi32_ps(_mm_madd_epi16(paired, paired));
    const __m128i redMinusBlue = _mm_add_epi16(redMinusGreen, greenMinusBlue);
    const __m128 rootSquared = _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi16(redMinusGreen, redMinusBlue),
                                                              _mm_unpacklo_epi16(redMinusGreen, greenMinusBlue)));
    accepted = _mm_castps_si128(_mm_cmpgt_ps(numeratorSquared, _mm_mul_ps(rootSquared, _mm_set1_ps(kHueFactors.within))));
    notBeyond = _mm_castps_si128(_mm_cmpge_ps(numeratorSquared, _mm_mul_ps(rootSquared, _mm_set1_ps(kHueFactors.beyond))));
}

BlockVerdict hsvBlock(const block::Channels& pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i maximum = _mm_max_epu8(_mm_max_epu8(pixels.red, pixels.green), pixels.blue);
    const __m128i minimum = _mm_min_epu8(_mm_min_epu8(pixels.red, pixels.green), pixels.blue);
    const __m128i spread = _mm_subs_epu8(maximum, minimum);
    const __m128i bright = _mm_cmpeq_epi8(_mm_max_epu8(maximum, _mm_set1_epi8(90)), maximum);
    const __m128i blueNotAboveGreen = _mm_cmpeq_epi8(_mm_min_epu8(pixels.blue, pixels.green), pixels.blue);
    const __m128i plainBytes = _mm_andnot_si128(_mm_cmpeq_epi8(spread, zero), _mm_and_si128(bright, blueNotAboveGreen));
    __m128i accepted[4], notBeyond[4], plainWords[2];
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m128i bytes) { return half ? _mm_unpackhi_epi8(bytes, zero) : _mm_unpacklo_epi8(bytes, zero); };
        const __m128i red = widen(pixels.red), green = widen(pixels.green), blue = widen(pixels.blue);
        // 100 spread - 23 max and 100 spread - 63 max from byte pairs (spread, max), by multiply-adds
        // of unsigned bytes with signed ones; both lie well within 16 bits.
        const __m128i spreadMax = half ? _mm_unpackhi_epi8(spread, maximum) : _mm_unpacklo_epi8(spread, maximum);
        const __m128i overLow = _mm_maddubs_epi16(spreadMax, _mm_set1_epi16(kSpreadMaxLow));
        const __m128i overHigh = _mm_maddubs_epi16(spreadMax, _mm_set1_epi16(std::int16_t(-63 * 256 + 100)));
        const __m128i outsideSaturation = _mm_or_si128(_mm_cmpgt_epi16(zero, overLow), _mm_cmpgt_epi16(overHigh, zero));
        const __m128i numerator = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(red, red), green), blue);
        plainWords[half] = _mm_andnot_si128(outsideSaturation, _mm_cmpgt_epi16(numerator, zero));
        const __m128i redMinusGreen = _mm_sub_epi16(red, green), greenMinusBlue = _mm_sub_epi16(green, blue);
        hueQuarter(numerator, redMinusGreen, greenMinusBlue, accepted[2 * half], notBeyond[2 * half]);
        hueQuarter(_mm_unpackhi_epi64(numerator, numerator), _mm_unpackhi_epi64(redMinusGreen, redMinusGreen),
                   _mm_unpackhi_epi64(greenMinusBlue, greenMinusBlue), accepted[2 * half + 1], notBeyond[2 * half + 1]);
    }
    const __m128i plain = _mm_and_si128(plainBytes, _mm_packs_epi16(plainWords[0], plainWords[1]));
    const __m128i acceptedBytes = _mm_and_si128(plain, packMasks(accepted[0], accepted[1], accepted[2], accepted[3]));
    const __m128i notBeyondBytes = packMasks(notBeyond[0], notBeyond[1], notBeyond[2], notBeyond[3]);
    return {acceptedBytes, _mm_andnot_si128(acceptedBytes, _mm_and_si128(plain, notBeyondBytes))};
}

// Sets the accept byte of each undecided pixel (the bits of `open`) by the exact rule.
void settleBytes(std::uint8_t* accepted, unsigned open, const std::uint8_t* source) {
    for (; open != 0; open &= open - 1) {
        const int i = __builtin_ctz(open);
        const std::uint8_t* pixel = source + 3 * i;
        accepted[i] = hsvSkinExact(pixel[2], pixel[1], pixel[0]) ? 0xFF : 0;
    }
}

// Settles the undecided pixels of a block with the exact rule.
__m128i settle(const BlockVerdict& verdict, const std::uint8_t* source) {
    const unsigned open = unsigned(_mm_movemask_epi8(verdict.undecided));
    if (open == 0) return verdict.accepted;
    alignas(16) std::uint8_t accepted[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(accepted), verdict.accepted);
    settleBytes(accepted, open, source);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(accepted));
}

// The same tests on 32 pixels with AVX2, two blocks side by side: every step works lane by
// lane as above, so the packed masks hold pixel i in byte i.
struct PairVerdict {
    __m256i accepted;
    __m256i undecided;
};

MIEN_AVX2 inline __m256i packPairMasks(__m256i a, __m256i b, __m256i c, __m256i d) {
    return _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
}

// With d = R - G and e = G - B: 1000 (Cr - 128) = 500 d + 81 e and 1000 (Cb - 128) =
// -169 d - 500 e - G, so one pair of differences serves both multiply-adds.
constexpr int kCrWeights = 81 * 65536 + 500;
constexpr int kCbWeights = int(std::uint32_t(-500) << 16 | std::uint16_t(-169));

// Each bound test is centred and taken in 16 bits: 5000 <= 1000 (Cr - 128) <= 45000 as
// |1000 (Cr - 128) - 25000| <= 20000 and -51000 <= 1000 (Cb - 128) <= -1000 as
// |1000 (Cb - 128) + 26000| <= 25000, the 32-bit values packed with signed saturation (a value
// beyond 16 bits stays beyond the bounds) and the green subtracted with it.
MIEN_AVX2 inline __m256i withinPair(__m256i value, int bound) {
    return _mm256_and_si256(_mm256_cmpgt_epi16(value, _mm256_set1_epi16(std::int16_t(-bound - 1))),
                            _mm256_cmpgt_epi16(_mm256_set1_epi16(std::int16_t(bound + 1)), value));
}

MIEN_AVX2 inline __attribute__((always_inline)) PairVerdict ycbcrPair(const block::PairChannels& pixels) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i masks[2];
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m256i bytes) MIEN_AVX2 {
            return half ? _mm256_unpackhi_epi8(bytes, zero) : _mm256_unpacklo_epi8(bytes, zero);
        };
        const __m256i red = widen(pixels.red), green = widen(pixels.green), blue = widen(pixels.blue);
        const __m256i redMinusGreen = _mm256_sub_epi16(red, green), greenMinusBlue = _mm256_sub_epi16(green, blue);
        __m256i cr[2], cb[2];
        for (int quarter = 0; quarter < 2; ++quarter) {
            const __m256i differences = quarter ? _mm256_unpackhi_epi16(redMinusGreen, greenMinusBlue)
                                                : _mm256_unpacklo_epi16(redMinusGreen, greenMinusBlue);
            cr[quarter] = _mm256_sub_epi32(_mm256_madd_epi16(differences, _mm256_set1_epi32(kCrWeights)),
                                           _mm256_set1_epi32(25000));
            cb[quarter] = _mm256_add_epi32(_mm256_madd_epi16(differences, _mm256_set1_epi32(kCbWeights)),
                                           _mm256_set1_epi32(26000));
        }
        const __m256i crCentred = _mm256_packs_epi32(cr[0], cr[1]);
        const __m256i cbCentred = _mm256_subs_epi16(_mm256_packs_epi32(cb[0], cb[1]), green);
        masks[half] = _mm256_and_si256(withinPair(crCentred, 20000), withinPair(cbCentred, 25000));
    }
    return {_mm256_packs_epi16(masks[0], masks[1]), zero};
}

// `notBeyond` includes the accepted pixels.
struct HuePair {
    __m256i accepted, notBeyond;
};

MIEN_AVX2 inline __attribute__((always_inline)) HuePair huePair(__m256i numerator, __m256i redMinusGreen,
                                                                __m256i redMinusBlue, __m256i greenMinusBlue,
                                                                bool high) {
    const __m256i zero = _mm256_setzero_si256();
    const auto interleave = [high](__m256i a, __m256i b) MIEN_AVX2 {
        return high ? _mm256_unpackhi_epi16(a, b) : _mm256_unpacklo_epi16(a, b);
    };
    const __m256i paired = interleave(numerator, zero);
    const __m256 numeratorSquared = _mm256_cvtepi32_ps(_mm256_madd_epi16(paired, paired));
    const __m256 rootSquared = _mm256_cvtepi32_ps(
        _mm256_madd_epi16(interleave(redMinusGreen, redMinusBlue), interleave(redMinusGreen, greenMinusBlue)));
    const __m256 within = _mm256_mul_ps(rootSquared, _mm256_set1_ps(kHueFactors.within));
    const __m256 beyond = _mm256_mul_ps(rootSquared, _mm256_set1_ps(kHueFactors.beyond));
    return {_mm256_castps_si256(_mm256_cmp_ps(numeratorSquared, within, _CMP_GT_OQ)),
            _mm256_castps_si256(_mm256_cmp_ps(numeratorSquared, beyond, _CMP_GE_OQ))};
}

MIEN_AVX2 inline __attribute__((always_inline)) PairVerdict hsvPair(const block::PairChannels& pixels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i maximum = _mm256_max_epu8(_mm256_max_epu8(pixels.red, pixels.green), pixels.blue);
    const __m256i minimum = _mm256_min_epu8(_mm256_min_epu8(pixels.red, pixels.green), pixels.blue);
    const __m256i spread = _mm256_subs_epu8(maximum, minimum);
    const __m256i bright = _mm256_cmpeq_epi8(_mm256_max_epu8(maximum, _mm256_set1_epi8(90)), maximum);
    const __m256i blueNotAboveGreen = _mm256_cmpeq_epi8(_mm256_min_epu8(pixels.blue, pixels.green), pixels.blue);
    const __m256i plainBytes =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(spread, zero), _mm256_and_si256(bright, blueNotAboveGreen));
    if (_mm256_testz_si256(plainBytes, plainBytes)) return {zero, zero};
    __m256i accepted[4], notBeyond[4], plainWords[2];
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m256i bytes) MIEN_AVX2 {
            return half ? _mm256_unpackhi_epi8(bytes, zero) : _mm256_unpacklo_epi8(bytes, zero);
        };
        const __m256i red = widen(pixels.red), green = widen(pixels.green), blue = widen(pixels.blue);
        // The saturation bounds as in hsvBlock.
        const __m256i spreadMax = half ? _mm256_unpackhi_epi8(spread, maximum) : _mm256_unpacklo_epi8(spread, maximum);
        const __m256i overLow = _mm256_maddubs_epi16(spreadMax, _mm256_set1_epi16(kSpreadMaxLow));
        const __m256i overHigh = _mm256_maddubs_epi16(spreadMax, _mm256_set1_epi16(std::int16_t(-63 * 256 + 100)));
        const __m256i outsideSaturation =
            _mm256_or_si256(_mm256_cmpgt_epi16(zero, overLow), _mm256_cmpgt_epi16(overHigh, zero));
        const __m256i numerator = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_add_epi16(red, red), green), blue);
        plainWords[half] = _mm256_andnot_si256(outsideSaturation, _mm256_cmpgt_epi16(numerator, zero));
        const __m256i redMinusGreen = _mm256_sub_epi16(red, green), greenMinusBlue = _mm256_sub_epi16(green, blue);
        const __m256i redMinusBlue = _mm256_add_epi16(redMinusGreen, greenMinusBlue);
        for (int quarter = 0; quarter < 2; ++quarter) {
            const HuePair hue = huePair(numerator, redMinusGreen, redMinusBlue, greenMinusBlue, quarter == 1);
            accepted[2 * half + quarter] = hue.accepted;
            notBeyond[2 * half + quarter] = hue.notBeyond;
        }
    }
    const __m256i plain = _mm256_and_si256(plainBytes, _mm256_packs_epi16(plainWords[0], plainWords[1]));
    const __m256i acceptedBytes =
        _mm256_and_si256(plain, packPairMasks(accepted[0], accepted[1], accepted[2], accepted[3]));
    const __m256i notBeyondBytes = packPairMasks(notBeyond[0], notBeyond[1], notBeyond[2], notBeyond[3]);
    return {acceptedBytes, _mm256_andnot_si256(acceptedBytes, _mm256_and_si256(plain, notBeyondBytes))};
}

// The accepted pixels of 32, one byte each, once the exact rule has settled the undecided ones
// (bits of `open`). Rarely needed, so kept out of the pixel loop.
MIEN_AVX2 __attribute__((noinline)) __m256i settleOpenPixels(__m256i acceptedBytes, unsigned open,
                                                             const std::uint8_t* source) {
    alignas(32) std::uint8_t accepted[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(accepted), acceptedBytes);
    settleBytes(accepted, open, source);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(accepted));
}

MIEN_AVX2 inline __attribute__((always_inline)) __m256i settlePair(const PairVerdict& verdict, const std::uint8_t* source) {
    const unsigned open = unsigned(_mm256_movemask_epi8(verdict.undecided));
    return open == 0 ? verdict.accepted : settleOpenPixels(verdict.accepted, open, source);
}

template <PairVerdict (*pairVerdict)(const block::PairChannels&)>
MIEN_AVX2 int segmentRowAvx2(const std::uint8_t* source, std::uint8_t* target, int width) {
    int x = 0;
    for (; x + block::kPairPixels <= width; x += block::kPairPixels, source += 3 * block::kPairPixels,
                                            target += 3 * block::kPairPixels) {
        const block::PairParts parts = block::loadPair(source);
        const __m256i rejected = _mm256_xor_si256(settlePair(pairVerdict(block::channels(parts)), source),
                                                  _mm256_set1_epi8(-1));
        for (int part = 0; part < 3; ++part)
            block::storePairPart(target, part, _mm256_or_si256(parts.part[part], block::spreadPair(rejected, part)));
    }
    return x;
}

// The same tests on 64 pixels with AVX-512, lane by lane as above; comparisons give masks.
// Widening bytes within each 128-bit lane leaves lane k of half h (0: unpacklo, 1: unpackhi)
// with pixels 16 k + 8 h ... + 7, and widening those words leaves lane k of quarter q with pixels
// 16 k + 8 h + 4 q ... + 3. The YCbCr test puts its masks back in pixel order by depositing each
// lane's bits where its pixels lie; the HSV test, with more arithmetic and fewer shuffles to
// share the vector units with, packs lane masks instead (packQuarters).
MIEN_AVX512 inline std::uint64_t pixelsOfLanes(__mmask16 lanes, int half, int quarter) {
    return _pdep_u64(lanes, std::uint64_t(0x000F000F000F000F) << (8 * half + 4 * quarter));
}

MIEN_AVX512 inline __mmask16 betweenWide(__m512i value, int lowest, int highest) {
    return _mm512_cmpge_epi32_mask(value, _mm512_set1_epi32(lowest)) & _mm512_cmple_epi32_mask(value, _mm512_set1_epi32(highest));
}

struct WideVerdict {
    __mmask64 accepted;
    __mmask64 undecided;
};

// The pairs of differences (d, e) as in ycbcrPair, and the greens widened to 32 bits: quarter
// 2 h + q holds those of the pixels that pixelsOfLanes(..., h, q) places.
struct YcbcrTerms {
    __m512i differences[4], green[4];
};

MIEN_AVX512 inline __attribute__((always_inline)) YcbcrTerms ycbcrTerms(const block::WideChannels& pixels) {
    const __m512i zero = _mm512_setzero_si512();
    YcbcrTerms terms;
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m512i bytes) MIEN_AVX512 {
            return half ? _mm512_unpackhi_epi8(bytes, zero) : _mm512_unpacklo_epi8(bytes, zero);
        };
        const __m512i red = widen(pixels.red), green = widen(pixels.green), blue = widen(pixels.blue);
        const __m512i redMinusGreen = _mm512_sub_epi16(red, green), greenMinusBlue = _mm512_sub_epi16(green, blue);
        terms.differences[2 * half] = _mm512_unpacklo_epi16(redMinusGreen, greenMinusBlue);
        terms.differences[2 * half + 1] = _mm512_unpackhi_epi16(redMinusGreen, greenMinusBlue);
        terms.green[2 * half] = _mm512_unpacklo_epi16(green, zero);
        terms.green[2 * half + 1] = _mm512_unpackhi_epi16(green, zero);
    }
    return terms;
}

MIEN_AVX512 inline __attribute__((always_inline)) WideVerdict ycbcrWide(const block::WideChannels& pixels) {
    const YcbcrTerms terms = ycbcrTerms(pixels);
    std::uint64_t accepted = 0;
    for (int q = 0; q < 4; ++q) {
        const __m512i cr = _mm512_madd_epi16(terms.differences[q], _mm512_set1_epi32(kCrWeights));
        const __m512i cb = _mm512_sub_epi32(_mm512_madd_epi16(terms.differences[q], _mm512_set1_epi32(kCbWeights)),
                                            terms.green[q]);
        accepted |= pixelsOfLanes(betweenWide(cr, 5000, 45000) & betweenWide(cb, -51000, -1000), q / 2, q % 2);
    }
    return {accepted, 0};
}

// The same with dot products: each bound test is one sum and one unsigned comparison,
// 5000 <= 1000 (Cr - 128) <= 45000 as 1000 (Cr - 128) - 5000 <= 40000 and
// -51000 <= 1000 (Cb - 128) <= -1000 as 1000 (Cb - 128) + 51000 <= 50000.
MIEN_AVX512ICL inline __attribute__((always_inline)) WideVerdict ycbcrWideIcl(const block::WideChannels& pixels) {
    const YcbcrTerms terms = ycbcrTerms(pixels);
    std::uint64_t accepted = 0;
    for (int q = 0; q < 4; ++q) {
        const __m512i cr = _mm512_dpwssd_epi32(_mm512_set1_epi32(-5000), terms.differences[q], _mm512_set1_epi32(kCrWeights));
        const __m512i cb = _mm512_dpwssd_epi32(_mm512_sub_epi32(_mm512_set1_epi32(51000), terms.green[q]),
                                               terms.differences[q], _mm512_set1_epi32(kCbWeights));
        const __mmask16 inside = _mm512_cmple_epu32_mask(cr, _mm512_set1_epi32(40000)) &
                                 _mm512_cmple_epu32_mask(cb, _mm512_set1_epi32(50000));
        accepted |= pixelsOfLanes(inside, q / 2, q % 2);
    }
    return {accepted, 0};
}

// The hue against the bound for the 16 pixels of one quarter, as lanes whose sign bit says
// whether the hue is surely within the bound, or surely beyond it. Each is the sign of a fused
// multiply-add, which rounds only the difference: the sign is that of n^2 against the exact
// product of root^2 and the factor.
struct HueSigns {
    __m512i within, beyond;
};

MIEN_AVX512 inline __attribute__((always_inline)) HueSigns hueWide(__m512i numerator, __m512i redMinusGreen,
                                                                   __m512i redMinusBlue, __m512i greenMinusBlue,
                                                                   bool high) {
    const __m512i zero = _mm512_setzero_si512();
    const auto interleave = [high](__m512i a, __m512i b) MIEN_AVX512 {
        return high ? _mm512_unpackhi_epi16(a, b) : _mm512_unpacklo_epi16(a, b);
    };
    const __m512i paired = interleave(numerator, zero);
    const __m512 numeratorSquared = _mm512_cvtepi32_ps(_mm512_madd_epi16(paired, paired));
    const __m512 rootSquared = _mm512_cvtepi32_ps(
        _mm512_madd_epi16(interleave(redMinusGreen, redMinusBlue), interleave(redMinusGreen, greenMinusBlue)));
    // root^2 within - n^2 < 0, and n^2 - root^2 beyond < 0
    const __m512 within = _mm512_fmsub_ps(rootSquared, _mm512_set1_ps(kHueFactors.within), numeratorSquared);
    const __m512 beyond = _mm512_fnmadd_ps(rootSquared, _mm512_set1_ps(kHueFactors.beyond), numeratorSquared);
    return {_mm512_castps_si512(within), _mm512_castps_si512(beyond)};
}

// The bytes of 64 pixels from the 32-bit lanes of their quarters, by half and quarter, each
// byte negative where its lane is: packing with signed saturation keeps the sign and undoes the
// widening lane by lane, which puts pixel i in byte i.
MIEN_AVX512 inline __m512i packQuarters(const __m512i (&quarters)[2][2]) {
    return _mm512_packs_epi16(_mm512_packs_epi32(quarters[0][0], quarters[0][1]),
                              _mm512_packs_epi32(quarters[1][0], quarters[1][1]));
}

MIEN_AVX512 inline __attribute__((always_inline)) WideVerdict hsvWide(const block::WideChannels& pixels) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i maximum = _mm512_max_epu8(_mm512_max_epu8(pixels.red, pixels.green), pixels.blue);
    const __m512i minimum = _mm512_min_epu8(_mm512_min_epu8(pixels.red, pixels.green), pixels.blue);
    const __m512i spread = _mm512_sub_epi8(maximum, minimum);
    const __mmask64 plainBytes = _mm512_cmpge_epu8_mask(maximum, _mm512_set1_epi8(90)) &
                                 _mm512_cmple_epu8_mask(pixels.blue, pixels.green) & _mm512_test_epi8_mask(spread, spread);
    if (plainBytes == 0) return {0, 0};
    __m512i plainWords[2], within[2][2], beyond[2][2];
    for (int half = 0; half < 2; ++half) {
        const auto widen = [&](__m512i bytes) MIEN_AVX512 {
            return half ? _mm512_unpackhi_epi8(bytes, zero) : _mm512_unpacklo_epi8(bytes, zero);
        };
        const __m512i red = widen(pixels.red), green = widen(pixels.green), blue = widen(pixels.blue);
        const __m512i redMinusGreen = _mm512_sub_epi16(red, green), greenMinusBlue = _mm512_sub_epi16(green, blue);
        const __m512i redMinusBlue = _mm512_add_epi16(redMinusGreen, greenMinusBlue);
        const __m512i numerator = _mm512_add_epi16(redMinusGreen, redMinusBlue);
        // The saturation bounds as in hsvBlock, as 100 spread - 23 max >= 0 and 63 max - 100 spread
        // >= 0; with numerator - 1 >= 0, a word is plain where none of the three has its sign bit.
        const __m512i spreadMax = half ? _mm512_unpackhi_epi8(spread, maximum) : _mm512_unpacklo_epi8(spread, maximum);
        const __m512i overLow = _mm512_maddubs_epi16(spreadMax, _mm512_set1_epi16(kSpreadMaxLow));
        const __m512i underHigh = _mm512_maddubs_epi16(spreadMax, _mm512_set1_epi16(kSpreadMaxHigh));
        const __m512i numeratorLess1 = _mm512_sub_epi16(numerator, _mm512_set1_epi16(1));
        plainWords[half] = _mm512_ternarylogic_epi32(overLow, underHigh, numeratorLess1, 0x01);  // ~(a | b | c)
        for (int quarter = 0; quarter < 2; ++quarter) {
            const HueSigns hue = hueWide(numerator, redMinusGreen, redMinusBlue, greenMinusBlue, quarter == 1);
            within[half][quarter] = hue.within;
            beyond[half][quarter] = hue.beyond;
        }
    }
    const __mmask64 plain = plainBytes & _mm512_movepi8_mask(_mm512_packs_epi16(plainWords[0], plainWords[1]));
    const __mmask64 accepted = plain & _mm512_movepi8_mask(packQuarters(within));
    return {accepted, plain & ~accepted & ~_mm512_movepi8_mask(packQuarters(beyond))};
}

// The accepted pixels of 64 once the exact rule has settled the undecided ones. Rarely needed,
// so kept out of the pixel loop.
__attribute__((noinline)) __mmask64 settleOpenWide(WideVerdict verdict, const std::uint8_t* source) {
    for (std::uint64_t open = verdict.undecided; open != 0; open &= open - 1) {
        const int i = __builtin_ctzll(open);
        const std::uint8_t* pixel = source + 3 * i;
        if (hsvSkinExact(pixel[2], pixel[1], pixel[0])) verdict.accepted |= __mmask64(1) << i;
    }
    return verdict.accepted;
}

inline __mmask64 settleWide(WideVerdict verdict, const std::uint8_t* source) {
    return verdict.undecided == 0 ? verdict.accepted : settleOpenWide(verdict, source);
}

// 64 pixels at a time, then the rest as below. Undecided pixels are settled one by one.
template <WideVerdict (*wideVerdict)(const block::WideChannels&)>
MIEN_AVX512 int segmentRowAvx512(const std::uint8_t* source, std::uint8_t* target, int width) {
    int x = 0;
    for (; x + block::kWidePixels <= width; x += block::kWidePixels, source += 3 * block::kWidePixels,
                                            target += 3 * block::kWidePixels) {
        const block::WideParts parts = block::loadWide(source);
        const __mmask64 accepted = settleWide(wideVerdict(block::channels(parts)), source);
        const __m512i rejected = _mm512_movm_epi8(~accepted);
        block::WideParts painted;
        for (int part = 0; part < 3; ++part)
            painted.part[part] = _mm512_or_si512(parts.part[part], block::spreadWide(rejected, part));
        block::storeWide(target, painted);
    }
    return x;
}

// The same with byte permutes: the channels come from the loaded bytes in pixel order, and each
// chunk of the result is its source chunk with the rejected pixels' bytes set.
template <WideVerdict (*wideVerdict)(const block::WideChannels&)>
MIEN_AVX512ICL int segmentRowAvx512Icl(const std::uint8_t* source, std::uint8_t* target, int width) {
    int x = 0;
    for (; x + block::kWidePixels <= width; x += block::kWidePixels, source += 3 * block::kWidePixels,
                                            target += 3 * block::kWidePixels) {
        const __m512i chunks[3] = {_mm512_loadu_si512(source), _mm512_loadu_si512(source + 64),
                                   _mm512_loadu_si512(source + 128)};
        const __m512i accepted = _mm512_movm_epi8(settleWide(wideVerdict(block::channelsIcl(chunks)), source));
        for (int k = 0; k < 3; ++k) {
            // chunk | ~accepted, bit by bit; the chunk read again rather than kept across the settling
            const __m512i kept = block::spreadChunkIcl(accepted, k);
            const __m512i chunk = _mm512_loadu_si512(source + 64 * k);
            _mm512_storeu_si512(target + 64 * k, _mm512_ternarylogic_epi32(chunk, kept, kept, 0xF3));
        }
    }
    return x;
}

// The pixels a level's wide blocks take from the left of a row; none at Baseline.
using WideRow = int (*)(const std::uint8_t*, std::uint8_t*, int);
int noWideRow(const std::uint8_t*, std::uint8_t*, int) { return 0; }

// Each pixel ends as the source pixel where accepted and white elsewhere: the wide blocks, then
// the 16-pixel blocks and the scalar form.
template <BlockVerdict (*blockVerdict)(const block::Channels&), bool (*accepts)(int, int, int), WideRow wideRow>
void segmentRow(const std::uint8_t* source, std::uint8_t* target, int width) {
    int x = wideRow(source, target, width);
    source += 3 * x;
    target += 3 * x;
    for (; x + block::kPixels <= width; x += block::kPixels, source += 3 * block::kPixels, target += 3 * block::kPixels) {
        const __m128i accepted = settle(blockVerdict(block::load(source)), source);
        for (int part = 0; part < 3; ++part) {
            const __m128i white = _mm_andnot_si128(block::spread(accepted, part), _mm_set1_epi8(-1));
            block::storePart(target, part, _mm_or_si128(block::loadPart(source, part), white));
        }
    }
    for (; x < width; ++x, source += 3, target += 3) {
        if (accepts(source[2], source[1], source[0])) std::memcpy(target, source, 3);
        else std::memset(target, 0xFF, 3);
    }
}

using SegmentRowKernel = void (*)(const std::uint8_t*, std::uint8_t*, int);

constexpr KernelTable<SegmentRowKernel> kHsvRow{
    {SimdLevel::Baseline, segmentRow<hsvBlock, hsvFast, noWideRow>},
    {SimdLevel::Avx2, segmentRow<hsvBlock, hsvFast, segmentRowAvx2<hsvPair>>},
    {SimdLevel::Avx512, segmentRow<hsvBlock, hsvFast, segmentRowAvx512<hsvWide>>},
    {SimdLevel::Avx512Icl, segmentRow<hsvBlock, hsvFast, segmentRowAvx512Icl<hsvWide>>}};

constexpr KernelTable<SegmentRowKernel> kYcbcrRow{
    {SimdLevel::Baseline, segmentRow<ycbcrBlock, ycbcrFast, noWideRow>},
    {SimdLevel::Avx2, segmentRow<ycbcrBlock, ycbcrFast, segmentRowAvx2<ycbcrPair>>},
    {SimdLevel::Avx512, segmentRow<ycbcrBlock, ycbcrFast, segmentRowAvx512<ycbcrWide>>},
    {SimdLevel::Avx512Icl, segmentRow<ycbcrBlock, ycbcrFast, segmentRowAvx512Icl<ycbcrWideIcl>>}};

}  // namespace

SimdLevels skinSimdLevels() { return kHsvRow.levels() | kYcbcrRow.levels(); }

bool hsvSkin(int red, int green, int blue) { return hsvFast(red, green, blue); }

bool ycbcrSkin(int red, int green, int blue) { return ycbcrFast(red, green, blue); }

// Clearing and copying meet in one pass: each pixel of the overlap ends white or as the source
// pixel, and nothing outside the overlap is written.
void segmentSkin(const Bitmap& source, Bitmap& target, SkinRule rule) {
    const int width = std::min(source.width(), target.width());
    const int height = std::min(source.height(), target.height());
    const SegmentRowKernel row = (rule == SkinRule::Hsv ? kHsvRow : kYcbcrRow).chosen();
    for (int y = 0; y < height; ++y) row(source.row(y), target.row(y), width);
}

}  // namespace mien
