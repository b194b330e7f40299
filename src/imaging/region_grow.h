#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "imaging/workspace.h"

namespace mien {

inline constexpr int kGrowTemplateHeaderBytes = 1078;

// Reads the working frame file (a 240 x 320 24-bit BMP, pixel data at 54) into the frame area of
// the mask, file row r into cell [x][r], the red byte of each pixel.
void readWorkingFrame(const std::filesystem::path& file, Grid& mask);

// Marks the seed cell and every 0 cell 4-connected to it within the bounds with 128.
void fillRegion(Grid& mask, int seedX, int seedRow, int boundWidth, int boundHeight);

// The 20 erosion/dilation passes over the 240 x 320 frame area.
void smoothRegion(Grid& mask, Grid& snapshot);

// The template's first 1078 bytes, then the frame area as one byte per cell, file row 0 first.
void writeGrowResult(const std::filesystem::path& templateFile,
                     const std::filesystem::path& resultFile, const Grid& mask);

}  // namespace mien
