// What a write promises for every kind of target: links, special files, long names, stale and
// interrupted temporaries, ownership. Cases that permissions decide are in permission_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "failure_text.h"
#include "raster/failure.h"
#include "raster/safe_writer.h"
#include "test_files.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using test_support::failureOf;
using test_support::Bytes;
using test_support::ScratchDir;

// The two contents differ in length and in value, so a file that was only partly replaced matches
// neither. The file size limit test also needs its limit of 50 to lie between 40 and 70.
const Bytes kOld(40, 1);
const Bytes kNew(70, 2);

// Directory order is unspecified, so the names are sorted to let two listings be compared with ==.
// Hidden names are included, which is how a leftover temporary shows up.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Looks at the entry itself and does not follow a link, so a link that was replaced by a regular
// file is noticed.
fs::file_type typeOf(const std::string& path) { return fs::symlink_status(path).type(); }

// A unix socket bound under the name; the descriptor is left open until the test ends.
bool makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zero-filled, and a path as long as sun_path is turned down, so at least
    // one zero byte remains to end the copied name.
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

struct RefusedTarget {
    const char* what;
    // Makes the entry "target" in the folder; false when the system does not allow it here.
    std::function<bool(const ScratchDir&)> make;
};

// Each row puts a different kind of entry under the same name in a fresh folder. Link texts are
// relative, so they resolve from the folder that holds the link.
const RefusedTarget kRefusedTargets[] = {
    {"character device", [](const ScratchDir& d) {
         return ::mknod(d.file("target").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     }},
    {"FIFO", [](const ScratchDir& d) { return ::mkfifo(d.file("target").c_str(), 0666) == 0; }},
    {"socket", [](const ScratchDir& d) { return makeSocket(d.file("target")); }},
    {"directory", [](const ScratchDir& d) { return fs::create_directory(d.file("target")); }},
    {"link to a directory", [](const ScratchDir& d) {
         fs::create_directory(d.file("folder"));
         fs::create_directory_symlink("folder", d.file("target"));
         return true;
     }},
    {"link to a FIFO", [](const ScratchDir& d) {
         // The link is made before the FIFO it names, which is allowed since a link may dangle.
         // The result of mkfifo then decides whether the case runs.
         fs::create_symlink("fifo", d.file("target"));
         return ::mkfifo(d.file("fifo").c_str(), 0666) == 0;
     }},
    {"link that loops", [](const ScratchDir& d) {
         // The link names itself, so following it never reaches a file.
         fs::create_symlink("target", d.file("target"));
         return true;
     }},
    {"dangling link into a missing folder", [](const ScratchDir& d) {
         // The folder named in the link does not exist, so there is no place to create the file.
         // DanglingLinkGetsItsTargetCreated covers the opposite case, where the folder is there.
         fs::create_symlink("missing/file.bmp", d.file("target"));
         return true;
     }},
};

TEST(WriteFileAtomic, TargetsThatAreNotRegularFilesAreRefusedAndLeftAsTheyWere) {
    for (const RefusedTarget& target : kRefusedTargets) {
        SCOPED_TRACE(target.what);
        ScratchDir dir;
        if (!target.make(dir)) continue;  // e.g. no device nodes without the right to make them
        // Listing and type are taken before the write, so the checks below catch a leftover
        // temporary as well as a target that was removed or replaced. The expected message carries
        // the path that was passed in, even when that path is a link.
        const std::vector<std::string> before = namesIn(dir.path());
        const fs::file_type type = typeOf(dir.file("target"));
        // A FIFO without a reader would block an ordinary open: this must return at once.
        EXPECT_EQ(failureOf([&] { writeFileAtomic(dir.file("target"), kNew); }),
                  msg::cannotCreate(dir.file("target")));
        EXPECT_EQ(typeOf(dir.file("target")), type);
        EXPECT_EQ(namesIn(dir.path()), before);
    }
}

TEST(WriteFileAtomic, TheFailureNamesTheFileItWasGiven) {
    ScratchDir dir;
    fs::create_directory(dir.file("taken"));
    try {
        writeFileAtomic(dir.file("taken"), kNew);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.fileName(), dir.file("taken"));
    }
}

TEST(WriteFileAtomic, LinkToAFileReplacesItsTargetAndStaysALink) {
    struct Case {
        const char* what;
        const char* link;  // the link's text, relative to the link's folder
        const char* target;
    };
    const Case cases[] = {
        {"same folder", "real.bmp", "real.bmp"},
        {"other folder", "other/real.bmp", "other/real.bmp"},
        {"link to a link", "second", "real.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        fs::create_directory(dir.file("other"));
        test_support::writeBytes(dir.file(c.target), kOld);
        // Only the third case needs the middle link: link points to second, and second points to
        // real.bmp. The write has to follow both and leave both in place.
        if (std::string(c.link) == "second") fs::create_symlink(c.target, dir.file("second"));
        fs::create_symlink(c.link, dir.file("link"));
        const std::vector<std::string> before = namesIn(dir.path());

        writeFileAtomic(dir.file("link"), kNew);

        EXPECT_EQ(typeOf(dir.file("link")), fs::file_type::symlink);
        EXPECT_EQ(fs::read_symlink(dir.file("link")).string(), c.link);
        EXPECT_EQ(test_support::readBytes(dir.file(c.target)), kNew);
        EXPECT_EQ(namesIn(dir.path()), before);
        // The other folder holds exactly one file when the target lies in it and none otherwise,
        // so a temporary left beside the real file is caught there too.
        EXPECT_EQ(namesIn(dir.file("other")).size(), std::string(c.target).find('/') != std::string::npos ? 1u : 0u);
    }
}

TEST(WriteFileAtomic, DanglingLinkGetsItsTargetCreated) {
    ScratchDir dir;
    // The target's folder exists and only the file is absent, so the write creates the file
    // through the link.
    fs::create_directory(dir.file("other"));
    fs::create_symlink("other/new.bmp", dir.file("link"));
    writeFileAtomic(dir.file("link"), kNew);
    EXPECT_EQ(typeOf(dir.file("link")), fs::file_type::symlink);
    EXPECT_EQ(test_support::readBytes(dir.file("other/new.bmp")), kNew);
    EXPECT_EQ(namesIn(dir.file("other")), std::vector<std::string>{"new.bmp"});
}

TEST(WriteFileAtomic, NamesUpToTheLimitAreWrittenAndLeaveNoTemporary) {
    const std::string accented = "\xc3\xa9";  // two bytes
    // A temporary named in the style of the recognition test below adds 19 bytes to the file name:
    // a dot, ".mien-", eight digits and ".tmp". Even 243 + 19 = 262 is over the usual limit of 255
    // bytes, so the writer cannot simply add to these names.
    const std::string names[] = {
        std::string(243, 'a'), std::string(250, 'b'), std::string(255, 'c'),
        std::string(1, 'x') + [&] {
            // The loop stops at 254 bytes, or 127 characters, and the leading x makes 255. Since
            // the x shifts the pairs by one, cutting this name after an even number of bytes would
            // split a character.
            std::string s;
            while (s.size() + 2 <= 254) s += accented;
            return s;
        }(),
        ".hidden",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ScratchDir dir;
        // The first write creates the file and the second replaces it, so both paths meet the long
        // name.
        writeFileAtomic(dir.file(name), kOld);
        writeFileAtomic(dir.file(name), kNew);
        EXPECT_EQ(test_support::readBytes(dir.file(name)), kNew);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
    }
}

// The hook runs once, when the temporary beside the file holds every byte and the old content is
// still in place: a batch gives its worker's slot back there, before the flushes.
TEST(WriteFileAtomic, BytesWrittenHookSeesTheFullTemporaryBeforeTheReplacement) {
    ScratchDir dir;
    writeFileAtomic(dir.file("a.bmp"), kOld);
    int calls = 0;
    writeFileAtomic(dir.file("a.bmp"), kNew, Durability::Synced, [&] {
        ++calls;
        EXPECT_EQ(test_support::readBytes(dir.file("a.bmp")), kOld);
        const std::vector<std::string> names = namesIn(dir.path());
        // A failed ASSERT leaves only this lambda, which is enough to protect the indexing below.
        // A dot sorts before a letter, so names[0] is the temporary and names[1] is a.bmp.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(isWriterTemporaryName(names[0])) << names[0];
        EXPECT_EQ(test_support::readBytes(dir.file(names[0])), kNew);
    });
    // Without this count the test would also pass if the hook never ran, because its checks sit
    // inside the hook.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(test_support::readBytes(dir.file("a.bmp")), kNew);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.bmp"});
}

// Content in pieces, empty ones among them, and more of them than one gathered write takes: the
// file holds them one after another.
TEST(WriteFileAtomic, PiecesFollowOneAnotherAcrossGatheredWrites) {
    ScratchDir dir;
    Bytes source(4000);
    // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block, so byte 0 is 0 and
    // byte 256 is 1, and a piece taken from the wrong block is noticed.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i * 7 + i / 256);
    // With the empty piece added at the end, these counts give 2, 1024, 1025 and 2601 pieces, on
    // both sides of the 1024 that Linux accepts in one gathered write.
    for (const std::size_t count : {std::size_t(1), std::size_t(1023), std::size_t(1024), std::size_t(2600)}) {
        std::vector<BytePiece> pieces;
        Bytes joined;
        for (std::size_t i = 0; i < count; ++i) {
            // Offsets stay below 3000 and sizes at 11 or less, so no piece runs past the 4000
            // source bytes. For i = 3 the size is 0, and for i = 4 the piece is 5 bytes at offset
            // 148.
            const std::size_t at = (i * 37) % 3000, size = i % 5 == 3 ? 0 : 1 + i % 11;
            pieces.emplace_back(source.data() + at, size);
            joined.insert(joined.end(), source.begin() + long(at), source.begin() + long(at + size));
        }
        pieces.emplace_back();  // an empty last piece
        writeFileAtomic(dir.file("p.bin"), pieces);
        EXPECT_EQ(test_support::readBytes(dir.file("p.bin")), joined) << count << " pieces";
    }
    // No pieces at all is still a write: the earlier content must give way to an empty file.
    writeFileAtomic(dir.file("p.bin"), std::span<const BytePiece>());
    EXPECT_TRUE(test_support::readBytes(dir.file("p.bin")).empty());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"p.bin"});
}

TEST(WriteFileAtomic, TemporaryNamesAreRecognisable) {
    struct Case {
        const char* name;
        bool ours;
    };
    // An accepted name has a leading dot, a file name, ".mien-", eight lowercase hex digits and
    // ".tmp" at the very end. Each rejected row breaks one of these parts.
    const Case cases[] = {
        {".a.bmp.mien-0123abcd.tmp", true},  {".mien-0123abcd.tmp", false},
        {"a.bmp.mien-0123abcd.tmp", false},  {".a.bmp.mien-0123ABCD.tmp", false},
        {".a.bmp.mien-0123abcz.tmp", false}, {".a.bmp.mien-0123abcd.tmpx", false},
        {".a.bmp.0123abcd.tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWriterTemporaryName(c.name), c.ours) << c.name;
}

void makeAged(const std::string& path, int secondsAgo) {
    // The content is written before the times are set, because writing would reset the
    // modification time to now.
    test_support::writeBytes(path, Bytes(5, 5));
    const timespec when{::time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(WriteFileAtomic, StaleTemporariesOfOursAreRemovedByTheNextWriteThere) {
    ScratchDir dir;
    // The write to new.bmp must remove temporaries made for other targets, judged by both name and
    // age: 120 seconds is stale, 5 seconds is not. The name ending in "backup" lacks the eight hex
    // digits, so it stays however old it is.
    makeAged(dir.file(".old.bmp.mien-0123abcd.tmp"), 120);     // ours, stale
    makeAged(dir.file(".other.bmp.mien-89abcdef.tmp"), 3600);  // ours, stale, another target
    makeAged(dir.file(".busy.bmp.mien-00000000.tmp"), 5);       // ours, still being written
    makeAged(dir.file(".notes.mien-backup.tmp"), 3600);         // not ours
    makeAged(dir.file("old.bmp.12345678.tmp"), 3600);           // not ours
    writeFileAtomic(dir.file("new.bmp"), kNew);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".busy.bmp.mien-00000000.tmp",
                                                             ".notes.mien-backup.tmp", "new.bmp",
                                                             "old.bmp.12345678.tmp"}));
}

TEST(WriteFileAtomic, ReplacedFileKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    ScratchDir dir;
    const std::string file = dir.file("theirs.bmp");
    test_support::writeBytes(file, kOld);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ::chmod(file.c_str(), 0640);
    writeFileAtomic(file, kNew);
    // The struct keyword is needed because a function named stat hides the type. The replacement
    // is a new file made by root, so owner, group and mode match only if the writer carries them
    // over.
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(test_support::readBytes(file), kNew);
}

// The exit status of `action` run in a child, or 128 + the signal that ended it.
int inChild(const std::function<int()>& action) {
    const pid_t child = ::fork();
    // _exit skips exit handlers and stream flushing, so the child does not repeat the test
    // program's own shutdown. Only the status reaches the parent, and only its low eight bits.
    if (child == 0) ::_exit(action());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(WriteFileAtomic, WritePastTheFileSizeLimitFailsWithTheMessageNotTheSignal) {
    ScratchDir dir;
    const std::string file = dir.file("kept.bmp");
    test_support::writeBytes(file, kOld);
    // The limit and the signal setting belong to the whole process, so they are changed in a
    // child. SIGXFSZ is put back to its default there, which ends the process, so the writer
    // itself has to keep the signal from doing so.
    const int outcome = inChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The 40 old bytes are already in place, while the 70 new
        // ones cross the limit at 50, so the temporary cannot be completed and the old file must
        // survive.
        limit.rlim_cur = 50;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return failureOf([&] { writeFileAtomic(file, kNew); }) == msg::cannotCreate(file) ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(test_support::readBytes(file), kOld);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"kept.bmp"});
}

bool temporaryIn(const fs::path& folder) {
    for (const std::string& name : namesIn(folder))
        if (isWriterTemporaryName(name)) return true;
    return false;
}

TEST(WriteFileAtomic, InterruptionRemovesTheTemporaryAndEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The struct keyword picks the type, since a function has the same name.
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;  // started ignoring it (nohup): nothing to see
        ScratchDir dir;
        const pid_t child = ::fork();
        if (child == 0) {
            // Writing 32 MiB over and over keeps a temporary present for much of the time, and the
            // endless loop means that only a signal ends the child in the expected way.
            const Bytes big(32 << 20, 9);
            for (;;) writeFileAtomic(dir.file("big.bmp"), big, Durability::Unsynced);
        }
        // Wait until a temporary is being written, then interrupt.
        for (int tries = 0; tries < 2000 && !temporaryIn(dir.path()); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Dying from the same signal, rather than exiting normally, lets a parent process see the
        // interruption. WTERMSIG has a meaning only when WIFSIGNALED holds, so that is tested
        // first.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_FALSE(temporaryIn(dir.path()));
    }
}

}  // namespace
}  // namespace mien
