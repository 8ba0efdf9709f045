/*
 * Finds and enters the folder that holds the game's start script. enterGameFolder records the
 * starting directory and builds candidates from it and from the executable's path. It takes the
 * first candidate holding data/wrap.lua or fendle/wrap.lua and changes into it; when none is
 * found, or the change fails, this is only logged. Every folder string carries a trailing slash,
 * and getStartDirectory falls back to the current directory when nothing was recorded.
 */
#include "fendle/game_folder.h"

#include <filesystem>

#include "fendle/debug.h"
#include "fendle/os.h"

namespace fs = std::filesystem;

namespace {

std::string gStartDirectory;

std::string withSlash(const fs::path& folder) {
  std::string text = folder.string();
  // An empty path yields "/", so even a failed current_path leaves a non-empty start directory.
  return !text.empty() && text.back() == '/' ? text : text + "/";
}

// The absolute, tidied form of `path`, or `path` itself when it cannot be made.
fs::path tidied(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? path : result;
}

fs::path executablePath(const char* argv0) {
  std::string self = runningExecutable();
  if (!self.empty()) return self;
  // A bare name came through the shell's search path and says nothing here.
  const std::string given = argv0 ? argv0 : "";
  // A relative argv0 such as ./bin/game is resolved against the current directory, which is still
  // the start directory because the change of folder comes later.
  return given.find('/') == std::string::npos ? fs::path() : tidied(given);
}

}  // namespace

std::vector<std::string> gameFolderCandidates(const std::string& working,
                                              const std::string& executable) {
  std::vector<std::string> candidates = {withSlash(working)};
  if (executable.empty()) return candidates;
  const fs::path program(executable), folder = program.parent_path();
  candidates.push_back(withSlash(folder));
  // For /usr/local/bin/mist this gives /usr/local/share/mist/.
  candidates.push_back(withSlash(tidied(folder / ".." / "share" / program.filename())));
  return candidates;
}

bool holdsGame(const std::string& folder) {
  std::error_code error;
  // A missing file and an error both read as false, so an unreadable folder is skipped.
  return fs::is_regular_file(fs::path(folder) / "data/wrap.lua", error) ||
         fs::is_regular_file(fs::path(folder) / "fendle/wrap.lua", error);
}

std::string findGameFolder(const std::vector<std::string>& candidates) {
  for (const std::string& folder : candidates)
    if (holdsGame(folder)) return folder;
  return std::string();
}

void enterGameFolder(const char* argv0) {
  std::error_code error;
  const fs::path working = fs::current_path(error);
  gStartDirectory = withSlash(working);
  const std::vector<std::string> candidates =
      gameFolderCandidates(working.string(), executablePath(argv0).string());
  const std::string folder = findGameFolder(candidates);
  if (folder.empty()) {
    std::string tried;
    for (const std::string& candidate : candidates) tried += " " + candidate;
    LOG("No game folder (one with data/wrap.lua or fendle/wrap.lua) among:%s; staying in %s\n",
        tried.c_str(), gStartDirectory.c_str());
    return;
  }
  fs::current_path(folder, error);
  if (error)
    LOG("Cannot enter the game folder %s: %s\n", folder.c_str(), error.message().c_str());
  else
    LOG("Game folder %s\n", folder.c_str());
}

std::string getStartDirectory() {
  if (!gStartDirectory.empty()) return gStartDirectory;
  std::error_code error;
  return withSlash(fs::current_path(error));
}
