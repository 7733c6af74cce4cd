// Whole frames read from and written to the pipe's ends (standard input and
// output): a read that stops inside a frame says so, a reader that went away
// is an error rather than the end of the process, and a read that waits for
// frames that may never come can be stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tintora::cli {

enum class ReadEnd {
  Frame,    // the whole frame is in
  End,      // the input ended where a frame would begin
  Short,    // the input ended inside the frame
  Stopped,  // asked to stop while waiting
  Failed,   // the read failed
};

struct FrameRead {
  ReadEnd end = ReadEnd::Frame;
  int64_t bytes = 0;  // of the frame read
  std::string error;  // for Failed
};

// Waits for input as long as it takes, looking at `stop` every so often.
FrameRead ReadFrame(int fd, uint8_t* data, int64_t bytes, const std::function<bool()>& stop);

struct FrameWrite {
  bool closed = false;  // the reader closed its end
  std::string error;    // empty when the frame is written whole
};

FrameWrite WriteFrame(int fd, const uint8_t* data, int64_t bytes);

// A pipe's buffer made as large as the system allows a user, so frames move
// in fewer, larger steps; anything else is left as it is.
void WidenPipe(int fd);

// SIGPIPE ignored for the life of the object, so that writing to a closed
// pipe fails with EPIPE instead of ending the process.
class IgnoreBrokenPipe {
 public:
  IgnoreBrokenPipe();
  ~IgnoreBrokenPipe();
  IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
  IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;

 private:
  void (*previous_)(int);
};

}  // namespace tintora::cli
