#pragma once
// Runs the mien-cli built with the tests and collects what it printed.
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "test_files.h"

extern char** environ;

namespace mien {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const std::string& fileName) {
    const test_support::Bytes bytes = test_support::readBytes(fileName);
    return std::string(bytes.begin(), bytes.end());
}

// The program with its arguments, started through `launcher` (a program and its own arguments,
// such as a checker the program runs under) when one is given.
inline CliRun runCli(const test_support::ScratchDir& scratch, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> argv = launcher;
    argv.push_back(MIEN_CLI_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const std::string outFile = scratch.file("cli.stdout"), errFile = scratch.file("cli.stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    CliRun run;
    if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readText(outFile);
    run.err = readText(errFile);
    return run;
}

// The program started with its output streams in files of the scratch folder, `inChild` run in
// the child process first (to give up root, to set a limit); the process is not waited for.
inline pid_t startCli(const test_support::ScratchDir& scratch, const std::vector<std::string>& arguments,
                      const std::function<void()>& inChild = {}) {
    std::vector<std::string> argv{MIEN_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const std::string outFile = scratch.file("cli.stdout"), errFile = scratch.file("cli.stderr");
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (inChild) inChild();
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    return child;
}

// Waits for a program startCli started and collects what it printed; the exit code is -1 when
// a signal ended it.
inline CliRun finishCli(const test_support::ScratchDir& scratch, pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(scratch.file("cli.stdout"));
    run.err = readText(scratch.file("cli.stderr"));
    return run;
}

// Gives up root for the user `uid` (its group the same number), as a child process does before
// it runs the program as another user; ends the child when it cannot.
inline void becomeUser(uid_t uid) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
}

}  // namespace mien
