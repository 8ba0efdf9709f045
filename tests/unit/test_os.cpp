/*
 * Checks the platform layer in fendle/os.h: the game's identity strings, config and desktop
 * folders built from HOME, new temporary files, the resolved executable and its size, resident
 * memory, debug output and spawning programs. The library's log is routed through logToFile into a
 * file in a temporary folder, so lines written by forked children can be read after they end.
 * ScopedHome sets or removes HOME for one test and puts the old value back afterwards.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "fendle/debug_911_on.h"
#include "fendle/os.h"
#include "support/Process.h"

using testing_support::readFile;
using testing_support::TempDir;

namespace {

// Log lines of this process and of its forked children, appended to one file.
int gLogFd = -1;

// Lines are dropped while no LoggedToFile is open (descriptor -1), and a failed write aborts the
// process.
void logToFile(const std::string& line) {
  if (gLogFd >= 0 && write(gLogFd, line.data(), line.size()) < 0) abort();
}

// Runs during static initialisation, so every test and every forked child logs through logToFile.
const bool log_installed = (LogToFunction(logToFile, true), true);

struct LoggedToFile {
  TempDir dir;
  // O_APPEND makes writes from this process and its forked children add to the end instead of
  // overwriting each other.
  LoggedToFile() { gLogFd = open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600); }
  ~LoggedToFile() {
    // Resetting to -1 stops logToFile from writing to a closed descriptor.
    close(gLogFd);
    gLogFd = -1;
  }
  std::string log() const { return readFile(dir / "log"); }
};

struct ScopedHome {
  std::string saved;
  bool had;
  // had records whether HOME existed, so the destructor removes it again rather than leaving it
  // set.
  explicit ScopedHome(const std::string& home) : had(getenv("HOME") != nullptr) {
    if (had) saved = getenv("HOME");
    setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() {
    if (had)
      setenv("HOME", saved.c_str(), 1);
    else
      unsetenv("HOME");
  }
};

// Returns false for a missing path or a non-directory, leaving *mode unchanged; otherwise *mode
// gets only the permission bits.
bool isDirectory(const std::string& path, mode_t* mode) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *mode = st.st_mode & 0777;
  return true;
}

}  // namespace

TEST(Os, IdentityOfTheGame) {
  EXPECT_STREQ(game_slug, "mist_vale");
  EXPECT_STREQ(game_platform, "linux");
  EXPECT_EQ(std::string(game_slug) + "-" + game_version + "-" + game_platform,
            "mist_vale-1.1-linux");
}

TEST(Os, ConfigurationFolderIsCreatedWithItsParents) {
  TempDir dir;
  // HOME points at folders that do not exist yet, so makeConfigDirectory has to create a and a/b
  // as well.
  ScopedHome home(dir / "a/b");
  EXPECT_EQ(getConfigDirectory(), dir / "a/b/.Mist Vale/");
  EXPECT_EQ(getDesktopDirectory(), dir / "a/b/Desktop/");
  // The second round calls makeConfigDirectory on a folder that already exists, which must still
  // succeed and keep mode 0700.
  for (int round = 0; round < 2; ++round) {
    makeConfigDirectory();
    mode_t mode = 0;
    ASSERT_TRUE(isDirectory(dir / "a/b/.Mist Vale", &mode)) << round;
    EXPECT_EQ(mode, 0700u);
    EXPECT_TRUE(isDirectory(dir / "a", &mode));
  }
}

TEST(Os, ConfigurationFolderWithoutHome) {
  // ScopedHome saves the real HOME; it is then removed entirely, and the destructor restores it.
  ScopedHome home("");
  unsetenv("HOME");
  std::string config = getConfigDirectory();
  EXPECT_EQ(config.front(), '/') << config;
  EXPECT_NE(config.find("/.Mist Vale/"), std::string::npos);
}

TEST(Os, TemporaryFilesAreNewAndEmpty) {
  std::string first = getTempFilename(), second = getTempFilename();
  for (const std::string& name : {first, second}) {
    // Six characters follow the 15-character prefix, and stat succeeding shows the file already
    // exists when the name is returned.
    ASSERT_EQ(name.size(), strlen("/tmp/mist_vale-") + 6) << name;
    EXPECT_EQ(name.compare(0, 15, "/tmp/mist_vale-"), 0) << name;
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_NE(first, second);
  remove(first.c_str());
  remove(second.c_str());
}

TEST(Os, ExecutableIsTheResolvedSelf) {
  // argv[0] is not a path, so exename has to come from /proc/self/exe rather than from argv.
  const char* argv[] = {"not-a-path", nullptr};
  const char** p = argv;
  int argc = 1;
  set_exename(&argc, &p);
  char self[4096];
  // readlink adds no terminating NUL, so n is used as the string's length.
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self));
  ASSERT_GT(n, 0);
  std::string resolved(self, n);
  EXPECT_EQ(exename(), resolved);
  struct stat st;
  ASSERT_EQ(stat(resolved.c_str(), &st), 0);
  EXPECT_EQ(exesize(), st.st_size);

  // Runs in a child process: argc of 0 breaks the check *argc >= 1, and the child must be killed
  // by SIGKILL with that error message.
  EXPECT_EXIT(
      {
        FLAGS_report = false;
        argc = 0;
        set_exename(&argc, &p);
      },
      ::testing::KilledBySignal(SIGKILL), "Error at fendle/os.cpp:[0-9]+ - \\*argc >= 1");
}

TEST(Os, MemoryUsageIsTheResidentSize) {
  int before = memory_usage();
  EXPECT_GT(before, 1 << 20);
  const size_t size = 32 << 20;
  std::unique_ptr<char[]> block(new char[size]);
  // Writing every byte makes all 32 MiB resident; requiring only 24 MiB more leaves room for other
  // changes in the resident size.
  memset(block.get(), 1, size);
  EXPECT_GT(memory_usage() - before, 24 << 20);
  EXPECT_EQ(block[size - 1], 1);
}

TEST(Os, OutputDebugStringEndsWithOneNewline) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "abc\n"}, {"abc\n", "abc\n"}, {"", "\n"}};
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    outputDebugString(c.first);
    fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.second);
  }
}

TEST(Os, SpawnedChildRunsOrEndsOnFailedExec) {
  struct Case {
    std::string path;
    int status;
    const char* failed;
  };
  // A program that cannot be started leaves no child (status -1): the failure
  // is known before SpawnProcess returns.
  const Case cases[] = {{"/bin/true", 0, nullptr}, {"no/such/program", -1, "execv failed :("}};
  for (const Case& c : cases) {
    LoggedToFile logged;
    SpawnProcess(c.path, {"one", "two words"});
    int status = 0;
    // waitpid(-1) reaps any child, and it returns -1 when there is no child to wait for.
    pid_t child = waitpid(-1, &status, 0);
    if (c.status < 0) {
      EXPECT_EQ(child, -1) << c.path;
    } else {
      ASSERT_GT(child, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.status) << c.path;
    }
    std::string log = logged.log();
    EXPECT_NE(log.find("PARAMETERS"), std::string::npos) << log;
    // Each argument, the program path included, is logged on its own line after "] ".
    EXPECT_NE(log.find("] " + c.path + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] two words\n"), std::string::npos) << log;
    EXPECT_NE(log.find("trying to execv"), std::string::npos) << log;
    EXPECT_EQ(log.find("execv failed :(") != std::string::npos, c.failed != nullptr) << log;
  }
}
