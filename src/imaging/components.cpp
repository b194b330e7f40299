/*
 * Cuts features out of a picture and saves them as component files. A marked box has its corners
 * ordered and clipped, then its rows copied; a grown region is read from its result file, bounded,
 * and copied cell by cell. Saving puts the name through the same check that callers can use
 * beforehand. Input that cannot give a component ends in a Failure.
 */
#include "imaging/components.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "imaging/region_grow.h"
#include "raster/failure.h"
#include "raster/picture.h"
#include "raster/picture_io.h"

namespace mien {

namespace {

constexpr std::uint8_t kRegionCell = 128;
constexpr const char* kComponentExtension = ".bmp";

struct Bounds {
    int left, top, right, bottom;  // right and bottom excluded
    bool empty() const { return right <= left || bottom <= top; }
};

// Copies the bitmap's pixels in the bounds into a new bitmap of their size.
Bitmap copyArea(const Bitmap& picture, const Bounds& area) {
    // The area must be non-empty and inside the picture, since nothing is checked here.
    Bitmap cut(area.right - area.left, area.bottom - area.top);
    const std::size_t rowBytes = std::size_t(cut.width()) * 3;
    for (int y = 0; y < cut.height(); ++y)
        std::memcpy(cut.row(y), picture.row(area.top + y) + std::size_t(area.left) * 3, rowBytes);
    return cut;
}

Bounds regionBounds(const GrowResult& region) {
    // Starts inside out, so a region without cells stays empty; a single cell at (10, 20) gives
    // 10, 20, 11, 21.
    Bounds bounds{kGrowFrameWidth, kGrowFrameHeight, 0, 0};
    for (int y = 0; y < kGrowFrameHeight; ++y)
        for (int x = 0; x < kGrowFrameWidth; ++x)
            if (region.inRegion(x, y)) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = std::max(bounds.bottom, y + 1);
            }
    return bounds;
}

bool endsWithIgnoringCase(const std::string& text, const std::string& ending) {
    // The length test comes first because the subtraction would step before the start of a shorter
    // text.
    return text.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), text.end() - std::ptrdiff_t(ending.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

Bitmap cutBox(const Bitmap& picture, int x1, int y1, int x2, int y2) {
    const Bounds box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (box.empty()) throw Failure("The marked box has no area: click two corners that differ in X and in Y");
    // A box from 90 to 130 on a picture 100 wide keeps 90 to 100; one from 120 to 130 becomes 120
    // to 100, which counts as empty.
    const Bounds clipped{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, picture.width()),
                         std::min(box.bottom, picture.height())};
    if (clipped.empty()) throw Failure("The marked box lies outside the picture: mark a box on the picture first");
    return copyArea(picture, clipped);
}

bool GrowResult::inRegion(int x, int y) const {
    // Rows are stored bottom up: frame row 0 is file row 319. Neither x nor y is checked, so both
    // must lie in the frame.
    return cells[std::size_t(kGrowFrameHeight - 1 - y) * kGrowFrameWidth + std::size_t(x)] == kRegionCell;
}

GrowResult readGrowResult(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        throw Failure("No region has been grown yet (" + file.string() + " does not exist): grow a region first");
    const std::vector<std::uint8_t> bytes = readFileBytes(file.string(), kGrowResultBytes);
    if (bytes.size() != std::size_t(kGrowResultBytes) || bytes[0] != 'B' || bytes[1] != 'M')
        throw Failure(file.string() + " is not a region-grow result (an 8-bit 240 x 320 BMP)");
    return {std::vector<std::uint8_t>(bytes.begin() + kGrowTemplateHeaderBytes, bytes.end())};
}

Bitmap cutRegion(const Bitmap& frame, const GrowResult& region) {
    if (frame.width() != kGrowFrameWidth || frame.height() != kGrowFrameHeight)
        throw Failure("The frame is " + std::to_string(frame.width()) + " x " + std::to_string(frame.height()) +
                      ", not the 240 x 320 working frame that the region was grown on");
    const Bounds bounds = regionBounds(region);
    if (bounds.empty()) throw Failure("The last region grow left no region: grow a region from a dark seed first");
    // Two extra pixels each way make the border: bounds 10 wide and 5 high give 12 x 7, their
    // top-left corner landing at (1, 1).
    Bitmap cut(bounds.right - bounds.left + 2, bounds.bottom - bounds.top + 2);
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            if (region.inRegion(x, y)) cut.setPixel(x - bounds.left + 1, y - bounds.top + 1, frame.pixel(x, y));
    return cut;
}

std::string componentFileName(const std::string& typed) {
    if (typed.empty() || typed == "." || typed == "..") throw Failure("Type a name for the component");
    if (typed.find_first_of("/\\") != std::string::npos)
        throw Failure("A component name cannot hold a path separator: " + typed);
    // "eye.BMP" stays as typed, while "eye.png" becomes "eye.png.bmp".
    return endsWithIgnoringCase(typed, kComponentExtension) ? typed : typed + kComponentExtension;
}

std::string freeComponentName(const std::filesystem::path& folder) {
    // Gaps are filled: with feature-1.bmp and feature-3.bmp present the answer is feature-2.bmp.
    // The name is not reserved.
    for (int number = 1;; ++number) {
        const std::string name = "feature-" + std::to_string(number) + kComponentExtension;
        std::error_code error;
        if (!std::filesystem::exists(folder / name, error)) return name;
    }
}

void saveComponent(const Bitmap& component, const std::filesystem::path& folder, const std::string& fileName) {
    Picture picture;
    picture.assign(component);
    // A finished name passes the check unchanged, so callers may hand in either the typed or the
    // finished one.
    savePicture(picture, (folder / componentFileName(fileName)).string());
}

}  // namespace mien
