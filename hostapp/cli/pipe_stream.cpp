#include "pipe_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

namespace tintora::cli {

namespace {

// How long a read waits before it looks for a signal again.
constexpr int WaitMilliseconds = 100;

// One read() can move at most this much; larger frames are read in steps.
constexpr int64_t MaxStep = int64_t{1} << 30;

// Whether input can be read now; false on a signal or a time-out, so that
// the caller looks at the signals. Errors are left for read() to report.
bool Readable(int fd) {
  pollfd wait{fd, POLLIN, 0};
  const int ready = poll(&wait, 1, WaitMilliseconds);
  return ready != 0 && !(ready < 0 && errno == EINTR);
}

}  // namespace

FrameRead ReadFrame(int fd, uint8_t* data, int64_t bytes, const std::function<bool()>& stop) {
  FrameRead read;
  while (read.bytes < bytes) {
    if (stop()) {
      read.end = ReadEnd::Stopped;
      return read;
    }
    if (!Readable(fd)) continue;
    const ssize_t n = ::read(fd, data + read.bytes, size_t(std::min(bytes - read.bytes, MaxStep)));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      read.end = ReadEnd::Failed;
      read.error = std::strerror(errno);
      return read;
    }
    if (n == 0) {
      read.end = read.bytes == 0 ? ReadEnd::End : ReadEnd::Short;
      return read;
    }
    read.bytes += n;
  }
  return read;
}

FrameWrite WriteFrame(int fd, const uint8_t* data, int64_t bytes) {
  FrameWrite write;
  for (int64_t done = 0; done < bytes;) {
    const ssize_t n = ::write(fd, data + done, size_t(std::min(bytes - done, MaxStep)));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd wait{fd, POLLOUT, 0};
        poll(&wait, 1, -1);
        continue;
      }
      write.closed = errno == EPIPE;
      write.error = std::strerror(errno);
      return write;
    }
    done += n;
  }
  return write;
}

void WidenPipe(int fd) {
  int most = 0;
  std::ifstream("/proc/sys/fs/pipe-max-size") >> most;
  if (most > 0) fcntl(fd, F_SETPIPE_SZ, most);
}

IgnoreBrokenPipe::IgnoreBrokenPipe() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}

IgnoreBrokenPipe::~IgnoreBrokenPipe() {
  std::signal(SIGPIPE, previous_);
}

}  // namespace tintora::cli
