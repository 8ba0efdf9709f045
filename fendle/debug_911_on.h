// The debug dump and the external error reporter.
#pragma once

#include <string>

#include "fendle/args.h"

DECLARE_FLAG_BOOL(report);

// Writes the log record to a new temporary file; its path, or "" on failure.
std::string writeDebug();

// Writes the dump and starts "data/reporter" on it without waiting.
void Prepare911(const char* file, int line);
