#pragma once
// The cascade classifier lives in a module of its own, loaded the first time a detector is made,
// so that a program which never detects does not load the classifier's libraries at every start.
// This is the whole of what the module and the programs share.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mien::cascades {

// Raised whenever the table below changes; a module of another version is refused.
inline constexpr int kInterfaceVersion = 1;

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
    double scaleStep = 1.1;
    int neighbours = 3;
    int smallestSide = 0;
};

struct Functions {
    int version;
    // A loaded cascade, or null when the file cannot be read as one.
    void* (*load)(const char* file);
    void (*release)(void* cascade);
    // The hits inside `area` of the picture, relative to the area's corner, in the classifier's
    // order; false when the classifier could not run.
    bool (*find)(void* cascade, const GreyView& grey, const Box& area, const Search& search, std::vector<Box>& hits);
};

// The module's one exported function.
using Entry = const Functions* (*)();

}  // namespace mien::cascades
