/*
 * Times thresholding of the photograph against an OpenCV peer that converts to grey and then
 * thresholds. Both get the same pixels and the same threshold, and prepare their source before the
 * loop.
 */
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/binarize.h"

namespace mien::bench {
namespace {

constexpr int kThreshold = 100;

void BM_binarize_mien(benchmark::State& state) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    Workspace workspace;
    // Each result replaces the previous one, as in the binarization pane (OpenCV's output matrix
    // is likewise reused).
    Bitmap result;
    for (auto _ : state) {
        result = binarize(source, kThreshold, workspace);
        benchmark::DoNotOptimize(result.row(0));
    }
    // Counts the source, the result and one grid of 32-bit cells.
    recordBytesMoved(state, 2 * bitmapBytes(source.width(), source.height()) +
                                gridBytes(source.width(), source.height()));
}

void BM_binarize_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    cv::Mat gray, mask;
    for (auto _ : state) {
        cv::cvtColor(source, gray, cv::COLOR_BGR2GRAY);
        // Strictly greater: grey 101 becomes 255, grey 100 becomes 0.
        cv::threshold(gray, mask, kThreshold, 255, cv::THRESH_BINARY);
        benchmark::DoNotOptimize(mask.data);
    }
}

// The lambda lets anySize take its default, so all three sizes run.
BENCHMARK(BM_binarize_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_binarize_opencv)->Apply([](auto* b) { applySizes(b); });

}  // namespace
}  // namespace mien::bench
