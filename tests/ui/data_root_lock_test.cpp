// Two windows on one data root: the second says so once at start and lets the user go on or quit;
// a window that ended, however it ended, leaves no lock.
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/data_root_lock.h"
#include "ui/dialogs.h"
#include "ui/library_messages.h"

namespace mien::ui {
namespace {

namespace fs = std::filesystem;

// While it lives, this dialog takes the place of the installed one, notes each question and gives
// a fixed answer. The lock tests use it to see whether claimDataRoot asked, and whether the answer
// decided if a lock came back.
class AnsweringDialog : public ContinueDialog {
public:
    // Remembers the dialog it replaces and the destructor puts it back, so nested instances must
    // end in reverse order, as scopes do.
    explicit AnsweringDialog(bool answer) : answer_(answer) { previous_ = setContinueDialog(this); }
    ~AnsweringDialog() override { setContinueDialog(previous_); }
    bool askToContinue(const QString& text) override {
        questions.push_back(text.toStdString());
        return answer_;
    }
    std::vector<std::string> questions;

private:
    bool answer_;
    ContinueDialog* previous_ = nullptr;
};

class DataRootLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    fs::path root() const { return fs::path(dir_.path().toStdString()); }

    QTemporaryDir dir_;
};

TEST_F(DataRootLockTest, TheFirstWindowTakesTheRootWithoutAQuestion) {
    // The answer is no, so a needless question would also cost the lock.
    const AnsweringDialog dialog(false);
    const std::optional<DataRootLock> lock = claimDataRoot(root());
    ASSERT_TRUE(lock.has_value());
    EXPECT_FALSE(lock->heldByAnother());
    EXPECT_TRUE(fs::is_regular_file(root() / "window.lock"));
    EXPECT_TRUE(dialog.questions.empty());
}

TEST_F(DataRootLockTest, TheSecondWindowIsToldOnceAndGoesOnOrQuitsAsAnswered) {
    // Held through both rounds. It lives in the same process as the second claim, so the lock must
    // also tell apart two holders within one process.
    const DataRootLock first(root());
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        // A fresh dialog for each round, so the count of questions starts at zero.
        const AnsweringDialog dialog(goOn);
        const std::optional<DataRootLock> second = claimDataRoot(root());
        EXPECT_EQ(second.has_value(), goOn);
        ASSERT_EQ(dialog.questions.size(), 1u);
        EXPECT_NE(dialog.questions[0].find(root().string()), std::string::npos) << dialog.questions[0];
        EXPECT_NE(dialog.questions[0].find("working files"), std::string::npos) << dialog.questions[0];
    }
}

// The lock goes with its process, also one killed outright; another root is not concerned.
TEST_F(DataRootLockTest, AWindowThatWasKilledLeavesNoLock) {
    // The child writes one byte once it holds the lock. Without this signal the parent might look
    // before the lock is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t window = ::fork();
    if (window == 0) {
        const DataRootLock lock(root());
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        // The child must never return into the test code it shares with the parent; it sleeps here
        // until it is killed.
        for (;;) ::pause();
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // A temporary: this second claim is gone at the end of the statement and cannot disturb the
    // check after the kill.
    EXPECT_TRUE(DataRootLock(root()).heldByAnother());
    const QTemporaryDir other;
    EXPECT_FALSE(DataRootLock(fs::path(other.path().toStdString())).heldByAnother());
    ::kill(window, SIGKILL);
    ::waitpid(window, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // By now the child has been waited for, so its process is over. The answer no makes a leftover
    // lock show twice, as a question and as a missing result.
    const AnsweringDialog dialog(false);
    EXPECT_TRUE(claimDataRoot(root()).has_value());
    EXPECT_TRUE(dialog.questions.empty());
}

// A root where no lock file can be made (a folder the process may not write) is used as before.
TEST_F(DataRootLockTest, ARootWithoutRoomForTheLockIsUsedUnlocked) {
    const AnsweringDialog dialog(false);
    // The folder does not exist, so no lock file can be made in it; the claim must still succeed
    // without asking.
    EXPECT_TRUE(claimDataRoot(root() / "missing").has_value());
    EXPECT_TRUE(dialog.questions.empty());
}

Q_LOGGING_CATEGORY(imageIo, "qt.gui.imageio")

// The libraries' own messages go to the log, none to standard error.
TEST(LibraryMessages, GoToTheLogAndNotToStandardError) {
    std::vector<std::pair<int, std::string>> logged;
    // The sink refers to the local vector, so it must be replaced before the test ends.
    routeLibraryMessages([&](int priority, const std::string& line) { logged.emplace_back(priority, line); });
    // Keeps the real standard error, to be put back once the messages are out.
    const int savedError = ::dup(2);
    int captured[2];
    ASSERT_EQ(::pipe(captured), 0);
    ::dup2(captured[1], 2);
    qWarning("libpng warning: iCCP: known incorrect sRGB profile");
    // A named category goes in front of the text, as in "qt.gui.imageio: ..."; the default
    // category adds nothing.
    qCWarning(imageIo) << "Image format not supported";
    qCritical("a critical one");
    ::dup2(savedError, 2);
    ::close(savedError);
    ::close(captured[1]);
    char buffer[256];
    // Both write ends are closed by now, the pipe's own and the copy on descriptor 2. An empty
    // pipe therefore reads as end of file, 0, instead of blocking.
    const ssize_t printed = ::read(captured[0], buffer, sizeof buffer);
    ::close(captured[0]);
    // Called without a sink, this drops the one that refers to the local vector.
    routeLibraryMessages();
    // A failed read gives -1, which is raised to 0 so that the text has a valid length.
    EXPECT_EQ(printed, 0) << std::string(buffer, std::size_t(std::max<ssize_t>(printed, 0)));
    const std::vector<std::pair<int, std::string>> expected = {
        {LOG_WARNING, "libpng warning: iCCP: known incorrect sRGB profile"},
        {LOG_WARNING, "qt.gui.imageio: Image format not supported"},
        {LOG_ERR, "a critical one"}};
    EXPECT_EQ(logged, expected);
}

}  // namespace
}  // namespace mien::ui
