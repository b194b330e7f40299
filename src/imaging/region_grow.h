#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "imaging/workspace.h"
#include "raster/color.h"
#include "raster/simd_level.h"

namespace mien {

inline constexpr int kGrowTemplateHeaderBytes = 1078;
inline constexpr int kGrowFrameWidth = 240;
inline constexpr int kGrowFrameHeight = 320;
inline constexpr int kGrowFramePixelOffset = 54;
inline constexpr int kGrowResultBytes = kGrowTemplateHeaderBytes + kGrowFrameWidth * kGrowFrameHeight;

// Reads the working frame file (a 240 x 320 24-bit BMP, pixel data at 54) into the frame area of
// the mask, file row r into cell [x][r], the red byte of each pixel. A file that is missing,
// short or not such a BMP is refused before the mask is touched.
void readWorkingFrame(const std::filesystem::path& file, Grid& mask);

// The cell (x, file row) of the seed clicked at pane pixel (x, y); a seed outside the 240 x 320
// frame is refused.
TPoint seedCell(int seedX, int seedY);

// Marks the seed cell and every 0 cell 4-connected to it within the bounds with 128.
void fillRegion(Grid& mask, int seedX, int seedRow, int boundWidth, int boundHeight);

// The vector levels at which fillRegion has paths of its own.
SimdLevels fillSimdLevels();

// The 20 erosion/dilation passes over the 240 x 320 frame area.
void smoothRegion(Grid& mask, Grid& snapshot);

// Refuses a template whose header does not describe the result's layout (an uncompressed 8-bit
// 240 x 320 BMP with its pixels at byte 1078), naming the file and the field at fault. The result
// copies the header as it stands, so only a template the user chose needs the check.
void checkGrowTemplate(const std::filesystem::path& templateFile);

// The template's first 1078 bytes, then the frame area as one byte per cell, file row 0 first.
// A missing or short template is refused and nothing is written; the result replaces the old
// file only when complete.
void writeGrowResult(const std::filesystem::path& templateFile,
                     const std::filesystem::path& resultFile, const Grid& mask);

}  // namespace mien
