#include "fendle/os.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "fendle/debug.h"
#include "fendle/parse.h"

using std::string;

const char game_version[] = "1.1";
const char game_fullname[] = "Mist Vale";
const char game_midname[] = "MistVale";
const char game_slug[] = "mist_vale";
const char game_platform[] = "linux";

string directory_delimiter = "/";

DEFINE_FLAG_BOOL(addr2line, false, "Call addr2line for stack traces");

// A segmentation fault ends in the crash path like a failed check. The native
// trace is left out: the faulting frames cannot be walked reliably.
struct SignalHandler {
  static void signal_h(int);
};

void SignalHandler::signal_h(int) {
  disableStackTrace();
  CHECK(0);
}

namespace {

string loc_exename;

// The handler runs on its own stack so that a stack overflow reaches it too;
// the crash path logs, formats and writes the dump from there.
char gSignalStack[256 * 1024];

bool installSegvHandler() {
  stack_t stack = {};
  stack.ss_sp = gSignalStack;
  stack.ss_size = sizeof(gSignalStack);
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_handler = SignalHandler::signal_h;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  return sigaction(SIGSEGV, &action, nullptr) == 0;
}

const bool segv_handler_installed = installSegvHandler();

InitterRegister set_exename_hook(set_exename, -100);

bool fileExists(const string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// "/proc/self/exe" would name whichever program reads it, so keep its target.
string selfExecutable() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer))) return string();
  return string(buffer, length);
}

string homeDirectory() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

void set_exename(int* argc, const char*** argv) {
  CHECK(*argc >= 1);
  loc_exename = selfExecutable();
  if (loc_exename.empty() || !fileExists(loc_exename)) {
    loc_exename = (*argv)[0];
    if (!fileExists(loc_exename)) loc_exename += ".exe";
  }
  exesize();
}

string exename() {
  return loc_exename;
}

int exesize() {
  CHECK(loc_exename.size());
  struct stat st;
  if (stat(loc_exename.c_str(), &st) != 0) {
    LOG("Couldn't stat file %s\n", loc_exename.c_str());
    CHECK(0);
  }
  return static_cast<int>(st.st_size);
}

int memory_usage() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  long long bytes = resident * sysconf(_SC_PAGESIZE);
  return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

bool testInlined() {
  return true;
}
bool isUnoptimized() {
  return !testInlined();
}

int wrap_mkdir(const string& path) {
  return mkdir(path.c_str(), 0700);
}

string getConfigDirectory() {
  return homeDirectory() + "/." + game_fullname + "/";
}

string getDesktopDirectory() {
  return homeDirectory() + "/Desktop/";
}

void makeConfigDirectory() {
  CHECK(directory_delimiter.size() == 1);
  string path = getConfigDirectory();
  string prefix = path.compare(0, 1, directory_delimiter) == 0 ? directory_delimiter : "";
  for (const string& piece : tokenize(path, directory_delimiter)) {
    if (!prefix.empty() && prefix.back() != directory_delimiter[0]) prefix += directory_delimiter;
    prefix += piece;
    wrap_mkdir(prefix);
  }
}

int createTempFile(string* path) {
  char buffer[128];
  snprintf(buffer, sizeof(buffer), "/tmp/%s-XXXXXX", game_slug);
  int fd = mkstemp(buffer);
  *path = fd < 0 ? string() : string(buffer);
  return fd;
}

string getTempFilename() {
  string path;
  int fd = createTempFile(&path);
  if (fd >= 0) close(fd);
  return path;
}

void outputDebugString(const string& s) {
  fputs(s.c_str(), stdout);
  if (s.empty() || s.back() != '\n') fputc('\n', stdout);
}

void SpawnProcess(const string& path, const std::vector<string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  LOG("PARAMETERS\n");
  for (size_t i = 0; i + 1 < argv.size(); ++i) LOG("%s\n", argv[i]);

  // Unwritten output would otherwise be written twice, once by each process.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    LOG("Couldn't fork\n");
    return;
  }
  if (pid > 0) return;

  LOG("trying to execv\n");
  fflush(nullptr);
  // Started from the segmentation-fault handler, the child would otherwise
  // hand the blocked SIGSEGV on to the new program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(path.c_str(), argv.data());
  LOG("execv failed :(\n");
  fflush(nullptr);
  _exit(127);
}
