// The debug dump and the external error reporter.
#pragma once

#include <cstddef>
#include <string>

#include "fendle/args.h"

DECLARE_FLAG_BOOL(report);

// Writes the log record to a new temporary file; its path, or "" on failure.
std::string writeDebug();

// The dump of a crash is written as the crash is handled, so that a second
// failure cannot lose it: begun with the record at the start of the failure
// path, it takes every line the path logs until Prepare911 closes it. All
// three are safe in a signal handler; with --noreport they do nothing.
void beginDebugDump();
void appendToDebugDump(const char* line, size_t length);

// Closes the dump (beginning it first when nothing did) and starts
// "data/reporter" on it without waiting.
void Prepare911(const char* file, int line);

// A recorded session that the reporter is to get with the dump, as the last
// argument: set when the recording starts, so that the crash path has it ready.
void setReportedSession(const char* path);
