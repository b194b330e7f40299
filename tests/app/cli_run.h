#pragma once
// Runs the mien-cli built with the tests and collects what it printed.
#include <fcntl.h>
#include <spawn.h>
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

}  // namespace mien
