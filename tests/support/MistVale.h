// The real game, Mist Vale, copied into a folder of the test's own and played
// under a private X server with keys sent to its window. Shared by the game's
// end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Game.h"

namespace game_test {

using namespace testing_support;
using namespace std::chrono_literals;

// A working folder holding a copy of the game and of the framework's scripts.
// The copy logs each screen it enters ("screen play"), once the screen's
// enter has run, so that the tests can wait for the game to get there.
class GameCopy : public GameDir {
 public:
  GameCopy() {
    namespace fs = std::filesystem;
    for (const char* folder : {"data", "fendle/framework"}) {
      fs::create_directories(*this / folder);
      fs::copy(sourceDir() + "/" + folder, *this / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    for (const char* file : {"fendle/wrap.lua", "fendle/settings"}) copyFromSource(file);
    edit("fendle/framework/screens.lua", "  if screen.enter then screen:enter(...) end\n",
         "  if screen.enter then screen:enter(...) end\n  print('screen ' .. screen.__name)\n");
  }
  // Replaces the first occurrence of `from` in a file of the copy.
  void edit(const std::string& relative, const std::string& from, const std::string& to) const {
    std::string content = readFile(*this / relative);
    size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    write(relative, content.replace(at, from.size(), to));
  }
  // The game's configuration folder, with the trailing slash.
  std::string config() const { return *this / ".Mist Vale/"; }
};

class Game : public ::testing::Test {
 protected:
  ProcessOptions options(std::chrono::milliseconds timeout = 60s) {
    ProcessOptions o = gameOptions(dir, display);
    o.timeout = timeout;
    return o;
  }
  std::vector<std::string> command(const std::vector<std::string>& words) {
    std::vector<std::string> argv{mistvaleBinary()};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }
  bool key(const std::vector<std::string>& args) {
    std::vector<std::string> all{"search", "--name", "Mist Vale", "windowfocus", "--sync"};
    all.insert(all.end(), args.begin(), args.end());
    return xdotool(display, all);
  }
  // Sends xdotool's `action` (such as {"key", "Return"}) and waits until the
  // game prints `line` in answer.
  void send(Child& game, const std::vector<std::string>& action, const std::string& line) {
    const size_t from = game.outputSoFar().size();
    ASSERT_TRUE(key(action));
    ASSERT_TRUE(game.waitForOutput(line, kWait, from))
        << "no \"" << line << "\" after " << action.back() << "\n"
        << game.outputSoFar();
  }
  // Waits for the title screen, with the pointer in the window's corner, away
  // from widgets that it would select by hovering.
  void waitForTitle(Child& game) {
    ASSERT_TRUE(game.waitForOutput("] screen title\n", kWait)) << game.outputSoFar();
    ASSERT_TRUE(key({"mousemove", "--window", "%1", "1", "1"}));
  }
  // Starts a game and takes it from the title screen into play.
  void startPlaying(Child& game) {
    waitForTitle(game);
    send(game, {"key", "Return"}, "] screen play\n");
  }
  // Holds `key_name` until the player, going right, takes the glowfly
  // straight ahead.
  void walkToTheFirstGlowfly(Child& game, const std::string& key_name = "Right") {
    send(game, {"keydown", key_name}, "] score 10\n");
    ASSERT_TRUE(key({"keyup", key_name}));
  }
  // Asks to quit on the title screen and says yes.
  RunResult quitFromTheTitle(Child& game) {
    send(game, {"key", "Escape"}, "] screen quit\n");
    send(game, {"key", "y"}, "] quit: yes\n");
    return game.wait();
  }
  // Leaves through the pause screen (when playing) and the title.
  RunResult quit(Child& game, bool playing) {
    if (playing) send(game, {"key", "Escape"}, "] screen pause\n");
    send(game, {"key", "Escape"}, "] screen title\n");
    return quitFromTheTitle(game);
  }

  static constexpr std::chrono::seconds kWait{30};
  VirtualDisplay display;
  GameCopy dir;
};

}  // namespace game_test
