// The host framework's checks and its failure path.
//
// Every failure (a failed check, a fatal signal, an uncaught exception) ends
// in one path: the debug stack and a native stack trace are logged, the debug
// dump is written and handed to the reporter, and the process kills itself.
// The path is built for a process in any state: only the first failing thread
// runs it while the others are stopped, it logs and writes the dump with
// memory set aside in advance and plain write(2), and a watchdog ends the
// process should it stall.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Tarn/Base.h"

// Logs the debug stack and a native stack trace, writes the debug dump, starts
// the reporter and kills the process.
[[noreturn]] void HandleFailure(const char* file, int line);

// The same for a failure outside a check (a fatal signal, an uncaught
// exception): logs `cause` and the failed check "0" at file:line first. The
// native trace starts at `fault_pc` when it is given, the instruction that
// faulted. Safe to call from a signal handler.
[[noreturn]] void HandleFault(const char* file, int line, const char* cause, const void* fault_pc);

// Checks a condition of the host framework; a false one ends the program.
#define CHECK(condition)                                            \
  do {                                                              \
    if (!(condition)) {                                             \
      LOG("Error at %s:%d - %s\n", __FILE__, __LINE__, #condition); \
      HandleFailure(__FILE__, __LINE__);                            \
    }                                                               \
  } while (0)

// Logging for code that runs inside the failure path, StackPrinter::Print
// among it. Outside the path it is LOG. Inside, the line is formatted into a
// fixed buffer as the log formatter would and written with write(2) to
// standard output and to the debug dump, neither allocating nor locking; a
// line longer than about 3000 bytes is cut.
#define CRASH_LOG(...) crashLog(__FILE__, __LINE__, __VA_ARGS__)
void crashLog(const char* file, int line, const char* format, ...) TARN_PRINTF(3, 4);

// Seconds the failure path may take (10 unless set, at least 1). When they run
// out, the report is finished with what is written and the process ends; five
// seconds later a SIGKILL ends it whatever it is doing.
void setCrashTimeLimit(int seconds);

// Kills the process at once.
[[noreturn]] void seriouslyCrash();

// An entry of the debug stack, printed when the program fails. Entries are
// scope objects and must nest: only the innermost one may end. Print() runs
// inside the failure path, where the heap or a lock may be broken: it should
// log with CRASH_LOG and touch no more than the entry's own data.
class StackPrinter {
 public:
  StackPrinter();
  StackPrinter(const StackPrinter&) = delete;
  StackPrinter& operator=(const StackPrinter&) = delete;
  virtual void Print() const = 0;
  virtual ~StackPrinter();
};

class StackString : public StackPrinter {
 public:
  explicit StackString(const std::string& text) : text_(text) {}
  void Print() const override;

 private:
  std::string text_;
};

void PrintDebugStack();
void disableStackTrace();
// Logs the native stack trace from the caller on, each frame as the object
// that holds it and the offset in that object, after a line with the
// executable's build-id; tools/symbolise turns such lines into source lines.
void dumpStackTrace();
// Logs "Stacktracing (inlined)" and returns up to 19 return addresses from the
// caller's caller outwards: called by a function that traces its own caller.
std::vector<const void*> dumpy_stack();

// Crash functions, run by CrashHandler from the latest registered on.
void registerCrashFunction(void (*fct)());
void unregisterCrashFunction(void (*fct)());
void CrashHandler(const char* file, int line);

// The most recent log lines, oldest first, for the debug dump.
std::deque<std::string>& dbgrecord();
// Appends a finished log line to the record, keeping the latest 10000. Safe on
// any thread; while the failure path runs, a line of its own thread goes to
// the dump instead, and any other thread that logs stops for good.
void dbgrecordAppend(const std::string& line);
