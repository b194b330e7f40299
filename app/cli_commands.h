#pragma once
// The glue between mien-cli's commands and the workbench: what only the command line needs.
#include <string>

#include "workbench/workbench.h"

namespace mien::cli {

// The window's Open of the input in a fresh workbench; a plain message that the window would
// show ends the command as a failure.
Workbench openedWorkbench(const std::string& input);

// The probe read-out, one label per line: "Red=..", "Green=..", .., "(X,Y)=(x,y)".
std::string probeText(const ProbeReadout& readout);

// A browser tile for the file: a .BMP is loaded, a .JPG, .JPEG or .GIF gives a plain tile, and
// any other extension is refused as the loader refuses it.
Bitmap thumbnailTile(const std::string& fileName, int tileWidth, int tileHeight);

}  // namespace mien::cli
