#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/sobel.h"

namespace mien::bench {
namespace {

void BM_sobel_mien(benchmark::State& state) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    Bitmap target(source.width(), source.height());
    for (auto _ : state) {
        sobelEdgeMap(source, target);
        benchmark::DoNotOptimize(target.row(0));
    }
}

// The red channel's horizontal derivative, scaled by 1 / 1.3 and saturated to a byte.
void BM_sobel_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    cv::Mat red, response, edges;
    for (auto _ : state) {
        cv::extractChannel(source, red, 2);
        cv::Sobel(red, response, CV_16S, 1, 0, 3);
        cv::convertScaleAbs(response, edges, 1 / 1.3);
        benchmark::DoNotOptimize(edges.data);
    }
}

BENCHMARK(BM_sobel_mien)->Apply([](auto* b) { applySizes(b, false); });
BENCHMARK(BM_sobel_opencv)->Apply([](auto* b) { applySizes(b, false); });

}  // namespace
}  // namespace mien::bench
