/*
 * Supplies the benchmarks with their input pictures and their yardstick. The photograph is read
 * once, scaled on demand and kept per size, so that a benchmark pays for loading and scaling
 * outside its timed loop. After its loop a benchmark passes its byte count to recordBytesMoved,
 * which times a plain memory copy of the same volume on the spot.
 */
#include "bench_input.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <vector>

namespace mien::bench {

namespace {

QImage loadPhotograph() {
    const QImage image(QStringLiteral(MIEN_ASSETS_DIR "/baboon.jpg"));
    if (image.isNull()) throw std::runtime_error("cannot read " MIEN_ASSETS_DIR "/baboon.jpg");
    return image.convertToFormat(QImage::Format_RGB888);
}

// Reads three bytes per pixel and writes them in reverse order: for x = 2, target bytes 6, 7, 8
// come from source bytes 8, 7, 6. Rows are fetched one by one, as their strides may differ.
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
    // References handed out stay valid when further sizes are added, because a std::map does not
    // move its elements.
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

namespace {

// CPU time of the calling thread, in microseconds; time spent waiting for the processor does not
// count.
double threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// Median of 15 copies between buffers written once beforehand.
double memcpyMicros(std::size_t count) {
    std::vector<char> from(count, 1), to(count, 2);
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        const double start = threadMicros();
        std::memcpy(to.data(), from.data(), count);
        benchmark::DoNotOptimize(to.data());
        times.push_back(threadMicros() - start);
    }
    // Index 7 of 15 has seven times on either side, so partial ordering is enough for the median.
    std::nth_element(times.begin(), times.begin() + 7, times.end());
    return times[7];
}

}  // namespace

void recordBytesMoved(benchmark::State& state, double bytes) {
    state.counters["bytes"] = bytes;
    // Copying n bytes reads n and writes n, so 1000 bytes moved are matched by a copy of 500.
    state.counters["memcpy_us"] = memcpyMicros(std::size_t(bytes / 2));
}

double bitmapBytes(int width, int height) { return double(Bitmap(width, height).stride()) * height; }

// Four bytes a cell: 640 x 480 gives 1,228,800.
double gridBytes(int width, int height) { return 4.0 * width * height; }

void applySizes(benchmark::internal::Benchmark* b, bool anySize) {
    b->Args({240, 320})->Args({640, 480});
    if (anySize) b->Args({2048, 1536});
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace mien::bench
