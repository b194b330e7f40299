/*
 * Times skin segmentation on a photo whose width and height are the benchmark's two arguments,
 * under two rules, against OpenCV calls that build a comparable mask. Both rules go through
 * segmentWith and both peers through convertAndRange, so a pair differs in the call measured and
 * not in the set-up. The input is fetched before the timed loop, and the output is reused between
 * iterations.
 */
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/skin.h"

namespace mien::bench {
namespace {

void segmentWith(benchmark::State& state, SkinRule rule) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    Bitmap target(source.width(), source.height());
    for (auto _ : state) {
        segmentSkin(source, target, rule);
        benchmark::DoNotOptimize(target.row(0));
    }
    // One pass reads the source and writes a target of the same size, hence twice the bitmap's
    // bytes.
    recordBytesMoved(state, 2 * bitmapBytes(source.width(), source.height()));
}

// OpenCV's way to the same mask: convert, then keep the pixels inside the bounds.
void convertAndRange(benchmark::State& state, cv::ColorConversionCodes code, cv::Scalar lower, cv::Scalar upper) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    cv::Mat converted, mask;
    for (auto _ : state) {
        cv::cvtColor(source, converted, code);
        cv::inRange(converted, lower, upper, mask);
        benchmark::DoNotOptimize(mask.data);
    }
}

void BM_skin_ycbcr_mien(benchmark::State& state) { segmentWith(state, SkinRule::YCbCr); }
void BM_skin_hsv_mien(benchmark::State& state) { segmentWith(state, SkinRule::Hsv); }

void BM_skin_ycbcr_opencv(benchmark::State& state) {
    // The channels come in the order Y, Cr, Cb, and inRange includes both bounds: any Y, Cr 133 to
    // 173, Cb 77 to 127.
    convertAndRange(state, cv::COLOR_BGR2YCrCb, cv::Scalar(0, 133, 77), cv::Scalar(255, 173, 127));
}

void BM_skin_hsv_opencv(benchmark::State& state) {
    // OpenCV stores 8-bit hue in half degrees, so 0 to 40 covers 0 to 80 degrees.
    convertAndRange(state, cv::COLOR_BGR2HSV, cv::Scalar(0, 59, 90), cv::Scalar(40, 161, 255));
}

BENCHMARK(BM_skin_ycbcr_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_skin_ycbcr_opencv)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_skin_hsv_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_skin_hsv_opencv)->Apply([](auto* b) { applySizes(b); });

}  // namespace
}  // namespace mien::bench
