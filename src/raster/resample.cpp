#include "raster/resample.h"

#include <cstdint>
#include <vector>

#include "raster/convert.h"
#include "raster/failure.h"

namespace mien {

namespace {

// Where one frame column (or row) falls in the source: the integer part, the fraction and its
// complement, both as the extended-precision values the blend uses.
struct Tap {
    int index;
    long double frac;
    long double rest;  // 1 - frac
};

std::vector<Tap> tapsFor(int sourceSize, int targetSize) {
    const double scale = static_cast<long double>(sourceSize) / targetSize;
    std::vector<Tap> taps(static_cast<std::size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        const double position = static_cast<long double>(i) * scale;
        const int index = truncToInt32(position);
        const double frac = static_cast<long double>(position) - index;
        taps[std::size_t(i)] = {index, frac, 1.0L - static_cast<long double>(frac)};
    }
    return taps;
}

// One source row as seen by the blend: width + 2 pixels of blue, green, red with the readable
// pixels copied in and white everywhere else, so that any column index from -1 to width reads
// without a check. Columns outside that band are looked up through clampColumn.
class PaddedRow {
public:
    explicit PaddedRow(int width) : width_(width), bytes_(std::size_t(width + 2) * 3, 0xFF) {}

    void load(const Bitmap& source, int y) {
        std::fill(bytes_.begin(), bytes_.end(), std::uint8_t(0xFF));
        if (y < 0 || y >= source.height()) return;
        const int readable = std::min(width_, source.width());
        if (readable <= 0) return;
        const std::uint8_t* from = source.row(y);
        std::copy(from, from + std::size_t(readable) * 3, bytes_.begin() + 3);
    }
    // Pointer to the blue byte of column x; x outside -1..width maps onto a white padding pixel.
    const std::uint8_t* at(int x) const {
        const int slot = (x < -1 || x > width_) ? 0 : x + 1;
        return bytes_.data() + std::size_t(slot) * 3;
    }

private:
    int width_;
    std::vector<std::uint8_t> bytes_;
};

std::uint8_t blend(long double w00, long double w10, long double w01, long double w11,
                   std::uint8_t c00, std::uint8_t c10, std::uint8_t c01, std::uint8_t c11) {
    const long double value = w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11;
    return storeByte(truncToInt32(value));
}

}  // namespace

std::optional<Bitmap> ResampleToFrame(const Bitmap& source, int sourceWidth, int sourceHeight,
                                      int targetWidth, int targetHeight, MessageDialog& dialog) {
    if (targetWidth <= 0 || targetHeight <= 0) {
        dialog.showMessage(msg::kInvalidedParameter);
        return std::nullopt;
    }
    Bitmap frame(targetWidth, targetHeight);
    const std::vector<Tap> columns = tapsFor(sourceWidth, targetWidth);
    const std::vector<Tap> rows = tapsFor(sourceHeight, targetHeight);

    // The rows are read over the width the source really has; columns the caller's width names
    // beyond it read as white through the padding.
    const int rowWidth = std::max(source.width(), 0);
    PaddedRow upper(rowWidth), lower(rowWidth);
    int loadedUpper = -2;
    for (int y = 0; y < targetHeight; ++y) {
        const Tap& r = rows[std::size_t(y)];
        if (r.index != loadedUpper) {
            upper.load(source, r.index);
            lower.load(source, r.index + 1);
            loadedUpper = r.index;
        }
        std::uint8_t* out = frame.row(y);
        for (int x = 0; x < targetWidth; ++x, out += 3) {
            const Tap& c = columns[std::size_t(x)];
            const long double w00 = c.rest * r.rest;
            const long double w10 = r.rest * c.frac;
            const long double w01 = c.rest * r.frac;
            const long double w11 = c.frac * r.frac;
            const std::uint8_t* p00 = upper.at(c.index);
            const std::uint8_t* p10 = upper.at(c.index + 1);
            const std::uint8_t* p01 = lower.at(c.index);
            const std::uint8_t* p11 = lower.at(c.index + 1);
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = blend(w00, w10, w01, w11, p00[ch], p10[ch], p01[ch], p11[ch]);
        }
    }
    return frame;
}

}  // namespace mien
