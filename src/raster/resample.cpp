// Working-frame resampling. Every frame pixel is the extended-precision blend of the routine's
// definition (blendExact). To be quick about it:
// - where one of the two fractions is 0 the blend is exact and is worked out in integers;
// - elsewhere each pixel is first estimated in single precision, and only where the estimate
//   comes too close to an integer to tell how the extended-precision value truncates is the
//   pixel settled another way: by the exact value of the blend in integer arithmetic, and where
//   even that is too close, by the extended-precision blend itself.
#include "raster/resample.h"

#include <smmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/convert.h"

namespace mien {

namespace {

constexpr int kFixedBits = 52;

// Where one frame column (or row) falls in the source: the integer part, the fraction and its
// complement in the extended precision the blend uses, both in single precision for the
// estimate, and the fraction as a multiple of 2^-52 when it is one.
struct Tap {
    int index;
    long double frac;
    long double rest;  // 1 - frac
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
    const long double rest = 1.0L - static_cast<long double>(frac);
    Tap tap{index, frac, rest, float(frac), float(rest), frac >= 0 && frac < 1, false, 0};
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

// The frame pixel as the routine defines it: four canvas pixel reads, weights formed and applied
// in extended precision in the stated grouping, terms added left to right, truncated, stored.
void blendExact(const Bitmap& source, const Tap& column, const Tap& row, std::uint8_t* out) {
    const TColor q00 = source.pixel(column.index, row.index);
    const TColor q10 = source.pixel(column.index + 1, row.index);
    const TColor q01 = source.pixel(column.index, row.index + 1);
    const TColor q11 = source.pixel(column.index + 1, row.index + 1);
    const long double w00 = column.rest * row.rest;
    const long double w10 = row.rest * column.frac;
    const long double w01 = column.rest * row.frac;
    const long double w11 = column.frac * row.frac;
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 8 * channel;  // red, green, blue
        const long double value = w00 * ((q00 >> shift) & 0xFF) + w10 * ((q10 >> shift) & 0xFF) +
                                  w01 * ((q01 >> shift) & 0xFF) + w11 * ((q11 >> shift) & 0xFF);
        out[2 - channel] = storeByte(truncToInt32(value));
    }
}

// One channel of blendExact from values already read, for fractions in [0, 1), where the value
// lies in [0, 256) and a plain truncation is the truncating conversion.
std::uint8_t blendChannelExact(const Tap& column, const Tap& row, int c00, int c10, int c01, int c11) {
    const long double w00 = column.rest * row.rest;
    const long double w10 = row.rest * column.frac;
    const long double w01 = column.rest * row.frac;
    const long double w11 = column.frac * row.frac;
    const long double value = w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11;
    return std::uint8_t(static_cast<std::int64_t>(value));
}

// The product of the two fixed-point fractions, Kx Ky < 2^104, as high * 2^52 + low.
struct FractionProduct {
    std::int64_t high;
    std::int64_t low;  // 0 <= low < 2^52

    FractionProduct(std::int64_t kx, std::int64_t ky) {
        const unsigned __int128 product = static_cast<unsigned __int128>(kx) * static_cast<unsigned __int128>(ky);
        high = std::int64_t(product >> kFixedBits);
        low = std::int64_t(product & ((std::uint64_t(1) << kFixedBits) - 1));
    }
};

// The truncated blend of a channel whose value lies within a hair of the integer n, for
// fractions that are multiples of 2^-52 (dx = Kx 2^-52, dy = Ky 2^-52), or -1 when this cannot
// tell. With exact real weights the blend is
//   T = c00 + dx (c10 - c00) + dy (c01 - c00) + dx dy (c11 - c10 - c01 + c00),
// so that 2^104 (T - n) = 2^52 A + B with the integers
//   A = 2^52 (c00 - n) + Kx (c10 - c00) + Ky (c01 - c00) + high (c11 - c10 - c01 + c00)
//   B = low (c11 - c10 - c01 + c00),
// below 1275 * 2^52 and 510 * 2^52 in magnitude, and 2^104 (T - n) = 2^52 Q + R with
// Q = A + floor(B / 2^52) and 0 <= R < 2^52.
// The extended-precision blend starts from exact complements (1 - dx has at most 53 significant
// bits) and rounds five times on the way to any term of a sum of non-negative terms below 256,
// so it lies within 2^-53 of T. Hence T - n >= 2^-52 (Q >= 1) gives n, and T - n <= -2^-52
// (Q <= -2, or Q = -1 with R = 0) gives n - 1. When T is n exactly and one fraction is 0, the
// weights are exact, the products fit 64 bits and the sum is exactly n.
int settleNearInteger(std::int64_t kx, std::int64_t ky, const FractionProduct& kxky, int c00, int c10, int c01,
                      int c11, int n) {
    const std::int64_t cross = c11 - c10 - c01 + c00;
    const std::int64_t a = (std::int64_t(c00 - n) << kFixedBits) + kx * (c10 - c00) + ky * (c01 - c00) +
                           kxky.high * cross;
    const std::int64_t b = kxky.low * cross;
    const std::int64_t q = a + (b >> kFixedBits);  // arithmetic shift: floor division
    const std::int64_t r = b & ((std::int64_t(1) << kFixedBits) - 1);
    // Bitwise rather than short-circuit: the outcome is data-dependent and mostly decided.
    const bool exactSum = (q == 0) & (r == 0) & ((kx == 0) | (ky == 0));
    const bool tooClose = ((q == 0) | ((q == -1) & (r != 0))) & !exactSum;
    return tooClose ? -1 : n - int(q < 0);
}

// The estimate: the blend in single precision, four lanes (blue, green, red and a spare), first
// along the two rows, then between them. Each term goes through at most six single-precision
// roundings (the two weights, two products, two sums), so the estimate lies within
// 6.01 * 2^-24 * 255 < 1e-4 of the exact blend, and the extended-precision value within 1e-16 of
// that. When no integer lies within kMargin of the estimate, its integer part is the pixel.
const __m128 kMargin = _mm_set1_ps(1.0f / 4096);

__m128 channelsAt(const std::uint8_t* pixel) {
    std::int32_t bytes;
    std::memcpy(&bytes, pixel, sizeof bytes);  // blue, green, red and the next pixel's blue
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

// Stores the estimate's integer parts, rounding undecided channels up to the integer they come
// close to, and returns the undecided channels (bit 0 blue, 1 green, 2 red). Four bytes are
// stored: the fourth lands on the next pixel, which is written later.
int blendQuick(__m128 columnRest, __m128 columnFrac, __m128 rowRest, __m128 rowFrac, const std::uint8_t* p00,
               const std::uint8_t* p10, const std::uint8_t* p01, const std::uint8_t* p11, std::uint8_t* out) {
    const __m128 upper = _mm_add_ps(_mm_mul_ps(columnRest, channelsAt(p00)), _mm_mul_ps(columnFrac, channelsAt(p10)));
    const __m128 lower = _mm_add_ps(_mm_mul_ps(columnRest, channelsAt(p01)), _mm_mul_ps(columnFrac, channelsAt(p11)));
    const __m128 sum = _mm_add_ps(_mm_mul_ps(rowRest, upper), _mm_mul_ps(rowFrac, lower));
    const __m128i low = _mm_cvttps_epi32(_mm_sub_ps(sum, kMargin));
    const __m128i high = _mm_cvttps_epi32(_mm_add_ps(sum, kMargin));
    const __m128i words = _mm_packus_epi32(high, high);
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out, &bytes, sizeof bytes);
    return ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high))) & 0x7;
}

// A frame column whose two source columns can be read straight from a row, four bytes at a
// time (the fourth byte is the next pixel's, hence the room kept before the row's end), and
// whose pixel can be stored four bytes at a time (not the last column).
struct QuickColumn {
    int x;
    std::size_t offset0, offset1;
    __m128 rest;  // 1 - frac in every lane
    __m128 frac;
    bool fixedPoint;
    std::int64_t fixedFrac;
};

// Frame columns split into those read straight from the rows (by the estimate, or, with a
// fraction of 0, along the column only) and the rest (near the right edge, outside the source,
// or with a fraction outside [0, 1)), which go the exact way.
struct ColumnPlan {
    std::vector<QuickColumn> quick;
    std::vector<QuickColumn> straight;  // fraction 0
    std::vector<int> exact;
};

ColumnPlan planColumns(const std::vector<Tap>& columns, int readableWidth) {
    ColumnPlan plan;
    for (int x = 0; x < int(columns.size()); ++x) {
        const Tap& c = columns[std::size_t(x)];
        const bool lastColumn = x + 1 == int(columns.size());
        if (!c.unitFraction || lastColumn || c.index < 0 || std::int64_t(c.index) + 2 >= readableWidth) {
            plan.exact.push_back(x);
            continue;
        }
        const QuickColumn quick{x, std::size_t(c.index) * 3, std::size_t(c.index + 1) * 3, _mm_set1_ps(c.restSingle),
                                _mm_set1_ps(c.fracSingle), c.fixedPoint, c.fixedFrac};
        (c.frac == 0 ? plan.straight : plan.quick).push_back(quick);
    }
    return plan;
}

// The blend when one of the two fractions is 0 and the other is K 2^-52: the weights are 1 - K 2^-52
// and K 2^-52 (or 0), both products need at most 61 significant bits and the value, below 256,
// at most 60, so the extended-precision blend is exact and truncates to
// c0 + floor(K (c1 - c0) / 2^52), computed here in integers.
void blendOneWay(std::int64_t k, const std::uint8_t* p0, const std::uint8_t* p1, std::uint8_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = std::uint8_t(p0[i] + ((k * (p1[i] - p0[i])) >> kFixedBits));
}

void blendChannelsExact(const Tap& column, const Tap& row, const std::uint8_t* p00, const std::uint8_t* p10,
                        const std::uint8_t* p01, const std::uint8_t* p11, std::uint8_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = blendChannelExact(column, row, p00[i], p10[i], p01[i], p11[i]);
}

// A frame row whose fraction is 0: each pixel blends two pixels of its upper source row.
void blendRowAlongRow(const std::vector<QuickColumn>& plan, const std::vector<Tap>& columns, const Tap& row,
                      const std::uint8_t* upper, std::uint8_t* out) {
    for (const QuickColumn& c : plan) {
        std::uint8_t* pixel = out + std::size_t(c.x) * 3;
        if (c.fixedPoint) blendOneWay(c.fixedFrac, upper + c.offset0, upper + c.offset1, pixel);
        else blendChannelsExact(columns[std::size_t(c.x)], row, upper + c.offset0, upper + c.offset1, upper, upper, pixel);
    }
}

// A quick column of the current row whose estimate left channels undecided.
struct Undecided {
    int column;    // index into the plan's quick columns
    int channels;  // bit 0 blue, 1 green, 2 red
};

// Settles the undecided channels of one pixel; `out` holds, for each, the integer its estimate
// came close to.
void settle(const Tap& column, const Tap& row, const std::uint8_t* p00, const std::uint8_t* p10,
            const std::uint8_t* p01, const std::uint8_t* p11, int channels, std::uint8_t* out) {
    if (!(column.fixedPoint && row.fixedPoint)) {
        for (int i = 0; i < 3; ++i)
            if (channels >> i & 1) out[i] = blendChannelExact(column, row, p00[i], p10[i], p01[i], p11[i]);
        return;
    }
    const FractionProduct kxky(column.fixedFrac, row.fixedFrac);
    for (; channels != 0; channels &= channels - 1) {
        const int i = __builtin_ctz(unsigned(channels));
        const int settled =
            settleNearInteger(column.fixedFrac, row.fixedFrac, kxky, p00[i], p10[i], p01[i], p11[i], out[i]);
        out[i] = settled >= 0 ? std::uint8_t(settled) : blendChannelExact(column, row, p00[i], p10[i], p01[i], p11[i]);
    }
}

// One frame row whose fraction lies in [0, 1), from its two source rows.
void blendRow(const ColumnPlan& plan, const std::vector<Tap>& columns, const Tap& row, const std::uint8_t* upper,
              const std::uint8_t* lower, std::uint8_t* out, std::vector<Undecided>& undecided) {
    const __m128 rowRest = _mm_set1_ps(row.restSingle), rowFrac = _mm_set1_ps(row.fracSingle);
    // Sizes and element pointers held in locals: the byte stores below may alias anything, so
    // the compiler would otherwise reload them for every pixel.
    const QuickColumn* quick = plan.quick.data();
    const int quickCount = int(plan.quick.size());
    Undecided* pending = undecided.data();
    std::size_t count = 0;
    for (int i = 0; i < quickCount; ++i) {
        const QuickColumn& c = quick[i];
        const int channels = blendQuick(c.rest, c.frac, rowRest, rowFrac, upper + c.offset0, upper + c.offset1,
                                        lower + c.offset0, lower + c.offset1, out + std::size_t(c.x) * 3);
        pending[count] = {i, channels};
        count += channels != 0;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const QuickColumn& c = quick[pending[k].column];
        settle(columns[std::size_t(c.x)], row, upper + c.offset0, upper + c.offset1, lower + c.offset0,
               lower + c.offset1, pending[k].channels, out + std::size_t(c.x) * 3);
    }
    // Columns with fraction 0 blend along the column only; written after the estimates, whose
    // four-byte stores may reach into them.
    for (const QuickColumn& c : plan.straight) {
        std::uint8_t* pixel = out + std::size_t(c.x) * 3;
        if (row.fixedPoint) blendOneWay(row.fixedFrac, upper + c.offset0, lower + c.offset0, pixel);
        else blendChannelsExact(columns[std::size_t(c.x)], row, upper + c.offset0, upper, lower + c.offset0, lower, pixel);
    }
}

}  // namespace

std::optional<Bitmap> ResampleToFrame(const Bitmap& source, int sourceWidth, int sourceHeight,
                                      int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return std::nullopt;
    Bitmap frame(targetWidth, targetHeight);
    const std::vector<Tap> columns = tapsFor(sourceWidth, targetWidth);
    const std::vector<Tap> rows = tapsFor(sourceHeight, targetHeight);
    // Only the pixels the source really has are read directly; anything the caller's size names
    // beyond them reads as white.
    const ColumnPlan plan = planColumns(columns, source.width());
    const std::vector<std::uint8_t> whiteRow(std::size_t(std::max(source.width(), 0)) * 3 + 4, 0xFF);
    const auto sourceRow = [&](std::int64_t y) {
        return y >= 0 && y < source.height() ? source.row(int(y)) : whiteRow.data();
    };
    std::vector<Undecided> undecided(plan.quick.size());
    for (int y = 0; y < targetHeight; ++y) {
        const Tap& r = rows[std::size_t(y)];
        std::uint8_t* out = frame.row(y);
        if (r.unitFraction && r.frac == 0) {
            const std::uint8_t* upper = sourceRow(r.index);
            blendRowAlongRow(plan.quick, columns, r, upper, out);
            blendRowAlongRow(plan.straight, columns, r, upper, out);
        } else if (r.unitFraction) {
            blendRow(plan, columns, r, sourceRow(r.index), sourceRow(std::int64_t(r.index) + 1), out, undecided);
        } else {
            for (const auto* group : {&plan.quick, &plan.straight})
                for (const QuickColumn& c : *group)
                    blendExact(source, columns[std::size_t(c.x)], r, out + std::size_t(c.x) * 3);
        }
        for (int x : plan.exact) blendExact(source, columns[std::size_t(x)], r, out + std::size_t(x) * 3);
    }
    return frame;
}

}  // namespace mien
