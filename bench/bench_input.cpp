#include "bench_input.h"

#include <QImage>
#include <cstring>
#include <map>
#include <stdexcept>

namespace mien::bench {

namespace {

QImage loadPhotograph() {
    const QImage image(QStringLiteral(MIEN_ASSETS_DIR "/baboon.jpg"));
    if (image.isNull()) throw std::runtime_error("cannot read " MIEN_ASSETS_DIR "/baboon.jpg");
    return image.convertToFormat(QImage::Format_RGB888);
}

Bitmap toBitmap(const QImage& image) {
    Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* source = image.constScanLine(y);
        std::uint8_t* target = bitmap.row(y);
        for (int x = 0; x < image.width(); ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return bitmap;
}

}  // namespace

const Bitmap& photo(int width, int height) {
    static const QImage original = loadPhotograph();
    static std::map<std::pair<int, int>, Bitmap> scaled;
    auto found = scaled.find({width, height});
    if (found == scaled.end()) {
        const QImage image = original.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        found = scaled.emplace(std::pair{width, height}, toBitmap(image)).first;
    }
    return found->second;
}

cv::Mat toMat(const Bitmap& bitmap) {
    cv::Mat mat(bitmap.height(), bitmap.width(), CV_8UC3);
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(mat.ptr(y), bitmap.row(y), std::size_t(bitmap.width()) * 3);
    return mat;
}

void recordBytesMoved(benchmark::State& state, double bytes) { state.counters["bytes"] = bytes; }

double bitmapBytes(int width, int height) { return double(Bitmap(width, height).stride()) * height; }

double gridBytes(int width, int height) { return 4.0 * width * height; }

void applySizes(benchmark::internal::Benchmark* b, bool anySize) {
    b->Args({240, 320})->Args({640, 480});
    if (anySize) b->Args({2048, 1536});
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace mien::bench
