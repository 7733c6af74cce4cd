// Ctrl-C, SIGTERM or SIGHUP during a render: the frames already being
// written are finished whole, the frames still being read or rendered are
// dropped, then the run stops, so no output is left half-written and no
// temporary file is left behind.
#pragma once

namespace tintora::cli {

// Installs the handlers for the life of the object; a second signal of the
// same kind ends the program at once as usual (a later run of the same output
// removes the temporary file that may leave).
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Requested() const;
  // The same without the object, for the image reader's progress callback.
  static bool RequestedNow();
  // 128 + the signal's number, as shells report a process that a signal
  // ended: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
  int ExitCode() const;
  // "interrupted", "terminated" or "hung up".
  const char* Reason() const;
};

}  // namespace tintora::cli
