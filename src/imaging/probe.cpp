/*
 * Splits a colour into channels and derives unrounded limited-range YCbCr from them.
 */
#include "imaging/probe.h"

namespace mien {

ProbeReading probeColor(TColor color) {
    ProbeReading reading;
    reading.red = redOf(color);
    reading.green = greenOf(color);
    reading.blue = blueOf(color);
    const double r = reading.red, g = reading.green, b = reading.blue;
    // Black gives 16, white 0.859 * 255 + 16 = 235.045.
    reading.y = 0.257 * r + 0.504 * g + 0.098 * b + 16;
    // The chroma weights cancel out, so greys give about 128.
    reading.cb = -0.148 * r - 0.291 * g + 0.439 * b + 128;
    reading.cr = 0.439 * r - 0.368 * g - 0.071 * b + 128;
    return reading;
}

}  // namespace mien
