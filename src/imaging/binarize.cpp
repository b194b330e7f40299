#include "imaging/binarize.h"

#include <array>
#include <vector>

#include "imaging/reverse_gray.h"

namespace mien {

namespace {

constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kBlack = 0;

std::array<std::uint8_t, 256> shadesFor(int threshold) {
    std::array<std::uint8_t, 256> shades{};
    for (int level = 0; level < 256; ++level) shades[level] = level > threshold ? kWhite : kBlack;
    return shades;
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
    const auto shades = shadesFor(threshold);
    std::vector<std::uint8_t> levels(width);
    for (int y = 0; y < height; ++y) {
        grayRow(picture.row(y), width, levels.data());
        std::uint8_t* pixel = result.row(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const std::uint8_t shade = shades[levels[x]];
            pixel[0] = pixel[1] = pixel[2] = shade;
            mask.column(x)[y] = shade;
        }
    }
    return result;
}

}  // namespace mien
