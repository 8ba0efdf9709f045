// The crash path of a program linked with the framework: what it logs, the
// dump it leaves, what the reporter receives, and that it always ends.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Game.h"
#include "support/Process.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The test program whose first argument picks the way it fails.
std::string helper() {
  return buildDir() + "/tests/programs/crash_helper";
}

// Splits on newlines; a trailing newline adds no empty last entry, but blank lines in the middle
// are kept.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A log line's message, without the "[file:line] " in front.
std::string message(const std::string& line) {
  size_t end = line.find("] ");
  // "[a.cpp:12] hello" gives "hello"; a line not starting with '[' is kept whole.
  return line[0] == '[' && end != std::string::npos ? line.substr(end + 2) : line;
}

// Blank lines are dropped, so indices into the result count messages, not output lines.
std::vector<std::string> messages(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : lines(log))
    if (!line.empty()) out.push_back(message(line));
  return out;
}

const size_t npos = std::string::npos;

// Index of the first entry at or after from that starts with prefix, or npos.
size_t indexOf(const std::vector<std::string>& v, const std::string& prefix, size_t from = 0) {
  for (size_t i = from; i < v.size(); ++i)
    if (v[i].compare(0, prefix.size(), prefix) == 0) return i;
  return npos;
}

size_t countOf(const std::vector<std::string>& v, const std::string& prefix) {
  size_t n = 0;
  // Each search starts one past the last match, so every matching entry is counted once.
  for (size_t i = indexOf(v, prefix); i != npos; i = indexOf(v, prefix, i + 1)) ++n;
  return n;
}

// Polls a condition that another process makes true.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
  // steady_clock keeps the deadline unaffected by changes to the wall clock.
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // On timeout the result is false; the callers here ignore it and read whatever is there by
    // then.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// -1 when stat fails; the real size is what the reporter must get as its last argument.
long fileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A working folder with a reporter that records its arguments and the signals
// it was started with blocked.
struct Crash {
  // The helper's working folder; the reporter script and the files it writes live here.
  TempDir dir;
  RunResult result;
  std::vector<std::string> log;  // non-empty messages of standard output
  bool groupGone = false;        // no process of the helper's group was left

  explicit Crash(bool withReporter = true) {
    if (!withReporter) return;
    // The script copies its own SigBlk line from /proc into blocked.txt, then writes its arguments
    // to args.tmp and renames it, so args.txt only ever appears complete.
    dir.write(
        "data/reporter",
        "#!/bin/sh\nwhile read -r line; do case $line in SigBlk*) echo \"$line\" > blocked.txt;; "
        "esac; done < /proc/$$/status\n"
        "printf '%s\\n' \"$0\" \"$@\" > args.tmp && mv args.tmp args.txt\n");
    // Without the execute bit the crash path could not start the script.
    dir.makeExecutable("data/reporter");
  }

  // Runs the helper to its end; the crash path must end it well within the limit.
  void run(const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env = {}) {
    // ASSERT in a void function only returns from run; the caller's checks then fail on the empty
    // result.
    ASSERT_TRUE(fileExists(helper())) << helper() << " is built with the tests' programs";
    std::vector<std::string> argv = {helper()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.cwd = dir.path();
    options.env = env;
    options.timeout = 30s;
    Child child(argv, options);
    result = child.wait();
    // A negative pid addresses the whole process group and signal 0 only checks existence, so
    // ESRCH means nothing of the group, the reporter included, is still running.
    groupGone = kill(-child.pid(), 0) != 0 && errno == ESRCH;
    log = messages(result.out);
    // A timeout would mean the crash path never ended the process.
    EXPECT_FALSE(result.timedOut) << result.out;
  }

  // The reporter's arguments, once it has written them.
  std::vector<std::string> reporterArgs() const {
    // The reporter can still be running after the helper is killed, so this waits up to the
    // default ten seconds for its file.
    waitFor([&] { return fileExists(dir / "args.txt"); });
    return lines(readFile(dir / "args.txt"));
  }

  std::string dumpPath() const {
    size_t i = indexOf(log, "Wrote debug dump to ");
    // Empty when the dump line is missing; the destructor relies on that.
    return i == npos ? "" : log[i].substr(strlen("Wrote debug dump to "));
  }

  // The lines of standard output up to the dump's end, as the dump must hold them.
  std::vector<std::string> loggedBeforeDump() const {
    std::vector<std::string> logged;
    for (const std::string& line : lines(result.out)) {
      // Stops at the dump's own line, which is left out; unlike log, lines keep their "[file:line]
      // " prefix, as the dump file holds them.
      if (line.find("Wrote debug dump to") != npos) break;
      if (!line.empty()) logged.push_back(line);
    }
    return logged;
  }

  // The dump is written under /tmp, outside dir, so it is removed here.
  ~Crash() {
    std::string dump = dumpPath();
    if (!dump.empty()) remove(dump.c_str());
  }
};

}  // namespace

TEST(Crash, EveryFailureEndsInTheReportAndSigkill) {
  struct Case {
    const char* mode;
    const char* error;  // the failed check
    const char* cause;  // the line before it, for failures outside a check
  };
  // error is matched against a whole message; cause, when set, must match the message right before
  // it.
  const Case cases[] = {
      {"check", "Error at tests/programs/crash_helper.cpp:[0-9]+ - depth == 1", nullptr},
      {"fatal", "Error at fendle/core.cpp:[0-9]+ - 0",
       "FATAL EXPLOSION OF FAILURE: library gave up"},
      {"segv", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 11 \\(SIGSEGV\\) at address .*"},
      {"overflow", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 11 \\(SIGSEGV\\) .*"},
      {"bus", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 7 \\(SIGBUS\\) .*"},
      {"fpe", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 8 \\(SIGFPE\\) .*"},
      {"ill", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 4 \\(SIGILL\\) .*"},
      {"abort", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 6 \\(SIGABRT\\)"},
      {"throw", "Error at fendle/os.cpp:[0-9]+ - 0", "Uncaught exception: nobody catches this"},
      {"format", "Error at fendle/os.cpp:[0-9]+ - 0", "Fatal signal 11 \\(SIGSEGV\\) .*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Crash crash;
    crash.run({c.mode});
    EXPECT_FALSE(crash.result.exited);
    // Signal 9 is SIGKILL, the way every crash path here ends.
    EXPECT_EQ(crash.result.signal, 9);

    std::smatch match;
    std::regex error(std::string("^") + c.error + "$");
    size_t at = 0;
    while (at < crash.log.size() && !std::regex_match(crash.log[at], error)) ++at;
    ASSERT_LT(at, crash.log.size()) << crash.result.out;
    // Captures the file and line, which the reporter must get as its fifth and sixth arguments.
    std::regex where("Error at ([^:]+):([0-9]+) - .*");
    ASSERT_TRUE(std::regex_match(crash.log[at], match, where));
    if (c.cause) {
      ASSERT_GT(at, 0u);
      EXPECT_TRUE(std::regex_match(crash.log[at - 1], std::regex(c.cause))) << crash.log[at - 1];
    }

    // Every step, in order, and nothing went wrong on the way.
    size_t step = at;
    // Each step is searched from the index of the one before, so they must come in this order; a
    // missing step leaves step unchanged and the later ones are still checked.
    for (const char* next :
         {"End of stack", "Stacktracing (inlined)", "Executable build-id ",
          "Wrote debug dump to /tmp/mist_vale-", "PARAMETERS", "trying to execv", "crash1"}) {
      size_t found = indexOf(crash.log, next, step);
      EXPECT_NE(found, npos) << next << " after line " << step << "\n" << crash.result.out;
      if (found != npos) step = found;
    }
    EXPECT_EQ(indexOf(crash.log, "Error in crash handling"), npos);
    EXPECT_EQ(indexOf(crash.log, "Crash handling took too long"), npos);

    // The reporter's whole argument list: its own path, the name, dump path, version string,
    // failing file and line, then the executable's size.
    std::vector<std::string> expected = {"data/reporter",
                                         "mist_vale",
                                         crash.dumpPath(),
                                         "mist_vale-1.1-linux",
                                         match[1],
                                         match[2],
                                         std::to_string(fileSize(helper()))};
    EXPECT_EQ(crash.reporterArgs(), expected);
    // Nothing of the crashed program's signal state reaches the reporter.
    EXPECT_EQ(readFile(crash.dir / "blocked.txt"), "SigBlk:\t0000000000000000\n");
    // The dump holds the log up to its writing, the crash path's lines too.
    EXPECT_EQ(lines(readFile(crash.dumpPath())), crash.loggedBeforeDump());
  }
}

TEST(Crash, FailedCheckLogsStackTraceAndDumpsTheLog) {
  Crash crash;
  crash.run({"check"});
  const std::vector<std::string>& log = crash.log;
  size_t error = indexOf(log, "Error at ");
  ASSERT_NE(error, npos) << crash.result.out;
  const std::vector<std::string> stack = {"Stack entry:", "  inner entry",
                                          "Stack entry:", "  outer entry",
                                          "End of stack", "Stacktracing (inlined)"};
  // Stack entries are logged right after the error, inner entry first.
  for (size_t i = 0; i < stack.size(); ++i) EXPECT_EQ(log[error + 1 + i], stack[i]);

  // The build, then each frame as its object and the offset in it, starting
  // in the function that failed.
  size_t build = error + 1 + stack.size();
  // The build-id is 40 hex digits, followed by the executable's path.
  EXPECT_TRUE(std::regex_match(log[build], std::regex("Executable build-id [0-9a-f]{40}: .*")))
      << log[build];
  EXPECT_EQ(log[build].substr(log[build].find(": ") + 2), helper());
  size_t first = build + 1, count = 0;
  // A frame is an absolute object path and a hex offset; count is how many follow the build line
  // in a row.
  std::regex frame("  /.+\\+0x[0-9a-f]+");
  while (first + count < log.size() && std::regex_match(log[first + count], frame)) ++count;
  EXPECT_GE(count, 3u);
  EXPECT_LE(count, 19u);
  // rfind at 0 is a prefix test: the first frame must be in the helper itself.
  EXPECT_EQ(log[first].rfind("  " + helper() + "+0x", 0), 0u) << log[first];
  // log holds no blank lines, so this empty entry is a log line whose message is empty.
  EXPECT_EQ(log[first + count], "") << "the trace ends with an empty line";

  std::string dump = readFile(crash.dumpPath());
  EXPECT_EQ(lines(dump), crash.loggedBeforeDump());
  // The dump keeps each line's prefix, so the message "abc" sits between "] " and the next line's
  // "[".
  EXPECT_NE(dump.find("] abc\n["), npos) << dump;
}

TEST(Crash, SymboliseTurnsTheDumpsTraceIntoSourceLines) {
  const std::string symbolise = sourceDir() + "/tools/symbolise";
  struct Case {
    const char* mode;
    const char* function;  // where it failed, as a pattern
  };
  for (const Case& c : {Case{"check", "failCheck\\(int\\)"}, Case{"segv", "segfault\\(\\)"},
                        Case{"abort", "freeTwice\\(\\)"}}) {
    SCOPED_TRACE(c.mode);
    Crash crash;
    crash.run({c.mode});
    ASSERT_FALSE(crash.dumpPath().empty()) << crash.result.out;
    RunResult r = run({symbolise, crash.dumpPath()});
    EXPECT_TRUE(r.exited && r.status == 0) << r.err;
    // A symbolised frame names the failing function with its file and line in the helper's source.
    std::regex line(std::string("#[0-9]+ crash_helper\\+0x[0-9a-f]+ .*") + c.function +
                    " at .*tests/programs/crash_helper\\.cpp:[0-9]+.*");
    bool found = false;
    for (const std::string& l : lines(r.out)) found = found || std::regex_match(l, line);
    EXPECT_TRUE(found) << r.out << r.err;
    // The trace must reach main.
    EXPECT_NE(r.out.find(" main at "), npos) << r.out;
  }

  // Another build's executable is refused rather than misread.
  Crash crash;
  crash.run({"segv"});
  // -e points the tool at a different executable, whose build-id does not match the dump's.
  RunResult r = run({symbolise, "-e", mistvaleBinary(), crash.dumpPath()});
  EXPECT_TRUE(r.exited && r.status == 1) << r.out;
  EXPECT_NE(r.err.find("the dump comes from build"), npos) << r.err;
}

TEST(Crash, AFaultOnAnotherThreadStopsTheOthers) {
  Crash crash;
  crash.run({"thread"});
  EXPECT_EQ(crash.result.signal, 9);
  // Two threads fault, one handles it; the logging main thread is stopped first.
  EXPECT_EQ(countOf(crash.log, "Error at "), 1u) << crash.result.out;
  size_t error = indexOf(crash.log, "Error at fendle/os.cpp:");
  ASSERT_NE(error, npos) << crash.result.out;
  // The error comes after more than 50 messages, so the main thread was logging before the fault
  // was handled.
  EXPECT_GT(error, 50u);
  EXPECT_EQ(indexOf(crash.log, "main thread line", error), npos) << crash.result.out;
  EXPECT_NE(indexOf(crash.log, "crash1", error), npos);
  // Seven lines, the reporter's path and six arguments, as in the full check above.
  EXPECT_EQ(crash.reporterArgs().size(), 7u);
  std::string dump = readFile(crash.dumpPath());
  EXPECT_NE(dump.find("Error at fendle/os.cpp:"), npos);
  EXPECT_NE(dump.find("End of stack"), npos);
}

TEST(Crash, AFailureOrStallInsideThePathStillReportsTheDump) {
  struct Case {
    const char* mode;
    const char* entry;  // what the debug-stack entry logged before it failed
    const char* ended;  // how the path gave up on it
  };
  const Case cases[] = {
      {"refault", "  about to fault",
       "Error in crash handling somewhere, terminating extremely abruptly"},
      {"stall", "  about to stall", "Crash handling took too long, terminating"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Crash crash;
    crash.run({c.mode});
    EXPECT_EQ(crash.result.signal, 9);
    size_t entry = indexOf(crash.log, c.entry);
    ASSERT_NE(entry, npos) << crash.result.out;
    size_t ended = indexOf(crash.log, c.ended, entry);
    ASSERT_NE(ended, npos) << crash.result.out;
    // The stack walk was abandoned before its end, yet the dump and reporter still follow.
    EXPECT_EQ(indexOf(crash.log, "End of stack"), npos);
    EXPECT_NE(indexOf(crash.log, "Wrote debug dump to", ended), npos);
    EXPECT_NE(indexOf(crash.log, "crash1", ended), npos);
    EXPECT_EQ(crash.reporterArgs().size(), 7u);
    EXPECT_EQ(lines(readFile(crash.dumpPath())), crash.loggedBeforeDump());
  }
}

TEST(Crash, APathStuckWithEverySignalBlockedIsKilled) {
  Crash crash;
  crash.run({"wedge"});
  EXPECT_EQ(crash.result.signal, 9);
  EXPECT_NE(indexOf(crash.log, "  about to stall"), npos) << crash.result.out;
  // No "crash1" means the path never got to its last step; the process was still killed.
  EXPECT_EQ(indexOf(crash.log, "crash1"), npos) << crash.result.out;
}

TEST(Crash, NoReportWritesNothingAndStartsNothing) {
  Crash crash;
  crash.run({"--noreport", "segv"});
  EXPECT_EQ(crash.result.signal, 9);
  EXPECT_NE(indexOf(crash.log, "End of stack"), npos) << crash.result.out;
  EXPECT_NE(indexOf(crash.log, "crash1"), npos);
  EXPECT_EQ(indexOf(crash.log, "Wrote debug dump to"), npos);
  EXPECT_EQ(indexOf(crash.log, "PARAMETERS"), npos);
  // No process is left that could still start the reporter.
  EXPECT_TRUE(crash.groupGone);
  EXPECT_FALSE(fileExists(crash.dir / "args.txt"));
}

TEST(Crash, Addr2lineNamesTheFunctions) {
  Crash crash;
  crash.run({"--noreport", "--addr2line", "check"});
  EXPECT_EQ(crash.result.signal, 9);
  std::regex frame("  .*crash_helper\\.cpp:[0-9]+.* - main");
  bool found = false;
  for (const std::string& line : crash.log) found = found || std::regex_match(line, frame);
  EXPECT_TRUE(found) << crash.result.out;
  EXPECT_NE(crash.result.out.find("failCheck(int)"), npos);
  // addr2line's temporary files are removed after use.
  EXPECT_FALSE(fileExists(crash.dir / "addr2linetmp.txt"));
  EXPECT_FALSE(fileExists(crash.dir / "cppfilttmp.txt"));
}

TEST(Crash, MissingSymboliserIsReportedAndTheCrashGoesOn) {
  Crash crash;
  // PATH points at a folder that does not exist, so addr2line cannot be found.
  crash.run({"--noreport", "--addr2line", "check"}, {{"PATH", crash.dir / "nothing"}});
  EXPECT_EQ(crash.result.signal, 9);
  size_t trace = indexOf(crash.log, "Stacktracing (inlined)");
  ASSERT_NE(trace, npos) << crash.result.out;
  EXPECT_EQ(crash.log[trace + 1], "Couldn't call addr2line");
  EXPECT_EQ(crash.log[trace + 2], "crash1");
}

TEST(Crash, FailureInsideTheCrashPathEndsAtOnce) {
  Crash crash;
  crash.run({"inside"});
  EXPECT_EQ(crash.result.signal, 9);
  size_t inner = indexOf(crash.log, "Error at fendle/os.cpp");
  ASSERT_NE(inner, npos) << crash.result.out;
  // The check that failed inside the crash path is on loc_exename.size().
  EXPECT_EQ(crash.log[inner].substr(crash.log[inner].find(" - ")), " - loc_exename.size()");
  EXPECT_EQ(crash.log[inner + 1],
            "Error in crash handling somewhere, terminating extremely abruptly");
  EXPECT_EQ(crash.log[inner + 2], "crash1");
  // At most one "End of stack": the search after the first finds none; if there is none at all,
  // npos + 1 wraps to 0 and the search still finds nothing.
  EXPECT_EQ(indexOf(crash.log, "End of stack", indexOf(crash.log, "End of stack") + 1), npos);
  EXPECT_EQ(indexOf(crash.log, "PARAMETERS"), npos);
}

TEST(Crash, MissingReporterIsLoggedAndTheCrashGoesOn) {
  Crash crash(false);
  crash.run({"check"});
  EXPECT_EQ(crash.result.signal, 9);
  size_t tried = indexOf(crash.log, "trying to execv");
  ASSERT_NE(tried, npos) << crash.result.out;
  // The missing script makes execv fail, which is logged before the path ends.
  EXPECT_EQ(crash.log[tried + 1], "execv failed :(");
  EXPECT_EQ(crash.log[tried + 2], "crash1");
  // "crash1" appears exactly once, so the path did not run a second time after the failed exec.
  EXPECT_EQ(crash.result.out.find("crash1"), crash.result.out.rfind("crash1"));
  EXPECT_TRUE(crash.groupGone);
}

TEST(Crash, ReporterMovesTheDumpUnderTheConfigFolder) {
  TempDir home;
  home.write("mist_vale-dump", "first line\nlast line\n");
  home.write("not-a-folder", "");
  const std::string reporter = sourceDir() + "/data/reporter";
  const std::vector<std::string> args = {
      reporter, "mist_vale", home / "mist_vale-dump", "mist_vale-1.1-linux", "fendle/os.cpp",
      "12",     "345"};

  // The configuration folder cannot be made under a file: the dump stays.
  ProcessOptions blocked;
  // HOME is a plain file, so the configuration folder cannot be made under it and the reporter
  // exits 1.
  blocked.env["HOME"] = home / "not-a-folder";
  RunResult r = run(args, blocked);
  EXPECT_TRUE(r.exited && r.status == 1) << r.out << r.err;
  EXPECT_TRUE(fileExists(home / "mist_vale-dump"));

  ProcessOptions options;
  options.env["HOME"] = home.path();
  // DISPLAY is unset for this run.
  options.unsetEnv = {"DISPLAY"};
  r = run(args, options);
  EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_FALSE(fileExists(home / "mist_vale-dump"));
  std::vector<std::filesystem::path> filed;
  for (const auto& entry : std::filesystem::directory_iterator(home / ".Mist Vale/crashes"))
    filed.push_back(entry.path());
  // Sorted, so the .log copy of the dump comes first of the two files.
  std::sort(filed.begin(), filed.end());
  ASSERT_EQ(filed.size(), 2u);
  EXPECT_EQ(filed[0].extension(), ".log");
  EXPECT_EQ(readFile(filed[0]), "first line\nlast line\n");
  // The second file records the failing file and line given as arguments.
  EXPECT_NE(readFile(filed[1]).find("failed at: fendle/os.cpp:12\n"), npos);
  EXPECT_NE(r.out.find("The crash report is in " + filed[0].string()), npos) << r.out;
}

TEST(Crash, ScriptErrorInTheGameReachesTheReporter) {
  VirtualDisplay display;
  GameDir dir("function UI_Loop() error('kaboom in the loop') end\n");
  dir.installFakeReporter();
  RunResult r = runGame(dir, display);
  EXPECT_EQ(r.signal, 9) << r.out;

  std::vector<std::string> args;
  // The fake reporter's file has six lines, with no line for its own path, unlike the script in
  // Crash.
  waitFor([&] {
    args = lines(readFile(dir / "reporter.args"));
    return args.size() >= 6;
  });
  ASSERT_EQ(args.size(), 6u) << r.out;
  EXPECT_EQ(args[0], "mist_vale");
  EXPECT_EQ(args[2], "mist_vale-1.1-linux");
  EXPECT_EQ(args[3], "fendle/core.cpp");
  EXPECT_EQ(args[5], std::to_string(fileSize(mistvaleBinary())));
  std::string dump = readFile(args[1]);
  remove(args[1].c_str());
  EXPECT_NE(dump.find("kaboom in the loop"), npos) << dump;
  // The dump's error line carries the same line number the reporter got as its fifth argument.
  EXPECT_NE(dump.find("Error at fendle/core.cpp:" + args[4] + " - "), npos) << dump;
}
