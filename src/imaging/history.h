#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mien {

// Undo and redo over snapshots of some state. Each step keeps the state as it was on the other
// side of its command: an undo step the state before the command, a redo step the state after
// it. Snapshots are expected to share their unchanged parts with the snapshot before them; the
// history counts each shared part once against its memory bound and drops its oldest steps first
// when over it. `Snapshot` provides `forEachPart(f)`, calling f(const void* part, size_t bytes)
// once per part, and `Payload` is whatever a step carries besides (the recipe steps it ran).
template <class Snapshot, class Payload>
class History {
public:
    struct Step {
        std::string label;
        Snapshot state;
        Payload payload;
        std::string mergeKey;  // consecutive steps with the same non-empty key become one
    };

    struct Limits {
        std::size_t maxSteps = 1000;
        std::size_t maxBytes = std::size_t(256) << 20;
    };

    History() = default;
    explicit History(Limits limits) : limits_(limits) {}

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    const std::string& undoLabel() const { return undo_.back().label; }
    const std::string& redoLabel() const { return redo_.back().label; }
    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }
    // The snapshot held last, for the next snapshot to share its unchanged parts with.
    const Snapshot* latest() const { return undo_.empty() ? nullptr : &undo_.back().state; }

    // True when a command with this key continues the last step instead of making its own: the
    // last thing done was a step with the same key, not an undo or a redo.
    bool continues(const std::string& mergeKey) const {
        return !mergeKey.empty() && lastWasRecord_ && !undo_.empty() && undo_.back().mergeKey == mergeKey;
    }

    // A new command: its step goes on top and the redo branch is dropped.
    void record(Step step) {
        redo_.clear();
        undo_.push_back(std::move(step));
        lastWasRecord_ = true;
        trim();
    }

    // The last step takes in a command that continues it: new label, the payload merged by the
    // caller. Its snapshot, the state before the first of the commands, stays.
    Step& last() { return undo_.back(); }

    // Takes the step to undo; the caller restores its state and hands back the state it replaced.
    Step takeUndo() { return take(undo_); }
    void pushRedo(Step step) { push(redo_, std::move(step)); }
    Step takeRedo() { return take(redo_); }
    void pushUndo(Step step) { push(undo_, std::move(step)); }

    // Bytes held by the snapshots, each shared part counted once.
    std::size_t memoryBytes() const {
        std::unordered_set<const void*> seen;
        std::size_t total = 0;
        const auto count = [&](const void* part, std::size_t bytes) {
            if (seen.insert(part).second) total += bytes;
        };
        for (const Step& step : undo_) step.state.forEachPart(count);
        for (const Step& step : redo_) step.state.forEachPart(count);
        return total;
    }

private:
    static Step take(std::deque<Step>& steps) {
        Step step = std::move(steps.back());
        steps.pop_back();
        return step;
    }

    void push(std::deque<Step>& steps, Step step) {
        steps.push_back(std::move(step));
        lastWasRecord_ = false;
        trim();
    }

    // The oldest undo steps go first; the step just recorded always stays.
    void trim() {
        while (undo_.size() > 1 && (undo_.size() + redo_.size() > limits_.maxSteps || memoryBytes() > limits_.maxBytes))
            undo_.pop_front();
    }

    Limits limits_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    bool lastWasRecord_ = false;
};

}  // namespace mien
