// Formatting, the log path and fatal errors. The log targets freeze at the
// first logged line, so each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tarn/Base.h"

namespace {

// gLines collects the lines that LogToFunction delivers. It is filled only inside the EXPECT_EXIT
// children.
std::vector<std::string> gLines;
void collect(const std::string& line) {
  gLines.push_back(line);
}
std::string upper(const char* file, int line, const std::string& message) {
  return Format("<%s|%d|%s>", file, line, message.c_str());
}
// Replaces the default fatal handler so that the children's standard error reads "handled[...]",
// which the regular expressions match.
void quietHandler(const std::string& message) {
  fprintf(stderr, "handled[%s]", message.c_str());
}

}  // namespace

TEST(Format, ShortAndLongMessages) {
  EXPECT_EQ(Format("%d-%s", 7, "x"), "7-x");
  // Lengths on both sides of 1024 and well above it must all come back whole.
  for (size_t n : {0u, 1023u, 1024u, 5000u}) {
    std::string text(n, 'a');
    EXPECT_EQ(Format("%s", text.c_str()), text) << n;
  }
}

TEST(Format, EncodingErrorGivesEmptyString) {
  // A wide character that the C locale cannot encode makes printf fail.
  EXPECT_EQ(Format("%lc", (wint_t)0x20AC), "");
}

TEST(LogPath, FunctionGetsEveryLineOnceAndNeverTheHeader) {
  // The "^$" pattern requires empty standard error: with `false`, logging to a function writes no
  // header anywhere. "first 1\n" arrives with one more newline added, and __LINE__ - 3 is the line
  // of the first LOG.
  EXPECT_EXIT(
      {
        LogToFunction(collect, false);
        LOG("first %d\n", 1);
        LOG("second");
        bool ok = gLines.size() == 2 &&
                  gLines[0] == "[test_base.cpp:" + std::to_string(__LINE__ - 3) + "] first 1\n\n" &&
                  gLines[1].find("] second\n") != std::string::npos;
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(LogPath, StandardErrorGetsTheHeaderFirst) {
  EXPECT_EXIT(
      {
        LOG("hello");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "^Program started at: .*\n\\[test_base.cpp:[0-9]+\\] hello\n$");
}

// The base name starts after the last '/' or '\\'. A path that ends with a separator gives an
// empty name, as in "[:5]".
TEST(LogPath, BaseNamesCutAtEitherSeparator) {
  EXPECT_EXIT(
      {
        __Log("Tarn/Base.cpp", 3, "a");
        __Log("c:\\src\\x.cpp", 4, "b");
        __Log("dir/", 5, "c");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "\\[Base.cpp:3\\] a\n\\[x.cpp:4\\] b\n\\[:5\\] c\n$");
}

// Changing the target after a line has been logged is fatal. The child exits with status 255 and
// prints the failed check text.
TEST(LogPath, TargetsFreezeAfterTheFirstLine) {
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(quietHandler, false);
        LOG("x");
        LogToFunction(collect, true);
      },
      ::testing::ExitedWithCode(255), "gLoggingStarted == false");
}

// The log file is opened at the first LOG, and a failure to open it is fatal with the check text
// "gLogFile != 0".
TEST(LogPath, UnopenableLogFileIsFatal) {
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(quietHandler, false);
        LogToFile("/nonexistent-folder/log.txt", false);
        LOG("x");
      },
      ::testing::ExitedWithCode(255), "gLogFile != 0");
}

TEST(LogPath, FormatterAndHandlerKeepCustomRule) {
  EXPECT_EXIT(
      {
        SetLogFormatter(upper, true);                // default installed: replaced
        SetLogFormatter(DefaultLogFormatter, true);  // custom installed: kept
        LOG("m");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "<test_base.cpp\\|[0-9]+\\|m>$");
}

TEST(Fatal, AssertionMessageAndStatus) {
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(quietHandler, false);
        SetFatalErrorHandler(DefaultFatalErrorHandler, true);  // kept: the custom one stays
        ASSERT(1 + 1 == 3);
      },
      ::testing::ExitedWithCode(255),
      "handled\\[Assertion failed on line #[0-9]+ of file tests/unit/test_base.cpp:\n\n1 \\+ 1 == "
      "3.\\]");
}

// The handler runs for "first" only. The FatalError that the atexit callback raises ends the
// process with nothing more printed, which the "$" anchor checks.
TEST(Fatal, FailingAgainDuringExitEndsAtOnce) {
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(quietHandler, false);
        atexit([] { FatalError("again"); });
        FatalError("first");
      },
      ::testing::ExitedWithCode(255), "handled\\[first\\]$");
}
