/*
 * Runs picture jobs on several threads and reports the ones that fail. runJobs readies the image
 * library if it may be needed and gives runEach a task that calls runJob; runEach turns a task's
 * exception into a message and lets runInParallel's reports drive the progress bar, the failure
 * lines and the count. The WorkSlots object made in runJobs is shared by all of this: it limits
 * the pictures in work, and runJob gives its slot back before it waits for output. Names and
 * messages pass through printable() on their way to the terminal.
 */
#include "cli_batch.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli_parallel.h"
#include "raster/failure.h"
#include "raster/memory_tuning.h"
#include "raster/picture_io.h"
#include "raster/safe_writer.h"

namespace mien::cli {

namespace {

constexpr const char* kCannotWriteStandardOutput = "Cannot write to standard output";

// One line on a terminal: "[=====     ] 3/10 name", redrawn in place.
class ProgressBar {
public:
    ProgressBar(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}
    ~ProgressBar() { clear(); }

    void show(std::size_t done, const std::string& name) {
        if (!enabled_) return;
        constexpr int kBarWidth = 30;
        // For 3 of 10 this is 3 * 30 / 10 = 9 signs, followed by 21 spaces. A total of zero gives
        // a full bar instead of a division by zero.
        const int filled = total_ ? int(done * kBarWidth / total_) : kBarWidth;
        std::string line = "\r[" + std::string(filled, '=') + std::string(kBarWidth - filled, ' ') +
                           "] " + std::to_string(done) + "/" + std::to_string(total_) + " " + printable(name);
        // A line that wrapped could not be redrawn, since \r goes back only to the start of the
        // last row. The leading \r counts as one byte here, so 80 columns leave 79 for plain text.
        line.resize(std::min(line.size(), terminalColumns()));
        std::fputs(line.c_str(), stderr);
        // Erases what a longer earlier line left to the right of this one.
        std::fputs("\033[K", stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

    void clear() {
        if (!drawn_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

private:
    static std::size_t terminalColumns() {
        winsize size{};
        // The call can succeed and still give a width of 0, so such a width also falls back to 80.
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
        return 80;
    }

    bool enabled_;
    std::size_t total_;
    bool drawn_ = false;
};

// Makes the job's picture and its bytes and writes them under a work slot, which is given back
// while the result is flushed to the disk: what writeResult writes, an empty picture leaving no
// file.
void runJob(const Job& job, const PictureMaker& make, PhotoFormat format, WorkSlots& slots) {
    WorkSlots::Held slot = slots.hold();
    const Picture picture = make(job.input);
    // Only a file output is skipped for an empty picture; standard output goes on to
    // pictureBytesAs.
    if (job.output != kStandardOutput && picture.isEmpty()) return;
    if (job.output == kStandardOutput) {
        // Encoding is work and stays under the slot. The write may block on a slow reader, so the
        // slot is released first and another input can proceed.
        const std::vector<std::uint8_t> bytes = pictureBytesAs(picture, format);
        slot.release();
        writeStandardOutput(bytes);
    } else {
        // Copying the bytes into the file is work; only the flushes that follow are waiting.
        savePictureAs(picture, job.output, format, Durability::Synced, [&slot] { slot.release(); });
    }
}

// The length of the UTF-8 character that starts at `at`, or 0 when the bytes there are not one
// or are a control character (U+0080 ... U+009F, which terminals may obey).
std::size_t utf8Length(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // A lead byte of 0xF5 or more was given length 3 by the chain above and is turned down here.
    // The size test comes before the loop, which would otherwise read past a character cut off at
    // the end.
    if (length == 0 || lead >= 0xF5 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    // The bytes C2 9B are U+009B, a control character, and give 0; C2 A9 is U+00A9 and gives 2.
    const bool control = lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    return control ? 0 : length;
}

// BMP files are read by the program's own reader, whatever they hold.
bool isBmpFileName(const std::string& fileName) { return photoFormatOf(fileName) == PhotoFormat::Bmp; }

std::string escaped(unsigned char byte) {
    switch (byte) {
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        default: {
            // Room for the backslash, the x, two digits and the terminator, as in \x1b.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            return code;
        }
    }
}

}  // namespace

// Bytes that utf8Length rejects are escaped one at a time, so C2 9B is shown as \xc2\x9b. A
// backslash in the text is left as it is, so the result is for reading and cannot be turned back
// into the name.
std::string printable(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += char(byte);
            ++at;
        } else if (const std::size_t length = byte >= 0x80 ? utf8Length(text, at) : 0) {
            shown += text.substr(at, length);
            at += length;
        } else {
            shown += escaped(byte);
            ++at;
        }
    }
    return shown;
}

void reportFailure(const std::string& name, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", printable(name).c_str(),
                 printable(msg::withClosingPeriod(message)).c_str());
}

void writeStandardOutput(const std::vector<std::uint8_t>& bytes) {
    // A write beyond the file size limit (standard output sent to a file) then fails here instead
    // of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // fwrite may only fill the buffer, so a full disk can show up first in the flush; both results
    // are needed.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw Failure(kCannotWriteStandardOutput);
}

void writeResult(const Picture& picture, const std::string& output, PhotoFormat format) {
    if (output == kStandardOutput)
        writeStandardOutput(pictureBytesAs(picture, format));
    else
        savePictureAs(picture, output, format);
}

int runEach(const std::vector<std::string>& inputs, const std::function<void(std::size_t)>& task, bool progress,
            WorkSlots& slots) {
    ProgressBar bar(progress, inputs.size());
    bar.show(0, "");
    // The count and the bar are changed by the report callbacks without a lock, so runInParallel
    // must call those one at a time.
    int failed = 0;
    const ParallelReport report{
        [&](std::size_t finished, std::size_t index) { bar.show(finished, inputs[index]); },
        [&](std::size_t index, const std::optional<std::string>& failure) {
            if (!failure) return;
            // The bar is wiped so that the message starts on an empty line; the next show() draws
            // it again.
            bar.clear();
            reportFailure(inputs[index], *failure);
            ++failed;
        }};
    const InputWork work = [&](std::size_t index) -> std::optional<std::string> {
        try {
            task(index);
            return std::nullopt;
        } catch (const std::exception& failure) {
            return messageOf(failure);
        }
    };
    runInParallel(inputs.size(), slots, work, report);
    bar.show(inputs.size(), "");
    return failed;
}

void quietLibraryMessages() {
    const char* rules = std::getenv("QT_LOGGING_RULES");
    // A variable that is set but empty counts as unset.
    if (!rules || !*rules) ::setenv("QT_LOGGING_RULES", "*=false", 1);
}

void prepareImageLibraryForWorkers(int threads) {
    try {
        prepareImageCodecs();
    } catch (const std::exception&) {
    }
    // Done even when loading the library failed, since the workers start all the same.
    memory::prepareHeap(threads);
}

int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress, int workers,
            PhotoFormat format) {
    std::vector<std::string> inputs;
    for (const Job& job : jobs) inputs.push_back(job.input);
    WorkSlots slots(workers);
    // One photo.jpg among a hundred BMP files, or a PNG result, is enough to need the library. The
    // heap is prepared for the thread count that the slots give for these jobs, not for `workers`.
    if (format != PhotoFormat::Bmp || !std::all_of(inputs.begin(), inputs.end(), isBmpFileName))
        prepareImageLibraryForWorkers(slots.threads(jobs.size()));
    const auto task = [&](std::size_t index) { runJob(jobs[index], make, format, slots); };
    return runEach(inputs, task, progress, slots);
}

}  // namespace mien::cli
