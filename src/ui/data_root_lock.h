#pragma once
// One window process per data root: the working files under a data root (the binarized frame, the
// region-grow template and result) have fixed names, so two windows on one root would read each
// other's.
#include <filesystem>
#include <optional>

namespace mien::ui {

// The lock file ROOT/window.lock, locked by the window process that works on the root for as
// long as the lock lives; the system lets go of it however the process ends, so a window that
// was killed leaves no lock behind.
class DataRootLock {
public:
    // Takes the lock when no other process holds it. A root where the lock file cannot be made
    // (a folder the process may not write) is not locked, and not taken as held by another.
    explicit DataRootLock(const std::filesystem::path& root);
    ~DataRootLock();
    DataRootLock(DataRootLock&& other) noexcept;
    DataRootLock& operator=(DataRootLock&&) = delete;
    DataRootLock(const DataRootLock&) = delete;

    // Whether another process held the lock when this one tried to take it.
    bool heldByAnother() const { return heldByAnother_; }

private:
    int file_ = -1;
    bool heldByAnother_ = false;
};

// At start: takes the data root's lock; when another window holds it, says so once (through the
// continue dialog) and lets the user go on or quit. The lock is to be kept for the run; nothing
// when the user chose to quit.
std::optional<DataRootLock> claimDataRoot(const std::filesystem::path& root);

}  // namespace mien::ui
