#pragma once
#include <cstdint>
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

// The output name that means standard output.
inline constexpr const char* kStandardOutput = "-";

// The text with control characters and bytes that are not UTF-8 written as escapes (\n, \x1b),
// so that a file name cannot rewrite the terminal.
std::string printable(const std::string& text);

// Prints "name: message" for a failure on standard error, escaped as printable() does.
void reportFailure(const std::string& name, const std::string& message);

// Writes the bytes to standard output; "Cannot create file -" when they cannot all be written.
void writeStandardOutput(const std::vector<std::uint8_t>& bytes);

// Runs the jobs one at a time, each picture freed before the next input is read, and writes
// each result (a bitmap always as a BMP file; to standard output for the output "-"). A failing input is reported with its name and
// the others still run. With `progress`, a progress bar is drawn on standard error.
// Returns the number of inputs that failed.
int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress);

}  // namespace mien::cli
