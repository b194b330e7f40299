#include "cli_parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <exception>
#include <thread>
#include <utility>

#include "cli_options.h"

namespace mien::cli {

namespace {

// Each worker's slot is shared by this many threads: a result's two syncs (its file and its
// folder) take a few times as long as making a 640 x 480 result.
constexpr std::size_t kThreadsPerSlot = 4;
// No more threads than this in all, unless the workers alone are more.
constexpr std::size_t kMaxWaitingThreads = 8;

int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int positiveNumber(std::string_view text, const std::string& what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1)
        throw UsageError(what + ": '" + std::string(text) + "' is not a whole number of at least 1");
    return value;
}

Shard parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) throw UsageError("--shard needs K/N, as in 2/8");
    const Shard shard{positiveNumber(std::string_view(text).substr(0, slash), "--shard"),
                      positiveNumber(std::string_view(text).substr(slash + 1), "--shard")};
    if (shard.index > shard.count) throw UsageError("--shard K/N: K must lie in 1 ... N");
    return shard;
}

// Finished inputs handed from the workers to the calling thread.
class FinishedInputs {
public:
    explicit FinishedInputs(std::size_t count) : failures_(count) {}

    void add(std::size_t index, std::optional<std::string> failure) {
        {
            std::lock_guard lock(mutex_);
            failures_[index] = std::move(failure);
            fresh_.push_back(index);
        }
        arrived_.notify_one();
    }

    // Waits for inputs that finished since the last call.
    std::vector<std::size_t> takeFresh() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !fresh_.empty(); });
        return std::exchange(fresh_, {});
    }

    // Only for an input that takeFresh() has returned: its worker is done with it.
    const std::optional<std::string>& failureOf(std::size_t index) const { return failures_[index]; }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::optional<std::string>> failures_;
    std::vector<std::size_t> fresh_;
};

}  // namespace

bool readSpreadOption(const std::string& name, const std::function<std::string()>& value, Spread& spread) {
    if (name == "-j" || name == "--jobs")
        spread.workers = positiveNumber(value(), name);
    else if (name.starts_with("-j") && name.size() > 2 && name[2] != '-')
        spread.workers = positiveNumber(std::string_view(name).substr(2), "-j");
    else if (name == "--shard")
        spread.shard = parseShard(value());
    else
        return false;
    return true;
}

int workerCount(const Spread& spread, std::size_t inputs) {
    const int wanted = spread.workers > 0 ? spread.workers : usableCores();
    return int(std::clamp<std::size_t>(inputs, 1, std::size_t(wanted)));
}

int WorkSlots::threads(std::size_t inputs) const {
    const std::size_t workers = std::size_t(workers_);
    const std::size_t wanted = std::max(workers, std::min(workers * kThreadsPerSlot, kMaxWaitingThreads));
    return int(std::clamp<std::size_t>(inputs, 1, wanted));
}

WorkSlots::Held::Held(WorkSlots& slots) : slots_(slots) {
    slots.free_.acquire();
    acquired_ = Clock::now();
}

WorkSlots::Held::~Held() {
    if (!released_) {
        slots_.free_.release();
        return;
    }
    slots_.noteWait(*released_ - acquired_, Clock::now() - *released_);
}

void WorkSlots::Held::release() {
    if (released_) return;
    released_ = Clock::now();
    slots_.free_.release();
}

// A quarter: the share of a result's making that its wait for the disk must reach for spare
// threads to be worth waking.
void WorkSlots::noteWait(Clock::duration held, Clock::duration waited) {
    if (sparesWanted_.load(std::memory_order_relaxed) || 4 * waited < held) return;
    {
        std::lock_guard lock(gate_);
        sparesWanted_ = true;
    }
    gateOpened_.notify_all();
}

void WorkSlots::awaitTurn(int thread) {
    if (thread < workers_ || sparesWanted_.load(std::memory_order_relaxed)) return;
    std::unique_lock lock(gate_);
    gateOpened_.wait(lock, [this] { return sparesWanted_.load(std::memory_order_relaxed) || ended_; });
}

void WorkSlots::end() {
    {
        std::lock_guard lock(gate_);
        ended_ = true;
    }
    gateOpened_.notify_all();
}

void runInParallel(std::size_t count, WorkSlots& slots, const InputWork& work, const ParallelReport& report) {
    FinishedInputs finishedInputs(count);
    std::atomic<std::size_t> nextInput{0};
    std::vector<std::jthread> threads;
    // Before the threads are joined, however this scope is left: spare threads may still wait.
    const struct EndSlots {
        WorkSlots& slots;
        ~EndSlots() { slots.end(); }
    } endSlots{slots};
    const auto takeInputs = [&](int t) {
        for (;;) {
            slots.awaitTurn(t);
            const std::size_t i = nextInput++;
            if (i >= count) return;
            finishedInputs.add(i, work(i));
        }
    };
    // The system may refuse threads (a limit on processes, no memory for a stack): the batch runs
    // on those that started, and on the calling thread when none did.
    try {
        for (int t = 0; t < slots.threads(count); ++t) threads.emplace_back(takeInputs, t);
    } catch (const std::exception&) {  // std::system_error, or no memory for a thread's state
    }
    if (threads.empty()) {
        slots.end();
        takeInputs(0);
    }
    std::vector<bool> finished(count, false);
    std::size_t finishedCount = 0, reported = 0;
    while (reported < count) {
        for (const std::size_t index : finishedInputs.takeFresh()) {
            finished[index] = true;
            report.finished(++finishedCount, index);
        }
        for (; reported < count && finished[reported]; ++reported)
            report.outcome(reported, finishedInputs.failureOf(reported));
    }
}

}  // namespace mien::cli
