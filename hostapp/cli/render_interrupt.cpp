#include "render_interrupt.h"

#include <atomic>
#include <csignal>

namespace tintora::cli {

namespace {

constexpr int WatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the threads that read frames as well as by the main one; a
// lock-free atomic is safe to set from a signal handler.
std::atomic<int> received = 0;
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction previous[3]{};

void OnSignal(int number) {
  int none = 0;
  received.compare_exchange_strong(none, number);
}

}  // namespace

InterruptWatch::InterruptWatch() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // The first signal asks; a second one of the same kind is not caught.
  action.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 3; ++i) sigaction(WatchedSignals[i], &action, &previous[i]);
}

InterruptWatch::~InterruptWatch() {
  for (int i = 0; i < 3; ++i) sigaction(WatchedSignals[i], &previous[i], nullptr);
}

bool InterruptWatch::Requested() const {
  return RequestedNow();
}

bool InterruptWatch::RequestedNow() {
  return received != 0;
}

int InterruptWatch::ExitCode() const {
  return 128 + received;
}

const char* InterruptWatch::Reason() const {
  switch (received) {
    case SIGTERM:
      return "terminated";
    case SIGHUP:
      return "hung up";
    default:
      return "interrupted";
  }
}

}  // namespace tintora::cli
