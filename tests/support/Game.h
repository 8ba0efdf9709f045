// Runs the real mistvale executable in a folder of the test's own, with the
// test's scripts, under a virtual display of its own.
#pragma once

#include <string>
#include <vector>

#include "support/Process.h"

namespace testing_support {

// Contract functions that do nothing; a test's script redefines what it needs.
extern const char* const kScriptPrelude;

class GameDir : public TempDir {
 public:
  // A working folder with the default font and, when given, data/wrap.lua
  // made of the prelude followed by `script`.
  explicit GameDir(const std::string& script = "");
  // Copies a file of the repository (for example "fendle/wrap.lua") into the folder.
  void copyFromSource(const std::string& relative) const;
  // A data/reporter that records its arguments into reporter.args.
  void installFakeReporter() const;
};

ProcessOptions gameOptions(const GameDir& dir, const VirtualDisplay& display);

RunResult runGame(const GameDir& dir, const VirtualDisplay& display,
                  const std::vector<std::string>& args = {});

}  // namespace testing_support
