#pragma once
// Spreading a batch over cores (-j N) and over machines or job arrays (--shard K/N).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

namespace mien::cli {

// The K-th of N shares of the inputs: inputs K, K + N, K + 2N, ... counting from 1.
struct Shard {
    int index = 1;
    int count = 1;
};

struct Spread {
    int workers = 0;  // 0: one per core this process may run on
    Shard shard;
};

// Reads -j N, -jN, --jobs N and --shard K/N into `spread`; `value` yields the option's value
// (given inline or as the next argument). Returns false for any other option name; throws
// UsageError for a bad value.
bool readSpreadOption(const std::string& name, const std::function<std::string()>& value, Spread& spread);

// The items that fall to the shard, in their order.
template <class Item>
std::vector<Item> shareOf(const std::vector<Item>& items, const Shard& shard) {
    std::vector<Item> share;
    for (std::size_t i = std::size_t(shard.index - 1); i < items.size(); i += std::size_t(shard.count))
        share.push_back(items[i]);
    return share;
}

// The number of workers to start for `inputs` inputs.
int workerCount(const Spread& spread, std::size_t inputs);

// At most `workers` inputs are worked on at a time, each holding a slot while it is. The inputs
// may run on more threads than that, so that while one waits for its results to reach the disk
// (each result is synced before it is renamed into place) another is worked on. Those spare
// threads start taking inputs only once a result has waited for the disk at least a quarter as
// long as it took to make: where syncing costs nothing (a folder in memory), handing the slots
// from thread to thread would cost more than it saves.
class WorkSlots {
public:
    using Clock = std::chrono::steady_clock;

    class Held {
    public:
        explicit Held(WorkSlots& slots);
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held();
        // Gives the slot back before the end of the scope: what follows only waits.
        void release();

    private:
        WorkSlots& slots_;
        Clock::time_point acquired_;
        std::optional<Clock::time_point> released_;
    };

    explicit WorkSlots(int workers) : workers_(workers), free_(workers) {}

    // The threads to run `inputs` inputs on: a few for each slot.
    int threads(std::size_t inputs) const;
    // Waits for a free slot and holds it.
    Held hold() { return Held(*this); }

    // Called by thread `thread` (0 ... threads - 1) before it takes an input: the first `workers`
    // go on at once, the spare ones wait until they are wanted or end() is called.
    void awaitTurn(int thread);
    // Lets every waiting thread go on, once no input is left to take.
    void end();

    // After a slot was given back early (Held does this): how long it was held and how long its
    // results then waited.
    void noteWait(Clock::duration held, Clock::duration waited);
    bool sparesWanted() const { return sparesWanted_.load(std::memory_order_relaxed); }

private:
    int workers_;
    std::counting_semaphore<> free_;
    std::atomic<bool> sparesWanted_{false};
    std::mutex gate_;
    std::condition_variable gateOpened_;
    bool ended_ = false;
};

// One input's work, run on a worker thread: nothing when it went through, else the failure's
// message. It must not touch anything another input's work touches.
using InputWork = std::function<std::optional<std::string>(std::size_t index)>;

// What the calling thread hears while the workers run.
struct ParallelReport {
    // After each input, in the order they finish: how many have finished, and which one did.
    std::function<void(std::size_t finished, std::size_t index)> finished;
    // Each input's outcome in input order, as a single thread would have met them.
    std::function<void(std::size_t index, const std::optional<std::string>& failure)> outcome;
};

// Runs work(0) ... work(count - 1) on the slots' threads (each input on one of them, every thread
// taking the next input not yet taken when its turn comes) and reports on the calling thread.
// Threads the system refuses to create are done without: the inputs are shared among those that
// started, or all run on the calling thread when none did.
void runInParallel(std::size_t count, WorkSlots& slots, const InputWork& work, const ParallelReport& report);

}  // namespace mien::cli
