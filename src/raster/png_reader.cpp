// PNG through libspng: rows decoded one at a time into the bitmap (an interlaced picture whole,
// as its passes fill every row more than once), transparency composited over white.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <spng.h>

#include "raster/failure.h"
#include "raster/photo_readers.h"

namespace mien {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct FreeContext {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, FreeContext>;

void check(int error) {
    if (error == 0) return;
    if (error == SPNG_EMEM) throw std::bad_alloc();
    if (error == SPNG_IO_EOF || error == SPNG_EOF) throw Failure(kFileEndsEarly);
    throw Failure(spng_strerror(error));
}

// How the decoded rows come and how a row of them becomes a bitmap row.
enum class Samples { Rgb8, Rgba8, Rgba16 };

int formatOf(Samples samples) {
    switch (samples) {
        case Samples::Rgb8: return SPNG_FMT_RGB8;
        case Samples::Rgba8: return SPNG_FMT_RGBA8;
        case Samples::Rgba16: return SPNG_FMT_RGBA16;
    }
    return SPNG_FMT_RGB8;
}

std::size_t bytesPerPixel(Samples samples) {
    return samples == Samples::Rgb8 ? 3 : samples == Samples::Rgba8 ? 4 : 8;
}

Samples samplesOf(spng_ctx* context, const spng_ihdr& header) {
    if (header.bit_depth == 16) return Samples::Rgba16;
    spng_trns transparency;
    const bool hasAlpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                          header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                          spng_get_trns(context, &transparency) == 0;
    return hasAlpha ? Samples::Rgba8 : Samples::Rgb8;
}

// A 16-bit level to the nearest 8-bit one (x / 257 rounded).
std::uint8_t level8(std::uint16_t level) { return std::uint8_t((level - (level >> 8) + 0x80) >> 8); }

// A channel blended over white by its alpha, rounded to the nearest byte.
std::uint8_t overWhite(int channel, int alpha) {
    return std::uint8_t((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

void putRgbRow(const std::uint8_t* from, std::uint8_t* to, int width) {
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
        const std::uint8_t red = from[0];
        to[1] = from[1];
        to[0] = from[2];
        to[2] = red;
    }
}

void putRgba8Row(const std::uint8_t* from, std::uint8_t* to, int width) {
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        const int alpha = from[3];
        to[0] = overWhite(from[2], alpha);
        to[1] = overWhite(from[1], alpha);
        to[2] = overWhite(from[0], alpha);
    }
}

void putRgba16Row(const std::uint8_t* bytes, std::uint8_t* to, int width) {
    for (int x = 0; x < width; ++x, bytes += 8, to += 3) {
        std::uint16_t from[4];
        std::memcpy(from, bytes, sizeof from);
        const int alpha = level8(from[3]);
        to[0] = overWhite(level8(from[2]), alpha);
        to[1] = overWhite(level8(from[1]), alpha);
        to[2] = overWhite(level8(from[0]), alpha);
    }
}

void putRow(Samples samples, const std::uint8_t* from, std::uint8_t* to, int width) {
    switch (samples) {
        case Samples::Rgb8: return putRgbRow(from, to, width);
        case Samples::Rgba8: return putRgba8Row(from, to, width);
        case Samples::Rgba16: return putRgba16Row(from, to, width);
    }
}

// Row by row: an opaque 8-bit row is decoded into the bitmap's own row and put in order there.
void decodeRows(spng_ctx* context, Samples samples, Bitmap& bitmap) {
    check(spng_decode_image(context, nullptr, 0, formatOf(samples), SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    const std::size_t rowBytes = std::size_t(bitmap.width()) * bytesPerPixel(samples);
    std::vector<std::uint8_t> decoded(samples == Samples::Rgb8 ? 0 : rowBytes);
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* row = samples == Samples::Rgb8 ? bitmap.row(y) : decoded.data();
        const int error = spng_decode_row(context, row, rowBytes);
        if (error != SPNG_EOI || y != bitmap.height() - 1) check(error);
        putRow(samples, row, bitmap.row(y), bitmap.width());
    }
}

void decodeWhole(spng_ctx* context, Samples samples, Bitmap& bitmap) {
    std::size_t bytes = 0;
    check(spng_decoded_image_size(context, formatOf(samples), &bytes));
    std::vector<std::uint8_t> decoded(bytes);
    check(spng_decode_image(context, decoded.data(), bytes, formatOf(samples), SPNG_DECODE_TRNS));
    const std::size_t rowBytes = bytes / std::size_t(bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        putRow(samples, decoded.data() + std::size_t(y) * rowBytes, bitmap.row(y), bitmap.width());
}

}  // namespace

bool isPng(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

Bitmap decodePng(const std::uint8_t* data, std::size_t size) {
    const Context context(spng_ctx_new(0));
    if (!context) throw std::bad_alloc();
    // As other readers do, a damaged ancillary chunk is passed over; a damaged critical one is not.
    check(spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD));
    check(spng_set_png_buffer(context.get(), data, size));
    spng_ihdr header;
    check(spng_get_ihdr(context.get(), &header));
    const std::string overCap = overPixelCap(header.width, header.height);
    if (!overCap.empty()) throw Failure(overCap);
    const Samples samples = samplesOf(context.get(), header);
    Bitmap bitmap = Bitmap::forOverwrite(int(header.width), int(header.height));
    if (header.interlace_method == SPNG_INTERLACE_NONE)
        decodeRows(context.get(), samples, bitmap);
    else
        decodeWhole(context.get(), samples, bitmap);
    return bitmap;
}

}  // namespace mien
