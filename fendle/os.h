// Operating-system services: the executable, the game's identity, folders,
// temporary files and child processes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fendle/args.h"

// The game's identity: Mist Vale's until a game states its own at start-up
// (useGameIdentity in fendle/game_identity).
extern const char* game_version;
extern const char* game_fullname;
extern const char* game_midname;
extern const char* game_slug;
extern const char game_platform[];

extern std::string directory_delimiter;

DECLARE_FLAG_BOOL(addr2line);

// The file of the running program, or empty when the system cannot say.
std::string runningExecutable();
// Start-up hook (priority -100): records the path of the running executable.
void set_exename(int* argc, const char*** argv);
std::string exename();
int exesize();

// Resident size of the process in bytes (0 when it cannot be read).
int memory_usage();

bool testInlined();
bool isUnoptimized();

int wrap_mkdir(const std::string& path);
std::string getConfigDirectory();
std::string getDesktopDirectory();
void makeConfigDirectory();

// Creates a new empty file "/tmp/<slug>-XXXXXX" and returns its name, or an
// empty string when no file could be created.
std::string getTempFilename();
// The same, but writes the name into `path` (`size` bytes, "" on failure) and
// hands back the open descriptor of the new file, or -1. Signal-safe.
int createTempFile(char* path, size_t size);

void outputDebugString(const std::string& s);

// Starts `path` with `args` as a child process and returns without waiting.
// The child begins with no signal blocked and every signal at its default.
void SpawnProcess(const std::string& path, const std::vector<std::string>& args);
// The same for argv[0] with the null-terminated `argv`. It neither allocates
// nor takes a lock (the child is made by posix_spawn, not fork), so the crash
// path can start the reporter whatever state the process is in.
void SpawnProcess(const char* const argv[]);
