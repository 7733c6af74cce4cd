#include "render_interrupt.h"

#include <csignal>

namespace tintora::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previous {};

void OnInterrupt(int) {
  interrupted = 1;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The first Ctrl-C asks; a second one is not caught.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previous);
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &previous, nullptr);
}

bool InterruptWatch::Requested() const {
  return interrupted != 0;
}

}  // namespace tintora::cli
