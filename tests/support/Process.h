// Helpers for tests that start real programs: temporary folders, a private
// virtual display, and child processes with captured output.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support {

// Paths of the build, filled in by the build system.
std::string mistvaleBinary();
std::string sourceDir();
std::string buildDir();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);

// Polls until `condition` holds; false when it still does not after `timeout`.
// Tests wait for what they check this way, never for an assumed time.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A folder under the temporary directory, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes a file below the folder, creating the folders on the way.
  void write(const std::string& relative, const std::string& content) const;
  void makeExecutable(const std::string& relative) const;

 private:
  std::string path_;
};

// An Xvfb server of the test's own, so that tests that send input can run in parallel.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(int width = 1280, int height = 1024);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // such as ":7"
  // Ends the server at once, as when it crashes or its session is killed.
  void kill();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct RunResult {
  bool exited = false;    // ended through exit()
  int status = -1;        // exit status when exited
  int signal = 0;         // terminating signal otherwise
  bool timedOut = false;  // killed by the harness
  std::string out;        // standard output
  std::string err;        // standard error
};

struct ProcessOptions {
  std::string cwd;                           // empty: the test's own
  std::map<std::string, std::string> env;    // added to (or replacing) the environment
  std::vector<std::string> unsetEnv;         // removed from the environment
  std::chrono::milliseconds timeout{60000};  // the child is killed after this
};

// A child process whose standard output and error go to files.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const ProcessOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  std::string outputSoFar() const;
  // Waits until the standard output, from byte `from` on, contains `text`;
  // false on timeout or exit. Take `from` from outputSoFar().size() before
  // causing what prints the text, to wait for its next appearance.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from = 0);
  RunResult wait();  // waits up to the options' timeout, then kills
  void kill(int signal);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int waitStatus_ = 0;
  std::string outPath_, errPath_;
  std::chrono::steady_clock::time_point deadline_;
  RunResult finish(int waitStatus, bool timedOut);
};

RunResult run(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Sends X input with xdotool to the display (for example {"key", "F12"}).
bool xdotool(const VirtualDisplay& display, const std::vector<std::string>& args);

}  // namespace testing_support
