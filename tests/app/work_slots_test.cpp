// The batch runner's spare threads: idle while results reach the disk at once, taking inputs
// once a result has waited for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_parallel.h"

namespace mien::cli {
namespace {

using std::chrono::microseconds;

// Runs `count` inputs, each through `work`, and returns the threads they ran on and the order in
// which their outcomes were reported.
struct RunRecord {
    std::set<std::thread::id> threads;
    std::vector<std::size_t> reported;
};

RunRecord runAll(std::size_t count, WorkSlots& slots, const std::function<void(std::size_t)>& work) {
    RunRecord record;
    std::mutex mutex;
    const InputWork input = [&](std::size_t index) -> std::optional<std::string> {
        {
            std::lock_guard lock(mutex);
            record.threads.insert(std::this_thread::get_id());
        }
        work(index);
        return std::nullopt;
    };
    const ParallelReport report{[](std::size_t, std::size_t) {},
                                [&](std::size_t index, const std::optional<std::string>&) {
                                    record.reported.push_back(index);
                                }};
    runInParallel(count, slots, input, report);
    return record;
}

std::vector<std::size_t> firstIndices(std::size_t count) {
    std::vector<std::size_t> indices(count);
    for (std::size_t i = 0; i < count; ++i) indices[i] = i;
    return indices;
}

TEST(WorkSlots, SparesAreWantedOnceAResultWaitsAQuarterOfItsMaking) {
    struct Case {
        int heldMicroseconds, waitedMicroseconds;
        bool wanted;
    };
    for (const Case c : {Case{1000, 0, false}, Case{1000, 249, false}, Case{1000, 250, true}, Case{1000, 5000, true},
                         Case{0, 0, true}}) {
        WorkSlots slots(2);
        slots.noteWait(microseconds(c.heldMicroseconds), microseconds(c.waitedMicroseconds));
        EXPECT_EQ(slots.sparesWanted(), c.wanted) << c.heldMicroseconds << " held, " << c.waitedMicroseconds << " waited";
    }
}

// Input 0 keeps its thread a while: no other input may start meanwhile, as the only thread not
// spare is busy.
TEST(WorkSlots, SpareThreadsTakeNoInputWhileNoResultWaits) {
    WorkSlots slots(1);
    ASSERT_GT(slots.threads(40), 1);
    std::atomic<bool> firstRunning = false, overlapped = false;
    const RunRecord record = runAll(40, slots, [&](std::size_t index) {
        if (index == 0) {
            firstRunning = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            firstRunning = false;
        } else if (firstRunning) {
            overlapped = true;
        }
    });
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(record.threads.size(), 1u);
    EXPECT_EQ(record.reported, firstIndices(40));
}

// Input 0 reports a result that waited as long as it took to make, then holds its thread until
// another input has started: only a spare thread, woken by the report, can start one.
TEST(WorkSlots, SpareThreadsTakeInputsOnceAResultWaited) {
    WorkSlots slots(1);
    std::promise<void> anotherStarted;
    std::future<void> started = anotherStarted.get_future();
    std::once_flag once;
    bool sawAnother = false;
    const RunRecord record = runAll(8, slots, [&](std::size_t index) {
        if (index == 0) {
            slots.noteWait(microseconds(1000), microseconds(1000));
            sawAnother = started.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        } else {
            std::call_once(once, [&] { anotherStarted.set_value(); });
        }
    });
    EXPECT_TRUE(sawAnother);
    EXPECT_GT(record.threads.size(), 1u);
    EXPECT_EQ(record.reported, firstIndices(8));
}

}  // namespace
}  // namespace mien::cli
