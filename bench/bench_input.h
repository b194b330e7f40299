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

// Registers <name>/<w>/<h> for the frame, 640 x 480 and, when anySize, 2048 x 1536.
void applySizes(benchmark::internal::Benchmark* b, bool anySize = true);

}  // namespace mien::bench
