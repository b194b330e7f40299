/*
 * Times the making of one 75 x 65 thumbnail tile from photos of several sizes, against an OpenCV
 * peer that paints a tile and shrinks the picture into it. Both sides create their tile inside the
 * timed loop, so its allocation counts for each of them.
 */
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/thumbnail.h"

namespace mien::bench {
namespace {

constexpr int kTileWidth = 75;
constexpr int kTileHeight = 65;

void BM_thumbnail_mien(benchmark::State& state) {
    const Bitmap& source = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        Bitmap tile = makeThumbnailTile(source, kTileWidth, kTileHeight);
        benchmark::DoNotOptimize(tile.row(0));
    }
    recordBytesMoved(state, bitmapBytes(source.width(), source.height()) + bitmapBytes(kTileWidth, kTileHeight));
}

// The peer: a silver tile with the picture area-reduced into the same fit rectangle.
void BM_thumbnail_opencv(benchmark::State& state) {
    const cv::Mat source = toMat(photo(int(state.range(0)), int(state.range(1))));
    const FitResult fit = fitRule(source.cols, source.rows, kTileWidth, kTileHeight);
    for (auto _ : state) {
        cv::Mat tile(kTileHeight, kTileWidth, CV_8UC3, cv::Scalar(192, 192, 192));
        // A view into the tile's own pixels. It already has the size and type resize wants, so
        // resize writes through it into the tile and allocates nothing new.
        cv::Mat place = tile(cv::Rect(fit.left, fit.top, fit.width, fit.height));
        cv::resize(source, place, place.size(), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(tile.data);
    }
}

BENCHMARK(BM_thumbnail_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_thumbnail_opencv)->Apply([](auto* b) { applySizes(b); });

}  // namespace
}  // namespace mien::bench
