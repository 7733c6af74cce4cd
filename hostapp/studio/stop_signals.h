// Ctrl-C (SIGINT) and SIGTERM as a request to stop: while one of these lives,
// the signals are blocked in this thread and in every thread started after
// it, and one watcher thread waits for them and calls `stop` from outside
// any signal handler, so `stop` may take locks. Made before any other thread
// starts, it is the only thread they can reach.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <csignal>

#include <atomic>
#include <functional>
#include <thread>

namespace tintora::studio {

class StopOnSignals {
 public:
  // Signals ignored by whoever started the program are taken up again: the
  // studio runs until asked to stop, even from a script's background job.
  explicit StopOnSignals(std::function<void()> stop);
  // Ends the watcher and restores the thread's signal mask.
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // The last signal that asked to stop, or 0.
  int Received() const { return received_; }

 private:
  sigset_t signals_;
  sigset_t previousMask_;
  std::atomic<int> received_{0};
  std::thread watcher_;
};

}  // namespace tintora::studio
