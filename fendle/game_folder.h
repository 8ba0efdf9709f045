// The game's folder: the one that holds its data/ and fendle/ folders. The
// program changes into it at start-up, so that the scripts, the settings
// file, the font and the reporter are found by their relative paths wherever
// the program was started from.
#pragma once

#include <string>
#include <vector>

// The folders the game may live in, in the order they are tried: the working
// directory (a game being written, or the repository), the executable's own
// folder (a game unpacked into one folder), and <prefix>/share/<name>/ for an
// executable installed as <prefix>/bin/<name>.
std::vector<std::string> gameFolderCandidates(const std::string& working,
                                              const std::string& executable);
// Whether `folder` holds a start script, data/wrap.lua or fendle/wrap.lua.
bool holdsGame(const std::string& folder);
// The first candidate that holds a game, or an empty string.
std::string findGameFolder(const std::vector<std::string>& candidates);

// Start-up: changes into the game's folder and logs it; without one the
// program stays where it is. `argv0` serves when the system cannot name the
// running executable.
void enterGameFolder(const char* argv0);
// The working directory the program was started in, with a trailing slash:
// paths on the command line are relative to it.
std::string getStartDirectory();
