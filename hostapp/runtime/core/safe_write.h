// Every file the host writes reaches its name whole or not at all. The bytes
// go to a new file in the destination's folder, created exclusively and never
// through a link, flushed to the disk and renamed over the destination; on any
// failure the temporary file is removed and whatever stood at the name before
// is left as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tintora::host {

// Temporary files are named `.tintora-<16 hex digits>.tmp`: short, so that
// any name the file system takes can be written beside them, and alike for
// every output, so that a later write in the folder can recognise those a
// killed run left behind. A writer holds an open-file-description lock on its
// temporary file from just after creating it until it has been renamed into
// place; one whose lock can be taken is stale. Locks (unlike process ids)
// mean the same in every PID namespace and, through the lock manager, on
// every machine sharing a network file system.
constexpr std::string_view TemporaryPrefix = ".tintora-";
constexpr std::string_view TemporarySuffix = ".tmp";

// Empty when `path` may be written: missing, or a regular file (or a link to
// one). Else why not: "it is a folder", "it is a FIFO, not a regular file".
std::string WhyNotWritable(const std::string& path);

// Writes `bytes` as the file `path`. A file replaced keeps its permissions.
// Returns an empty text on success, else one line naming the file and the
// reason ("cannot write "out.png": No space left on device").
std::string WriteFileSafely(const std::string& path, std::span<const unsigned char> bytes);
std::string WriteFileSafely(const std::string& path, std::string_view text);
// The same with the whole of the open file `source` (read from its start),
// copied by the kernel without passing through this process's memory.
std::string WriteFileSafelyFrom(const std::string& path, int source);

// Removes the temporary files in `path`'s folder whose writer no longer
// holds them (and that belong to this user). Returns how many it removed.
int32_t RemoveStaleTemporaries(const std::string& path);

// The name WriteFileSafely gives its temporary file for this random part,
// and whether a folder entry is such a name; exposed for the tests.
std::string TemporaryNameFor(uint64_t random);
bool IsTemporaryName(std::string_view name);

}  // namespace tintora::host
