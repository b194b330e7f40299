/*
 * Times the scaling of a 512 x 512 photo to the working frame, kFrameWidth by kFrameHeight,
 * against OpenCV's bilinear resize. One fixed size is registered here, and no bytes-moved counter
 * is recorded.
 */
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "raster/resample.h"

namespace mien::bench {
namespace {

void BM_resample_mien(benchmark::State& state) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        auto frame = ResampleToFrame(source, source.width(), source.height(), kFrameWidth, kFrameHeight);
        benchmark::DoNotOptimize(frame);
    }
}

void BM_resample_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    // Declared outside the loop: resize allocates it in the first iteration and reuses it
    // afterwards.
    cv::Mat frame;
    for (auto _ : state) {
        cv::resize(source, frame, cv::Size(kFrameWidth, kFrameHeight), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(frame.data);
    }
}

BENCHMARK(BM_resample_mien)->Args({512, 512})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_resample_opencv)->Args({512, 512})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mien::bench
