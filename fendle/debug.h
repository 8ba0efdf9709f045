// The host framework's checks and its failure path.
#pragma once

#include "Tarn/Base.h"

// Logs the debug stack and a native stack trace, writes the debug dump, starts
// the reporter and kills the process.
[[noreturn]] void HandleFailure(const char* file, int line);

// Checks a condition of the host framework; a false one ends the program.
#define CHECK(condition)                                                 \
  do {                                                                   \
    if (!(condition)) {                                                  \
      LOG("Error at %s:%d - %s\n", __FILE__, __LINE__, #condition);      \
      HandleFailure(__FILE__, __LINE__);                                 \
    }                                                                    \
  } while (0)
