#include "studio/stop_signals.h"

namespace tintora::studio {

// SIGUSR1 only tells the watcher that the program is done with it. Every
// stop signal calls `stop` again, so a second Ctrl-C still reaches a server
// that was just starting when the first one came.
StopOnSignals::StopOnSignals(std::function<void()> stop) {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigaddset(&signals_, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
  watcher_ = std::thread([this, stop = std::move(stop)] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals_, &signal) != 0 || signal == SIGUSR1) return;
      received_ = signal;
      stop();
    }
  });
}

StopOnSignals::~StopOnSignals() {
  pthread_kill(watcher_.native_handle(), SIGUSR1);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

}  // namespace tintora::studio
