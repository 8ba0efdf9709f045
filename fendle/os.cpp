/*
 * Linux side of the OS layer: crash handling, the running executable's path and size, memory use,
 * per-user directories, temporary files and spawning programs. Fatal signals and uncaught
 * exceptions are caught from static initialisation on, and both end in HandleFault with a cause
 * text. set_exename, handed to InitterRegister, must run before exename or exesize, since
 * loc_exename stays empty until then and exesize checks it. makeConfigDirectory creates the config
 * path under the home directory one level at a time.
 */
#include "fendle/os.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "fendle/debug.h"
#include "fendle/parse.h"

using std::string;

const char* game_version = "1.1";
const char* game_fullname = "Mist Vale";
const char* game_midname = "MistVale";
const char* game_slug = "mist_vale";
const char game_platform[] = "linux";

string directory_delimiter = "/";

DEFINE_FLAG_BOOL(addr2line, false, "Call addr2line for stack traces");

// Every fatal signal ends in the crash path like a failed check, and so does
// an uncaught exception. On the main thread the handler runs on a stack of its
// own, so that a stack overflow reaches it too. It may run again on its thread
// (SA_NODEFER), so that a fault inside the crash path is reported instead of
// ending the process unseen. SIGTERM and SIGINT are a normal shut-down and
// are not handled here.
struct SignalHandler {
  static void signal_h(int signal, siginfo_t* info, void* context);
};

namespace {

string loc_exename;

struct FatalSignal {
  int number;
  const char* name;
};
// These signals both get the handler and give signalName its text; one added here is installed and
// named.
const FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},
};

const char* signalName(int number) {
  for (const FatalSignal& signal : kFatalSignals)
    if (signal.number == number) return signal.name;
  return "?";
}

// On x86-64 the saved RIP register is the faulting instruction; elsewhere HandleFault gets
// nullptr.
const void* faultingInstruction(const void* context) {
#if defined(__x86_64__)
  const auto* machine = static_cast<const ucontext_t*>(context);
  return reinterpret_cast<const void*>(machine->uc_mcontext.gregs[REG_RIP]);
#else
  return nullptr;
#endif
}

[[noreturn]] void onTerminate() {
  char cause[512] = "std::terminate called";
  // The type is null when terminate was called with no exception in flight, where a bare throw
  // would terminate again; otherwise rethrowing lets the catches read what().
  if (abi::__cxa_current_exception_type()) {
    try {
      throw;
    } catch (const std::exception& e) {
      snprintf(cause, sizeof(cause), "Uncaught exception: %s", e.what());
    } catch (...) {
      snprintf(cause, sizeof(cause), "Uncaught exception");
    }
  }
  HandleFault(__FILE__, __LINE__, cause, nullptr);
}

char gSignalStack[256 * 1024];

bool installCrashHandlers() {
  stack_t stack = {};
  stack.ss_sp = gSignalStack;
  stack.ss_size = sizeof(gSignalStack);
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_sigaction = SignalHandler::signal_h;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  bool installed = true;
  for (const FatalSignal& signal : kFatalSignals)
    installed = sigaction(signal.number, &action, nullptr) == 0 && installed;
  std::set_terminate(onTerminate);
  return installed;
}

const bool crash_handlers_installed = installCrashHandlers();

InitterRegister set_exename_hook(set_exename, -100);

bool fileExists(const string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

string homeDirectory() {
  const char* home = getenv("HOME");
  // HOME wins when set and non-empty, then the password entry; an empty result makes
  // getConfigDirectory start at the filesystem root.
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

void SignalHandler::signal_h(int signal, siginfo_t* info, void* context) {
  char cause[96];
  const int length =
      snprintf(cause, sizeof(cause), "Fatal signal %d (%s)", signal, signalName(signal));
  const bool sent = info->si_code <= 0;  // by kill() or raise(), not by a fault
  // Only another process's pid is added, so abort's own SIGABRT gives the bare text; a fault adds
  // the address, as in "Fatal signal 11 (SIGSEGV) at address 0x0".
  if (sent && info->si_pid != getpid())
    snprintf(cause + length, sizeof(cause) - length, " from process %d", info->si_pid);
  else if (!sent)
    snprintf(cause + length, sizeof(cause) - length, " at address 0x%" PRIxPTR,
             reinterpret_cast<uintptr_t>(info->si_addr));
  HandleFault(__FILE__, __LINE__, cause, faultingInstruction(context));
}

// "/proc/self/exe" would name whichever program reads it, so keep its target.
string runningExecutable() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  // readlink writes no terminator, and a result filling the buffer may be cut short, so that gives
  // an empty string.
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer))) return string();
  return string(buffer, length);
}

void set_exename(int* argc, const char*** argv) {
  CHECK(*argc >= 1);
  loc_exename = runningExecutable();
  // Falls back to argv[0] and then argv[0] with .exe; exesize then stops the program through CHECK
  // if neither names a file.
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
  // The second field of statm is resident pages: 5000 pages of 4096 bytes give 20480000 bytes,
  // capped at INT_MAX.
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
  // An absolute path keeps its leading delimiter, and mkdir runs on each growing prefix so parents
  // come first: pieces home, u and .g give /home, /home/u and /home/u/.g.
  string prefix = path.compare(0, 1, directory_delimiter) == 0 ? directory_delimiter : "";
  for (const string& piece : tokenize(path, directory_delimiter)) {
    if (!prefix.empty() && prefix.back() != directory_delimiter[0]) prefix += directory_delimiter;
    prefix += piece;
    wrap_mkdir(prefix);
  }
}

int createTempFile(char* path, size_t size) {
  int length = snprintf(path, size, "/tmp/%s-XXXXXX", game_slug);
  // mkstemp runs only if the whole template fit, since a cut one lacks the XXXXXX it replaces; on
  // failure path is emptied so callers get an empty name.
  int fd = length > 0 && static_cast<size_t>(length) < size ? mkstemp(path) : -1;
  if (fd < 0 && size > 0) path[0] = 0;
  return fd;
}

string getTempFilename() {
  char path[128];
  int fd = createTempFile(path, sizeof(path));
  // Only the descriptor is closed; the file stays on disk under the returned name.
  if (fd >= 0) close(fd);
  return path;
}

void outputDebugString(const string& s) {
  fputs(s.c_str(), stdout);
  if (s.empty() || s.back() != '\n') fputc('\n', stdout);
}

void SpawnProcess(const string& path, const std::vector<string>& args) {
  std::vector<const char*> argv = {path.c_str()};
  for (const string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  SpawnProcess(argv.data());
}

void SpawnProcess(const char* const argv[]) {
  CRASH_LOG("PARAMETERS\n");
  for (const char* const* arg = argv; *arg; ++arg) CRASH_LOG("%s\n", *arg);
  CRASH_LOG("trying to execv\n");
  // Started from a signal handler, the child would otherwise inherit the
  // blocked signal and hand it on to the new program.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A full set for SETSIGDEF returns every signal the parent ignores to its default action in the
  // child; caught signals reset on exec anyway.
  posix_spawnattr_setsigdefault(&attributes, &all);
  pid_t child;
  // argv[0] is used as the path with no PATH search; the child inherits environ and is not waited
  // for.
  int failed =
      posix_spawn(&child, argv[0], nullptr, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed) CRASH_LOG("execv failed :(\n");
}
