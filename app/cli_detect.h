#pragma once
#include "cli_commands.h"
#include "cli_options.h"

namespace mien::cli {

// detect: the faces, eyes and mouths of each photo, as a table or one JSON object a line.
int runDetect(const Request& request);
// otsu: the threshold that Otsu's method finds for a picture in the selection pane.
int runOtsu(const Request& request);
// The threshold binarize uses: the one asked for, or Otsu's for the selection pane.
int chosenThreshold(const Workbench& bench, int requested);

}  // namespace mien::cli
