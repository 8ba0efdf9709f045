// The game's identity: its title, configuration folder, file names, default
// font and window size. A game states its own in "data/game", a key/value file
// of one block whose fields are all optional:
//
//   game {
//     title=Mist Vale       # the window's title
//     folder=Mist Vale      # the configuration folder, ~/.Mist Vale/
//     midname=MistVale      # GetMidName(): screenshot names
//     slug=mist_vale        # crash dumps and reports
//     version=1.1           # crash reports
//     font=Chunkfive.otf    # the default font
//     width=1024            # the window, whose shape is held
//     height=768
//   }
#pragma once

#include <istream>
#include <string>
#include <vector>

struct GameIdentity {
  std::string title;
  std::string folder;
  std::string midname;
  std::string slug;
  std::string version;
  std::string font;
  int width = 0;
  int height = 0;
};

// The name of the identity file, relative to the game's folder.
extern const char kGameIdentityFile[];

// The identity in force now: game_fullname and the rest of fendle/os, with the
// given title, font and window size.
GameIdentity currentGameIdentity(const std::string& title, const std::string& font, int width,
                                 int height);

// Reads an identity file over `defaults`: a field that is absent, or whose
// value is refused, keeps its default; a damaged file gives all the defaults.
// Each refusal is described in *problems, one line each.
GameIdentity readGameIdentity(std::istream& in, const GameIdentity& defaults,
                              std::vector<std::string>* problems);
// The same from `path`; a missing file is no problem. Logs each problem.
GameIdentity loadGameIdentity(const std::string& path, const GameIdentity& defaults);

// Makes `identity` the one that the configuration folder, the crash files
// and the scripts use (game_fullname, game_midname, game_slug, game_version).
void useGameIdentity(const GameIdentity& identity);
