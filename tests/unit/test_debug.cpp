/*
 * Tests of the debug helpers: the bounded record of recent log lines and its dump file, crash
 * functions, nested stack entries, and the native and Lua stack traces printed on a failed CHECK.
 * Log output is captured into gLogged from static initialisation onward. Each death test turns
 * FLAGS_report off and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "fendle/core.h"
#include "fendle/debug.h"
#include "fendle/debug_911_on.h"
#include "support/Process.h"

using testing_support::readFile;

namespace {

std::vector<std::string> gLogged;

void capture(const std::string& line) {
  gLogged.push_back(line);
}

// The comma expression installs the capture function during static initialisation, before any test
// runs.
const bool log_installed = (LogToFunction(capture, true), true);

std::vector<std::string> gCalls;
void first() {
  gCalls.push_back("first");
}
void second() {
  gCalls.push_back("second");
}

// noinline and the empty asm keep each recursion level a real frame, so a deeper call gives a
// longer native trace.
__attribute__((noinline)) size_t traceFrom(int depth) {
  if (depth > 0) {
    size_t n = traceFrom(depth - 1);
    asm volatile("");
    return n;
  }
  return dumpy_stack().size();
}

// A Lua-callable C function whose CHECK fails while a script frame is on the Lua stack.
int failingCheck(lua_State*) {
  CHECK(2 + 2 == 5);
  return 0;
}

// The crash path writes to standard output; a death test reads standard error.
void crashOutputToStderr() {
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace

TEST(DebugRecord, KeepsTheLatestLinesAndDumpsOnePerLine) {
  dbgrecord().clear();
  for (int i = 0; i <= 10000; ++i) dbgrecordAppend("line " + std::to_string(i) + "\n");
  ASSERT_EQ(dbgrecord().size(), 10000u);
  EXPECT_EQ(dbgrecord().front(), "line 1\n");
  dbgrecordAppend("abc\n\n");
  dbgrecordAppend("two\nparts\n");

  std::string path = writeDebug();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.compare(0, 15, "/tmp/mist_vale-"), 0) << path;
  std::string dump = readFile(path);
  remove(path.c_str());

  std::string expected;
  for (int i = 3; i <= 10000; ++i) expected += "line " + std::to_string(i) + "\n";
  expected += "abc\ntwo\nparts\n";
  EXPECT_EQ(dump, expected);
  dbgrecord().clear();
}

TEST(DebugRecord, KeepsTheLatestLinesLoggedFromManyThreads) {
  dbgrecord().clear();
  const int kThreads = 4, kLines = 20000;
  // The ready counter holds every thread until all have started, so their appends interleave.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) dbgrecordAppend(std::to_string(t) + " " + std::to_string(i));
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(dbgrecord().size(), 10000u);
  // Each thread's lines that are left follow one another up to its last one.
  std::vector<int> last(kThreads, -1);
  // Each line is "t i" with a one-digit thread index. Per thread, the kept lines must be
  // consecutive and end at kLines-1, so none were lost or reordered.
  for (const std::string& line : dbgrecord()) {
    int t = line[0] - '0', i = std::stoi(line.substr(2));
    if (last[t] >= 0) {
      EXPECT_EQ(i, last[t] + 1) << "thread " << t;
    }
    last[t] = i;
  }
  for (int t = 0; t < kThreads; ++t) {
    if (last[t] >= 0) {
      EXPECT_EQ(last[t], kLines - 1) << "thread " << t;
    }
  }
  dbgrecord().clear();
}

TEST(CrashFunctions, RunLatestFirstAndUnregisterOnce) {
  registerCrashFunction(first);
  registerCrashFunction(second);
  // Crash functions run latest-registered first.
  CrashHandler("file", 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"second", "first"}));

  unregisterCrashFunction(first);
  gCalls.clear();
  CrashHandler("file", 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"second"});

  FLAGS_report = false;
  // Unregistering a function that is not registered kills the process with SIGKILL. So does
  // unregistering from an empty list, below.
  EXPECT_EXIT(unregisterCrashFunction(first), ::testing::KilledBySignal(SIGKILL),
              "Error at fendle/debug.cpp:[0-9]+ - count\\(cfc.begin\\(\\), cfc.end\\(\\), fct\\) "
              ">= 1\n");
  unregisterCrashFunction(second);
  EXPECT_EXIT(unregisterCrashFunction(second), ::testing::KilledBySignal(SIGKILL),
              "Error at fendle/debug.cpp:[0-9]+ - cfc.size\\(\\)\n");
  FLAGS_report = true;
}

TEST(DebugStack, EntriesPrintInnermostFirstAndMustNest) {
  FLAGS_report = false;
  // Stack entries are printed innermost first, followed by the native trace.
  EXPECT_EXIT(
      {
        crashOutputToStderr();
        StackString outer("outer text");
        StackString inner("inner text");
        CHECK(1 == 2);
      },
      ::testing::KilledBySignal(SIGKILL),
      "Stack entry:\n.*  inner text\n.*Stack entry:\n.*  outer text\n.*End of stack\n.*"
      "Stacktracing \\(inlined\\)\n");
  // Destroying the outer entry while the inner one lives breaks nesting and is fatal.
  EXPECT_EXIT(
      {
        auto* outer = new StackString("outer");
        StackString inner("inner");
        delete outer;
      },
      ::testing::KilledBySignal(SIGKILL),
      "Error at fendle/debug.cpp:[0-9]+ - dbgstack.back\\(\\) == this");
  FLAGS_report = true;
}

TEST(DebugStack, NativeTraceIsCappedAtNineteenFrames) {
  gLogged.clear();
  // At 40 levels deep the trace is capped at 19 frames. The trace header also goes to the log.
  EXPECT_EQ(traceFrom(40), 19u);
  size_t shallow = traceFrom(0);
  EXPECT_GT(shallow, 1u);
  EXPECT_LE(shallow, 19u);
  ASSERT_FALSE(gLogged.empty());
  EXPECT_NE(gLogged[0].find("Stacktracing (inlined)\n"), std::string::npos);
}

TEST(DebugStack, ShowsTheScriptsCallsWhenAScriptIsRunning) {
  FLAGS_report = false;
  // With the global L running a script, the crash output lists the Lua frames, and the C function
  // shows line -1.
  EXPECT_EXIT(
      {
        crashOutputToStderr();
        L = luaL_newstate();
        lua_register(L, "FailingCheck", failingCheck);
        luaL_dostring(L, "function outer() FailingCheck() end\nouter()");
      },
      ::testing::KilledBySignal(SIGKILL),
      "Error at tests/unit/test_debug.cpp:[0-9]+ - 2 \\+ 2 == 5\n.*Lua stack:\n.*"
      "  \\[C\\]:-1 FailingCheck\n.*:1 outer\n.*End of stack");
  FLAGS_report = true;
}
