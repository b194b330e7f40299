#pragma once
// A folder of the fuzz run's own for the files a target writes: in memory (/dev/shm) when the
// machine has it, since the library syncs every file it writes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline std::filesystem::path makeScratchFolder(const char* name) {
    std::error_code error;
    const std::filesystem::path memory("/dev/shm");
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    std::string pattern = (base / (std::string(name) + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}
