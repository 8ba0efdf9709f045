/*
 * Prepares a game folder for a test and runs the game binary inside it. GameDir copies the default
 * font and, when given a script, writes data/wrap.lua. gameOptions points the working folder and
 * HOME at that folder and DISPLAY at the test's own X server. runGame puts the binary in front of
 * the arguments and waits for it to end.
 */
#include "support/Game.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testing_support {

// Each function is defined empty, so a test's script has to redefine only the ones it uses.
// generic_wrap calls f with the remaining arguments only when f is not nil.
const char* const kScriptPrelude = R"(
function generic_wrap(f, ...) if f then return f(...) end end
function wrap_init() end
function UI_Loop() end
function gcstep() end
function render() end
function UI_Key() end
function fuckshit() end
)";

GameDir::GameDir(const std::string& script) {
  copyFromSource("data/Chunkfive.otf");
  // An empty script writes no data/wrap.lua at all, not even the prelude.
  if (!script.empty()) write("data/wrap.lua", std::string(kScriptPrelude) + script);
}

void GameDir::copyFromSource(const std::string& relative) const {
  fs::path target = *this / relative;
  fs::create_directories(target.parent_path());
  // overwrite_existing lets a test copy a file again that is already there, such as the font the
  // constructor copied.
  fs::copy_file(sourceDir() + "/" + relative, target, fs::copy_options::overwrite_existing);
}

void GameDir::installFakeReporter() const {
  // The script writes each argument on its own line into reporter.args in the folder above its
  // own, which is the GameDir's root, since the script sits in data/.
  write("data/reporter",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname "
        "\"$0\")/../reporter.args\"\n");
  makeExecutable("data/reporter");
}

ProcessOptions gameOptions(const GameDir& dir, const VirtualDisplay& display) {
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["DISPLAY"] = display.name();
  // Selects OpenAL Soft's null output, so the run needs no audio device.
  options.env["ALSOFT_DRIVERS"] = "null";
  // Anything resolved against HOME lands inside the test's folder and is removed with it.
  options.env["HOME"] = dir.path();
  options.timeout = std::chrono::seconds(60);
  return options;
}

RunResult runGame(const GameDir& dir, const VirtualDisplay& display,
                  const std::vector<std::string>& args) {
  std::vector<std::string> argv{mistvaleBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, gameOptions(dir, display));
}

}  // namespace testing_support
