// The host framework's checks and its failure path.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Tarn/Base.h"

// Logs the debug stack and a native stack trace, writes the debug dump, starts
// the reporter and kills the process.
[[noreturn]] void HandleFailure(const char* file, int line);

// Checks a condition of the host framework; a false one ends the program.
#define CHECK(condition)                                            \
  do {                                                              \
    if (!(condition)) {                                             \
      LOG("Error at %s:%d - %s\n", __FILE__, __LINE__, #condition); \
      HandleFailure(__FILE__, __LINE__);                            \
    }                                                               \
  } while (0)

// Kills the process at once.
[[noreturn]] void seriouslyCrash();

// An entry of the debug stack, printed when the program fails. Entries are
// scope objects and must nest: only the innermost one may end.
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
void dumpStackTrace();
// Return addresses from the caller of dumpStackTrace outwards, at most 19.
std::vector<const void*> dumpy_stack();

// Crash functions, run by CrashHandler from the latest registered on.
void registerCrashFunction(void (*fct)());
void unregisterCrashFunction(void (*fct)());
void CrashHandler(const char* file, int line);

// The most recent log lines, oldest first, for the debug dump.
std::deque<std::string>& dbgrecord();
// Appends a finished log line to the record, keeping the latest 10000.
void dbgrecordAppend(const std::string& line);
