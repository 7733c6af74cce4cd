#include "runtime/core/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

uint64_t RandomPart() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator();
}

constexpr size_t TemporaryDigits = 16;

// A lock over the whole file, of this open file description: it conflicts
// with any other description's, in this process or another, and goes with
// the last descriptor of the description.
bool TryLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Empty when an entry of this status may be replaced.
std::string WhyNotReplaceable(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return "";
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  return std::string("it is ") + KindOf(status.st_mode) + ", not a regular file";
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

std::string TemporaryNameFor(uint64_t random) {
  char hex[TemporaryDigits + 1];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
  return std::string(TemporaryPrefix) + hex + std::string(TemporarySuffix);
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size() ||
      !name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) {
    return false;
  }
  const std::string_view digits = name.substr(TemporaryPrefix.size(), TemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string WhyNotWritable(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "";
  return WhyNotReplaceable(status);
}

int32_t RemoveStaleTemporaries(const std::string& path) {
  const Target target = SplitTarget(path);
  DIR* folder = opendir(target.folder.c_str());
  if (folder == nullptr) return 0;
  int32_t removed = 0;
  const int folderFd = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    Descriptor file(
        openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (file.get() < 0 || fstat(file.get(), &opened) != 0) continue;
    if (!S_ISREG(opened.st_mode) || opened.st_uid != geteuid()) continue;
    // Its writer holds a write lock until the file has its final name. A
    // writer that has created the file but not yet locked it finds the lock
    // taken here and makes another file.
    if (!TryLock(file.get(), F_RDLCK)) continue;
    struct stat named {};
    if (fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameInode(named, opened)) {
      continue;
    }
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
  if (replaces) {
    if (std::string why = WhyNotReplaceable(existing); !why.empty()) return Failure(path, why);
  }
  RemoveStaleTemporaries(path);

  std::string temporary;
  int fd = -1;
  int openError = 0;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryNameFor(RandomPart());
    fd = openat(folder.get(), temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      openError = errno;
      if (openError != EEXIST) break;
      continue;
    }
    // Locked before anything is written. Another writer's stale-finder may
    // have taken the file for stale in the moment before: then the lock is
    // theirs, or the name is gone, and this file is left to them.
    // A file system without locks (ENOLCK) is written unlocked: its
    // stale-finders cannot take a lock either, so they remove nothing.
    struct stat opened {};
    struct stat named {};
    const bool lockTaken = TryLock(fd, F_WRLCK) || (errno != EAGAIN && errno != EACCES);
    if (!lockTaken || fstat(fd, &opened) != 0 ||
        fstatat(folder.get(), temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameInode(opened, named)) {
      close(fd);
      fd = -1;
      openError = EEXIST;
    }
  }
  if (fd < 0) {
    return Failure(path, "the file cannot be created: no temporary file can be made beside it: " +
                             ErrnoText(openError));
  }
  Descriptor file(fd);
  // The lock belongs to the open file description, which this second
  // descriptor keeps open (and locked) from the checked close until the
  // file has its name.
  Descriptor lockHolder(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  auto abandon = [&](const std::string& reason) {
    unlinkat(folder.get(), temporary.c_str(), 0);
    return Failure(path, reason);
  };

  int error = 0;
  if (!fill(file.get(), &error)) return abandon(ErrnoText(error));
  if (replaces && S_ISREG(existing.st_mode)) fchmod(file.get(), existing.st_mode & 07777);
  if (fsync(file.get()) != 0) return abandon(ErrnoText(errno));
  if (lockHolder.get() < 0) return abandon(ErrnoText(errno));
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
