#pragma once
// Features cut out of the main window's pictures, and the component files they become.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "raster/bitmap.h"

namespace mien {

// The rectangle that the box marking outlines: corners (x1, y1) and (x2, y2) in any order,
// right and bottom edges excluded, clipped to the picture. A box without area, or one that
// holds no pixel of the picture, is refused.
Bitmap cutBox(const Bitmap& picture, int x1, int y1, int x2, int y2);

// A region-grow result as the file stores it: one byte per pixel of the 240 x 320 frame, file
// row 0 (the frame's bottom row) first; 128 marks the grown region.
struct GrowResult {
    std::vector<std::uint8_t> cells;

    bool inRegion(int x, int y) const;
};

// Reads the region-grow result file (the 8-bit BMP that region grow writes). A missing file asks
// for a region grow first; a file of another layout is refused.
GrowResult readGrowResult(const std::filesystem::path& file);

// The frame's pixels inside the region, cut to the region's bounding box with every pixel
// outside the region white, and a one-pixel white border around it, so the bottom-left pixel
// (the stamp's transparent colour) is background. The frame must be 240 x 320; an empty region
// is refused.
Bitmap cutRegion(const Bitmap& frame, const GrowResult& region);

// The file name of a component from the name the user typed: ".bmp" is added unless the name
// ends in it (any letter case). Empty names, "." and "..", and names holding a path separator
// are refused: components stay in their folder.
std::string componentFileName(const std::string& typed);

// The first of feature-1.bmp, feature-2.bmp, ... that the folder does not hold.
std::string freeComponentName(const std::filesystem::path& folder);

// Writes the component into the folder as a 24-bit BMP, through the safe writer.
void saveComponent(const Bitmap& component, const std::filesystem::path& folder, const std::string& fileName);

}  // namespace mien
