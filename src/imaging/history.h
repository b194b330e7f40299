#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mien {

// Undo and redo over snapshots of some state. Each step keeps the state as it was on the other
// side of its command: an undo step the state before the command, a redo step the state after
// it. Snapshots are expected to share their unchanged parts with the snapshot before them; the
// history counts each shared part once against its memory bound. When over it, it first lets go
// of the states that can be made again: an undo step's state is the state of the step before it
// with that step's command done, when that command is `replayable` (the same state gives the same
// result, and doing it again reaches nothing outside the state). The state of the oldest step is
// always kept; the oldest steps go only when nothing else can be let go. `Snapshot` provides
// `forEachPart(f)`, calling f(const void* part, size_t bytes) once per part, and `Payload` is
// whatever a step carries besides (the recipe steps it ran).
template <class Snapshot, class Payload>
class History {
public:
    struct Step {
        std::string label;
        std::optional<Snapshot> state;  // none: made again from the nearest older step that has one
        Payload payload;
        std::string mergeKey;  // consecutive steps with the same non-empty key become one
        bool replayable = false;  // its command, done again on its state, gives the next state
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
    const Snapshot* latest() const {
        for (auto step = undo_.rbegin(); step != undo_.rend(); ++step)
            if (step->state) return &*step->state;
        return nullptr;
    }
    // The undo steps, oldest first, for making a state that is not kept again.
    const Step& undoStep(std::size_t index) const { return undo_[index]; }
    // Whether a step recorded or pushed now could go without a state: the step below it can make it.
    bool canRebuildNext() const { return !undo_.empty() && undo_.back().replayable; }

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
        for (const Step& step : undo_)
            if (step.state) step.state->forEachPart(count);
        for (const Step& step : redo_)
            if (step.state) step.state->forEachPart(count);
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

    // Over the memory bound, states that can be made again go first, then the oldest undo steps;
    // the step just recorded always stays.
    void trim() {
        while (undo_.size() > 1 && memoryBytes() > limits_.maxBytes && dropOneState()) {
        }
        while (undo_.size() > 1 && (undo_.size() + redo_.size() > limits_.maxSteps || memoryBytes() > limits_.maxBytes))
            dropOldest();
    }

    // Lets go of a state that frees memory worth having, the one whose loss leaves the shortest run of steps
    // without a state, so that making a state again replays no more commands than it must.
    bool dropOneState() {
        std::unordered_map<const void*, std::size_t> holders;
        for (const Step& step : undo_)
            if (step.state) step.state->forEachPart([&](const void* part, std::size_t) { ++holders[part]; });
        for (const Step& step : redo_)
            if (step.state) step.state->forEachPart([&](const void* part, std::size_t) { ++holders[part]; });
        // A state holding nothing of its own but its small parts is not worth making again.
        const auto freesMemory = [&](const Snapshot& state) {
            std::size_t own = 0;
            state.forEachPart([&](const void* part, std::size_t bytes) {
                if (holders[part] == 1) own += bytes;
            });
            return own > limits_.maxBytes / 1024;
        };
        std::optional<std::size_t> best;
        std::size_t bestRun = 0;
        std::size_t previousKept = 0;
        for (std::size_t i = 1; i < undo_.size(); ++i) {
            if (!undo_[i].state) continue;
            std::size_t nextKept = i + 1;
            while (nextKept < undo_.size() && !undo_[nextKept].state) ++nextKept;
            const std::size_t run = nextKept - previousKept;
            if (undo_[i - 1].replayable && (!best || run < bestRun) && freesMemory(*undo_[i].state)) {
                best = i;
                bestRun = run;
            }
            previousKept = i;
        }
        if (best) undo_[*best].state.reset();
        return best.has_value();
    }

    // The oldest step goes, with the steps after it that it alone could make again.
    void dropOldest() {
        undo_.pop_front();
        while (undo_.size() > 1 && !undo_.front().state) undo_.pop_front();
        if (!undo_.front().state) undo_.clear();
    }

    Limits limits_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    bool lastWasRecord_ = false;
};

}  // namespace mien
