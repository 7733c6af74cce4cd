// Ctrl-C during a render: the frame being rendered is finished and written
// whole, then the run stops, so no output is left half-written.
#pragma once

namespace tintora::cli {

// Installs the handler for the life of the object; a second Ctrl-C ends the
// program at once as usual.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Requested() const;
};

// The exit status of a run stopped by SIGINT.
constexpr int InterruptedExitCode = 130;

}  // namespace tintora::cli
