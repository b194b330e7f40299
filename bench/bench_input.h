#pragma once
// Inputs shared by the benchmarks: the bundled photograph at the sizes measured, as our bitmap
// and as an OpenCV matrix holding the same pixels.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "raster/bitmap.h"

namespace mien::bench {

// The photograph (assets/baboon.jpg) scaled to width x height, as a 24-bit bitmap.
const Bitmap& photo(int width, int height);

// A BGR copy of the bitmap.
cv::Mat toMat(const Bitmap& bitmap);

// Records the bytes our operation must read and write at this size (its input, its outputs and
// the grids it keeps), and the median time of a memcpy moving as many bytes (half of them read,
// half written), taken right after the operation's own runs so that both meet the machine in the
// same state; main compares the two.
void recordBytesMoved(benchmark::State& state, double bytes);

// The bytes of a 24-bit bitmap and of a grid of 32-bit cells of that many pixels.
double bitmapBytes(int width, int height);
double gridBytes(int width, int height);

// Registers <name>/<w>/<h> for the frame, 640 x 480 and, when anySize, 2048 x 1536.
void applySizes(benchmark::internal::Benchmark* b, bool anySize = true);

}  // namespace mien::bench
