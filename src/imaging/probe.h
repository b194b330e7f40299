/*
 * Holds one colour's channels together with the luma and chroma computed from them.
 */
#pragma once
#include <string>

#include "raster/color.h"

namespace mien {

struct ProbeReading {
    int red = 0, green = 0, blue = 0;
    double y = 0, cb = 0, cr = 0;
};

ProbeReading probeColor(TColor color);

}  // namespace mien
