/*
 * Thresholds a picture strip by strip: each row of shades goes straight into the result bitmap and
 * also waits in a strip buffer, which is turned into the workspace's column-first mask once the
 * strip is full or the picture ends.
 */
#include "imaging/binarize.h"

#include <algorithm>
#include <vector>

#include "imaging/grid_strip.h"
#include "imaging/pixel_block.h"
#include "imaging/reverse_gray.h"

namespace mien {

SimdLevels binarizeSimdLevels() {
    return reverseGraySimdLevels() | block::spreadRowLevels() | gridStripSimdLevels();
}

Bitmap binarize(const Bitmap& picture, int threshold, Workspace& workspace) {
    const int width = picture.width();
    const int height = picture.height();
    // Set before the early return, so an empty picture still updates the mask's size while the
    // grid stays untouched.
    workspace.MaskHeight = height;
    workspace.MaskWidth = width;
    Bitmap result = Bitmap::forOverwrite(width, height);
    if (result.empty()) return result;

    Grid& mask = workspace.MaskGrid;
    mask.ensure(width, height);
    const bool streamed = result.stride() * std::size_t(height) >= kStreamedBytes;
    const int stripRows = streamed ? kStreamedStripRows : kStripRows;
    std::vector<std::uint8_t> strip(std::size_t(stripRows) * width);
    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        for (int k = 0; k < rows; ++k) {
            std::uint8_t* shades = strip.data() + std::size_t(k) * width;
            thresholdRow(picture.row(top + k), width, threshold, shades);
            block::spreadRow(shades, width, result.row(top + k), streamed);
        }
        writeStripToColumns(strip.data(), width, rows, top, mask);
    }
    // Streamed stores are weakly ordered; the fence orders them before the bitmap is handed on.
    if (streamed) _mm_sfence();
    return result;
}

}  // namespace mien
