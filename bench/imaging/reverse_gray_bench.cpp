/*
 * Times colour reversal and grey conversion against their OpenCV peers on the same photograph.
 * Ours overwrite a working copy, while the peers read an untouched source and write to a second
 * matrix.
 */
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/reverse_gray.h"

namespace mien::bench {
namespace {

// Our operations work in place on the working copy; the copy is made once, outside the loop.
void BM_reverse_mien(benchmark::State& state) {
    Bitmap working = photo(int(state.range(0)), int(state.range(1))).copy();
    for (auto _ : state) {
        // Each pass takes the previous pass's output as its input, so no copying enters the
        // timing.
        colorReverse(working);
        benchmark::DoNotOptimize(working.row(0));
    }
    // The factor 2 stands for one read and one write of the whole bitmap.
    recordBytesMoved(state, 2 * bitmapBytes(working.width(), working.height()));
}

void BM_reverse_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    cv::Mat negative;
    for (auto _ : state) {
        cv::bitwise_not(source, negative);
        benchmark::DoNotOptimize(negative.data);
    }
}

void BM_grayscale_mien(benchmark::State& state) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    Bitmap working = source.copy();
    for (auto _ : state) {
        grayscale(working);
        benchmark::DoNotOptimize(working.row(0));
    }
    recordBytesMoved(state, 2 * bitmapBytes(working.width(), working.height()));
}

void BM_grayscale_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    cv::Mat gray;
    for (auto _ : state) {
        // The peer's output has one channel, a third of the bytes per pixel of its three-channel
        // source.
        cv::cvtColor(source, gray, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize(gray.data);
    }
}

// Each pair is registered with the same sizes, so that their times can be set side by side.
BENCHMARK(BM_reverse_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_reverse_opencv)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_grayscale_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_grayscale_opencv)->Apply([](auto* b) { applySizes(b); });

}  // namespace
}  // namespace mien::bench
