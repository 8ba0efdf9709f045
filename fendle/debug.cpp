#include "fendle/debug.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <lua.hpp>

#include "Tarn/System.h"
#include "fendle/core.h"
#include "fendle/debug_911_on.h"
#include "fendle/os.h"

using std::count;
using std::string;
using std::vector;

namespace {

const size_t kRecordLines = 10000;
const int kMaxTraceDepth = 19;
const int kCaptureDepth = 64;
// How long the crash path waits for a thread to finish its record line, and
// for the other threads to stop.
const int kHandoverMs = 200;
const int kKillGraceSeconds = 5;

// The debug stack, innermost entry last. back() of an empty stack is null so
// that a stray destructor fails its check instead of reading past the end.
class DebugStack {
 public:
  void push(StackPrinter* entry) { entries_.push_back(entry); }
  void pop() { entries_.pop_back(); }
  void remove(StackPrinter* entry) {
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
  }
  StackPrinter* back() const { return entries_.empty() ? nullptr : entries_.back(); }
  const vector<StackPrinter*>& entries() const { return entries_; }

 private:
  vector<StackPrinter*> entries_;
};

// The debug stack and the crash functions are made on first use and never
// destroyed. The crash path reads them through these pointers, which stay null
// until then: making them there could allocate, or register a destructor,
// while the heap is what failed.
std::atomic<DebugStack*> gDebugStack{nullptr};
std::atomic<vector<void (*)()>*> gCrashFunctions{nullptr};

DebugStack& debugStack() {
  static DebugStack* const stack = gDebugStack = new DebugStack;
  return *stack;
}

vector<void (*)()>& crashFunctions() {
  static vector<void (*)()>* const functions = gCrashFunctions = new vector<void (*)()>;
  return *functions;
}

bool gStackTrace = true;
int gTimeLimitSeconds = 10;

// The crash under way: the thread that handles it (0 while there is none),
// how often that thread has entered the path, and the failure that started it.
std::atomic<pid_t> gCrashThread{0};
std::atomic<int> gCrashEntries{0};
std::atomic<bool> gReportStarted{false};
const char* gCrashFile = "";
int gCrashLine = 0;

// The thread that is changing the log record, 0 when none is.
std::atomic<pid_t> gRecordWriter{0};
std::atomic<int> gStoppedThreads{0};

bool crashUnderWay() {
  return gCrashThread.load() != 0;
}

int64_t monotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * int64_t{1000} + now.tv_nsec / 1000000;
}

// Yields until `done()` or until kHandoverMs have passed; whether it is done.
template <class Condition>
bool waitBriefly(Condition done) {
  const int64_t until = monotonicMs() + kHandoverMs;
  while (!done()) {
    if (monotonicMs() >= until) return false;
    sched_yield();
  }
  return true;
}

[[noreturn]] void waitForTheEnd() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, nullptr);
  for (;;) sigsuspend(&all);
}

[[noreturn]] void killAtOnce() {
  kill(getpid(), SIGKILL);
  _exit(255);
}

// ---- Output of the crash path

const char* baseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// The line as the log formatter makes it: the system's formatter once the
// system runs, the default one before.
size_t formatLogLine(char* out, size_t size, const char* file, int line, const char* message) {
  int length;
  if (const System* running = system()) {
    const int ms = running->GetTime();
    length = snprintf(out, size, "[%3df %3d.%03ds %10s:%4d] %s\n", running->GetFrameCount(),
                      ms / 1000, ms % 1000, file, line, message);
  } else {
    length = snprintf(out, size, "[%s:%d] %s\n", file, line, message);
  }
  if (length < 0) return 0;
  if (static_cast<size_t>(length) < size) return length;
  out[size - 2] = '\n';
  return size - 1;
}

void writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= written;
  }
}

// ---- The other threads

// A real-time signal that nothing else in the process uses.
int stopSignal() {
  return SIGRTMAX - 2;
}

void onStopRequest(int) {
  gStoppedThreads.fetch_add(1);
  waitForTheEnd();
}

pid_t parseThreadId(const char* name) {
  pid_t id = 0;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return 0;
    id = id * 10 + (*name - '0');
  }
  return id;
}

// Stops every other thread where it stands, so that none goes on logging,
// running scripts or ending the process while the crash is reported. A thread
// that blocks the signal runs on; it is waited for only briefly.
void stopOtherThreads() {
  struct sigaction action = {};
  action.sa_handler = onStopRequest;
  sigfillset(&action.sa_mask);
  sigaction(stopSignal(), &action, nullptr);
  const int tasks = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return;
  const pid_t self = gettid();
  int stopping = 0;
  alignas(dirent64) static char entries[4096];
  for (ssize_t size; (size = getdents64(tasks, entries, sizeof(entries))) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const pid_t thread = parseThreadId(entry->d_name);
      if (thread > 0 && thread != self && tgkill(getpid(), thread, stopSignal()) == 0) ++stopping;
    }
  }
  close(tasks);
  waitBriefly([&] { return gStoppedThreads.load() >= stopping; });
}

// Logging threads take the record one line at a time; once a crash is under
// way on another thread, they stop for good instead.
void lockRecord() {
  const pid_t self = gettid();
  for (;;) {
    if (crashUnderWay()) waitForTheEnd();
    pid_t none = 0;
    if (gRecordWriter.compare_exchange_weak(none, self)) {
      if (!crashUnderWay()) return;
      gRecordWriter.store(0);
    }
    sched_yield();
  }
}

// The crash thread takes the record over, waiting for a line in progress. The
// record is its own already when the thread failed while adding a line.
void takeOverRecord() {
  const pid_t self = gettid();
  waitBriefly([&] {
    pid_t none = 0;
    return gRecordWriter.compare_exchange_strong(none, self) || none == self;
  });
}

// ---- Watchdog

void onCrashTimeout(int);

// The first stage interrupts whatever the path is stuck in and finishes the
// report with what is written; the second is a SIGKILL nothing can hold up.
void startWatchdog() {
  struct sigaction action = {};
  action.sa_handler = onCrashTimeout;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_NODEFER;
  sigaction(SIGALRM, &action, nullptr);
  sigset_t alarm_signal;
  sigemptyset(&alarm_signal);
  sigaddset(&alarm_signal, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarm_signal, nullptr);
  alarm(gTimeLimitSeconds);

  sigevent expiry = {};
  expiry.sigev_notify = SIGEV_SIGNAL;
  expiry.sigev_signo = SIGKILL;
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &expiry, &timer) != 0) return;
  itimerspec when = {};
  when.it_value.tv_sec = gTimeLimitSeconds + kKillGraceSeconds;
  timer_settime(timer, 0, &when, nullptr);
}

// ---- Native stack trace

char gExecutablePath[PATH_MAX];
char gBuildId[2 * 64 + 1];
void* gTrace[kCaptureDepth];

size_t alignNote(size_t size) {
  return (size + 3) & ~size_t{3};
}

int readBuildId(dl_phdr_info* info, size_t, void*) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const char* at = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
    const char* end = at + segment.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const char* name = at + sizeof(*note);
      const auto* id = reinterpret_cast<const unsigned char*>(name + alignNote(note->n_namesz));
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && memcmp(name, "GNU", 4) == 0) {
        for (size_t j = 0; j < note->n_descsz && 2 * j + 2 < sizeof(gBuildId); ++j)
          snprintf(gBuildId + 2 * j, 3, "%02x", id[j]);
        return 1;
      }
      at = reinterpret_cast<const char*>(id) + alignNote(note->n_descsz);
    }
  }
  return 1;  // the first object is the executable
}

// Done while it is safe: the unwinder is loaded on its first use, which
// allocates, and the executable's path and build-id are read once.
const bool trace_prepared = [] {
  void* frame;
  backtrace(&frame, 1);
  ssize_t length = readlink("/proc/self/exe", gExecutablePath, sizeof(gExecutablePath) - 1);
  gExecutablePath[length > 0 ? length : 0] = 0;
  dl_iterate_phdr(readBuildId, nullptr);
  return true;
}();

// Nothing has to be allocated for the record once a crash is under way.
const bool record_prepared = (dbgrecord(), true);

// The addresses to look up for up to 19 frames, each inside the instruction
// that the frame was executing: a return address is moved back into its call.
// The trace starts at `start` when it is among the frames (an exact fault
// address, or a return address), else at the caller of the caller.
__attribute__((noinline)) int captureTrace(const void* start, bool exact, uintptr_t* lookup) {
  int depth = backtrace(gTrace, kCaptureDepth);
  int first = std::min(depth, 2);
  for (int i = 0; start && i < depth; ++i) {
    if (gTrace[i] == start) {
      first = i;
      break;
    }
  }
  int count = 0;
  for (int i = first; i < depth && count < kMaxTraceDepth && gTrace[i]; ++i) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(gTrace[i]);
    lookup[count++] = exact && i == first && gTrace[i] == start ? address : address - 1;
  }
  return count;
}

// The object that holds an address, and the address relative to where the
// object was loaded: what addr2line wants for a position-independent object.
struct Location {
  const char* object;  // null when no object holds it
  uintptr_t offset;
};

Location locate(uintptr_t address) {
  dl_find_object found;
  if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0) return {nullptr, address};
  const link_map* map = found.dlfo_link_map;
  const char* object = map->l_name && *map->l_name ? map->l_name : gExecutablePath;
  return {object, address - map->l_addr};
}

void logFrames(const uintptr_t* lookup, int count) {
  CRASH_LOG("Executable build-id %s: %s\n", *gBuildId ? gBuildId : "none", gExecutablePath);
  for (int i = 0; i < count; ++i) {
    const Location at = locate(lookup[i]);
    if (at.object)
      CRASH_LOG("  %s+0x%" PRIxPTR, at.object, at.offset);
    else
      CRASH_LOG("  %08" PRIxPTR, lookup[i]);
  }
  CRASH_LOG("\n");
}

// Runs a tool without a shell, its output going to `output` in the working
// directory; true when it ran and exited with status 0.
bool runTool(const vector<string>& args, const char* output) {
  vector<char*> argv;
  for (const string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(127);
    dup2(out, STDOUT_FILENO);
    dup2(in, STDIN_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Symbolises the executable's frames with addr2line and c++filt. This runs
// programs and allocates; should the heap be broken, the watchdog ends it.
void symbolise(const uintptr_t* lookup, int count) {
  vector<string> command = {"addr2line", "-f", "-e", exename()};
  for (int i = 0; i < count; ++i) {
    const Location at = locate(lookup[i]);
    const bool in_executable = at.object == gExecutablePath;
    command.push_back(Format("%" PRIxPTR, in_executable ? at.offset : lookup[i]));
  }
  if (!runTool(command, "addr2linetmp.txt")) {
    CRASH_LOG("Couldn't call addr2line\n");
    return;
  }

  vector<string> symbols, locations;
  {
    std::ifstream in("addr2linetmp.txt");
    string symbol, location;
    while (std::getline(in, symbol)) {
      if (!std::getline(in, location)) location.clear();
      symbols.push_back(symbol);
      locations.push_back(location);
    }
  }
  remove("addr2linetmp.txt");

  command = {"c++filt", "-n", "-s", "gnu-v3"};
  command.insert(command.end(), symbols.begin(), symbols.end());
  if (!runTool(command, "cppfilttmp.txt")) {
    CRASH_LOG("Couldn't call c++filt\n");
    return;
  }
  {
    std::ifstream in("cppfilttmp.txt");
    string name;
    for (size_t i = 0; i < symbols.size() && std::getline(in, name); ++i) {
      if (!name.empty() && name[0] == '_') name.erase(0, 1);
      CRASH_LOG("  %s - %s", locations[i].c_str(), name.c_str());
    }
  }
  remove("cppfilttmp.txt");
  CRASH_LOG("\n");
}

__attribute__((noinline)) void logNativeTrace(const void* start, bool exact) {
  CRASH_LOG("Stacktracing (inlined)\n");
  static uintptr_t lookup[kMaxTraceDepth];
  const int count = captureTrace(start, exact, lookup);
  if (FLAGS_addr2line)
    symbolise(lookup, count);
  else
    logFrames(lookup, count);
}

// ---- The crash path

// The scripts run on the main thread; seen from another one, their stack is a
// moving target.
void printLuaStack() {
  if (!L || gettid() != getpid()) return;
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    if (level == 0) CRASH_LOG("Lua stack:\n");
    lua_getinfo(L, "Sln", &ar);
    CRASH_LOG("  %s:%d %s\n", ar.short_src, ar.currentline, ar.name ? ar.name : "?");
  }
}

void printDebugStack(const void* start, bool exact) {
  if (const DebugStack* stack = gDebugStack.load()) {
    const vector<StackPrinter*>& entries = stack->entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      CRASH_LOG("Stack entry:\n");
      (*it)->Print();
    }
  }
  printLuaStack();
  CRASH_LOG("End of stack\n");
  if (gStackTrace) logNativeTrace(start, exact);
}

// Takes the crash path for this thread: true on the first entry. Any other
// thread that fails meanwhile waits for the end; a third entry on the crash
// thread ends the process on the spot.
bool enterCrashPath(const char* file, int line) {
  pid_t owner = 0;
  if (!gCrashThread.compare_exchange_strong(owner, gettid())) {
    if (owner != gettid()) waitForTheEnd();
    if (gCrashEntries.fetch_add(1) >= 2) killAtOnce();
    return false;
  }
  gCrashEntries.store(1);
  gCrashFile = file;
  gCrashLine = line;
  startWatchdog();
  takeOverRecord();
  stopOtherThreads();
  beginDebugDump();
  return true;
}

void reportOnce() {
  if (!gReportStarted.exchange(true)) Prepare911(gCrashFile, gCrashLine);
}

// Something failed inside the path: the dump so far still goes to the reporter.
[[noreturn]] void abandonCrashPath() {
  CRASH_LOG("Error in crash handling somewhere, terminating extremely abruptly");
  reportOnce();
  seriouslyCrash();
}

void onCrashTimeout(int) {
  if (gCrashEntries.fetch_add(1) >= 2) killAtOnce();
  CRASH_LOG("Crash handling took too long, terminating\n");
  reportOnce();
  seriouslyCrash();
}

[[noreturn]] void runCrashPath(const void* start, bool exact) {
  printDebugStack(start, exact);
  reportOnce();
  seriouslyCrash();
}

}  // namespace

StackPrinter::StackPrinter() {
  debugStack().push(this);
}

StackPrinter::~StackPrinter() {
  DebugStack& dbgstack = debugStack();
  // The derived part is already gone: the crash path must not print this entry.
  if (dbgstack.back() != this) dbgstack.remove(this);
  CHECK(dbgstack.back() == this);
  dbgstack.pop();
}

void StackString::Print() const {
  CRASH_LOG("  %s", text_.c_str());
}

// The trace starts at the return address into the function that failed.
__attribute__((noinline)) void HandleFailure(const char* file, int line) {
  if (!enterCrashPath(file, line)) abandonCrashPath();
  runCrashPath(__builtin_return_address(0), false);
}

__attribute__((noinline)) void HandleFault(const char* file, int line, const char* cause,
                                           const void* fault_pc) {
  const bool first = enterCrashPath(file, line);
  if (cause) crashLog(file, line, "%s\n", cause);
  crashLog(file, line, "Error at %s:%d - %s\n", file, line, "0");
  if (!first) abandonCrashPath();
  if (fault_pc)
    runCrashPath(fault_pc, true);
  else
    runCrashPath(__builtin_return_address(0), false);
}

void crashLog(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (!crashUnderWay()) {
    string message = Format(format, args);
    va_end(args);
    __Log(file, line, message);
    return;
  }
  static char message[3072];
  static char text[4096];
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  const size_t length = formatLogLine(text, sizeof(text), baseName(file), line, message);
  writeAll(STDOUT_FILENO, text, length);
  appendToDebugDump(text, length);
}

void setCrashTimeLimit(int seconds) {
  gTimeLimitSeconds = std::max(seconds, 1);
}

void seriouslyCrash() {
  CRASH_LOG("crash1\n");
  kill(getpid(), SIGKILL);
  CRASH_LOG("crash2\n");
  _exit(255);
}

__attribute__((noinline)) void PrintDebugStack() {
  printDebugStack(__builtin_return_address(0), false);
}

void disableStackTrace() {
  gStackTrace = false;
}

__attribute__((noinline)) vector<const void*> dumpy_stack() {
  LOG("Stacktracing (inlined)\n");
  // Frames: this function, its caller, then the caller's caller and on.
  void* frames[kMaxTraceDepth + 2];
  int depth = backtrace(frames, kMaxTraceDepth + 2);
  vector<const void*> addresses;
  for (int i = 2; i < depth && frames[i]; ++i) addresses.push_back(frames[i]);
  return addresses;
}

__attribute__((noinline)) void dumpStackTrace() {
  logNativeTrace(__builtin_return_address(0), false);
}

void registerCrashFunction(void (*fct)()) {
  crashFunctions().push_back(fct);
}

void unregisterCrashFunction(void (*fct)()) {
  vector<void (*)()>& cfc = crashFunctions();
  CHECK(cfc.size());
  CHECK(count(cfc.begin(), cfc.end(), fct) >= 1);
  cfc.erase(std::find(cfc.begin(), cfc.end(), fct));
}

void CrashHandler(const char* file, int line) {
  const vector<void (*)()>* functions = gCrashFunctions.load();
  if (!functions) return;
  for (auto it = functions->rbegin(); it != functions->rend(); ++it) (*it)();
}

std::deque<string>& dbgrecord() {
  static std::deque<string> record;
  return record;
}

void dbgrecordAppend(const string& line) {
  if (gCrashThread.load() == gettid()) {
    appendToDebugDump(line.data(), line.size());
    return;
  }
  lockRecord();
  std::deque<string>& record = dbgrecord();
  record.push_back(line);
  if (record.size() > kRecordLines) record.pop_front();
  gRecordWriter.store(0);
}
