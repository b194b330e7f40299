#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/sobel.h"

namespace mien::bench {
namespace {

// The positions the edge map computes into a target of the source's size: columns 0 .. the
// source's height (within the target), rows 0 .. 511.
cv::Rect scanned(int width, int height) { return {0, 0, std::min(height + 1, width), std::min(512, height)}; }

void BM_sobel_mien(benchmark::State& state) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    Bitmap target(source.width(), source.height());
    for (auto _ : state) {
        sobelEdgeMap(source, target);
        benchmark::DoNotOptimize(target.row(0));
    }
    // The source rows around the scanned ones are read, the scanned pixels written.
    const cv::Rect area = scanned(source.width(), source.height());
    recordBytesMoved(state, 3.0 * (area.width + 2) * (area.height + 2) + 3.0 * area.width * area.height);
}

// The red channel's horizontal derivative, scaled by 1 / 1.3 and saturated to a byte, over the
// same positions (the pixels around them read from the picture, as ours does).
void BM_sobel_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    const cv::Rect area = scanned(source.cols, source.rows);
    const cv::Rect withBorder = cv::Rect(area.x, area.y, area.width + 1, area.height + 1) & cv::Rect(0, 0, source.cols, source.rows);
    cv::Mat red, response, edges;
    for (auto _ : state) {
        cv::extractChannel(source(withBorder), red, 2);
        cv::Sobel(red(cv::Rect(0, 0, area.width, area.height)), response, CV_16S, 1, 0, 3);
        cv::convertScaleAbs(response, edges, 1 / 1.3);
        benchmark::DoNotOptimize(edges.data);
    }
}

BENCHMARK(BM_sobel_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_sobel_opencv)->Apply([](auto* b) { applySizes(b); });

}  // namespace
}  // namespace mien::bench
