// Ends in the crash path in the way its argument names, after the start-up
// that the host does: its log function and fatal-error handler, then the hooks
// and flags.
//
//   crash_helper [--flags] check|segv|overflow|fatal|inside
#include <cstdio>
#include <cstring>
#include <string>

#include "fendle/args.h"
#include "fendle/core.h"
#include "fendle/debug.h"

namespace {

__attribute__((noinline)) void failCheck(int depth) {
  if (depth > 0) {
    failCheck(depth - 1);
    asm volatile("");  // keeps the recursion from becoming a loop
    return;
  }
  StackString outer("outer entry");
  {
    StackString inner("inner entry");
    LOG("abc\n");
    CHECK(depth == 1);
  }
}

__attribute__((noinline)) void segfault() {
  static int* volatile nowhere = nullptr;
  *nowhere = 1;
}

volatile int gDepthLimit = 1 << 30;

__attribute__((noinline)) int overflow(int depth) {
  if (depth >= gDepthLimit) return 0;
  volatile char pad[1024];
  pad[depth % sizeof(pad)] = static_cast<char>(depth);
  return overflow(depth + 1) + pad[0];
}

}  // namespace

int main(int argc, char** argv) {
  LogToFunction(log_to_debugstring, false);
  SetFatalErrorHandler(fatal, false);
  const char* mode = argc > 1 ? argv[argc - 1] : "";
  // Without the start-up hooks the executable's size is unknown, so the
  // report step itself fails.
  if (strcmp(mode, "inside") == 0) CHECK(mode[0] == 'x');

  const char** args = const_cast<const char**>(argv);
  initProgram(&argc, &args);
  mode = argc > 1 ? args[1] : "";
  LOG("mode %s\n", mode);
  if (strcmp(mode, "check") == 0) failCheck(2);
  if (strcmp(mode, "segv") == 0) segfault();
  if (strcmp(mode, "overflow") == 0) return overflow(0);
  if (strcmp(mode, "fatal") == 0) FatalError("library gave up");
  fprintf(stderr, "unknown mode %s\n", mode);
  return 2;
}
