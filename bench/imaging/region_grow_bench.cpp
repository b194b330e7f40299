/*
 * Times region filling and the smoothing of a filled region, each beside an OpenCV peer. A
 * binarized photograph is built once per size in two layouts, a Grid for our code and a byte
 * matrix for OpenCV, with one seed serving both. The fills overwrite their input, so every pass
 * begins by restoring it. Smoothing starts from a region filled once before the loop.
 */
#include <algorithm>
#include <map>
#include <opencv2/imgproc.hpp>

#include "bench_input.h"
#include "imaging/region_grow.h"

namespace mien::bench {
namespace {

// The photograph binarized as the threshold slider would leave it, in file-row order, and a
// seed on a dark pixel near the centre.
struct BinarizedFrame {
    Grid mask;
    // Indexes both layouts alike: X is the column, Y the file row.
    TPoint seed;
    cv::Mat peer;  // the same cells, one byte each, row r = file row r
};

BinarizedFrame binarize(int width, int height) {
    const Bitmap& picture = photo(width, height);
    BinarizedFrame made{Grid(width, height), {}, cv::Mat(height, width, CV_8UC1)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = picture.pixel(x, y);
            const int grey = (redOf(c) + greenOf(c) + blueOf(c)) / 3;
            // The picture's rows are flipped: with height 320, y = 0 lands in row 319. The integer
            // mean decides the cell, so 109 gives 0 and 110 gives 255.
            made.mask.at(x, height - 1 - y) = grey < 110 ? 0 : 255;
            made.peer.at<std::uint8_t>(height - 1 - y, x) = grey < 110 ? 0 : 255;
        }
    // Searches the middle row from the centre to the right only, columns 120 to 239 at width 240,
    // and stops at the first dark cell.
    for (int d = 0; d < width / 2; ++d)
        if (made.mask.at(width / 2 + d, height / 2) == 0) {
            made.seed = TPoint{width / 2 + d, height / 2};
            break;
        }
    return made;
}

const BinarizedFrame& binarized(int width, int height) {
    static std::map<std::pair<int, int>, BinarizedFrame> frames;
    auto found = frames.find({width, height});
    if (found == frames.end()) found = frames.emplace(std::pair{width, height}, binarize(width, height)).first;
    return found->second;
}

// Copies column by column, since a Grid keeps the cells of one column next to each other.
void restore(Grid& mask, const Grid& from, int width, int height) {
    for (int x = 0; x < width; ++x) std::copy_n(from.column(x), height, mask.column(x));
}

std::size_t changedCells(const Grid& before, const Grid& after, int width, int height) {
    std::size_t changed = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) changed += before.at(x, y) != after.at(x, y);
    return changed;
}

// Both fills start from a fresh copy of the frame, made outside the timing.
void BM_fill_mien(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const BinarizedFrame& frame = binarized(width, height);
    Grid mask = frame.mask;
    for (auto _ : state) {
        state.PauseTiming();
        restore(mask, frame.mask, width, height);
        state.ResumeTiming();
        fillRegion(mask, frame.seed.X, frame.seed.Y, width, height);
        benchmark::DoNotOptimize(mask.column(0));
    }
    // The mask still holds the last fill, because restoring happens at the start of a pass. The
    // count is one full read of the grid plus four bytes per changed cell, so 10,000 changed cells
    // add 40,000 bytes.
    recordBytesMoved(state, gridBytes(width, height) + 4.0 * changedCells(frame.mask, mask, width, height));
}

void BM_fill_opencv(benchmark::State& state) {
    const BinarizedFrame& frame = binarized(int(state.range(0)), int(state.range(1)));
    cv::Mat working;
    for (auto _ : state) {
        state.PauseTiming();
        frame.peer.copyTo(working);
        state.ResumeTiming();
        // 128 occurs nowhere in the 0 and 255 input, so it marks the region unambiguously. The
        // zero tolerances keep the fill to cells of the seed's value, and the 4 links cells by
        // their sides, not their corners.
        cv::floodFill(working, cv::Point(frame.seed.X, frame.seed.Y), 128, nullptr, 0, 0, 4);
        benchmark::DoNotOptimize(working.data);
    }
}

// Smoothing works on the 240 x 320 frame area only.
void BM_smoothing_mien(benchmark::State& state) {
    const BinarizedFrame& frame = binarized(kGrowFrameWidth, kGrowFrameHeight);
    Grid filled = frame.mask, mask, snapshot;
    fillRegion(filled, frame.seed.X, frame.seed.Y, kGrowFrameWidth, kGrowFrameHeight);
    for (auto _ : state) {
        // This copy is inside the timing, as is copyTo in the OpenCV peer, so both carry the cost
        // of a fresh start.
        restore(mask, filled, kGrowFrameWidth, kGrowFrameHeight);
        smoothRegion(mask, snapshot);
        benchmark::DoNotOptimize(mask.column(0));
    }
}

// The peer: 20 rounds of 5 x 5 erosion and dilation of the marked region.
void BM_smoothing_opencv(benchmark::State& state) {
    const BinarizedFrame& frame = binarized(kGrowFrameWidth, kGrowFrameHeight);
    cv::Mat filled = frame.peer.clone(), marked, working;
    cv::floodFill(filled, cv::Point(frame.seed.X, frame.seed.Y), 128, nullptr, 0, 0, 4);
    // Leaves 255 where the fill put 128 and 0 elsewhere, the two-valued picture that erosion and
    // dilation work on.
    cv::compare(filled, 128, marked, cv::CMP_EQ);
    const cv::Mat block = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    for (auto _ : state) {
        marked.copyTo(working);
        for (int i = 0; i < 20; ++i) {
            // Eroding first removes parts too narrow to hold the 5 x 5 block; dilating then grows
            // what is left back outwards.
            cv::erode(working, working, block);
            cv::dilate(working, working, block);
        }
        benchmark::DoNotOptimize(working.data);
    }
}

BENCHMARK(BM_fill_mien)->Apply([](auto* b) { applySizes(b); });
BENCHMARK(BM_fill_opencv)->Apply([](auto* b) { applySizes(b); });
// The benchmarks take their size from the constants, not from state.range; the arguments here only
// put it in the reported name.
BENCHMARK(BM_smoothing_mien)->Args({kGrowFrameWidth, kGrowFrameHeight})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_smoothing_opencv)->Args({kGrowFrameWidth, kGrowFrameHeight})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mien::bench
