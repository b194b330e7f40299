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

// A row of grey pixels from one level per pixel.
inline void spreadRow(const std::uint8_t* levels, int width, std::uint8_t* pixel) {
    int x = 0;
    for (; x + kPixels <= width; x += kPixels, pixel += 3 * kPixels) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
        for (int part = 0; part < 3; ++part) storePart(pixel, part, spread(sixteen, part));
    }
    for (; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = levels[x];
}

}  // namespace mien::block
