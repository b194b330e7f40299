#pragma once
// Spreading a batch over cores (-j N) and over machines or job arrays (--shard K/N).
#include <cstddef>
#include <functional>
#include <optional>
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

// Runs work(0) ... work(count - 1) on `workers` threads (each input on one of them, every worker
// taking the next input not yet taken) and reports on the calling thread.
void runInParallel(std::size_t count, int workers, const InputWork& work, const ParallelReport& report);

}  // namespace mien::cli
