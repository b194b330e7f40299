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

}  // namespace

void reportFailure(const std::string& name, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), msg::withClosingPeriod(message).c_str());
}

int runEach(const std::vector<std::string>& inputs, const std::function<void(std::size_t)>& task, bool progress) {
    ProgressBar bar(progress, inputs.size());
    int failed = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        bar.show(i, inputs[i]);
        try {
            task(i);
        } catch (const std::exception& failure) {
            bar.clear();
            reportFailure(inputs[i], failure.what());
            ++failed;
        }
    }
    bar.show(inputs.size(), "");
    return failed;
}

int runJobs(const std::vector<Job>& jobs, const PictureMaker& make, bool progress) {
    std::vector<std::string> inputs;
    for (const Job& job : jobs) inputs.push_back(job.input);
    return runEach(
        inputs, [&](std::size_t i) { savePicture(make(jobs[i].input), jobs[i].output); }, progress);
}

}  // namespace mien::cli
