// Ends in the crash path in the way its argument names, after the start-up
// that the host does: its log function and fatal-error handler, then the hooks
// and flags.
//
//   crash_helper [--flags] MODE
//
//   check     a failed check under two debug-stack entries
//   fatal     a fatal error of the library
//   segv      a write through a null pointer
//   overflow  a stack overflow
//   bus       a read of a mapped page past the end of its file (SIGBUS)
//   fpe       an integer division by zero (SIGFPE)
//   ill       an undefined instruction (SIGILL)
//   abort     a double free, found by the heap's own check while it holds its lock
//   throw     an exception that nothing catches
//   format    a fault inside StringPrintf
//   thread    faults on two other threads while the main thread keeps logging
//   refault   a second fault while the debug stack is printed
//   stall     a debug-stack entry that never returns
//   wedge     the same with every signal blocked
//   inside    a failure while the report is made
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "fendle/args.h"
#include "fendle/core.h"
#include "fendle/debug.h"
#include "fendle/util.h"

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

__attribute__((noinline)) int busError() {
  int file = memfd_create("empty", 0);
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0));
  return page == MAP_FAILED ? 1 : page[0];
}

volatile int gNumerator = 7, gZero = 0;

__attribute__((noinline)) int divideByZero() {
  return gNumerator / gZero;
}

__attribute__((noinline)) void illegalInstruction() {
  __builtin_trap();
}

// Large enough to bypass the per-thread caches, so that the second free takes
// the arena's lock before its check fails: with a second thread about, the
// heap locks, and the lock stays held.
__attribute__((noinline)) void freeTwice() {
  std::thread([] {
    for (;;) pause();
  }).detach();
  char* volatile block = static_cast<char*>(malloc(4096));
  void* volatile guard = malloc(64);
  free(block);
  free(block);
  free(guard);
}

__attribute__((noinline)) void throwUncaught() {
  throw std::runtime_error("nobody catches this");
}

__attribute__((noinline)) void faultWhileFormatting() {
  const char* volatile bad = reinterpret_cast<const char*>(16);
  StringPrintf("%s", bad);
}

// The workers fault while the main thread logs; only one of them may handle it.
[[noreturn]] void faultOnOtherThreads() {
  static std::atomic<int> lines{0};
  for (int i = 0; i < 2; ++i) {
    std::thread([] {
      while (lines.load() < 50) sched_yield();
      segfault();
    }).detach();
  }
  for (int i = 0;; ++i) {
    LOG("main thread line %d\n", i);
    lines.fetch_add(1);
  }
}

struct FaultingEntry : StackPrinter {
  void Print() const override {
    CRASH_LOG("  about to fault");
    segfault();
  }
};

struct StallingEntry : StackPrinter {
  explicit StallingEntry(bool block_signals) : block_signals_(block_signals) {}
  void Print() const override {
    CRASH_LOG("  about to stall");
    if (block_signals_) {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
    }
    // A lock that is never released, as a heap lock held by the failed code.
    static pthread_mutex_t held = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&held);
    pthread_mutex_lock(&held);
  }
  bool block_signals_;
};

// Makes an object's state visible to the crash path: the compiler cannot know
// that a fault hands control to code that reads it.
void publish(const void* object) {
  asm volatile("" : : "r"(object) : "memory");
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
  const std::string m = mode;
  if (m == "check") failCheck(2);
  if (m == "fatal") FatalError("library gave up");
  if (m == "segv") segfault();
  if (m == "overflow") return overflow(0);
  if (m == "bus") return busError();
  if (m == "fpe") return divideByZero();
  if (m == "ill") illegalInstruction();
  if (m == "abort") freeTwice();
  if (m == "throw") throwUncaught();
  if (m == "format") faultWhileFormatting();
  if (m == "thread") faultOnOtherThreads();
  if (m == "refault") {
    FaultingEntry entry;
    publish(&entry);
    segfault();
  }
  if (m == "stall" || m == "wedge") {
    setCrashTimeLimit(1);
    StallingEntry entry(m == "wedge");
    publish(&entry);
    segfault();
  }
  fprintf(stderr, "unknown mode %s\n", mode);
  return 2;
}
