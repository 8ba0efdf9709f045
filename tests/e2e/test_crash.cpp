// The crash path of a program linked with the framework: what it logs, the
// dump it leaves and what the reporter receives.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Game.h"
#include "support/Process.h"

using namespace testing_support;

namespace {

std::string helper() {
  return buildDir() + "/tests/programs/crash_helper";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A log line's message, without the "[file:line] " in front.
std::string message(const std::string& line) {
  size_t end = line.find("] ");
  return line[0] == '[' && end != std::string::npos ? line.substr(end + 2) : line;
}

std::vector<std::string> messages(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : lines(log))
    if (!line.empty()) out.push_back(message(line));
  return out;
}

size_t indexOf(const std::vector<std::string>& v, const std::string& prefix, size_t from = 0) {
  for (size_t i = from; i < v.size(); ++i)
    if (v[i].compare(0, prefix.size(), prefix) == 0) return i;
  return std::string::npos;
}

// A working folder with a reporter that records its arguments.
struct Crash {
  TempDir dir;
  RunResult result;
  std::vector<std::string> log;  // non-empty messages of standard output

  explicit Crash(bool withReporter = true) {
    if (!withReporter) return;
    dir.write(
        "data/reporter",
        "#!/bin/sh\nwhile read -r line; do case $line in SigBlk*) echo \"$line\" > blocked.txt;; "
        "esac; done < /proc/$$/status\n"
        "printf '%s\\n' \"$0\" \"$@\" > args.tmp && mv args.tmp args.txt\n");
    dir.makeExecutable("data/reporter");
  }

  // Runs the helper; `await` is output that the reporter's process writes,
  // possibly after the helper itself has died.
  void run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
           const char* await = nullptr) {
    ASSERT_TRUE(fileExists(helper())) << helper() << " is built with the tests' programs";
    std::vector<std::string> argv = {helper()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.cwd = dir.path();
    options.env = env;
    Child child(argv, options);
    result = child.wait();
    for (int i = 0; await && i < 100 && result.out.find(await) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      result.out = child.outputSoFar();
    }
    log = messages(result.out);
  }

  // The reporter's arguments, once it has written them.
  std::vector<std::string> reporterArgs() const {
    for (int i = 0; i < 100 && !fileExists(dir / "args.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return lines(readFile(dir / "args.txt"));
  }

  std::string dumpPath() const {
    size_t i = indexOf(log, "Wrote debug dump to ");
    return i == std::string::npos ? "" : log[i].substr(strlen("Wrote debug dump to "));
  }

  ~Crash() {
    std::string dump = dumpPath();
    if (!dump.empty()) remove(dump.c_str());
  }
};

long fileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

TEST(Crash, EveryFailureEndsInTheReportAndSigkill) {
  struct Case {
    const char* mode;
    const char* error;  // the failed check
    bool trace;         // whether a native trace is printed
  };
  const Case cases[] = {
      {"check", "Error at tests/programs/crash_helper.cpp:[0-9]+ - depth == 1", true},
      {"fatal", "Error at fendle/core.cpp:[0-9]+ - 0", true},
      {"segv", "Error at fendle/os.cpp:[0-9]+ - 0", false},
      {"overflow", "Error at fendle/os.cpp:[0-9]+ - 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Crash crash;
    crash.run({c.mode}, {}, "trying to execv");
    EXPECT_FALSE(crash.result.exited);
    EXPECT_EQ(crash.result.signal, 9);

    std::smatch match;
    std::regex error(std::string("^") + c.error + "$");
    size_t at = 0;
    while (at < crash.log.size() && !std::regex_match(crash.log[at], error)) ++at;
    ASSERT_LT(at, crash.log.size()) << crash.result.out;
    std::regex where("Error at ([^:]+):([0-9]+) - .*");
    ASSERT_TRUE(std::regex_match(crash.log[at], match, where));

    size_t end = indexOf(crash.log, "End of stack", at);
    size_t trace = indexOf(crash.log, "Stacktracing (inlined)", at);
    size_t wrote = indexOf(crash.log, "Wrote debug dump to /tmp/mist_vale-", at);
    size_t parameters = indexOf(crash.log, "PARAMETERS", at);
    size_t killed = indexOf(crash.log, "crash1", at);
    ASSERT_NE(end, std::string::npos) << crash.result.out;
    EXPECT_EQ(trace != std::string::npos, c.trace) << crash.result.out;
    EXPECT_LT(end, wrote);
    EXPECT_LT(wrote, parameters);
    EXPECT_LT(parameters, killed);
    EXPECT_NE(indexOf(crash.log, "trying to execv"), std::string::npos);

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
  }
}

TEST(Crash, FailedCheckLogsStackTraceAndDumpsTheLog) {
  Crash crash;
  crash.run({"check"});
  const std::vector<std::string>& log = crash.log;
  size_t error = indexOf(log, "Error at ");
  ASSERT_NE(error, std::string::npos) << crash.result.out;
  const std::vector<std::string> stack = {"Stack entry:", "  inner entry",
                                          "Stack entry:", "  outer entry",
                                          "End of stack", "Stacktracing (inlined)"};
  for (size_t i = 0; i < stack.size(); ++i) EXPECT_EQ(log[error + 1 + i], stack[i]);

  size_t first = error + 1 + stack.size();
  size_t count = 0;
  std::regex address("  [0-9a-f]{8,16}");
  while (first + count < log.size() && std::regex_match(log[first + count], address)) ++count;
  EXPECT_GE(count, 3u);
  EXPECT_LE(count, 19u);
  EXPECT_EQ(log[first + count], "") << "the trace ends with an empty line";

  // The dump holds the log up to its writing, one line per logged line.
  std::string dump = readFile(crash.dumpPath());
  std::vector<std::string> logged;
  std::vector<std::string> out = lines(crash.result.out);
  for (const std::string& line : out) {
    if (line.find("Wrote debug dump to") != std::string::npos) break;
    if (!line.empty()) logged.push_back(line);
  }
  EXPECT_EQ(lines(dump), logged);
  EXPECT_NE(dump.find("] abc\n["), std::string::npos) << dump;
}

TEST(Crash, NoReportWritesNothingAndStartsNothing) {
  Crash crash;
  crash.run({"--noreport", "check"});
  EXPECT_EQ(crash.result.signal, 9);
  EXPECT_NE(indexOf(crash.log, "End of stack"), std::string::npos) << crash.result.out;
  EXPECT_NE(indexOf(crash.log, "crash1"), std::string::npos);
  EXPECT_EQ(indexOf(crash.log, "Wrote debug dump to"), std::string::npos);
  EXPECT_EQ(indexOf(crash.log, "PARAMETERS"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
  EXPECT_NE(crash.result.out.find("failCheck(int)"), std::string::npos);
  EXPECT_FALSE(fileExists(crash.dir / "addr2linetmp.txt"));
  EXPECT_FALSE(fileExists(crash.dir / "cppfilttmp.txt"));
}

TEST(Crash, MissingSymboliserIsReportedAndTheCrashGoesOn) {
  Crash crash;
  crash.run({"--noreport", "--addr2line", "check"}, {{"PATH", crash.dir / "nothing"}});
  EXPECT_EQ(crash.result.signal, 9);
  size_t trace = indexOf(crash.log, "Stacktracing (inlined)");
  ASSERT_NE(trace, std::string::npos) << crash.result.out;
  EXPECT_EQ(crash.log[trace + 1], "Couldn't call addr2line");
  EXPECT_EQ(crash.log[trace + 2], "crash1");
}

TEST(Crash, FailureInsideTheCrashPathEndsAtOnce) {
  Crash crash;
  crash.run({"inside"});
  EXPECT_EQ(crash.result.signal, 9);
  size_t inner = indexOf(crash.log, "Error at fendle/os.cpp");
  ASSERT_NE(inner, std::string::npos) << crash.result.out;
  EXPECT_EQ(crash.log[inner].substr(crash.log[inner].find(" - ")), " - loc_exename.size()");
  EXPECT_EQ(crash.log[inner + 1],
            "Error in crash handling somewhere, terminating extremely abruptly");
  EXPECT_EQ(crash.log[inner + 2], "crash1");
  EXPECT_EQ(indexOf(crash.log, "End of stack", indexOf(crash.log, "End of stack") + 1),
            std::string::npos);
  EXPECT_EQ(indexOf(crash.log, "PARAMETERS"), std::string::npos);
}

TEST(Crash, MissingReporterEndsTheChildToo) {
  Crash crash(false);
  crash.run({"check"}, {}, "execv failed :(");
  EXPECT_EQ(crash.result.signal, 9);
  EXPECT_NE(indexOf(crash.log, "trying to execv"), std::string::npos) << crash.result.out;
  EXPECT_NE(indexOf(crash.log, "execv failed :("), std::string::npos) << crash.result.out;
  // The child ends by itself instead of running on in the caller's code.
  EXPECT_EQ(crash.result.out.find("crash1"), crash.result.out.rfind("crash1"));
}

TEST(Crash, ScriptErrorInTheGameReachesTheReporter) {
  VirtualDisplay display;
  GameDir dir("function UI_Loop() error('kaboom in the loop') end\n");
  dir.installFakeReporter();
  RunResult r = runGame(dir, display);
  EXPECT_EQ(r.signal, 9) << r.out;

  std::vector<std::string> args;
  for (int i = 0; i < 100 && args.size() < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    args = lines(readFile(dir / "reporter.args"));
  }
  ASSERT_EQ(args.size(), 6u) << r.out;
  EXPECT_EQ(args[0], "mist_vale");
  EXPECT_EQ(args[2], "mist_vale-1.1-linux");
  EXPECT_EQ(args[3], "fendle/core.cpp");
  EXPECT_EQ(args[5], std::to_string(fileSize(mistvaleBinary())));
  std::string dump = readFile(args[1]);
  remove(args[1].c_str());
  EXPECT_NE(dump.find("kaboom in the loop"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Error at fendle/core.cpp:" + args[4] + " - "), std::string::npos) << dump;
}
