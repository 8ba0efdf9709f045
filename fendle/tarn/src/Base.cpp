/*
 * Process-wide logging and fatal-error reporting over file-scope state. LogToFile or LogToFunction
 * may only be called before the first message. The first message opens the file, writes a start
 * banner and sets gLoggingStarted. After that, each message is passed through the formatter and
 * sent to the file, stderr and the callback. FatalError runs the handler once and exits, and
 * Format gives printf-style formatting into a std::string for both paths.
 */
#include "Tarn/Base.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// Set during static initialization, so the banner gives the time the process began, not the time
// logging began.
time_t gProgramStartTime = time(nullptr);
std::string gLogFileName;
bool gLoggingStarted = false;
FILE* gLogFile = nullptr;
LogFunction gLogFunction = nullptr;
bool gLogToStdErr = true;
LogFormatter gLogFormatter = DefaultLogFormatter;
FatalErrorHandler gFatalErrorHandler = DefaultFatalErrorHandler;
bool gInFatalError = false;

// Keeps only the text after the last '/' or '\\', so "a/b\\c.cpp" gives "c.cpp" and log lines
// carry short file names.
const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

void WriteLine(const std::string& text) {
  if (gLogFile) fputs(text.c_str(), gLogFile);
  if (gLogToStdErr) fputs(text.c_str(), stderr);
}

}  // namespace

std::string Format(const char* format, va_list args) {
  char buffer[1024];
  va_list copy;
  va_copy(copy, args);
  // Formats into a copy because a va_list can only be consumed once. vsnprintf reports the full
  // length even when the 1024-byte stack buffer truncates the output.
  int length = vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (length < static_cast<int>(sizeof(buffer))) return std::string(buffer, length);
  // A 2000-character result is redone in a heap buffer of 2001 bytes; the extra byte holds
  // vsnprintf's terminator.
  std::unique_ptr<char[]> big(new char[length + 1]);
  va_copy(copy, args);
  vsnprintf(big.get(), length + 1, format, copy);
  va_end(copy);
  return std::string(big.get(), length);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = Format(format, args);
  va_end(args);
  return result;
}

void LogToFile(const std::string& file_name, bool log_to_stderr) {
  ASSERT(gLoggingStarted == false);
  gLogFileName = file_name;
  gLogToStdErr = log_to_stderr;
}

void LogToFunction(LogFunction function, bool log_to_stderr) {
  ASSERT(gLoggingStarted == false);
  gLogFunction = function;
  gLogToStdErr = log_to_stderr;
}

void SetLogFormatter(LogFormatter formatter, bool keep_custom) {
  // With keep_custom, a formatter already changed from the default stays in place.
  if (keep_custom && gLogFormatter != DefaultLogFormatter) return;
  gLogFormatter = formatter;
}

void SetFatalErrorHandler(FatalErrorHandler handler, bool keep_custom) {
  if (keep_custom && gFatalErrorHandler != DefaultFatalErrorHandler) return;
  gFatalErrorHandler = handler;
}

std::string DefaultLogFormatter(const char* file, int line, const std::string& message) {
  return Format("[%s:%d] %s\n", file, line, message.c_str());
}

void DefaultFatalErrorHandler(const std::string& message) {
  puts(message.c_str());
}

void __Log(const char* file, int line, const std::string& message) {
  // The first message opens the log in "wt" mode, which truncates any earlier file, and writes the
  // start banner ahead of itself.
  if (!gLoggingStarted) {
    if (!gLogFileName.empty()) {
      gLogFile = fopen(gLogFileName.c_str(), "wt");
      ASSERT(gLogFile != 0);
    }
    WriteLine(Format("Program started at: %s", ctime(&gProgramStartTime)));
    gLoggingStarted = true;
  }
  std::string text = gLogFormatter(BaseName(file), line, message);
  WriteLine(text);
  if (gLogFunction) gLogFunction(text);
  fflush(gLogFile);
}

void __LogfObject::__Logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = Format(format, args);
  va_end(args);
  __Log(file_, line_, message);
}

void FatalError(const std::string& message) {
  // A handler or exit-time function that fails again must not re-enter exit().
  if (gInFatalError) _exit(255);
  gInFatalError = true;
  gFatalErrorHandler(message);
  exit(-1);
}

void FatalErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = Format(format, args);
  va_end(args);
  FatalError(message);
}

void __AssertionFailure(const char* file, int line, const char* condition) {
  FatalError(Format("Assertion failed on line #%d of file %s:\n\n%s.", line, file, condition));
}
