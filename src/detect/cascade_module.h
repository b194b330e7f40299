#pragma once
// What the program and its classifier module share: the cascade classifier, loaded the first
// time a detector is made (see raster/module_loader.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mien::cascades {

inline constexpr char kModuleName[] = "libmien_cascades.so";
inline constexpr char kEntryName[] = "mien_cascade_functions";

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// One byte a pixel, rows `stride` bytes apart.
struct GreyView {
    const std::uint8_t* levels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// How one cascade is run: the step between scales, how many overlapping hits make a detection,
// and the side of the smallest hit in pixels.
struct Search {
    double scaleStep;
    int neighbours;
    int smallestSide;
};

struct Functions {
    // Raised whenever this table changes; a module of another version is refused.
    static constexpr int kInterfaceVersion = 1;
    int version;
    // A loaded cascade, or null when the file cannot be read as one.
    void* (*load)(const char* file);
    void (*release)(void* cascade);
    // The hits inside `area` of the picture, relative to the area's corner, in the classifier's
    // order; false when the classifier could not run.
    bool (*find)(void* cascade, const GreyView& grey, const Box& area, const Search& search, std::vector<Box>& hits);
};

}  // namespace mien::cascades
