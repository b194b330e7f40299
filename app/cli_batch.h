#pragma once
#include <functional>
#include <string>
#include <vector>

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

// Runs the jobs on `workers` threads, each making and writing one input's picture at a time
// (a bitmap always as a BMP file) and freeing it before taking the next input. A failing input
// is reported with its name, in input order, and the others still run. With `progress`, a
// progress bar counting the finished inputs is drawn on standard error.
// Returns the number of inputs that failed.
int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress, int workers);

}  // namespace mien::cli
