// Formatting, logging, fatal errors and assertions: the diagnostic spine that
// every other part of the library and the host uses.
#pragma once

#include <cstdarg>
#include <string>

#define TARN_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// printf-style formatting into a string of any length.
std::string Format(const char* format, ...) TARN_PRINTF(1, 2);
std::string Format(const char* format, va_list args);

using LogFunction = void (*)(const std::string& line);
using LogFormatter = std::string (*)(const char* file, int line, const std::string& message);
using FatalErrorHandler = void (*)(const std::string& message);

// Log targets; they must be set before the first line is logged.
void LogToFile(const std::string& file_name, bool log_to_stderr);
void LogToFunction(LogFunction function, bool log_to_stderr);

// With keep_custom, a formatter or handler other than the default stays installed.
void SetLogFormatter(LogFormatter formatter, bool keep_custom);
void SetFatalErrorHandler(FatalErrorHandler handler, bool keep_custom);

std::string DefaultLogFormatter(const char* file, int line, const std::string& message);
void DefaultFatalErrorHandler(const std::string& message);

void __Log(const char* file, int line, const std::string& message);

// Built at the place of a logging call; carries the call's file and line.
struct __LogfObject {
  const char* file_;
  int line_;
  __LogfObject(const char* file, int line) : file_(file), line_(line) {}
  void __Logf(const char* format, ...) TARN_PRINTF(2, 3);
  void __Logf() {}
};

// Calls the fatal-error handler, then ends the process with status 255.
[[noreturn]] void FatalError(const std::string& message);
[[noreturn]] void FatalErrorf(const char* format, ...) TARN_PRINTF(1, 2);
[[noreturn]] void __AssertionFailure(const char* file, int line, const char* condition);

#define LOG(...) __LogfObject(__FILE__, __LINE__).__Logf(__VA_ARGS__)
// Active in every build.
#define ASSERT(condition) \
  ((condition) ? (void)0 : __AssertionFailure(__FILE__, __LINE__, #condition))
