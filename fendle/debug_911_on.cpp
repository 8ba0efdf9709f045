/*
 * Keeps one crash dump per process in a temporary file and hands it to an external reporter.
 * beginDebugDump makes the file and writes the log record once. appendToDebugDump adds each later
 * line. Prepare911 closes the file and spawns data/reporter with the dump path, a
 * slug-version-platform tag, the crash site and the executable size. State lives in file-scope
 * globals and fixed buffers, and gDumpFailed gathers any failed write so that closing can tell
 * whether the whole dump reached the file.
 */
#include "fendle/debug_911_on.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fendle/debug.h"
#include "fendle/os.h"

using std::string;

DEFINE_FLAG_BOOL(report, true, "Attempt to report errors");

namespace {

// The dump of the crash under way.
enum class Dump { kNotBegun, kOpen, kClosed };
// Only moves forward: kNotBegun to kOpen on the first begin, then kClosed in closeDump, so any
// later begin writes nothing.
Dump gDumpState = Dump::kNotBegun;
int gDumpFd = -1;
bool gDumpFailed = false;
char gDumpPath[128];
char gSessionPath[4096];

bool writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    // A write interrupted before any byte is retried; zero bytes written counts as failure, so the
    // loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    length -= written;
  }
  return true;
}

// One record element as one text line: its trailing newlines go, one is written.
bool writeRecordLine(int fd, const char* line, size_t length) {
  while (length > 0 && line[length - 1] == '\n') --length;
  return writeAll(fd, line, length) && writeAll(fd, "\n", 1);
}

bool writeRecord(int fd) {
  bool written = true;
  for (const string& line : dbgrecord())
    written = writeRecordLine(fd, line.data(), line.size()) && written;
  return written;
}

// Closes the dump; whether all of it reached the file.
bool closeDump() {
  bool written = gDumpFd >= 0 && !gDumpFailed;
  if (gDumpFd >= 0 && close(gDumpFd) != 0) written = false;
  gDumpFd = -1;
  gDumpState = Dump::kClosed;
  return written;
}

}  // namespace

string writeDebug() {
  char path[128];
  int fd = createTempFile(path, sizeof(path));
  if (fd < 0) return string();
  bool written = writeRecord(fd);
  if (close(fd) != 0) written = false;
  return written ? string(path) : string();
}

void beginDebugDump() {
  if (!FLAGS_report || gDumpState != Dump::kNotBegun) return;
  gDumpState = Dump::kOpen;
  gDumpFd = createTempFile(gDumpPath, sizeof(gDumpPath));
  if (gDumpFd >= 0 && !writeRecord(gDumpFd)) gDumpFailed = true;
}

void appendToDebugDump(const char* line, size_t length) {
  if (gDumpFd >= 0 && !writeRecordLine(gDumpFd, line, length)) gDumpFailed = true;
}

void Prepare911(const char* file, int line) {
  if (!FLAGS_report) return;
  beginDebugDump();
  if (!closeDump()) {
    CRASH_LOG("Failed to write file, aborting with a vengeance\n");
    return;
  }
  CRASH_LOG("Wrote debug dump to %s\n", gDumpPath);
  char tag[128], line_text[16], size_text[16];
  snprintf(tag, sizeof(tag), "%s-%s-%s", game_slug, game_version, game_platform);
  snprintf(line_text, sizeof(line_text), "%d", line);
  snprintf(size_text, sizeof(size_text), "%d", exesize());
  const char* argv[] = {"data/reporter", game_slug, gDumpPath, tag,    file,
                        line_text,       size_text, nullptr,   nullptr};
  // argv[8] stays nullptr, so the list is ended whether or not the session is added.
  if (gSessionPath[0]) argv[7] = gSessionPath;
  SpawnProcess(argv);
}

void setReportedSession(const char* path) {
  snprintf(gSessionPath, sizeof(gSessionPath), "%s", path);
}
