// Importing a 24 MP photograph: the file read and decoded into our bitmap, against OpenCV's
// imread of the same file into its BGR matrix.
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "bench_input.h"
#include "raster/photo_io.h"
#include "raster/safe_writer.h"

namespace mien::bench {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The photograph at 24 MP with a fine grain, as a camera's file has: scaled up alone it would be
// smoother, and quicker to decode, than any photograph.
Bitmap grainyPhoto() {
    Bitmap grainy = photo(kWidth, kHeight).copy();
    std::uint32_t state = 12345;
    for (int y = 0; y < grainy.height(); ++y) {
        std::uint8_t* pixel = grainy.row(y);
        for (int i = 0; i < grainy.width() * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 29) - 4;  // -4 .. 3
            pixel[i] = std::uint8_t(std::clamp(pixel[i] + grain, 0, 255));
        }
    }
    return grainy;
}

// The file of the photograph in the format, written once per run.
const std::string& photoFile(PhotoFormat format) {
    static const Bitmap grainy = grainyPhoto();
    static std::map<PhotoFormat, std::string> files;
    auto found = files.find(format);
    if (found == files.end()) {
        const std::string name = (std::filesystem::temp_directory_path() /
                                  ("mien-bench-24mp" + std::string(format == PhotoFormat::Jpeg ? ".jpg" : ".png")))
                                     .string();
        savePhoto(grainy, name);
        found = files.emplace(format, name).first;
    }
    return found->second;
}

void importMien(benchmark::State& state, PhotoFormat format) {
    const std::string& file = photoFile(format);
    for (auto _ : state) {
        const Bitmap bitmap = loadPhoto(file);
        benchmark::DoNotOptimize(bitmap.row(0));
    }
}

void importOpencv(benchmark::State& state, PhotoFormat format) {
    const std::string& file = photoFile(format);
    for (auto _ : state) {
        const cv::Mat image = cv::imread(file, cv::IMREAD_COLOR);
        if (image.empty()) state.SkipWithError("imread failed");
        benchmark::DoNotOptimize(image.data);
    }
}

void BM_import_jpeg_24mp_mien(benchmark::State& state) { importMien(state, PhotoFormat::Jpeg); }
void BM_import_jpeg_24mp_opencv(benchmark::State& state) { importOpencv(state, PhotoFormat::Jpeg); }
void BM_import_png_24mp_mien(benchmark::State& state) { importMien(state, PhotoFormat::Png); }
void BM_import_png_24mp_opencv(benchmark::State& state) { importOpencv(state, PhotoFormat::Png); }

void at24mp(benchmark::internal::Benchmark* b) { b->Args({kWidth, kHeight})->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_import_jpeg_24mp_mien)->Apply(at24mp);
BENCHMARK(BM_import_jpeg_24mp_opencv)->Apply(at24mp);
BENCHMARK(BM_import_png_24mp_mien)->Apply(at24mp);
BENCHMARK(BM_import_png_24mp_opencv)->Apply(at24mp);

}  // namespace
}  // namespace mien::bench
