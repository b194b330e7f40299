/*
 * Times the box filter against OpenCV's 3 x 3 blur on the same photograph, at the three shared
 * sizes.
 */
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/box_filter.h"

namespace mien::bench {
namespace {

void BM_box_filter_mien(benchmark::State& state) {
    // photo returns a const reference to a cached picture that other benchmarks also use, so the
    // filter gets its own copy.
    Bitmap working = photo(int(state.range(0)), int(state.range(1))).copy();
    Grid filterGrid;
    for (auto _ : state) {
        boxFilter(filterGrid, working);
        benchmark::DoNotOptimize(working.row(0));
    }
    recordBytesMoved(state, 2 * bitmapBytes(working.width(), working.height()) +
                                gridBytes(working.width(), working.height()));
}

void BM_box_filter_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    // Declared outside the loop so that its memory is allocated by the first pass and reused
    // afterwards.
    cv::Mat smoothed;
    for (auto _ : state) {
        cv::blur(source, smoothed, cv::Size(3, 3));
        benchmark::DoNotOptimize(smoothed.data);
    }
}

BENCHMARK(BM_box_filter_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_box_filter_opencv)->Apply([](auto* b) { applySizes(b); });

}  // namespace
}  // namespace mien::bench
