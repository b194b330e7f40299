#include "cli_batch.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien::cli {

namespace {

// One line on a terminal: "[=====     ] 3/10 name", redrawn in place.
class ProgressBar {
public:
    ProgressBar(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}
    ~ProgressBar() { clear(); }

    void show(std::size_t done, const std::string& name) {
        if (!enabled_) return;
        constexpr int kBarWidth = 30;
        const int filled = total_ ? int(done * kBarWidth / total_) : kBarWidth;
        std::string line = "\r[" + std::string(filled, '=') + std::string(kBarWidth - filled, ' ') +
                           "] " + std::to_string(done) + "/" + std::to_string(total_) + " " + name;
        line.resize(std::min(line.size(), terminalColumns()));
        std::fputs(line.c_str(), stderr);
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
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
        return 80;
    }

    bool enabled_;
    std::size_t total_;
    bool drawn_ = false;
};

// The failure's message, or nothing when the input went through.
std::optional<std::string> runJob(const Job& job, const PictureMaker& make, PhotoFormat format) {
    try {
        savePictureAs(make(job.input), job.output, format);
        return std::nullopt;
    } catch (const std::exception& failure) {
        return std::string(failure.what());
    }
}

}  // namespace

void reportFailure(const std::string& name, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), msg::withClosingPeriod(message).c_str());
}

int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress, PhotoFormat format) {
    ProgressBar bar(progress, jobs.size());
    int failed = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        bar.show(i, jobs[i].input);
        if (const std::optional<std::string> failure = runJob(jobs[i], make, format)) {
            bar.clear();
            reportFailure(jobs[i].input, *failure);
            ++failed;
        }
    }
    bar.show(jobs.size(), "");
    return failed;
}

}  // namespace mien::cli
