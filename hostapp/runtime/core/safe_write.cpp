#include "runtime/core/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace tintora::host {
namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot write " + Quoted(path) + ": " + reason;
}

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// Closes a descriptor it owns on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closing is where some file systems report a failed write, so it is checked.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

struct Target {
  std::string folder;
  std::string name;
};

Target SplitTarget(const std::string& path) {
  const std::filesystem::path target(path);
  Target split;
  split.folder = target.parent_path().string();
  if (split.folder.empty()) split.folder = ".";
  split.name = target.filename().string();
  return split;
}

uint32_t RandomPart() {
  static thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

// The pid of a temporary file of `name`, or -1 when `entry` is no such file.
int64_t TemporaryOwnerPid(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(TemporaryPrefix)) return -1;
  entry.remove_prefix(TemporaryPrefix.size());
  const size_t pidEnd = entry.find('.');
  if (pidEnd == std::string_view::npos) return -1;
  int64_t pid = -1;
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + pidEnd, pid);
  if (error != std::errc() || end != entry.data() + pidEnd || pid <= 0) return -1;
  entry.remove_prefix(pidEnd + 1);
  const size_t randomEnd = entry.find('.');
  if (randomEnd != 8) return -1;
  entry.remove_prefix(randomEnd + 1);
  return entry == name ? pid : -1;
}

bool ProcessRuns(int64_t pid) {
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Written in pieces, each handed to the disk as soon as it is written, so
// that the disk works while the rest is copied and the closing fsync has
// little left to wait for (best effort: fsync still checks everything).
constexpr size_t WritePiece = size_t{8} << 20;

bool WriteAll(int fd, std::span<const unsigned char> bytes, int* error) {
  size_t done = 0;
  size_t handedOver = 0;
  while (done < bytes.size()) {
    if (done - handedOver >= WritePiece) {
      sync_file_range(fd, off_t(handedOver), off_t(done - handedOver), SYNC_FILE_RANGE_WRITE);
      handedOver = done;
    }
    const ssize_t wrote = write(fd, bytes.data() + done, std::min(bytes.size() - done, WritePiece));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    if (wrote == 0) {
      *error = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string TemporaryNameFor(const std::string& fileName, int64_t pid, uint32_t random) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", random);
  return std::string(TemporaryPrefix) + std::to_string(pid) + "." + hex + "." + fileName;
}

int32_t RemoveStaleTemporaries(const std::string& path) {
  const Target target = SplitTarget(path);
  DIR* folder = opendir(target.folder.c_str());
  if (folder == nullptr) return 0;
  int32_t removed = 0;
  const int folderFd = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const int64_t pid = TemporaryOwnerPid(entry->d_name, target.name);
    if (pid < 0 || pid == getpid() || ProcessRuns(pid)) continue;
    struct stat status {};
    if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) continue;
    if (unlinkat(folderFd, entry->d_name, 0) == 0) ++removed;
  }
  closedir(folder);
  return removed;
}

namespace {

// Fills the new file; false with the errno value on failure.
using FileFiller = std::function<bool(int fd, int* error)>;

std::string WriteFilledFile(const std::string& path, const FileFiller& fill) {
  if (path.empty()) return Failure(path, "no file name given");
  const Target target = SplitTarget(path);
  if (target.name.empty() || target.name == "." || target.name == "..") {
    return Failure(path, "it names a folder, not a file");
  }
  Descriptor folder(open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    return Failure(path,
                   "the file cannot be created: its folder cannot be opened: " + ErrnoText(errno));
  }
  struct stat existing {};
  const bool replaces = fstatat(folder.get(), target.name.c_str(), &existing, 0) == 0;
  if (replaces && S_ISDIR(existing.st_mode)) {
    return Failure(path, "it is a folder");
  }
  RemoveStaleTemporaries(path);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryNameFor(target.name, getpid(), RandomPart());
    fd = openat(folder.get(), temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return Failure(path, "the file cannot be created: no temporary file can be made beside it: " +
                             ErrnoText(errno));
  }
  Descriptor file(fd);
  auto abandon = [&](const std::string& reason) {
    unlinkat(folder.get(), temporary.c_str(), 0);
    return Failure(path, reason);
  };

  int error = 0;
  if (!fill(file.get(), &error)) return abandon(ErrnoText(error));
  if (replaces && S_ISREG(existing.st_mode)) fchmod(file.get(), existing.st_mode & 07777);
  if (fsync(file.get()) != 0) return abandon(ErrnoText(errno));
  if (file.Close() != 0) return abandon(ErrnoText(errno));
  if (renameat(folder.get(), temporary.c_str(), folder.get(), target.name.c_str()) != 0) {
    return abandon(ErrnoText(errno));
  }
  // The rename itself is on the disk only once the folder is.
  fsync(folder.get());
  return std::string();
}

// The whole of `source` copied into `fd` by the kernel, in pieces handed to
// the disk as they are written (as WriteAll does).
bool SendAll(int source, int fd, int* error) {
  const off_t size = lseek(source, 0, SEEK_END);
  if (size < 0) {
    *error = errno;
    return false;
  }
  off_t done = 0;
  off_t handedOver = 0;
  while (done < size) {
    if (size_t(done - handedOver) >= WritePiece) {
      sync_file_range(fd, handedOver, done - handedOver, SYNC_FILE_RANGE_WRITE);
      handedOver = done;
    }
    off_t from = done;
    const ssize_t sent = sendfile(fd, source, &from, std::min(size_t(size - done), WritePiece));
    if (sent < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    if (sent == 0) {
      *error = ENOSPC;
      return false;
    }
    done += sent;
  }
  return true;
}

}  // namespace

std::string WriteFileSafely(const std::string& path, std::span<const unsigned char> bytes) {
  return WriteFilledFile(path, [bytes](int fd, int* error) { return WriteAll(fd, bytes, error); });
}

std::string WriteFileSafelyFrom(const std::string& path, int source) {
  return WriteFilledFile(path, [source](int fd, int* error) { return SendAll(source, fd, error); });
}

std::string WriteFileSafely(const std::string& path, std::string_view text) {
  return WriteFileSafely(
      path, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                           text.size()));
}

}  // namespace tintora::host
