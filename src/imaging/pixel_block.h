#pragma once
// Sixteen 24-bit pixels at a time: the three channels apart, and one byte per pixel spread back
// over the three bytes of each pixel.
#include <array>
#include <cstdint>

#include "raster/simd.h"

namespace mien::block {

inline constexpr int kPixels = 16;

struct Channels {
    __m128i blue, green, red;
};

namespace detail {

constexpr std::array<std::int8_t, 16> channelMask(int channel, int part) {
    std::array<std::int8_t, 16> mask{};
    for (int i = 0; i < 16; ++i) {
        const int offset = 3 * i + channel - 16 * part;
        mask[i] = std::int8_t(offset >= 0 && offset < 16 ? offset : -1);
    }
    return mask;
}

constexpr std::array<std::int8_t, 16> spreadMask(int part) {
    std::array<std::int8_t, 16> mask{};
    for (int i = 0; i < 16; ++i) mask[i] = std::int8_t((16 * part + i) / 3);
    return mask;
}

inline constexpr std::array<std::int8_t, 16> kChannelMasks[3][3] = {
    {channelMask(0, 0), channelMask(0, 1), channelMask(0, 2)},
    {channelMask(1, 0), channelMask(1, 1), channelMask(1, 2)},
    {channelMask(2, 0), channelMask(2, 1), channelMask(2, 2)},
};
inline constexpr std::array<std::int8_t, 16> kSpreadMasks[3] = {spreadMask(0), spreadMask(1), spreadMask(2)};

inline __m128i mask(const std::array<std::int8_t, 16>& bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

inline __m128i gather(const __m128i parts[3], int channel) {
    const auto& masks = kChannelMasks[channel];
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(parts[0], mask(masks[0])), _mm_shuffle_epi8(parts[1], mask(masks[1]))),
                        _mm_shuffle_epi8(parts[2], mask(masks[2])));
}

}  // namespace detail

// The 48 bytes at bgr, 16 pixels of blue, green, red.
inline __m128i loadPart(const std::uint8_t* bgr, int part) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 16 * part));
}

inline Channels load(const std::uint8_t* bgr) {
    const __m128i parts[3] = {loadPart(bgr, 0), loadPart(bgr, 1), loadPart(bgr, 2)};
    return {detail::gather(parts, 0), detail::gather(parts, 1), detail::gather(parts, 2)};
}

// Bytes 16 * part .. 16 * part + 15 of the 48 bytes that repeat each of the 16 values 3 times.
inline __m128i spread(__m128i values, int part) {
    return _mm_shuffle_epi8(values, detail::mask(detail::kSpreadMasks[part]));
}

inline void storePart(std::uint8_t* bgr, int part, __m128i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 16 * part), bytes);
}

// Thirty-two pixels at a time with AVX2: two blocks of 16, block k in 128-bit lane k, so that
// every step above works lane by lane and byte i of a lane-wise result belongs to pixel i.
inline constexpr int kPairPixels = 32;

struct PairParts {
    __m256i part[3];  // lane k holds bytes 16 * part .. 16 * part + 15 of block k
};

struct PairChannels {
    __m256i blue, green, red;
};

MIEN_AVX2 inline PairParts loadPair(const std::uint8_t* bgr) {
    PairParts pair;
    for (int p = 0; p < 3; ++p)
        pair.part[p] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(bgr + 48 + 16 * p),
                                           reinterpret_cast<const __m128i*>(bgr + 16 * p));
    return pair;
}

MIEN_AVX2 inline void storePairPart(std::uint8_t* bgr, int part, __m256i bytes) {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(bgr + 48 + 16 * part), reinterpret_cast<__m128i*>(bgr + 16 * part),
                         bytes);
}

MIEN_AVX2 inline __m256i pairMask(const std::array<std::int8_t, 16>& bytes) {
    return _mm256_broadcastsi128_si256(detail::mask(bytes));
}

MIEN_AVX2 inline PairChannels channels(const PairParts& pair) {
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) {
        const auto& masks = detail::kChannelMasks[c];
        channel[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(pair.part[0], pairMask(masks[0])),
                                                     _mm256_shuffle_epi8(pair.part[1], pairMask(masks[1]))),
                                     _mm256_shuffle_epi8(pair.part[2], pairMask(masks[2])));
    }
    return {channel[0], channel[1], channel[2]};
}

MIEN_AVX2 inline __m256i spreadPair(__m256i values, int part) {
    return _mm256_shuffle_epi8(values, pairMask(detail::kSpreadMasks[part]));
}

// Sixty-four pixels at a time with AVX-512: four blocks of 16, block k in 128-bit lane k, as
// with pairs above.
inline constexpr int kWidePixels = 64;

struct WideParts {
    __m512i part[3];  // lane k holds bytes 16 * part .. 16 * part + 15 of block k
};

namespace detail {

// Chunk c of the 192 bytes is bytes 16 c .. 16 c + 15; block k, part p is chunk 3 k + p. Each
// regrouping takes two two-source permutes of 64-bit halves (index 8 and up: second source).
MIEN_AVX512 inline __m512i regroup(__m512i first, __m512i second, __m512i third, const long long (&step)[2][8]) {
    const __m512i firstTwo = _mm512_permutex2var_epi64(first, _mm512_loadu_si512(step[0]), second);
    return _mm512_permutex2var_epi64(firstTwo, _mm512_loadu_si512(step[1]), third);
}

// Parts from chunks: part 0 = chunks 0 3 6 9, part 1 = 1 4 7 10, part 2 = 2 5 8 11.
inline constexpr long long kToParts[3][2][8] = {
    {{0, 1, 6, 7, 12, 13, 0, 1}, {0, 1, 2, 3, 4, 5, 10, 11}},
    {{2, 3, 8, 9, 14, 15, 0, 1}, {0, 1, 2, 3, 4, 5, 12, 13}},
    {{4, 5, 10, 11, 0, 1, 0, 1}, {0, 1, 2, 3, 8, 9, 14, 15}},
};
// Chunks from parts: bytes 0..63 = lanes 0 of parts 0 1 2 and lane 1 of part 0, and so on.
inline constexpr long long kToChunks[3][2][8] = {
    {{0, 1, 8, 9, 0, 1, 2, 3}, {0, 1, 2, 3, 8, 9, 6, 7}},
    {{10, 11, 0, 1, 4, 5, 12, 13}, {0, 1, 10, 11, 4, 5, 6, 7}},
    {{0, 1, 6, 7, 14, 15, 0, 1}, {12, 13, 2, 3, 4, 5, 14, 15}},
};

MIEN_AVX512 inline __m512i broadcastMask(const std::array<std::int8_t, 16>& bytes) {
    return _mm512_broadcast_i32x4(mask(bytes));
}

}  // namespace detail

MIEN_AVX512 inline WideParts loadWide(const std::uint8_t* bgr) {
    const __m512i chunks[3] = {_mm512_loadu_si512(bgr), _mm512_loadu_si512(bgr + 64), _mm512_loadu_si512(bgr + 128)};
    WideParts wide;
    for (int p = 0; p < 3; ++p) wide.part[p] = detail::regroup(chunks[0], chunks[1], chunks[2], detail::kToParts[p]);
    return wide;
}

MIEN_AVX512 inline void storeWide(std::uint8_t* bgr, const WideParts& wide) {
    for (int c = 0; c < 3; ++c)
        _mm512_storeu_si512(bgr + 64 * c, detail::regroup(wide.part[0], wide.part[1], wide.part[2], detail::kToChunks[c]));
}

struct WideChannels {
    __m512i blue, green, red;
};

MIEN_AVX512 inline __m512i gatherWide(const WideParts& wide, int channel) {
    const auto& masks = detail::kChannelMasks[channel];
    return _mm512_or_si512(_mm512_or_si512(_mm512_shuffle_epi8(wide.part[0], detail::broadcastMask(masks[0])),
                                           _mm512_shuffle_epi8(wide.part[1], detail::broadcastMask(masks[1]))),
                           _mm512_shuffle_epi8(wide.part[2], detail::broadcastMask(masks[2])));
}

MIEN_AVX512 inline WideChannels channels(const WideParts& wide) {
    return {gatherWide(wide, 0), gatherWide(wide, 1), gatherWide(wide, 2)};
}

// With byte permutes (VBMI) the channels come straight from the 192 bytes of 64 pixels, pixel i
// in byte i: byte i of channel c is byte 3 i + c, taken from the first two chunks by one
// two-source permute and, where it lies in the third, by a masked one.
namespace detail {

struct ChannelPicks {
    std::array<std::array<std::uint8_t, 64>, 3> index;
    std::array<std::uint64_t, 3> fromThird;
};

constexpr ChannelPicks channelPicks() {
    ChannelPicks picks{};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 64; ++i) {
            const int position = 3 * i + c;
            picks.index[c][i] = std::uint8_t(position % 128);
            if (position >= 128) picks.fromThird[c] |= std::uint64_t(1) << i;
        }
    return picks;
}

// Byte j of chunk k repeats byte (64 k + j) / 3 of a value per pixel.
constexpr std::array<std::array<std::uint8_t, 64>, 3> chunkSpreads() {
    std::array<std::array<std::uint8_t, 64>, 3> spreads{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 64; ++j) spreads[k][j] = std::uint8_t((64 * k + j) / 3);
    return spreads;
}

inline constexpr ChannelPicks kChannelPicks = channelPicks();
inline constexpr std::array<std::array<std::uint8_t, 64>, 3> kChunkSpreads = chunkSpreads();

}  // namespace detail

MIEN_AVX512ICL inline WideChannels channelsIcl(const __m512i (&chunks)[3]) {
    __m512i channel[3];
    for (int c = 0; c < 3; ++c) {
        const __m512i index = _mm512_loadu_si512(detail::kChannelPicks.index[c].data());
        const __m512i firstTwo = _mm512_permutex2var_epi8(chunks[0], index, chunks[1]);
        channel[c] = _mm512_mask_permutexvar_epi8(firstTwo, detail::kChannelPicks.fromThird[c], index, chunks[2]);
    }
    return {channel[0], channel[1], channel[2]};
}

// Chunk k of the 192 bytes that repeat each of 64 values (one per pixel, in order) 3 times.
MIEN_AVX512ICL inline __m512i spreadChunkIcl(__m512i values, int chunk) {
    return _mm512_permutexvar_epi8(_mm512_loadu_si512(detail::kChunkSpreads[chunk].data()), values);
}

MIEN_AVX512 inline __m512i spreadWide(__m512i values, int part) {
    return _mm512_shuffle_epi8(values, detail::broadcastMask(detail::kSpreadMasks[part]));
}

MIEN_AVX512 inline int spreadRowAvx512(const std::uint8_t* levels, int width, std::uint8_t* pixel) {
    int x = 0;
    for (; x + kWidePixels <= width; x += kWidePixels, pixel += 3 * kWidePixels) {
        const __m512i sixtyFour = _mm512_loadu_si512(levels + x);
        WideParts spread;
        for (int part = 0; part < 3; ++part) spread.part[part] = spreadWide(sixtyFour, part);
        storeWide(pixel, spread);
    }
    return x;
}

// Streamed stores (which need the row on a 16-byte boundary) skip reading each line before
// filling it.
template <bool kStreamed>
MIEN_AVX2 inline int spreadRowAvx2(const std::uint8_t* levels, int width, std::uint8_t* pixel) {
    int x = 0;
    for (; x + kPairPixels <= width; x += kPairPixels, pixel += 3 * kPairPixels) {
        const __m256i thirtyTwo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + x));
        for (int part = 0; part < 3; ++part) {
            const __m256i bytes = spreadPair(thirtyTwo, part);
            if constexpr (kStreamed) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(pixel + 16 * part), _mm256_castsi256_si128(bytes));
                _mm_stream_si128(reinterpret_cast<__m128i*>(pixel + 48 + 16 * part), _mm256_extracti128_si256(bytes, 1));
            } else {
                storePairPart(pixel, part, bytes);
            }
        }
    }
    return x;
}

// The pixels a level's wide blocks spread from the left of a row; none at Baseline.
using WideSpread = int (*)(const std::uint8_t*, int, std::uint8_t*);
inline int noWideSpread(const std::uint8_t*, int, std::uint8_t*) { return 0; }

template <WideSpread wideSpread>
void spreadRowAt(const std::uint8_t* levels, int width, std::uint8_t* pixel) {
    int x = wideSpread(levels, width, pixel);
    pixel += 3 * x;
    for (; x + kPixels <= width; x += kPixels, pixel += 3 * kPixels) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
        for (int part = 0; part < 3; ++part) storePart(pixel, part, spread(sixteen, part));
    }
    for (; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = levels[x];
}

using SpreadRowKernel = void (*)(const std::uint8_t*, int, std::uint8_t*);
inline constexpr KernelTable<SpreadRowKernel> kSpreadRow{{SimdLevel::Baseline, spreadRowAt<noWideSpread>},
                                                         {SimdLevel::Avx2, spreadRowAt<spreadRowAvx2<false>>},
                                                         {SimdLevel::Avx512, spreadRowAt<spreadRowAvx512>}};
// Streamed past the caches at the AVX2 level (the AVX-512 level gains nothing from it).
inline constexpr KernelTable<SpreadRowKernel> kStreamedSpreadRow{{SimdLevel::Baseline, spreadRowAt<noWideSpread>},
                                                                 {SimdLevel::Avx2, spreadRowAt<spreadRowAvx2<true>>},
                                                                 {SimdLevel::Avx512, spreadRowAt<spreadRowAvx512>}};

// A row of grey pixels from one level per pixel. A row that is not read again soon may be
// `streamed` past the caches (on a 16-byte boundary); the caller then fences the stores before
// handing the pixels on.
inline void spreadRow(const std::uint8_t* levels, int width, std::uint8_t* pixel, bool streamed = false) {
    const bool streams = streamed && reinterpret_cast<std::uintptr_t>(pixel) % 16 == 0;
    (streams ? kStreamedSpreadRow : kSpreadRow).chosen()(levels, width, pixel);
}

inline SimdLevels spreadRowLevels() { return kSpreadRow.levels() | kStreamedSpreadRow.levels(); }

}  // namespace mien::block
