/*
 * Starts and watches external programs for tests. VirtualDisplay forks Xvfb and learns its display
 * number through a pipe. Child forks a program in its own process group, with stdin from /dev/null
 * and stdout and stderr sent to temporary files. Output is read back by polling those files until
 * a deadline, and run() is a Child followed by wait(). xdotool uses run() with DISPLAY set to the
 * test's server.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

std::string mistvaleBinary() {
  return MISTVALE_BINARY;
}
std::string sourceDir() {
  return MISTVALE_SOURCE_DIR;
}
std::string buildDir() {
  return MISTVALE_BUILD_DIR;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // A missing or unreadable file gives an empty string.
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& content) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Checked after the write, so a file that would not open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
  return fs::exists(path);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so one that already holds returns true even with
  // a zero timeout. Polling every 20 ms can overshoot the timeout by about that much.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "mistvale-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const std::string& content) const {
  writeFile(*this / relative, content);
}

void TempDir::makeExecutable(const std::string& relative) const {
  // Owner may read, write and execute; group and others may read and execute.
  fs::permissions(*this / relative, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
}

namespace {

// execvp returns only on failure. _exit(127) leaves the forked copy without running the parent's
// exit handlers.
[[noreturn]] void execOrDie(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  dprintf(2, "exec %s: %s\n", args[0], strerror(errno));
  _exit(127);
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // Xvfb writes its display number and a newline to the descriptor given with -displayfd.
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execOrDie({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
               "tcp", "-noreset"});
  }
  // Once the parent's write end is closed, read returns 0 if Xvfb exits without writing, so the
  // loop below cannot block forever.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  // For example, "7\n" read from the pipe gives ":7".
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Reaps the server so that it does not linger as a zombie.
    waitpid(pid_, nullptr, 0);
  }
}

void VirtualDisplay::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Keeps the destructor from signalling or waiting again.
  pid_ = -1;
}

Child::Child(const std::vector<std::string>& argv, const ProcessOptions& options) {
  outPath_ = (fs::temp_directory_path() / "mistvale-out-XXXXXX").string();
  errPath_ = (fs::temp_directory_path() / "mistvale-err-XXXXXX").string();
  int outFd = mkstemp(outPath_.data());
  int errFd = mkstemp(errPath_.data());
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
  // The deadline starts at construction, so time spent in waitForOutput counts against wait().
  deadline_ = std::chrono::steady_clock::now() + options.timeout;
  pid_ = fork();
  if (pid_ == 0) {
    // Gives the child its own process group, so that kill(-pid_) also reaches any processes it
    // starts.
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // Status 126 tells a bad working folder apart from a failed exec, which gives 127.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // Unsetting runs first, so a name listed in both unsetEnv and env ends up set.
    for (const auto& name : options.unsetEnv) unsetenv(name.c_str());
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    execOrDie(argv);
  }
  close(outFd);
  close(errFd);
}

Child::~Child() {
  if (!reaped_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(outPath_.c_str());
  unlink(errPath_.c_str());
}

std::string Child::outputSoFar() const {
  return readFile(outPath_);
}

bool Child::waitForOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
  auto printed = [&] { return outputSoFar().find(text, from) != std::string::npos; };
  waitUntil(
      [&] {
        if (printed()) return true;
        // Reaping here stores the status in waitStatus_ so that wait() can still report it. The
        // final printed() below catches text that was written just before the exit.
        if (!reaped_ && waitpid(pid_, &waitStatus_, WNOHANG) == pid_) reaped_ = true;
        return reaped_;
      },
      timeout);
  return printed();
}

void Child::kill(int signal) {
  // Signals only the child itself, not its group, and does nothing once it is reaped.
  if (!reaped_) ::kill(pid_, signal);
}

RunResult Child::finish(int waitStatus, bool timedOut) {
  reaped_ = true;
  RunResult r;
  r.timedOut = timedOut;
  // When neither macro matches, status stays -1 and signal stays 0.
  if (WIFEXITED(waitStatus)) {
    r.exited = true;
    r.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    r.signal = WTERMSIG(waitStatus);
  }
  r.out = readFile(outPath_);
  r.err = readFile(errPath_);
  return r;
}

RunResult Child::wait() {
  // A second waitpid would fail after waitForOutput has reaped the child, so the stored status is
  // used instead.
  if (reaped_) return finish(waitStatus_, false);
  while (std::chrono::steady_clock::now() < deadline_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) return finish(status, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  return finish(status, true);
}

RunResult run(const std::vector<std::string>& argv, const ProcessOptions& options) {
  Child child(argv, options);
  return child.wait();
}

bool xdotool(const VirtualDisplay& display, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions options;
  options.env["DISPLAY"] = display.name();
  options.timeout = std::chrono::seconds(20);
  RunResult r = run(argv, options);
  // Returns false on a nonzero exit, on a signal, or when the 20 s timeout runs out.
  return r.exited && r.status == 0;
}

}  // namespace testing_support
