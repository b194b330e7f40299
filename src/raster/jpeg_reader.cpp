// JPEG through libjpeg-turbo, straight into the bitmap's rows as blue, green, red.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "raster/exif_orientation.h"
#include "raster/failure.h"
#include "raster/photo_readers.h"

namespace mien {

namespace {

// What the library reports, kept for after a decode: the message of the error that ended it,
// whether its data stopped short, and the first warning that some of the picture's data was
// missing or unreadable (the library goes on with grey there). Warnings are not printed.
struct ErrorTrap {
    jpeg_error_mgr manager;  // first: the library hands back a pointer to it
    std::jmp_buf jump;
    bool endedEarly;
    bool outOfMemory;
    bool damaged;
    char message[JMSG_LENGTH_MAX];
};

ErrorTrap& trapOf(j_common_ptr info) { return *reinterpret_cast<ErrorTrap*>(info->err); }

[[noreturn]] void leaveDecode(j_common_ptr info) {
    ErrorTrap& trap = trapOf(info);
    trap.outOfMemory = info->err->msg_code == JERR_OUT_OF_MEMORY;
    (*info->err->format_message)(info, trap.message);
    std::longjmp(trap.jump, 1);
}

bool losesPixels(int warning) {
    return warning == JWRN_HIT_MARKER || warning == JWRN_HUFF_BAD_CODE || warning == JWRN_MUST_RESYNC;
}

void noteWarning(j_common_ptr info, int level) {
    if (level >= 0) return;
    ErrorTrap& trap = trapOf(info);
    if (info->err->msg_code == JWRN_JPEG_EOF) trap.endedEarly = true;
    if (losesPixels(info->err->msg_code) && !trap.damaged) {
        trap.damaged = true;
        (*info->err->format_message)(info, trap.message);
    }
}

constexpr unsigned kExifMarker = JPEG_APP0 + 1;
constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// One decode's library state, released however the decode ends.
class Decode {
public:
    Decode() {
        std::memset(&info_, 0, sizeof info_);
        std::memset(&trap_, 0, sizeof trap_);
        info_.err = jpeg_std_error(&trap_.manager);
        trap_.manager.error_exit = leaveDecode;
        trap_.manager.emit_message = noteWarning;
    }
    ~Decode() { jpeg_destroy_decompress(&info_); }
    Decode(const Decode&) = delete;
    Decode& operator=(const Decode&) = delete;

    jpeg_decompress_struct& info() { return info_; }
    const ErrorTrap& trap() const { return trap_; }

    // The steps that may end in the library's error exit: each returns false when one did.
    bool readHeader(const std::uint8_t* data, std::size_t size) {
        if (setjmp(trap_.jump)) return false;
        jpeg_create_decompress(&info_);
        jpeg_mem_src(&info_, data, static_cast<unsigned long>(size));
        jpeg_save_markers(&info_, kExifMarker, 0xFFFF);
        jpeg_read_header(&info_, TRUE);
        return true;
    }

    bool reduceTo(unsigned eighths) {
        if (setjmp(trap_.jump)) return false;
        info_.scale_num = eighths;
        info_.scale_denom = 8;
        jpeg_calc_output_dimensions(&info_);
        return true;
    }

    bool readRows(Bitmap& bitmap) {
        if (setjmp(trap_.jump)) return false;
        info_.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info_);
        constexpr int kRowsAtOnce = 16;
        JSAMPROW rows[kRowsAtOnce];
        while (info_.output_scanline < info_.output_height) {
            const int first = int(info_.output_scanline);
            const int count = std::min(kRowsAtOnce, int(info_.output_height) - first);
            for (int i = 0; i < count; ++i) rows[i] = bitmap.row(first + i);
            jpeg_read_scanlines(&info_, rows, JDIMENSION(count));
        }
        jpeg_finish_decompress(&info_);
        return true;
    }

    // Throws what the ended step met, or the damage a finished one met.
    [[noreturn]] void fail() const {
        if (trap_.outOfMemory) throw std::bad_alloc();
        if (trap_.endedEarly) throw Failure(kFileEndsEarly);
        throw Failure(trap_.message);
    }

    // The orientation of the first EXIF block that has one; 1 when none does.
    int orientation() const {
        for (jpeg_saved_marker_ptr marker = info_.marker_list; marker; marker = marker->next) {
            if (marker->marker != kExifMarker || marker->data_length < sizeof kExifHeader ||
                std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) != 0)
                continue;
            return exifOrientation(marker->data + sizeof kExifHeader, marker->data_length - sizeof kExifHeader);
        }
        return 1;
    }

private:
    jpeg_decompress_struct info_;
    ErrorTrap trap_;
};

// The fewest eighths that keep the stored picture at least width x height.
unsigned eighthsFor(Decode& decode, int leastWidth, int leastHeight) {
    for (unsigned eighths = 1; eighths < 8; ++eighths) {
        if (!decode.reduceTo(eighths)) decode.fail();
        if (int(decode.info().output_width) >= leastWidth && int(decode.info().output_height) >= leastHeight)
            return eighths;
    }
    return 8;
}

}  // namespace

bool isJpeg(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::optional<Bitmap> decodeJpeg(const std::uint8_t* data, std::size_t size, int leastWidth, int leastHeight) {
    Decode decode;
    if (!decode.readHeader(data, size)) decode.fail();
    jpeg_decompress_struct& info = decode.info();
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return std::nullopt;
    const std::string overCap = overPixelCap(info.image_width, info.image_height);
    if (!overCap.empty()) throw Failure(overCap);
    const int orientation = decode.orientation();
    if (orientationSwapsSides(orientation)) std::swap(leastWidth, leastHeight);
    const unsigned eighths = leastWidth > 0 || leastHeight > 0 ? eighthsFor(decode, leastWidth, leastHeight) : 8;
    if (!decode.reduceTo(eighths)) decode.fail();
    Bitmap bitmap = Bitmap::forOverwrite(int(info.output_width), int(info.output_height));
    if (!decode.readRows(bitmap) || decode.trap().endedEarly || decode.trap().damaged) decode.fail();
    return turnedUpright(std::move(bitmap), orientation);
}

}  // namespace mien
