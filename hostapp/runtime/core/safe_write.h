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

// Temporary files are named `.tintora-tmp.<pid>.<random>.<name>`, so that a
// later write to the same name can recognise and remove those a killed run
// left behind.
constexpr std::string_view TemporaryPrefix = ".tintora-tmp.";

// Writes `bytes` as the file `path`. A file replaced keeps its permissions.
// Returns an empty text on success, else one line naming the file and the
// reason ("cannot write "out.png": No space left on device").
std::string WriteFileSafely(const std::string& path, std::span<const unsigned char> bytes);
std::string WriteFileSafely(const std::string& path, std::string_view text);
// The same with the whole of the open file `source` (read from its start),
// copied by the kernel without passing through this process's memory.
std::string WriteFileSafelyFrom(const std::string& path, int source);

// Removes the temporary files of `path` left in its folder by processes that
// no longer run (and that belonged to this user). Returns how many it removed.
int32_t RemoveStaleTemporaries(const std::string& path);

// The name WriteFileSafely would give its temporary file for `path` in a
// process with this pid and this random part; exposed for the tests.
std::string TemporaryNameFor(const std::string& fileName, int64_t pid, uint32_t random);

}  // namespace tintora::host
