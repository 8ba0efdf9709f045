#include "fendle/debug.h"

#include <csignal>
#include <unistd.h>

void HandleFailure(const char* file, int line) {
  // Replaced by the full crash path.
  kill(getpid(), SIGKILL);
  _exit(1);
}
