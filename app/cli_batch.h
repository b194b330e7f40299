#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli_parallel.h"
#include "raster/photo_io.h"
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

// Writes the bytes to standard output; "Cannot write to standard output" when they cannot all be
// written (a full disk, a closed pipe, the file size limit).
void writeStandardOutput(const std::vector<std::uint8_t>& bytes);

// Runs the task for each input (given the input's index) on the slots' threads, each input on one
// of them; the task must not touch what another input's task touches. A failing input (the task
// throws) is reported with its name, in input order, and the others still run. With `progress`, a
// progress bar counting the finished inputs is drawn on standard error. Returns the number of
// inputs that failed.
int runEach(const std::vector<std::string>& inputs, const std::function<void(std::size_t)>& task, bool progress,
            WorkSlots& slots);

// Keeps the image library's own messages (its warnings, libpng's through it) from standard error,
// where the user would read them as the program's: the program reports every failure itself.
// A QT_LOGGING_RULES the user set still applies. Called before the library is loaded.
void quietLibraryMessages();

// Before `threads` workers that may read or write photographs or icons start: loads the image
// library, which takes the thread that loads it for the program's main thread
// (prepareImageCodecs), and makes the heap the library's buffers will take (prepareHeap). A
// failure to load is left to each input that needs the library to report.
void prepareImageLibraryForWorkers(int threads);

// Runs the jobs with `workers` pictures made at a time, each thread making and writing one input's
// picture at a time (in the format: a bitmap as a BMP file unless PNG is asked for) and freeing it
// before taking the next input; a picture's wait for the disk holds no worker. A failing input is
// reported with its name, in input order, and the others still run. With `progress`, a progress
// bar counting the finished inputs is drawn on standard error. Returns the number of inputs that
// failed. Only BMP files made into BMP results leave the image library unloaded.
int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress, int workers,
            PhotoFormat format);

// Writes one result in the format, to standard output for the output "-".
void writeResult(const Picture& picture, const std::string& output, PhotoFormat format);

}  // namespace mien::cli
