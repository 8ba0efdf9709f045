#include "fendle/debug.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <lua.hpp>

#include "fendle/core.h"
#include "fendle/debug_911_on.h"
#include "fendle/os.h"

using std::count;
using std::string;
using std::vector;

namespace {

const size_t kRecordLines = 10000;
const int kMaxTraceDepth = 19;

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

DebugStack& debugStack() {
  static DebugStack stack;
  return stack;
}

vector<void (*)()>& crashFunctions() {
  static vector<void (*)()> functions;
  return functions;
}

bool gStackTrace = true;
bool gInCrash = false;

void printLuaStack() {
  if (!L) return;
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    if (level == 0) LOG("Lua stack:\n");
    lua_getinfo(L, "Sln", &ar);
    LOG("  %s:%d %s\n", ar.short_src, ar.currentline, ar.name ? ar.name : "?");
  }
}

// Load bias of the executable itself; other objects' addresses are left as
// they are (the symboliser is only pointed at the executable).
struct ExecutableRange {
  const void* address;
  uintptr_t bias = 0;
  bool inside = false;
};

int findInExecutable(dl_phdr_info* info, size_t, void* data) {
  auto* range = static_cast<ExecutableRange*>(data);
  uintptr_t address = reinterpret_cast<uintptr_t>(range->address);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (address >= start && address < start + segment.p_memsz) {
      range->bias = info->dlpi_addr;
      range->inside = true;
    }
  }
  return 1;  // the first object is the executable
}

// The address to look up for a return address: the call instruction before it,
// as a file address of the executable.
uintptr_t lookupAddress(const void* address) {
  ExecutableRange range{address};
  dl_iterate_phdr(findInExecutable, &range);
  uintptr_t at = reinterpret_cast<uintptr_t>(address) - 1;
  return range.inside ? at - range.bias : at;
}

// Runs a tool without a shell, its output going to `output` in the working
// directory; true when it ran and exited with status 0.
bool runTool(const vector<string>& args, const char* output) {
  vector<char*> argv;
  for (const string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  fflush(nullptr);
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

void symbolise(const vector<const void*>& addresses) {
  vector<string> command = {"addr2line", "-f", "-e", exename()};
  for (const void* address : addresses)
    command.push_back(Format("%" PRIxPTR, lookupAddress(address)));
  if (!runTool(command, "addr2linetmp.txt")) {
    LOG("Couldn't call addr2line\n");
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
    LOG("Couldn't call c++filt\n");
    return;
  }
  {
    std::ifstream in("cppfilttmp.txt");
    string name;
    for (size_t i = 0; i < symbols.size() && std::getline(in, name); ++i) {
      if (!name.empty() && name[0] == '_') name.erase(0, 1);
      LOG("  %s - %s", locations[i].c_str(), name.c_str());
    }
  }
  remove("cppfilttmp.txt");
  LOG("\n");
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
  LOG("  %s", text_.c_str());
}

void HandleFailure(const char* file, int line) {
  if (gInCrash) {
    LOG("Error in crash handling somewhere, terminating extremely abruptly");
    seriouslyCrash();
  }
  gInCrash = true;
  PrintDebugStack();
  Prepare911(file, line);
  seriouslyCrash();
}

void seriouslyCrash() {
  LOG("crash1\n");
  fflush(nullptr);
  raise(SIGKILL);
  LOG("crash2\n");
  exit(-1);
}

void PrintDebugStack() {
  const vector<StackPrinter*>& entries = debugStack().entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    LOG("Stack entry:\n");
    (*it)->Print();
  }
  printLuaStack();
  LOG("End of stack\n");
  if (gStackTrace) dumpStackTrace();
}

void disableStackTrace() {
  gStackTrace = false;
}

__attribute__((noinline)) vector<const void*> dumpy_stack() {
  LOG("Stacktracing (inlined)\n");
  // Frames: this function, dumpStackTrace, then its caller and on.
  void* frames[kMaxTraceDepth + 2];
  int depth = backtrace(frames, kMaxTraceDepth + 2);
  vector<const void*> addresses;
  for (int i = 2; i < depth && frames[i]; ++i) addresses.push_back(frames[i]);
  return addresses;
}

__attribute__((noinline)) void dumpStackTrace() {
  vector<const void*> addresses = dumpy_stack();
  if (!FLAGS_addr2line) {
    for (const void* address : addresses)
      LOG("  %08" PRIxPTR, reinterpret_cast<uintptr_t>(address));
    LOG("\n");
    return;
  }
  symbolise(addresses);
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
  const vector<void (*)()>& cfc = crashFunctions();
  for (auto it = cfc.rbegin(); it != cfc.rend(); ++it) (*it)();
}

std::deque<string>& dbgrecord() {
  static std::deque<string> record;
  return record;
}

void dbgrecordAppend(const string& line) {
  std::deque<string>& record = dbgrecord();
  record.push_back(line);
  if (record.size() > kRecordLines) record.pop_front();
}
