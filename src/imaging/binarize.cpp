#include "imaging/binarize.h"

#include <algorithm>
#include <vector>

#include "imaging/reverse_gray.h"

namespace mien {

namespace {

constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kBlack = 0;
// Rows binarized before their cells go into the column-first mask, one short run per column.
constexpr int kStripRows = 16;

void shadeRow(const std::uint8_t* levels, int width, int threshold, std::uint8_t* shades) {
    for (int x = 0; x < width; ++x) shades[x] = levels[x] > threshold ? kWhite : kBlack;
}

void writeRow(const std::uint8_t* shades, int width, std::uint8_t* pixel) {
    for (int x = 0; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = shades[x];
}

void writeMaskStrip(const std::vector<std::uint8_t>& strip, int width, int rows, int top, Grid& mask) {
    for (int x = 0; x < width; ++x) {
        std::int32_t* cell = mask.column(x) + top;
        for (int k = 0; k < rows; ++k) cell[k] = strip[std::size_t(k) * width + x];
    }
}

}  // namespace

Bitmap binarize(const Bitmap& picture, int threshold, Workspace& workspace) {
    const int width = picture.width();
    const int height = picture.height();
    workspace.MaskHeight = height;
    workspace.MaskWidth = width;
    Bitmap result(width, height);
    if (result.empty()) return result;

    Grid& mask = workspace.MaskGrid;
    mask.ensure(width, height);
    std::vector<std::uint8_t> levels(width);
    std::vector<std::uint8_t> strip(std::size_t(kStripRows) * width);
    for (int top = 0; top < height; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        for (int k = 0; k < rows; ++k) {
            std::uint8_t* shades = strip.data() + std::size_t(k) * width;
            grayRow(picture.row(top + k), width, levels.data());
            shadeRow(levels.data(), width, threshold, shades);
            writeRow(shades, width, result.row(top + k));
        }
        writeMaskStrip(strip, width, rows, top, mask);
    }
    return result;
}

}  // namespace mien
