#pragma once
// mien-cli commands that turn a marked box or a grown region into a component picture.
#include "cli_options.h"

namespace mien::cli {

// component-from-box PHOTO OUT --box L,T,R,B; returns the exit status.
int runComponentFromBox(const Request& request);
// component-from-region FRAME REGION OUT; returns the exit status.
int runComponentFromRegion(const Request& request);

}  // namespace mien::cli
