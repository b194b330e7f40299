#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/history.h"

namespace mien {
namespace {

// A state of named parts; a part shared between snapshots is the same pointer.
struct ToySnapshot {
    std::vector<std::shared_ptr<const std::string>> parts;
    template <class F>
    void forEachPart(F&& f) const {
        for (const auto& part : parts) f(part.get(), part->size());
    }
};

using ToyHistory = History<ToySnapshot, std::vector<int>>;

ToyHistory::Step step(const std::string& label, const std::string& mergeKey = {}) {
    return {label, ToySnapshot{{std::make_shared<const std::string>(label)}}, {}, mergeKey};
}

std::vector<std::string> undoLabels(ToyHistory history) {
    std::vector<std::string> labels;
    while (history.canUndo()) labels.push_back(history.takeUndo().label);
    return labels;
}

TEST(History, UndoAndRedoWalkTheStepsAndANewCommandDropsTheRedoBranch) {
    ToyHistory history;
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    history.record(step("Open"));
    history.record(step("Grayscale"));
    history.record(step("Sobel"));
    EXPECT_EQ(history.undoLabel(), "Sobel");

    history.pushRedo(history.takeUndo());
    history.pushRedo(history.takeUndo());
    EXPECT_EQ(history.undoLabel(), "Open");
    EXPECT_EQ(history.redoLabel(), "Grayscale");

    history.pushUndo(history.takeRedo());
    EXPECT_EQ(history.undoLabel(), "Grayscale");
    EXPECT_EQ(history.redoLabel(), "Sobel");

    history.record(step("LPF"));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(undoLabels(history), (std::vector<std::string>{"LPF", "Grayscale", "Open"}));
}

TEST(History, OnlyACommandRightAfterOneWithTheSameKeyContinuesIt) {
    ToyHistory history;
    EXPECT_FALSE(history.continues("threshold"));
    history.record(step("Threshold 10", "threshold"));
    EXPECT_TRUE(history.continues("threshold"));
    EXPECT_FALSE(history.continues("edit 6"));
    EXPECT_FALSE(history.continues(""));

    history.pushRedo(history.takeUndo());
    history.record(step("Grayscale"));
    history.record(step("Threshold 20", "threshold"));
    history.pushRedo(history.takeUndo());
    history.pushUndo(history.takeRedo());
    // After an undo and a redo the next slider change is a step of its own.
    EXPECT_FALSE(history.continues("threshold"));
}

TEST(History, TheOldestStepsGoFirstWhenOverTheStepBound) {
    ToyHistory history({.maxSteps = 3, .maxBytes = 1000});
    for (const char* label : {"a", "b", "c", "d", "e"}) history.record(step(label));
    EXPECT_EQ(undoLabels(history), (std::vector<std::string>{"e", "d", "c"}));
}

TEST(History, SharedPartsCountOnceAgainstTheMemoryBound) {
    ToyHistory history({.maxSteps = 100, .maxBytes = 30});
    const auto big = std::make_shared<const std::string>(20, 'x');
    for (const char* label : {"1", "2", "3", "4"})
        history.record({label, ToySnapshot{{big, std::make_shared<const std::string>(label)}}, {}, {}});
    EXPECT_EQ(history.undoCount(), 4u);
    EXPECT_EQ(history.memoryBytes(), 24u);

    history.record({"own", ToySnapshot{{std::make_shared<const std::string>(10, 'y')}}, {}, {}});
    // 34 bytes: over 30 while any older step still points at the shared part, so all the older
    // steps go; the step just recorded always stays.
    EXPECT_EQ(undoLabels(history), (std::vector<std::string>{"own"}));
}

// Ten steps of 100 bytes each in a history of 450: the states that can be made again go, spread
// out, and every step stays undoable; a step after one that cannot be replayed keeps its state.
TEST(History, StatesThatCanBeMadeAgainGoBeforeAnyStep) {
    ToyHistory history({.maxSteps = 100, .maxBytes = 450});
    for (int i = 0; i < 10; ++i) {
        const std::string label(100, char('a' + i));
        history.record({label, ToySnapshot{{std::make_shared<const std::string>(label)}}, {}, {}, i != 6});
    }
    EXPECT_EQ(history.undoCount(), 10u);
    EXPECT_LE(history.memoryBytes(), 450u);
    EXPECT_TRUE(history.undoStep(0).state);
    EXPECT_TRUE(history.undoStep(7).state) << "the step before it cannot make it again";
    std::size_t run = 0, longest = 0;
    for (std::size_t i = 0; i < history.undoCount(); ++i) {
        run = history.undoStep(i).state ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 3u);
}

}  // namespace
}  // namespace mien
