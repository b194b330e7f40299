#pragma once
#include <functional>
#include <string>
#include <vector>

#include "raster/photo_io.h"
#include "raster/picture.h"

namespace mien::cli {

struct Job {
    std::string input;
    std::string output;
};

// Makes the picture to be written for one input; a failure is thrown as an exception.
using PictureMaker = std::function<Picture(const std::string& input)>;

// Prints "name: message" for a failure on standard error.
void reportFailure(const std::string& name, const std::string& message);

// Runs the jobs one at a time, each picture freed before the next input is read, and writes
// each result in the format (a bitmap always as a BMP file, unless PNG is asked for). A failing
// input is reported with its name and the others still run. With `progress`, a progress bar is
// drawn on standard error. Returns the number of inputs that failed.
int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress, PhotoFormat format);

}  // namespace mien::cli
