#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mien {

// Synced files are flushed to the disk before they replace the old one; a scratch file rewritten
// many times a second (the working frame under the threshold slider) skips the flush. Either way a
// reader sees the old file or the complete new one, never a part.
enum class Durability { Synced, Unsynced };

// Makes `bytes` the whole content of the file `fileName` names, or throws Failure
// "Cannot create file %s" (its fileName() the name given) and leaves everything as it was.
//  - A symbolic link is followed: its final target is replaced and the link stays a link; a
//    dangling link's target is created when its folder allows.
//  - Only a regular file is replaced, and only when the process could open it for writing; a
//    device, FIFO, socket or directory (or a link to one) is refused without blocking.
//  - The new content goes to a temporary beside the file (".NAME.mien-XXXXXXXX.tmp", kept
//    within the name-length limit) that is renamed over it when complete; the replaced file's
//    owner, group and mode are kept where the process may set them.
//  - Where no temporary can be made (a folder the process may not write), an existing writable
//    file is rewritten in place: the space is reserved first, the old content is kept in memory
//    and written back when the write fails, and SIGINT, SIGTERM and SIGHUP wait until the file
//    is whole again.
//  - SIGINT, SIGTERM and SIGHUP remove a temporary before the process ends (unless the program
//    handles them itself); temporaries of ours older than a minute, left by a process that was
//    killed outright, are removed by the first write into their folder.
//  - A write beyond the file size limit fails with the message instead of ending the process.
// `onBytesWritten`, when given, is called once the temporary holds the bytes, before it is
// flushed: what is left of the write mostly waits for the disk. A write that fails before that,
// or a file rewritten in place, does not call it.
void writeFileAtomic(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                     Durability durability = Durability::Synced,
                     const std::function<void()>& onBytesWritten = {});

// Consecutive bytes of a file's content.
using BytePiece = std::span<const std::uint8_t>;

// The same for content held in pieces that follow one another in the file, such as a picture's
// rows where they lie in memory, so that they need not first be copied together. The pieces must
// stay unchanged until the call returns.
void writeFileAtomic(const std::string& fileName, std::span<const BytePiece> pieces,
                     Durability durability = Durability::Synced,
                     const std::function<void()>& onBytesWritten = {});

// Whether a file name has the form of this writer's temporaries.
bool isWriterTemporaryName(const std::string& name);

}  // namespace mien
