#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/region_grow.h"

namespace mien::bench {
namespace {

// The photograph binarized as the threshold slider would leave it, in file-row order, and a
// seed on a dark pixel near the centre.
struct BinarizedFrame {
    Grid mask;
    TPoint seed;
};

const BinarizedFrame& binarizedFrame() {
    static const BinarizedFrame frame = [] {
        const Bitmap& picture = photo(kGrowFrameWidth, kGrowFrameHeight);
        BinarizedFrame made;
        for (int y = 0; y < kGrowFrameHeight; ++y)
            for (int x = 0; x < kGrowFrameWidth; ++x) {
                const TColor c = picture.pixel(x, y);
                const int grey = (redOf(c) + greenOf(c) + blueOf(c)) / 3;
                made.mask.at(x, kGrowFrameHeight - 1 - y) = grey < 110 ? 0 : 255;
            }
        for (int d = 0; d < kGrowFrameWidth / 2; ++d)
            if (made.mask.at(kGrowFrameWidth / 2 + d, kGrowFrameHeight / 2) == 0) {
                made.seed = TPoint{kGrowFrameWidth / 2 + d, kGrowFrameHeight / 2};
                break;
            }
        return made;
    }();
    return frame;
}

void BM_region_grow_mien(benchmark::State& state) {
    const BinarizedFrame& frame = binarizedFrame();
    Grid mask = frame.mask, snapshot;
    for (auto _ : state) {
        for (int x = 0; x < kGrowFrameWidth; ++x)
            std::copy_n(frame.mask.column(x), kGrowFrameHeight, mask.column(x));
        fillRegion(mask, frame.seed.X, frame.seed.Y, kGrowFrameWidth, kGrowFrameHeight);
        smoothRegion(mask, snapshot);
        benchmark::DoNotOptimize(mask.column(0));
    }
}

// The peer: flood fill, then 20 rounds of 5 x 5 erosion and dilation of the marked region.
void BM_region_grow_opencv(benchmark::State& state) {
    const BinarizedFrame& frame = binarizedFrame();
    cv::Mat binarized(kGrowFrameHeight, kGrowFrameWidth, CV_8UC1);
    for (int r = 0; r < kGrowFrameHeight; ++r)
        for (int x = 0; x < kGrowFrameWidth; ++x) binarized.at<std::uint8_t>(r, x) = std::uint8_t(frame.mask.at(x, r));
    const cv::Mat block = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    cv::Mat working, marked;
    for (auto _ : state) {
        binarized.copyTo(working);
        cv::floodFill(working, cv::Point(frame.seed.X, frame.seed.Y), 128, nullptr, 0, 0, 4);
        cv::compare(working, 128, marked, cv::CMP_EQ);
        for (int i = 0; i < 20; ++i) {
            cv::erode(marked, marked, block);
            cv::dilate(marked, marked, block);
        }
        benchmark::DoNotOptimize(marked.data);
    }
}

BENCHMARK(BM_region_grow_mien)->Args({kGrowFrameWidth, kGrowFrameHeight})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_region_grow_opencv)->Args({kGrowFrameWidth, kGrowFrameHeight})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mien::bench
