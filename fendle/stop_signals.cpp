#include "fendle/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int signal) {
  gStopSignal = signal;
}

}  // namespace

void installStopSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // The first signal is caught once; sleeps it interrupts end early, other
  // calls go on.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int stopRequestSignal() {
  return gStopSignal;
}
